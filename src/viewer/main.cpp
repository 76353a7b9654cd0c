// Lumo, the data-file viewer.
#include "platform/files.h"
#include "platform/gui/application.h"
#include "platform/paths.h"
#include "platform/version.h"
#include "tvx/app_info.h"
#include "viewer/main_window/command_line.h"
#include "viewer/main_window/main_window.h"
#include "viewer/quit_signals.h"
#include "viewer/start_up.h"

TARVEX_VERSION_BLOCK("Lumo", "Lumo", "Tarvex data-file viewer");

int main(int argc, char** argv)
{
    return gui::RunProgram(argc, argv, "Lumo", [&] {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        const viewer::CommandLine commandLine = viewer::ParseCommandLine(arguments);
        // The switch, else the folder that the registry names for this version, else the default one.
        const std::string workFolder =
            commandLine.workFolder.empty()
                ? tvx::TTvxAppInfo::GetWorkDir("Lumo", "3.4", arguments)
                : platform::WithTrailingSlash(platform::ExpandFileName(commandLine.workFolder));
        platform::ForceFolders(workFolder);
        const std::unique_ptr<viewer::MainWindow> window = viewer::StartViewer(commandLine, workFolder);
        // Asked to end by the session or by `kill`, the viewer ends as the link's Quit ends it: the workers stop and a
        // temporary file that it shows is deleted.
        const viewer::QuitSignals quitSignals([&window] { window->IpcQuit(); });
        window->show();
        return QApplication::exec();
    });
}
