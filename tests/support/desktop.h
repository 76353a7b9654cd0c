// A desktop of its own for tests that drive the built programs as a user would: a virtual X display with a window
// manager, real key and mouse events through xdotool, and screenshots.
#pragma once

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

/// A window on the desktop, by its X id.
using XWindow = unsigned long;

class Desktop {
public:
    /// Starts the display and the window manager, and waits until both are up. Fails the test when they can't start.
    Desktop(int width = 1280, int height = 1024);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool IsUp() const { return up_; }
    /// ":57", for the DISPLAY of programs started otherwise.
    const QString& Display() const { return display_; }

    /// Starts a program on this desktop. It ends with the desktop, if not before.
    QProcess& Start(const std::string& program, const QStringList& arguments = {}, const QStringList& environment = {});

    /// The first visible window whose title matches the regular expression, once there is one.
    std::optional<XWindow> WaitForWindow(const QString& titlePattern,
                                         std::chrono::seconds patience = std::chrono::seconds(60));
    /// Whether such a window is there now.
    bool HasWindow(const QString& titlePattern);
    QString ActiveWindowTitle();

    /// Real input, to the window that has the focus: "ctrl+o", "Return", "alt+f".
    void Key(const QString& keys);
    void Type(const QString& text);
    /// A left click at a point of the screen, or of a window.
    void Click(int x, int y, int button = 1);
    void ClickIn(XWindow window, int x, int y, int button = 1);
    void Activate(XWindow window);

    /// Writes the whole screen as a PNG file.
    bool Screenshot(const std::string& path);

    /// xdotool's answer to the arguments, trimmed; empty when it failed.
    QString Tool(const QStringList& arguments);

private:
    bool ManagesWindows();
    QString RootProperty(const QString& name);
    QProcess& Spawn(const QString& program, const QStringList& arguments, const QStringList& environment);

    QString display_;
    bool up_ = false;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

} // namespace support
