// The pages of a collection that nobody looks at, for the benchmarks of the module families.
#pragma once

#include "modules/families/qm_page.h"
#include "quiet_host.h"

#include <string>

namespace bench {

/// The collections here run at this rate unless they say.
inline constexpr int Baud = 115200;

/// A serial family's page, with nothing on the screen.
template <typename Page>
class QuietSerialPageOf : public Page {
public:
    int baud = Baud;
    std::string BaudText() const override { return std::to_string(baud); }
    std::string ComPortText() const override { return "COM1"; }
    int NamingOption() const override { return 0; }
    void SetNamingOption(int) override {}
    int FileFormatIndex() const override { return 0; }
    bool ProgramChecked(int) const override { return false; }
    void SetProgramChecked(int, bool) override {}
    void SetConnectLook(modules::ConnectLook) override {}
    void SetConnectCaption(const std::string&) override {}
    void SetConnectEnabled(bool) override {}
    void SetAbortEnabled(bool) override {}
    void SetPromSig(const std::string&) override {}
    void SetDataFileCaption(const std::string&) override {}
    void SetNextFileNameVisible(bool) override {}
    void SetNotebookEnabled(bool) noexcept override {}
};

/// A QM1/QM2 page, or one that extends it, with nothing on the screen.
template <typename Page>
class QuietQmPageOf : public QuietSerialPageOf<Page> {
public:
    int ViaAddressIndex() const override { return 0; }
    void SetViaLoggerFlag(bool) override {}
    void SetLoadedBattery(const std::string&) override {}
    void SetAddressControlsVisible(bool) override {}
    void SetEraseEnabled(bool) override {}
    void ShowStatus(const modules::QmStatusDisplay&) override {}
    void BlankStatus() override {}
};

using QuietQmPage = QuietQmPageOf<modules::QmPage>;

} // namespace bench
