#include "platform/gui/application.h"

#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/version.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace gui {

namespace {

/// Without one, Qt would abort with a page of advice about plug-ins.
bool HasDisplay()
{
    return std::ranges::any_of(std::array{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                               [](const char* name) { return !platform::GetEnvironmentString(name).empty(); });
}

} // namespace

Application::Application(int& argc, char** argv, const QString& name) : QApplication(argc, argv)
{
    setOrganizationName("Tarvex");
    setApplicationName(name);
    setApplicationVersion(TARVEX_VERSION);

    // A closed pipe or a file-size limit must fail the write, not end the program in the middle of a collection.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    formerHandler_ =
        platform::SetExceptionHandler([](const std::exception& error) { ShowError(platform::FromUtf8(error.what())); });
}

Application::~Application()
{
    CloseHelp();
    platform::SetExceptionHandler(formerHandler_);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool handled = true;
    platform::Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

int RunProgram(int& argc, char** argv, const QString& name, const std::function<int()>& body)
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s needs a graphical display, but neither DISPLAY nor WAYLAND_DISPLAY is set.\n",
                     qUtf8Printable(name));
        return 1;
    }
    const Application application(argc, argv, name);
    int exitCode = 1;
    platform::Guarded([&] { exitCode = body(); });
    return exitCode;
}

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace gui
