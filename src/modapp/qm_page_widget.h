// The QM1/QM2 and QM3/QM4 pages as their controllers fill and read them; the older family never asks for the sizes.
#pragma once

#include "modapp/page_widget_base.h"
#include "modules/families/qmxx_page.h"

namespace modapp {

class QmPageWidget : public SerialPageWidget<modules::QmxxPage> {
public:
    using SerialPageWidget::SerialPageWidget;

    int ViaAddressIndex() const override;
    void SetViaLoggerFlag(bool viaLogger) override;
    void SetLoadedBattery(const std::string& text) override;
    void SetAddressControlsVisible(bool visible) override;
    void SetEraseEnabled(bool enabled) override;
    void ShowStatus(const modules::QmStatusDisplay& status) override;
    void BlankStatus() override;
    void ShowSizes(const modules::QmxxSizes& sizes) override;
};

} // namespace modapp
