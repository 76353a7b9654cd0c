// The application object of both programs.
#pragma once

#include "platform/errors.h"

#include <QApplication>

#include <functional>

namespace gui {

/// While it lives, the text of each reported exception is shown in an error box. It also catches what a handler lets
/// slip, but that is the last net: Qt's own frames are not unwound cleanly, so use platform::Connect and Guarded.
class Application : public QApplication {
public:
    Application(int& argc, char** argv, const QString& name);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    platform::ExceptionHandler formerHandler_;
};

/// The whole of a program's main: makes the Application, or says that there is no display, and runs `body`, which makes
/// the windows and calls exec. An exception from it is shown and ends the program with 1.
int RunProgram(int& argc, char** argv, const QString& name, const std::function<int()>& body);

/// Shows the busy cursor for the length of a scope.
class [[nodiscard]] BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace gui
