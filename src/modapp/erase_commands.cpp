// The erase commands of the main window: the quick erase of the data alone, which keeps the programs by reading
// them out first and storing them back, and the erases of the whole module, with or without its memory test.
#include "modapp/main_window.h"

#include "modapp/modrex_settings.h"
#include "modapp/page_guard.h"
#include "modules/transfer/ring_location.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <unistd.h>

#include <utility>
#include <vector>

namespace modapp {

using platform::FromUtf8;

namespace {

/// An erase goes ahead on Yes alone: Return and Escape keep the module as it is. Where the dump pointer is behind the
/// storage pointer, the question says how much the erase would take that no file holds yet.
bool AskToErase(const modules::GenericControl& control, const std::string& question)
{
    std::string text = question;
    if (const int uncollected = modules::RingLocations(control.MemSize()).Distance(control.DP(), control.SRP());
        uncollected > 0 && control.DP() > 0)
        text += "\r" + std::to_string(uncollected) + " locations (" + std::to_string(2 * std::int64_t{uncollected}) +
                " bytes) of data on the " + platform::LowerCase(control.ModuleWord()) +
                " have not been collected yet: Get New collects them.";
    return gui::Ask({gui::MessageKind::Warning, platform::FromAnsi(text), {gui::Answer::Cancel, gui::Answer::Yes}}) ==
           gui::Answer::Yes;
}

} // namespace

void MainWindow::EraseDataClick()
{
    platform::Guarded([&] {
        CheckReady(true, 1);
        modules::GenericControl& control = CurrentControl();
        if (!AskToErase(control, "This will completely erase all data.\rAre you sure?"))
            return;
        control.Busy();
        platform::WithCleanUp(
            [&] {
                // The programs wait in a folder of this run alone, so no later run overwrites one not stored back.
                const std::string folder = platform::CreateTemporaryFolder("erase-", workDir_);
                std::vector<std::pair<int, std::string>> saved;
                for (int n = 1; n <= 8; ++n) {
                    if (!control.ProgExist(n))
                        continue;
                    modules::DldFileName name;
                    name.SetFileName(platform::WithTrailingSlash(folder) + "T1248K" + std::to_string(n) + ".$$$");
                    control.ReadProgram(name, n);
                    saved.emplace_back(n, name.FileName());
                    ShowStatusMessage("Retrieved program " + std::to_string(n), -1);
                }
                ShowStatusMessage("Programs Saved", -1);
                // From here on nothing may be aborted: the programs are only in their files.
                SetUninterruptible(true);
                platform::WithCleanUp(
                    [&] {
                        std::vector<std::string> unrestored;
                        try {
                            control.BlankStatus();
                            control.C1249K();
                            ShowStatusMessage("Quick Erase Complete", -1);
                        } catch (...) {
                            for (const auto& [n, file] : saved)
                                unrestored.push_back(file);
                            if (!unrestored.empty())
                                gui::ShowError(FromUtf8("The erase failed. The saved programs are in " +
                                                        JoinItems(unrestored, ", ")));
                            throw;
                        }
                        for (const auto& [n, file] : saved) {
                            try {
                                modules::DldFileName name;
                                name.SetFileName(file);
                                control.TransmitProgram(name, n);
                                platform::DeleteFile(file);
                                ShowStatusMessage("Stored program " + std::to_string(n), -1);
                            } catch (const std::exception& error) {
                                unrestored.push_back(file);
                                gui::ShowError(FromUtf8(std::string(error.what()) +
                                                        "\rThe failed program is available as " + file));
                            }
                        }
                        if (unrestored.empty()) {
                            ::rmdir(folder.c_str());
                            ShowStatusMessage("Programs Restored", -1);
                        } else {
                            ShowStatusMessage(
                                "Programs not restored: " + platform::Utf8ToAnsi(JoinItems(unrestored, ", ")), -1);
                        }
                        control.GetFullStatus();
                    },
                    [&] { SetUninterruptible(false); });
            },
            [&] { control.NotBusy(); });
    });
    AfterCommand();
}

void MainWindow::EraseWholeModule(const char* warning, const std::function<void(modules::GenericControl&)>& erase)
{
    platform::Guarded([&] {
        CheckReady(true, 2);
        modules::GenericControl& control = CurrentControl();
        if (!AskToErase(control, warning))
            return;
        control.Busy();
        platform::WithCleanUp(
            [&] {
                SetUninterruptible(true);
                control.BlankStatus();
                erase(control);
            },
            [&] { platform::WithCleanUp([&] { SetUninterruptible(false); }, [&] { control.NotBusy(); }); });
    });
    AfterCommand();
}

void MainWindow::SetUninterruptible(bool on)
{
    // The controller's own steps enable Abort as they begin; the page keeps it disabled all the same.
    pageGuard_->SetUninterruptible(on);
    Page(CurrentPage()).SetAbortLocked(on);
    if (on)
        CurrentControl().DisableAbort();
    else
        CurrentControl().EnableAbort();
}

void MainWindow::EraseAllClick()
{
    EraseWholeModule("This will completely erase all data and programs.\rAre you sure?",
                     [&](modules::GenericControl& control) {
                         control.C1249K();
                         ShowStatusMessage("Erase Complete", -1);
                     });
}

void MainWindow::EraseAndTestClick()
{
    EraseWholeModule("This will irretrievably erase all data and programs.\rAre you sure?",
                     [&](modules::GenericControl& control) {
                         LogMessage("BBMain: Calling C1248K");
                         control.C1248K();
                         LogMessage("BBMain: Done C1248K");
                         ShowStatusMessage("Erase and Test Complete", -1);
                     });
}

} // namespace modapp
