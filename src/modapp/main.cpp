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

TARVEX_VERSION_BLOCK("Modrex", "Modrex", "Tarvex storage-module program");

int main(int argc, char** argv)
{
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
