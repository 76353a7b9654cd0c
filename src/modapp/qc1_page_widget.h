// The QC1/QR1 page as its controller fills and reads it.
#pragma once

#include "modapp/family_page.h"
#include "modules/families/qc1_page.h"

namespace modapp {

class Qc1PageWidget : public modules::Qc1Page {
public:
    explicit Qc1PageWidget(FamilyPage& page) : page_(page) {}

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
    void SetDisplayPointerVisible(bool visible) override;
    void SetPromSig(const std::string& text) override;
    void SetDataFileCaption(const std::string& text) override;
    void SetNextFileNameVisible(bool visible) override;
    void SetNotebookEnabled(bool enabled) override;
    void ShowStatus(const modules::Qc1StatusDisplay& status) override;
    void BlankStatus() override;

private:
    FamilyPage& page_;
};

} // namespace modapp
