#include "support/desktop.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

namespace support {

namespace {

/// A display number that no other server holds: the X lock file is the record of who does. Numbers below 100 are
/// left to people who start a display by hand.
int FreeDisplay()
{
    for (int number = 100 + static_cast<int>(::getpid() % 100);; ++number) {
        if (number > 299)
            number = 100;
        if (!QFile::exists(QString("/tmp/.X%1-lock").arg(number)) &&
            !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number)))
            return number;
    }
}

/// Whether the server of that display is the process given: an X server writes its number into the display's lock.
bool HoldsDisplay(const QString& display, qint64 server)
{
    QFile lock("/tmp/.X" + display.mid(1) + "-lock");
    return lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == server &&
           QFile::exists("/tmp/.X11-unix/X" + display.mid(1));
}

} // namespace

Desktop::Desktop(int width, int height)
{
    // Two test programs may choose the same number at once. The loser's server ends, and the lock names the winner,
    // so each looks for its own server's number there and tries another display when it is not.
    for (int attempt = 0; attempt < 10 && !up_; ++attempt) {
        display_ = QString(":%1").arg(FreeDisplay());
        QProcess& server = Spawn(
            "Xvfb", {display_, "-screen", "0", QString("%1x%2x24").arg(width).arg(height), "-nolisten", "tcp"}, {});
        const qint64 pid = server.processId();
        up_ = Eventually([&] { return HoldsDisplay(display_, pid) || server.state() == QProcess::NotRunning; }) &&
              server.state() == QProcess::Running && HoldsDisplay(display_, pid);
    }
    if (!up_) {
        ADD_FAILURE() << "The virtual display did not start";
        return;
    }
    // The socket is there before the server takes connections, and a window manager that finds no display ends.
    if (!Eventually([&] { return !RootProperty("_NET_SUPPORTING_WM_CHECK").isEmpty(); })) {
        up_ = false;
        ADD_FAILURE() << "The virtual display does not answer";
        return;
    }
    // A machine busy with other tests has had the manager end at once, three times in a row, without a word: each
    // attempt after the first waits a little longer before it.
    QString ended;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) {
            const QDeadlineTimer pause(250 * attempt);
            (void)Eventually([&] { return pause.hasExpired(); });
        }
        QProcess& manager = Spawn("openbox", {}, {});
        // The window manager announces itself on the root window.
        up_ = Eventually([&] {
                  return manager.state() == QProcess::NotRunning ||
                         RootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id");
              }) &&
              manager.state() == QProcess::Running && ManagesWindows();
        if (up_)
            return;
        if (manager.state() == QProcess::NotRunning)
            ended = QString("ended with %1, %2").arg(manager.exitCode()).arg(manager.errorString());
    }
    ADD_FAILURE() << "The window manager did not start" << (ended.isEmpty() ? "" : ": ") << ended.toStdString();
}

bool Desktop::ManagesWindows()
{
    // The manager announces itself before it has taken over the windows already there: a window that a quick
    // program maps just then can stay unmapped for good. A window of our own that shows proves the start is over.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString name = QString("desktop-ready-%1").arg(attempt);
        QProcess& window = Spawn("xev", {"-name", name, "-geometry", "20x20+0+0"}, {});
        const bool shown = Eventually([&] { return HasWindow("^" + name + "$"); }, std::chrono::seconds(5));
        window.kill();
        window.waitForFinished(5000);
        if (shown)
            return true;
    }
    return false;
}

Desktop::~Desktop()
{
    // Programs first, the window manager and the display last.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        QProcess& process = **it;
        if (process.state() == QProcess::NotRunning)
            continue;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

QProcess& Desktop::Spawn(const QString& program, const QStringList& arguments, const QStringList& environment)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("DISPLAY", display_);
    variables.insert("QT_QPA_PLATFORM", "xcb");
    variables.remove("WAYLAND_DISPLAY");
    // A program built with the address sanitizer must not fail for what the desktop's libraries keep.
    variables.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + SourcePath("tests/support/lsan.supp") +
                                                            ":print_suppressions=0"));
    for (const QString& setting : environment)
        variables.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process->setProcessEnvironment(variables);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(10'000);
    processes_.push_back(std::move(process));
    return *processes_.back();
}

QProcess& Desktop::Start(const std::string& program, const QStringList& arguments, const QStringList& environment)
{
    return Spawn(QString::fromStdString(program), arguments, environment);
}

QString Desktop::RootProperty(const QString& name)
{
    QProcess xprop;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("DISPLAY", display_);
    xprop.setProcessEnvironment(variables);
    xprop.start("xprop", {"-root", name});
    if (!xprop.waitForFinished(30'000) || xprop.exitCode() != 0)
        return {};
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

QString Desktop::Tool(const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("DISPLAY", display_);
    tool.setProcessEnvironment(variables);
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(30'000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

bool Desktop::HasWindow(const QString& titlePattern)
{
    return !Tool({"search", "--onlyvisible", "--name", titlePattern}).isEmpty();
}

std::optional<XWindow> Desktop::WaitForWindow(const QString& titlePattern, std::chrono::seconds patience)
{
    QString found;
    if (!Eventually(
            [&] {
                found = Tool({"search", "--onlyvisible", "--name", titlePattern});
                return !found.isEmpty();
            },
            patience))
        return std::nullopt;
    return found.split('\n').first().toULong();
}

QString Desktop::ActiveWindowTitle()
{
    return Tool({"getactivewindow", "getwindowname"});
}

void Desktop::Key(const QString& keys)
{
    Tool({"key", "--clearmodifiers", keys});
}

void Desktop::Type(const QString& text)
{
    Tool({"type", "--delay", "20", text});
}

void Desktop::Click(int x, int y, int button)
{
    Tool({"mousemove", "--sync", QString::number(x), QString::number(y), "click", QString::number(button)});
}

void Desktop::ClickIn(XWindow window, int x, int y, int button)
{
    Tool({"mousemove", "--sync", "--window", QString::number(window), QString::number(x), QString::number(y), "click",
          QString::number(button)});
}

void Desktop::Activate(XWindow window)
{
    Tool({"windowactivate", "--sync", QString::number(window)});
}

bool Desktop::Screenshot(const std::string& path)
{
    QProcess grab;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("DISPLAY", display_);
    variables.insert("QT_QPA_PLATFORM", "xcb");
    grab.setProcessEnvironment(variables);
    grab.start(QString::fromStdString(BinaryPath("screen_grab")), {QString::fromStdString(path)});
    return grab.waitForFinished(30'000) && grab.exitCode() == 0;
}

} // namespace support
