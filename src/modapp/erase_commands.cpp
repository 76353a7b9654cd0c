// The erase commands of the main window: the quick erase of the data alone, which keeps the programs by reading
// them out first and storing them back, and the erases of the whole module, with or without its memory test.
#include "modapp/main_window.h"

#include "modapp/ask_yes.h"
#include "modapp/modrex_settings.h"
#include "modapp/page_guard.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

#include <unistd.h>

#include <utility>
#include <vector>

namespace modapp {

using platform::FromUtf8;

void MainWindow::EraseDataClick()
{
    platform::Guarded([&] {
        CheckReady(true, 1);
        if (!AskYes(gui::MessageKind::Warning, "This will completely erase all data.\rAre you sure?",
                    gui::Answer::Cancel))
            return;
        modules::GenericControl& control = CurrentControl();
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
                            ShowStatusMessage("Programs not restored: " + JoinItems(unrestored, ", "), -1);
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
        if (!AskYes(gui::MessageKind::Warning, warning, gui::Answer::Cancel))
            return;
        modules::GenericControl& control = CurrentControl();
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
