// The QM1/QM2 and QM3/QM4 pages as their controllers fill and read them; the older family never asks for the sizes.
#pragma once

#include "modapp/family_page.h"
#include "modules/families/qmxx_page.h"

namespace modapp {

class QmPageWidget : public modules::QmxxPage {
public:
    explicit QmPageWidget(FamilyPage& page) : page_(page) {}

    int ViaAddressIndex() const override;
    std::string BaudText() const override;
    std::string ComPortText() const override;
    int NamingOption() const override;
    void SetNamingOption(int index) override;
    int FileFormatIndex() const override;
    bool ProgramChecked(int program) const override;
    void SetProgramChecked(int program, bool checked) override;

    void SetConnectLook(modules::ConnectLook look) override;
    void SetConnectCaption(const std::string& caption) override;
    void SetConnectEnabled(bool enabled) override;
    void SetAbortEnabled(bool enabled) override;
    void SetViaLoggerFlag(bool viaLogger) override;
    void SetLoadedBattery(const std::string& text) override;
    void SetPromSig(const std::string& text) override;
    void SetDataFileCaption(const std::string& text) override;
    void SetNextFileNameVisible(bool visible) override;
    void SetAddressControlsVisible(bool visible) override;
    void SetEraseEnabled(bool enabled) override;
    void SetNotebookEnabled(bool enabled) override;
    void ShowStatus(const modules::QmStatusDisplay& status) override;
    void BlankStatus() override;
    void ShowSizes(const modules::QmxxSizes& sizes) override;

private:
    FamilyPage& page_;
};

} // namespace modapp
