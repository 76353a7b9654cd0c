// A main window for the controllers to talk to in tests: it records what they say and answers from a script.
#pragma once

#include "modules/families/qmxx_page.h"
#include "modules/module_host.h"
#include "modules/transfer/data_file_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace modules {

class FakeGauge : public ProgressGauge {
public:
    void Restart(bool show) override
    {
        minValue = 0;
        maxValue = 7700;
        progress = 0;
        visible = show;
    }
    void SetVisible(bool on) override { visible = on; }
    void SetText(const std::string& value) override { text = value; }
    void SetMinValue(int value) override { minValue = value; }
    void SetMaxValue(int value) override { maxValue = value; }
    void SetProgress(int value) override
    {
        if (value >= minValue && value <= maxValue)
            progress = value;
    }
    void SetDigits(bool /*on*/) override {}
    void AddProgress(int step) override
    {
        const int span = maxValue - minValue;
        if (span > 0) {
            const int passes = (step + progress - minValue) / span;
            minValue += span * passes;
            maxValue += span * passes;
        }
        progress += step;
        visible = true;
    }
    int Progress() const override { return progress; }
    int MaxValue() const override { return maxValue; }

    bool visible = false;
    std::string text;
    int minValue = 0;
    int maxValue = 7700;
    int progress = 0;
};

class FakeHost : public ModuleHost {
public:
    Reply Ask(Notice /*kind*/, const std::string& text, const std::vector<Reply>& /*buttons*/) override
    {
        questions.push_back(text);
        if (replies.empty()) {
            ADD_FAILURE() << "Unexpected question: " << text;
            return Reply::Cancel;
        }
        const Reply reply = replies.front();
        replies.pop_front();
        return reply;
    }
    void ShowMessage(const std::string& text, Notice /*kind*/) override { messages.push_back(text); }
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override
    {
        fileRequests.push_back(request);
        if (files.empty())
            return std::nullopt;
        const std::optional<std::string> file = files.front();
        files.pop_front();
        return file;
    }
    void Beep() override { ++beeps; }
    void SetBusyCursor(bool busy) override
    {
        // Like the window's override cursor: each busy cursor is one level, and a level too many stays set.
        busyCursor = busy;
        cursorLevels = busy ? cursorLevels + 1 : std::max(cursorLevels - 1, 0);
    }
    void LogMessage(const std::string& text) override { log.push_back(text); }
    void ShowStatusMessage(const std::string& text) override { statusMessages.push_back(text); }
    ModuleOptions Options() const override { return options; }
    bool Minimized() const override { return false; }
    ProgressGauge& Gauge() override { return gauge; }
    std::unique_ptr<DirectoryWindow> CreateDirectoryWindow() override;
    std::unique_ptr<TerminalWindow> CreateTerminalWindow() override { return nullptr; }
    void ShowException(const std::exception& error) override { shownErrors.push_back(error.what()); }
    void DataFileComplete(const DataFileName& name, const std::optional<DumpPointerMove>& pending) override
    {
        keptNames.push_back(name.FileName());
        keptMove = pending;
    }
    void ForgetDumpPointerMove(const DataFileName& /*name*/) override { keptMove.reset(); }
    std::optional<DumpPointerMove> KeptDumpPointerMove(const DataFileName& /*name*/) override { return keptMove; }

    std::deque<Reply> replies;
    std::deque<std::optional<std::string>> files;
    std::vector<std::string> questions;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> messages;
    std::vector<std::string> statusMessages;
    std::vector<std::string> shownErrors;
    std::vector<std::string> log;
    /// The next data-file names that the settings were told to keep, one for each complete file.
    std::vector<std::string> keptNames;
    std::optional<DumpPointerMove> keptMove;
    /// The entries of the last directory window, "+" before a child.
    std::vector<std::string> directory;
    ModuleOptions options;
    FakeGauge gauge;
    int beeps = 0;
    bool busyCursor = false;
    int cursorLevels = 0;
};

class FakeDirectory : public DirectoryWindow {
public:
    explicit FakeDirectory(std::vector<std::string>& entries) : entries_(entries) { entries_.clear(); }
    void Clear() override { entries_.clear(); }
    void AddEntry(const std::string& text, bool child) override { entries_.push_back((child ? "+" : "") + text); }
    int ItemCount() const override { return static_cast<int>(entries_.size()); }
    bool IsVisible() const override { return visible_; }
    void Show() override { visible_ = true; }
    void Hide() override { visible_ = false; }

private:
    std::vector<std::string>& entries_;
    bool visible_ = false;
};

inline std::unique_ptr<DirectoryWindow> FakeHost::CreateDirectoryWindow()
{
    return std::make_unique<FakeDirectory>(directory);
}

/// What a serial family's page records of what the controller shows, and answers with what the test set.
template <typename Page>
class FakeSerialPageOf : public Page {
public:
    std::string BaudText() const override { return baud; }
    std::string ComPortText() const override { return "COM1"; }
    int NamingOption() const override { return naming; }
    void SetNamingOption(int index) override { naming = index; }
    int FileFormatIndex() const override { return fileFormat; }
    bool ProgramChecked(int program) const override { return checked[static_cast<std::size_t>(program - 1)]; }
    void SetProgramChecked(int program, bool on) override { checked[static_cast<std::size_t>(program - 1)] = on; }
    void SetConnectLook(ConnectLook value) override { look = value; }
    void SetConnectCaption(const std::string& text) override { connectCaption = text; }
    void SetConnectEnabled(bool /*enabled*/) override {}
    void SetAbortEnabled(bool enabled) override { abortEnabled = enabled; }
    void SetPromSig(const std::string& text) override { promSig = text; }
    void SetDataFileCaption(const std::string& text) override { dataFileCaption = text; }
    void SetNextFileNameVisible(bool /*visible*/) override {}
    void SetNotebookEnabled(bool /*enabled*/) noexcept override {}

    std::string baud = "9600";
    int naming = 0;
    int fileFormat = 0;
    std::array<bool, 8> checked{};
    ConnectLook look = ConnectLook::NotConnected;
    std::string connectCaption;
    bool abortEnabled = false;
    std::string promSig;
    std::string dataFileCaption;
};

/// The page of either QM family.
template <typename Page>
class FakeQmPageOf : public FakeSerialPageOf<Page> {
public:
    int ViaAddressIndex() const override { return viaAddressIndex; }
    void SetViaLoggerFlag(bool /*viaLogger*/) override {}
    void SetLoadedBattery(const std::string& /*text*/) override {}
    void SetAddressControlsVisible(bool /*visible*/) override {}
    void SetEraseEnabled(bool enabled) override { eraseEnabled = enabled; }
    void ShowStatus(const QmStatusDisplay& value) override { status = value; }
    void BlankStatus() override { status = {}; }

    int viaAddressIndex = 0;
    bool eraseEnabled = true;
    QmStatusDisplay status;
};

using FakeQmPage = FakeQmPageOf<QmPage>;

} // namespace modules
