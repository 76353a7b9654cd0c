#include "desktop_steps.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <csignal>
#include <fstream>
#include <utility>

namespace support {

bool StartModuleOnCom1(Desktop& desktop, QStringList arguments)
{
    return StartModuleOn(desktop, 1, std::move(arguments));
}

bool StartModuleOn(Desktop& desktop, int port, QStringList arguments)
{
    const std::string link = platform::ConfigFolder() + "ports/COM" + std::to_string(port);
    platform::ForceFolders(platform::ExtractFilePath(link));
    arguments << "--link" << QString::fromStdString(link);
    desktop.Start(BinaryPath("module-sim"), arguments);
    return Eventually([&] { return platform::FileExists(link); });
}

std::string ModrexWorkFolder(const std::string& settings)
{
    const std::string work = WorkPath("work/");
    platform::ForceFolders(work + "sys/inifiles/");
    platform::WriteFileAtomically(work + "sys/inifiles/Modrex.INI", settings);
    return work;
}

std::optional<XWindow> StartModrex(Desktop& desktop, QProcess*& process, const std::string& workFolder,
                                   const QStringList& environment)
{
    process = &desktop.Start(BinaryPath("Modrex"), {QString::fromStdString("/workdir=" + workFolder)}, environment);
    const std::optional<XWindow> window = desktop.WaitForWindow("^Modrex$");
    if (window)
        desktop.Activate(*window);
    return window;
}

std::optional<XWindow> KeysUntilWindow(Desktop& desktop, XWindow window, const QStringList& keys,
                                       const QString& titlePattern)
{
    std::optional<XWindow> shown;
    const bool found = Eventually([&] {
        if (!desktop.HasWindow(titlePattern)) {
            desktop.Activate(window);
            for (const QString& key : keys)
                desktop.Key(key);
        }
        shown = desktop.WaitForWindow(titlePattern, std::chrono::seconds(2));
        return shown.has_value();
    });
    return found ? shown : std::nullopt;
}

bool IsModal(Desktop& desktop, XWindow window)
{
    QProcess xprop;
    xprop.start("xprop", {"-display", desktop.Display(), "-id", QString::number(window), "_NET_WM_STATE"});
    return xprop.waitForFinished(10'000) && xprop.readAllStandardOutput().contains("_NET_WM_STATE_MODAL");
}

std::optional<XWindow> WaitForModalWindow(Desktop& desktop, const QString& titlePattern, std::chrono::seconds patience)
{
    std::optional<XWindow> modal;
    const bool found = Eventually(
        [&] {
            const QStringList windows =
                desktop.Tool({"search", "--onlyvisible", "--name", titlePattern}).split('\n', Qt::SkipEmptyParts);
            for (const QString& window : windows)
                if (IsModal(desktop, window.toULong())) {
                    modal = window.toULong();
                    return true;
                }
            return false;
        },
        patience);
    return found ? modal : std::nullopt;
}

bool ExitModrex(Desktop& desktop, QProcess& modrex, XWindow window)
{
    desktop.Activate(window);
    desktop.Key("alt+f");
    desktop.Key("x");
    if (!Eventually([&] { return modrex.state() == QProcess::NotRunning || desktop.HasWindow("^Warning$"); },
                    std::chrono::seconds(30)))
        return false;
    if (modrex.state() != QProcess::NotRunning) {
        if (const auto box = desktop.WaitForWindow("^Warning$")) {
            desktop.Activate(*box);
            desktop.Key("Return");
        }
    }
    return modrex.state() == QProcess::NotRunning || modrex.waitForFinished(30'000);
}

std::optional<pid_t> WindowProcess(Desktop& desktop, XWindow window)
{
    bool ok = false;
    const pid_t process = desktop.Tool({"getwindowpid", QString::number(window)}).toInt(&ok);
    return ok && process > 0 ? std::optional<pid_t>(process) : std::nullopt;
}

bool ProcessEnded(pid_t process)
{
    // A process started detached is reaped by whoever adopted it; until then its state says that it is a zombie.
    if (::kill(process, 0) != 0)
        return true;
    std::ifstream status("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(status, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

std::string FileStart(const std::string& path, std::size_t count)
{
    if (!platform::FileExists(path))
        return {};
    std::string text = platform::ReadWholeFile(path);
    text.resize(std::min(count, text.size()));
    return text;
}

std::optional<XWindow> ModrexWindowOf(Desktop& desktop, const QProcess& process)
{
    std::optional<XWindow> window;
    const bool shown = Eventually([&] {
        const QString found = desktop.Tool(
            {"search", "--all", "--onlyvisible", "--pid", QString::number(process.processId()), "--name", "^Modrex$"});
        if (!found.isEmpty())
            window = found.split('\n').constFirst().toULong();
        return window.has_value();
    });
    return shown ? window : std::nullopt;
}

} // namespace support
