// The "PC Card" page for tests: it records what the controller shows and answers with what the test set.
#pragma once

#include "modules/card/qpc_page.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace support {

class FakeQpcPage : public modules::QpcPage {
public:
    int SocketIndex() const override { return socket; }
    int SocketItemCount() const override { return socketItems; }
    void DeleteLastSocketItem() override { --socketItems; }
    void SetSocketEnabled(bool enabled) override { socketEnabled = enabled; }
    int SocketCountSetting(int defaultValue) const override { return socketSetting ? *socketSetting : defaultValue; }
    std::uint16_t EventWindow() const override { return 12; }
    int NamingOption() const override { return naming; }
    void SetNamingOption(int index) override { naming = index; }
    int FileFormatIndex() const override { return fileFormat; }
    bool ProgramChecked(int program) const override { return checked[static_cast<std::size_t>(program - 1)]; }
    void SetProgramChecked(int program, bool on) override { checked[static_cast<std::size_t>(program - 1)] = on; }
    void SetAbortEnabled(bool enabled) override { abortEnabled = enabled; }
    void SetServicesTexts(const std::string& versionText, const std::string& vendorText) override
    {
        version = versionText;
        vendor = vendorText;
    }
    void SetStyleText(const std::string& text) override { style = text; }
    void SetDisplayPointerVisible(bool visible) override { displayPointerVisible = visible; }
    void SetDataFileCaption(const std::string& text) override { dataFileCaption = text; }
    void SetNextFileNameVisible(bool /*visible*/) override {}
    void SetNotebookEnabled(bool enabled) override { notebookEnabled = enabled; }
    void ShowStatus(const modules::QpcStatusDisplay& value) override
    {
        status = value;
        if (onShowStatus)
            onShowStatus();
    }
    void BlankStatus() override { status = {}; }
    int VendorLabelLeft() const override { return vendorLeft; }
    int VendorLabelWidth() const override { return 300; }
    int VendorParentWidth() const override { return 200; }
    void SetVendorLabelLeft(int left) override { vendorLeft = left; }

    int socket = 0;
    int socketItems = 4;
    std::optional<int> socketSetting;
    bool socketEnabled = true;
    int naming = 0;
    int fileFormat = 0;
    std::array<bool, 8> checked{};
    bool abortEnabled = false;
    std::string version;
    std::string vendor;
    std::string style;
    bool displayPointerVisible = false;
    std::string dataFileCaption;
    bool notebookEnabled = true;
    modules::QpcStatusDisplay status;
    int vendorLeft = 0;
    std::function<void()> onShowStatus;
};

} // namespace support
