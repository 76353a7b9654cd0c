// The steps that the end-to-end tests take again and again on a desktop: a simulated module on COM1, a working folder
// with its settings, the windows of a program started by another, and leaving Modrex as its user does.
#pragma once

#include "support/desktop.h"

#include <QProcess>

#include <optional>
#include <string>

#include <sys/types.h>

namespace support {

/// Starts module-sim with the arguments given and waits until it is reachable as COM1.
[[nodiscard]] bool StartModuleOnCom1(Desktop& desktop, QStringList arguments);
/// The same on the port "COM" + `port`.
[[nodiscard]] bool StartModuleOn(Desktop& desktop, int port, QStringList arguments);

/// The working folder "work/" of the test, with Modrex.INI holding `settings`; ends with "/".
std::string ModrexWorkFolder(const std::string& settings);

/// Starts Modrex on that folder and gives its window the focus.
std::optional<XWindow> StartModrex(Desktop& desktop, QProcess*& process, const std::string& workFolder,
                                   const QStringList& environment = {});

/// The visible window titled "Modrex" of that process, once it shows. The search must meet both conditions: by its
/// title alone, a second Modrex would be given the first one's window.
std::optional<XWindow> ModrexWindowOf(Desktop& desktop, const QProcess& process);

/// Gives `window` the focus and types the keys, again while a command still runs there and refuses them with a beep,
/// until a window with that title shows.
std::optional<XWindow> KeysUntilWindow(Desktop& desktop, XWindow window, const QStringList& keys,
                                       const QString& titlePattern);

/// Whether the window is shown as a modal one, as the program tells the window manager.
bool IsModal(Desktop& desktop, XWindow window);

/// The window with that title once one is shown as modal. A dialog that the program shows again as modal may come
/// back as another window, so each look searches afresh.
std::optional<XWindow> WaitForModalWindow(Desktop& desktop, const QString& titlePattern,
                                          std::chrono::seconds patience = std::chrono::seconds(180));

/// Alt+F, X. A close while a command still runs asks for its abort and says so in a warning, which is answered; then
/// waits for the program to end.
[[nodiscard]] bool ExitModrex(Desktop& desktop, QProcess& modrex, XWindow window);

/// The process that owns a window, as the window says.
std::optional<pid_t> WindowProcess(Desktop& desktop, XWindow window);

/// Whether the process has ended (and, when it was ours, been reaped).
bool ProcessEnded(pid_t process);

/// The first bytes of a file, empty when it is not there.
std::string FileStart(const std::string& path, std::size_t count);

} // namespace support
