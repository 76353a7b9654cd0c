// What the widgets of all family pages answer alike: the Data and Programs pages, the abort button and the notebook,
// and on the serial pages the link settings, the connect button and the PROM signature. A family's own widget adds
// its status display.
#pragma once

#include "modapp/family_page.h"
#include "modules/families/qm_page.h"

#include <string>

namespace modapp {

template <typename PageInterface>
class PageWidgetBase : public PageInterface {
public:
    explicit PageWidgetBase(FamilyPage& page) : page_(page) {}

    int NamingOption() const override { return page_.NamingOption(); }
    void SetNamingOption(int index) override { page_.SetNamingOption(index); }
    int FileFormatIndex() const override { return page_.FileFormatIndex(); }
    bool ProgramChecked(int program) const override { return page_.ProgramChecked(program); }
    void SetProgramChecked(int program, bool checked) override { page_.SetProgramChecked(program, checked); }
    void SetAbortEnabled(bool enabled) override { page_.SetAbortEnabled(enabled); }
    void SetDataFileCaption(const std::string& text) override { page_.SetDataFileCaption(text); }
    void SetNextFileNameVisible(bool visible) override { page_.SetNextFileNameVisible(visible); }
    void SetNotebookEnabled(bool enabled) noexcept override { page_.SetNotebookEnabled(enabled); }

protected:
    FamilyPage& page_;
};

template <typename PageInterface>
class SerialPageWidget : public PageWidgetBase<PageInterface> {
public:
    using PageWidgetBase<PageInterface>::PageWidgetBase;

    std::string BaudText() const override { return this->page_.BaudText(); }
    std::string ComPortText() const override { return this->page_.ComPortText(); }
    void SetConnectLook(modules::ConnectLook look) override { this->page_.SetConnectLook(static_cast<int>(look)); }
    void SetConnectCaption(const std::string& caption) override { this->page_.SetConnectCaption(caption); }
    void SetConnectEnabled(bool enabled) override { this->page_.SetConnectEnabled(enabled); }
    void SetPromSig(const std::string& text) override { this->page_.SetPromSig(text); }
};

} // namespace modapp
