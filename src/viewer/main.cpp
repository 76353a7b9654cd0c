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

#include <cstdio>
#include <optional>

TARVEX_VERSION_BLOCK("Lumo", "Lumo", "Tarvex data-file viewer");

namespace {

/// The exit status when the command line asks for no window.
std::optional<int> AnswerWithoutWindow(const viewer::CommandLine& commandLine)
{
    switch (commandLine.request) {
    case viewer::CommandRequest::Help: return std::fputs(viewer::UsageText().c_str(), stdout) < 0 ? 1 : 0;
    case viewer::CommandRequest::Version: return std::fputs(viewer::VersionText().c_str(), stdout) < 0 ? 1 : 0;
    case viewer::CommandRequest::Refuse: std::fprintf(stderr, "%s\n", commandLine.refusal.c_str()); return 2;
    case viewer::CommandRequest::Open: break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // Asked for help or the version, or refused, Lumo answers before any display, window, setting or folder is touched.
    if (const std::optional<int> status =
            AnswerWithoutWindow(viewer::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc))))
        return *status;
    return gui::RunProgram(argc, argv, "Lumo", [&] {
        // Read again once the application has taken its own options (-platform and the like) out.
        std::vector<std::string> arguments(argv + 1, argv + argc);
        const viewer::CommandLine commandLine = viewer::ParseCommandLine(arguments);
        if (const std::optional<int> status = AnswerWithoutWindow(commandLine))
            return *status;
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
