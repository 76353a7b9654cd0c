// The main window and pages of a collection that nobody looks at, for the benchmarks of the module families.
#pragma once

#include "modules/families/qm_page.h"
#include "modules/module_host.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

/// Every collection here runs at this rate.
inline constexpr int Baud = 115200;

/// A main window that says yes and shows only its errors, on standard error.
class QuietHost : public modules::ModuleHost {
public:
    modules::Reply Ask(modules::Notice, const std::string&, const std::vector<modules::Reply>&) override
    {
        return modules::Reply::Yes;
    }
    void ShowMessage(const std::string& text, modules::Notice) override { std::cerr << text << std::endl; }
    std::optional<std::string> ChooseFile(const modules::FileDialogRequest&) override { return std::nullopt; }
    void Beep() override {}
    void SetBusyCursor(bool) override {}
    void LogMessage(const std::string&) override {}
    void ShowStatusMessage(const std::string&) override {}
    modules::ModuleOptions Options() const override { return {}; }
    bool Minimized() const override { return false; }
    modules::ProgressGauge& Gauge() override { return gauge_; }
    std::unique_ptr<modules::DirectoryWindow> CreateDirectoryWindow() override { return nullptr; }
    std::unique_ptr<modules::TerminalWindow> CreateTerminalWindow() override { return nullptr; }
    void ShowException(const std::exception& error) override { std::cerr << error.what() << std::endl; }

private:
    class NoGauge : public modules::ProgressGauge {
    public:
        void Restart(bool) override {}
        void SetVisible(bool) override {}
        void SetText(const std::string&) override {}
        void SetMinValue(int) override {}
        void SetMaxValue(int) override {}
        void SetProgress(int) override {}
        void SetDigits(bool) override {}
        void AddProgress(int) override {}
        int Progress() const override { return 0; }
        int MaxValue() const override { return 7700; }
    } gauge_;
};

/// A serial family's page, with nothing on the screen.
template <typename Page>
class QuietSerialPageOf : public Page {
public:
    std::string BaudText() const override { return std::to_string(Baud); }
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
    void SetNotebookEnabled(bool) override {}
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
