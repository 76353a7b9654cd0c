// The PC Card page as its controller fills and reads it.
#pragma once

#include "modapp/page_widget_base.h"
#include "modules/card/qpc_page.h"

#include <functional>

namespace controls {
class TLargeIniFile;
}

namespace modapp {

class QpcPageWidget : public PageWidgetBase<modules::QpcPage> {
public:
    /// `settings` gives the open settings file once there is one; `eventWindow` where the card events go.
    QpcPageWidget(FamilyPage& page, std::function<controls::TLargeIniFile*()> settings, std::uint16_t eventWindow)
        : PageWidgetBase(page), settings_(std::move(settings)), eventWindow_(eventWindow)
    {}

    int SocketIndex() const override;
    int SocketItemCount() const override;
    void DeleteLastSocketItem() override;
    void SetSocketEnabled(bool enabled) override;
    int SocketCountSetting(int defaultValue) const override;
    std::uint16_t EventWindow() const override { return eventWindow_; }

    void SetServicesTexts(const std::string& version, const std::string& vendor) override;
    void SetStyleText(const std::string& text) override;
    void SetDisplayPointerVisible(bool visible) override { page_.SetDisplayPointerVisible(visible); }
    void ShowStatus(const modules::QpcStatusDisplay& status) override;
    int VendorLabelLeft() const override;
    int VendorLabelWidth() const override;
    int VendorParentWidth() const override;
    void SetVendorLabelLeft(int left) override;
    void BlankStatus() override;

private:
    std::function<controls::TLargeIniFile*()> settings_;
    std::uint16_t eventWindow_;
};

} // namespace modapp
