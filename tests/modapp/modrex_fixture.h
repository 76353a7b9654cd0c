// What the main window's tests share: the folders of a run, a simulated module reached as COM1 (a process of its
// own, or one in this process whose memory the test looks into), a card in the library's first socket, and the
// steps that the user takes on a page, with real mouse clicks where the test is about them.
#pragma once

#include "modapp/directory_window.h"
#include "modapp/main_window.h"
#include "module-sim/pty_link.h"
#include "support/scripted_dialogs.h"
#include "viewerlink/lumo_map_server.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QTabBar;
class QWidget;

namespace modapp {

StartOptions Folders();
std::string IniPath();
/// Writes Modrex.INI before a window reads it.
void WriteIni(const std::string& text);
/// Settings that open Modrex on `page`, its `section` on COM1 at 38400 baud.
void WritePageIni(int page, const std::string& section);
/// Makes `device` the port COM1.
void LinkCom1(const std::string& device);

/// The simulated module, a process of its own, reached as COM1.
class SimulatedModule {
public:
    explicit SimulatedModule(const QStringList& arguments);
    ~SimulatedModule();
    SimulatedModule(const SimulatedModule&) = delete;
    SimulatedModule& operator=(const SimulatedModule&) = delete;

private:
    QProcess process_;
};

/// A simulated module in this process on a pseudo-terminal, reached as COM1; it answers while the test's event loop
/// runs, and the test looks into its memory.
class ModuleOnCom1 {
public:
    explicit ModuleOnCom1(modulesim::LineEnd& module, int baud = 0);

private:
    modulesim::PtyLink link_;
};

/// Modrex with `module` on COM1 (at `baud`, else the module's own), opened on page `onPage` from its `section` in the
/// settings, and connected by a click on Connect as the user gives it; `dialogs` answers its boxes from the window's
/// making on.
struct ConnectedWindow {
    ConnectedWindow(modulesim::LineEnd& module, int onPage, const std::string& section, int baud = 0);
    /// Whether the click connected the page, for an assertion.
    [[nodiscard]] bool Connected();

    ModuleOnCom1 line;
    /// The settings come before the window that reads them.
    bool settings;
    support::ScriptedDialogs dialogs;
    MainWindow window;
    FamilyPage& page;
};

/// A viewer that starts and leaves the link to the one in this process, which notes what the window tells it.
struct ViewerStandIn {
    explicit ViewerStandIn(MainWindow& window);

    /// Whether the view's file holds more than `bytes` bytes.
    bool Holds(std::size_t bytes) const;

    viewerlink::LumoMapServer server;
    std::vector<std::string> calls;
    std::string file;
};

/// What the window says once Abort has cut a collection short on `page` (the card pages hold their data on a card),
/// with the files that it completed before.
std::string AbortedCollectionMessage(int page, const std::vector<std::string>& completed = {});

/// Runs `command` with the real message boxes and file dialogs, as the user sees them: each modal dialog that it shows
/// is handed to `answer` once, which answers it with the user's keys or clicks.
void WithRealDialogs(const std::function<void(QDialog&)>& answer, const std::function<void()>& command);

/// Selects the page as the program would and chooses the baud rate in its list.
void ChoosePage(MainWindow& window, int page, const QString& baud);

/// Chooses the page and its baud rate, and connects; answers whether the page is connected.
[[nodiscard]] bool ConnectOn(MainWindow& window, int page, const QString& baud);

/// Stores `program` into slot 2 of the current page as its Programs page does; answers whether the slot holds one.
[[nodiscard]] bool StoreInSlot2(MainWindow& window, support::ScriptedDialogs& dialogs, int page,
                                std::string_view program);

/// A left click in the middle of the widget, as the user gives it; fails the test when the widget is not there to
/// take it.
void Click(QWidget* widget);
/// A left click on the tab.
void ClickTab(QTabBar* tabs, int index);

/// Reads the module's directory as Show Directory does, and selects its first data entry. The window keeps it
/// until it reads the next one.
DirectoryForm* DirectoryAtFirstData(MainWindow& window);

/// The size of the largest draft of a data file in the working folder; -1 when there is none.
std::int64_t DraftSize();

/// Counts the paint events that the program's widgets get while `during` holds.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::function<bool()> during);
    ~PaintCounter() override;
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> during_;
    int count_ = 0;
};

/// Runs `command` and presses the page's Abort button once `underWay` holds, checking every `pollMs` milliseconds;
/// answers whether it was pressed.
bool AbortWhen(MainWindow& window, int page, const std::function<bool()>& underWay, int pollMs,
               const std::function<void()>& command);

/// In the test's own process: runs the test again in a child process whose card library serves a card of `records`
/// records in socket 0, and answers false. In that child: answers true once the card is in, with its image file.
bool InChildWithCard(int records, std::string& image);
/// The same with a card that make-card makes with these options.
bool InChildWithCard(const QStringList& makeCardOptions, std::string& image);

/// Connects the card page, again until the library has seen the card.
bool ConnectCard(MainWindow& window, const support::ScriptedDialogs& dialogs);

/// The program that a program record of a card image holds at `location`, as the module reads it back: the record's
/// first two bytes, then from its seventh byte up to and with the two closing bytes 05 05.
std::string ProgramRecord(const std::function<std::uint8_t(std::int64_t)>& byteAt, int location);

} // namespace modapp
