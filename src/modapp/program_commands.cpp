// The program commands of the main window: store programs from files into the module's slots, read them back into
// files, and clear slots.
#include "modapp/main_window.h"

#include "modapp/ask_yes.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/qt_text.h"

namespace modapp {

using platform::FromAnsi;
using platform::FromUtf8;

namespace {

/// "s" when a list of slots names more than one.
std::string Plural(const std::string& list)
{
    return list.size() >= 3 ? "s" : "";
}

} // namespace

void MainWindow::ClearProgramsClick()
{
    platform::Guarded([&] {
        CheckReady(true, 1);
        modules::GenericControl& control = CurrentControl();
        const std::string used = control.GetSelectedExistingProgramsText();
        const std::string empty = control.GetSelectedNotExistingProgramsText();
        if (used.empty()) {
            gui::ShowMessage("No used programs are selected", gui::MessageKind::Information);
            return;
        }
        if (!empty.empty()) {
            gui::ShowMessage(FromAnsi("Program" + Plural(empty) + " " + empty + " already cleared"),
                             gui::MessageKind::Information);
            for (int n = 1; n <= 8; ++n)
                if (control.ProgramSelected(n) && control.ProgLoc(n) == 0)
                    control.ResetOneProgramSelector(n);
        }
        if (!AskYes(gui::MessageKind::Warning, "Clear Program" + Plural(used) + " " + used + "?", gui::Answer::No))
            return;
        control.Busy();
        platform::WithCleanUp([&] { control.SelectedClearProgram(); },
                              [&] {
                                  control.NotBusy();
                                  platform::Guarded([&] { control.GetFullStatus(); });
                              });
    });
    AfterCommand();
}

void MainWindow::StoreProgramsClick()
{
    platform::Guarded([&] {
        CheckReady(true, 1);
        modules::GenericControl& control = CurrentControl();
        if (control.GetSelectedProgramsText().empty()) {
            gui::ShowMessage("No programs are selected", gui::MessageKind::Information);
            return;
        }
        const std::string used = control.GetSelectedExistingProgramsText();
        if (!used.empty() &&
            !AskYes(gui::MessageKind::Warning, "Overwrite Program" + Plural(used) + " " + used + "?", gui::Answer::No))
            return;
        control.Busy();
        platform::WithCleanUp(
            [&] {
                for (int n = 1; n <= 8; ++n) {
                    if (!control.ProgramSelected(n))
                        continue;
                    const std::string folder = control.DldFile().FileNameText();
                    const std::optional<gui::FileChoice> choice =
                        gui::ChooseFile({gui::FileRequest::Purpose::Open,
                                         FromUtf8("Select program " + std::to_string(n)), modules::OpenDialogFilter, 1,
                                         FromUtf8(folder.empty() ? workDir_ : folder), "*.dld", "DLD", false});
                    if (!choice)
                        break;
                    control.DldFile().SetFileName(platform::ToUtf8(choice->fileName));
                    control.TransmitProgram(control.DldFile(), n);
                    ShowStatusMessage("Stored program " + std::to_string(n), -1);
                    control.ResetOneProgramSelector(n);
                    control.GetFullStatus();
                }
            },
            [&] {
                // The store and its read-back fill the gauge; whatever ended them, it goes.
                gauge_->setVisible(false);
                control.NotBusy();
                const std::string left = control.GetSelectedProgramsText();
                if (!left.empty())
                    gui::ShowError(FromAnsi("Error storing/checking program.  Program" + Plural(left) + " " + left +
                                            " not written"));
            });
    });
    AfterCommand();
}

void MainWindow::ReadProgramsClick()
{
    platform::Guarded([&] {
        CheckReady(true, 1);
        modules::GenericControl& control = CurrentControl();
        if (control.GetSelectedExistingProgramsText().empty()) {
            gui::ShowMessage("No used programs are selected", gui::MessageKind::Information);
            return;
        }
        const std::string blank = control.GetSelectedNotExistingProgramsText();
        if (!blank.empty()) {
            gui::ShowMessage(FromAnsi("Blank program" + Plural(blank) + " " + blank + " cannot be retrieved"),
                             gui::MessageKind::Information);
            for (int n = 1; n <= 8; ++n)
                if (control.ProgramSelected(n) && control.ProgLoc(n) == 0)
                    control.ResetOneProgramSelector(n);
        }
        // The file of a read that failed; the program was read beside it, so it is as it was.
        std::string unchanged;
        platform::WithCleanUp(
            [&] {
                for (int n = 1; n <= 8; ++n) {
                    if (!control.ProgramSelected(n))
                        continue;
                    std::optional<std::string> accepted;
                    while (!accepted) {
                        const std::string folder = control.DldFile().FileNameText();
                        const std::optional<gui::FileChoice> choice =
                            gui::ChooseFile({gui::FileRequest::Purpose::Save,
                                             FromUtf8("Select program " + std::to_string(n)), modules::SaveDialogFilter,
                                             2, FromUtf8(folder.empty() ? workDir_ : folder), "*.dld", "DLD", false});
                        if (!choice)
                            break;
                        const std::string name = platform::ToUtf8(choice->fileName);
                        if (MayWriteProgramFile(name))
                            accepted = name;
                    }
                    if (!accepted)
                        continue;
                    control.Busy();
                    platform::WithCleanUp(
                        [&] {
                            control.DldFile().SetFileName(*accepted);
                            unchanged = *accepted;
                            control.ReadProgram(control.DldFile(), n);
                            unchanged.clear();
                            control.ResetOneProgramSelector(n);
                            ShowStatusMessage("Read program " + std::to_string(n), -1);
                            control.GetFullStatus();
                        },
                        [&] { control.NotBusy(); });
                }
            },
            [&] {
                const std::string left = control.GetSelectedProgramsText();
                if (!left.empty())
                    gui::ShowMessage(FromAnsi("Program" + Plural(left) + " " + left + " not retrieved") +
                                         (unchanged.empty() ? QString()
                                                            : "\nNothing was saved: " + FromUtf8(unchanged) +
                                                                  (platform::FileExists(unchanged) ? " is as it was."
                                                                                                   : " was not made.")),
                                     gui::MessageKind::Information);
            });
    });
    AfterCommand();
}

} // namespace modapp
