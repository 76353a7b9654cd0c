// The main window of a collection that nobody looks at, for the benchmarks that drive a module's controller.
#pragma once

#include "modules/module_host.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

/// A main window that says yes and shows only its errors, on standard error.
class QuietHost : public modules::ModuleHost {
public:
    modules::Reply Ask(modules::Notice, const std::string&, const std::vector<modules::Reply>&) override
    {
        return modules::Reply::Yes;
    }
    void ShowMessage(const std::string& text, modules::Notice) override { std::cerr << text << '\n'; }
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
    void ShowException(const std::exception& error) override { std::cerr << error.what() << '\n'; }
    void DataFileComplete(const modules::DataFileName& /*name*/,
                          const std::optional<modules::DumpPointerMove>& /*pending*/) override
    {}
    void ForgetDumpPointerMove(const modules::DataFileName& /*name*/) override {}
    std::optional<modules::DumpPointerMove> KeptDumpPointerMove(const modules::DataFileName& /*name*/) override
    {
        return std::nullopt;
    }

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
        // The full scale of a new gauge; the card controllers set their own and never read it.
        int MaxValue() const override { return 7700; }
    } gauge_;
};

} // namespace bench
