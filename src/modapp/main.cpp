// Modrex, the storage-module program.
#include "modapp/crash_tracer.h"
#include "modapp/main_window.h"
#include "platform/gui/application.h"
#include "platform/gui/help_window.h"
#include "platform/trace.h"
#include "platform/version.h"
#include "tvx/app_info.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <optional>
#include <string_view>

TARVEX_VERSION_BLOCK("Modrex", "Modrex", "Tarvex storage-module program");

namespace {

constexpr const char* UsageText =
    "Usage: Modrex [/workdir=FOLDER]\n"
    "       Modrex --help | --version\n"
    "Collects data from datalogger storage modules over a serial line and from memory cards, stores and reads\n"
    "back datalogger programs, and keeps the module's memory in order.\n"
    "\n"
    "  /workdir=FOLDER  the working folder, in any case: data files collected without a folder, Modrex.LOG,\n"
    "                   and the settings in its sys/inifiles/ (else the folder that the registry names,\n"
    "                   else ~/Tarvex/Modrex/3.4/)\n"
    "  --help           print this and end\n"
    "  --version        print the version and end\n"
    "\n"
    "KARDEO_CARDS names the folder of the memory-card images socket0.img to socket3.img.\n";

constexpr const char* VersionText = "Modrex " TARVEX_VERSION "\n";

/// The exit status when the command line asks for no window. Modrex reads no other argument of two dashes, and
/// refuses one rather than start as if it had not been given.
std::optional<int> AnswerWithoutWindow(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--help")
            return std::fputs(UsageText, stdout) < 0 ? 1 : 0;
        if (argument == "--version")
            return std::fputs(VersionText, stdout) < 0 ? 1 : 0;
        if (argument.starts_with("--")) {
            std::fprintf(stderr, "Modrex: unknown option %s (Modrex --help lists the options)\n", argv[index]);
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before any display, window, setting or folder is touched.
    if (const std::optional<int> status = AnswerWithoutWindow(argc, argv))
        return *status;
    platform::Trace("Modrex Start");
    modapp::InstallCrashTracer();
    return gui::RunProgram(argc, argv, "Modrex", [&] {
        QIcon icon;
        icon.addFile(QStringLiteral(":/icons/tarvex-modrex-48.png"));
        icon.addFile(QStringLiteral(":/icons/tarvex-modrex-256.png"));
        QApplication::setWindowIcon(icon);
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        modapp::StartOptions options;
        const std::string version = tvx::TTvxAppInfo().GetVersionText();
        options.workDir = tvx::TTvxAppInfo::GetWorkDir("Modrex", version, arguments);
        options.iniDir = options.workDir + "sys/inifiles/";
        modapp::MainWindow window(options);
        window.show();
        const int result = QApplication::exec();
        window.PostRun();
        gui::CloseHelp();
        return result;
    });
}
