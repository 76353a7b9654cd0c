// Lumo as its user meets it: started on a file, shown on a real display, driven by keys, and reached by another
// process through the viewer link.
#include "desktop_steps.h"

#include "platform/files.h"
#include "viewerlink/lumo_map_client.h"

#include "support/checks.h"
#include "support/desktop.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gmock/gmock.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace support {
namespace {

using testing::HasSubstr;

const std::string TableFile =
    "\"TOA5\",\"Station1\",\"CR1000\",\"1234\",\"OS\",\"CPU:prog.CR1\",\"4321\",\"Table1\"\r\n"
    "\"TIMESTAMP\",\"RECORD\",\"BattV\",\"AirT\"\r\n"
    "\"TS\",\"RN\",\"Volts\",\"Deg C\"\r\n"
    "\"\",\"\",\"Smp\",\"Avg\"\r\n"
    "\"2024-03-01 00:00:00\",0,12.5,20.25\r\n"
    "\"2024-03-01 00:01:00\",1,12.4,20.5\r\n";

std::string IniPath()
{
    return WorkPath("work/sys/inifiles/Lumo.ini");
}

/// How many different colours a stretch of the screen shows: a blank or half-drawn window has few.
int Colours(const QImage& screen, const QRect& area)
{
    std::set<QRgb> seen;
    for (int y = area.top(); y < area.bottom(); y += 3)
        for (int x = area.left(); x < area.right(); x += 3)
            seen.insert(screen.pixel(x, y));
    return static_cast<int>(seen.size());
}

TEST(Lumo, ShowsATableFileAndEndsCleanly)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    const std::string file = MakeFile("table.dat", TableFile);
    QProcess& lumo = desktop.Start(
        BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work")), QString::fromStdString(file)});
    const auto window = desktop.WaitForWindow("table\\.dat$");
    ASSERT_TRUE(window);
    desktop.Activate(*window);
    ASSERT_TRUE(Eventually([&] { return platform::FileExists(IniPath()); }));

    const std::string picture = WorkPath("lumo.png");
    ASSERT_TRUE(desktop.Screenshot(picture));
    const QImage screen(QString::fromStdString(picture));
    ASSERT_FALSE(screen.isNull());
    EXPECT_GT(Colours(screen, screen.rect()), 8);

    // F5 reads the file again; Alt+F, X ends the program and keeps the view.
    desktop.Key("F5");
    desktop.Key("alt+f");
    desktop.Key("x");
    ASSERT_TRUE(lumo.waitForFinished(30'000));
    EXPECT_EQ(lumo.exitCode(), 0);
    const std::string ini = platform::ReadWholeFile(IniPath());
    EXPECT_THAT(ini, HasSubstr("ShowTabbed_Down="));
    EXPECT_THAT(ini, HasSubstr("F=" + file));
    EXPECT_TRUE(platform::FileExists(file));
}

TEST(Lumo, EndsOnTermOrHangUpAsOnQuit)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Desktop desktop;
        ASSERT_TRUE(desktop.IsUp());
        // A temporary file, as Modrex hands one over: the viewer deletes it when it ends.
        const std::string file = MakeFile("module" + std::to_string(signal) + ".tmp", TableFile);
        QProcess& lumo = desktop.Start(BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work")),
                                                            "/D", QString::fromStdString(file)});
        ASSERT_TRUE(desktop.WaitForWindow("^Tarvex - Lumo32 - Data Panel$"));
        // The file is open once the viewer holds it.
        const QString fds = QString("/proc/%1/fd").arg(lumo.processId());
        ASSERT_TRUE(Eventually([&] {
            for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System))
                if (fd.symLinkTarget().toStdString() == file)
                    return true;
            return false;
        }));
        ASSERT_EQ(::kill(static_cast<pid_t>(lumo.processId()), signal), 0);
        ASSERT_TRUE(lumo.waitForFinished(30'000));
        EXPECT_EQ(lumo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lumo.exitCode(), 0);
        EXPECT_FALSE(platform::FileExists(file));
    }
}

TEST(Lumo, FollowsTheFileThatAnotherProgramFills)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    const std::string temporary = MakeFile("module.tmp", "101,2024,155,1200,15\r\n");
    QProcess& lumo = desktop.Start(BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work"))});
    ASSERT_TRUE(desktop.WaitForWindow("^Tarvex - Lumo32 - Data Panel$"));

    viewerlink::LumoMapClient client;
    ASSERT_TRUE(client.HasMap());
    client.SetFileCaption("QM2 data set 3");
    client.TimeCheck(1);
    client.OpenTempFile(temporary, 0);
    ASSERT_TRUE(desktop.WaitForWindow("^QM2 data set 3$"));
    for (int i = 1; i < 40; ++i)
        AppendToFile(temporary, "101,2024,155," + std::to_string(1200 + i) + ",15\r\n");
    client.CompleteTempFile(temporary);

    const std::string picture = WorkPath("link.png");
    ASSERT_TRUE(Eventually([&] { return desktop.Screenshot(picture); }));
    client.Quit();
    ASSERT_TRUE(lumo.waitForFinished(30'000));
    EXPECT_FALSE(platform::FileExists(temporary));
    // No recent entry, and Quit leaves the view settings alone.
    const std::string ini = platform::FileExists(IniPath()) ? platform::ReadWholeFile(IniPath()) : std::string();
    EXPECT_THAT(ini, testing::Not(HasSubstr("module.tmp")));
    EXPECT_THAT(ini, testing::Not(HasSubstr("ShowTabbed_Down")));
}

/// A window's place on the screen, from xdotool.
QRect Geometry(Desktop& desktop, XWindow window)
{
    std::map<QString, int> values;
    for (const QString& line : desktop.Tool({"getwindowgeometry", "--shell", QString::number(window)}).split('\n'))
        values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

bool Dark(QRgb pixel)
{
    return qGray(pixel) < 110;
}

/// Runs of consecutive numbers, as (first, last).
std::vector<std::pair<int, int>> Runs(const std::vector<int>& sorted)
{
    std::vector<std::pair<int, int>> runs;
    for (int value : sorted) {
        if (!runs.empty() && value == runs.back().second + 1)
            runs.back().second = value;
        else
            runs.emplace_back(value, value);
    }
    return runs;
}

/// Where the text view draws its cells, read off the screen: the view shows "alpha", "beta" and two lines of ten
/// "+", whose marks stand in the middle of their cells.
struct Cells {
    double left = 0;   ///< x of the middle of column 0
    double width = 0;  ///< of a character
    double middle = 0; ///< y of the middle of line 0
    double height = 0; ///< of a line
    bool found = false;
    std::string seen; ///< What was found, for a failure's message.
    QPoint At(int column, int line) const
    {
        return {static_cast<int>(left + column * width + 0.5), static_cast<int>(middle + line * height + 0.5)};
    }
};

Cells FindCells(const QImage& screen, const QRect& window)
{
    Cells cells;
    // The window manager's frame may shift the reported place a little: the right edge, beyond which the dark
    // desktop shows, and the view's scroll bar stay out.
    const QRect area = window.adjusted(0, 0, -40, 0).intersected(screen.rect());
    // The view is the tallest stretch of rows that are almost all white.
    std::vector<int> whiteRows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int white = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            white += qGray(screen.pixel(x, y)) >= 250 ? 1 : 0;
        if (white * 10 >= area.width() * 8)
            whiteRows.push_back(y);
    }
    std::pair<int, int> view{0, -1};
    for (const auto& run : Runs(whiteRows))
        if (run.second - run.first > view.second - view.first)
            view = run;
    std::vector<int> inkRows;
    for (int y = view.first; y <= view.second; ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Dark(screen.pixel(x, y))) {
                inkRows.push_back(y);
                break;
            }
    // "alpha" and "beta" may touch, descender to ascender; the two lines of marks stand apart, last.
    const auto lines = Runs(inkRows);
    cells.seen = "window " + std::to_string(area.x()) + "," + std::to_string(area.y()) + " " +
                 std::to_string(area.width()) + "x" + std::to_string(area.height()) + ", view rows " +
                 std::to_string(view.first) + "-" + std::to_string(view.second) + ", " + std::to_string(lines.size()) +
                 " lines";
    if (lines.size() < 3)
        return cells;
    const std::pair<int, int> first = lines[lines.size() - 2];
    const std::pair<int, int> second = lines.back();
    std::vector<int> inkColumns;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = first.first; y <= first.second; ++y)
            if (Dark(screen.pixel(x, y))) {
                inkColumns.push_back(x);
                break;
            }
    const auto marks = Runs(inkColumns);
    cells.seen += ", " + std::to_string(marks.size()) + " marks";
    if (marks.size() != 10)
        return cells;
    const auto centre = [](const std::pair<int, int>& run) { return (run.first + run.second) / 2.0; };
    cells.left = centre(marks[0]);
    cells.width = (centre(marks[9]) - centre(marks[0])) / 9;
    cells.height = second.first - first.first;
    cells.middle = centre(first) - 2 * cells.height;
    cells.found = cells.width > 2 && cells.height > 4;
    return cells;
}

TEST(Lumo, ADragInTextModeCopiesTheBlockThatTheMouseCovered)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    const std::string file = MakeFile("words.txt", "alpha\r\nbeta\r\n++++++++++\r\n++++++++++\r\n");
    // Opened as text from the recent files.
    MakeFile("work/sys/inifiles/Lumo.ini", "[RecentFiles]\r\nQ=" + file + "\r\n");
    QProcess& lumo = desktop.Start(BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work"))});
    const auto main = desktop.WaitForWindow("^Tarvex - Lumo32 - Data Panel$");
    ASSERT_TRUE(main);
    desktop.Activate(*main);
    desktop.Key("alt+f");
    desktop.Key("r");
    desktop.Key("0");
    const auto window = desktop.WaitForWindow("words\\.txt$");
    ASSERT_TRUE(window);
    desktop.Activate(*window);

    const std::string picture = WorkPath("text.png");
    Cells cells;
    ASSERT_TRUE(Eventually([&] {
        if (!desktop.Screenshot(picture))
            return false;
        cells = FindCells(QImage(QString::fromStdString(picture)), Geometry(desktop, *window));
        return cells.found;
    })) << "no text view with four lines of text on "
        << picture << ": " << cells.seen;

    // From column 2 of "alpha" to column 2 of "beta", counting from 0, with the real mouse.
    const QPoint from = cells.At(2, 0);
    const QPoint to = cells.At(2, 1);
    const auto number = [](int value) { return QString::number(value); };
    desktop.Tool({"mousemove", "--sync", number(from.x()), number(from.y())});
    desktop.Tool({"mousedown", "1"});
    desktop.Tool({"mousemove", "--sync", number((from.x() + to.x()) / 2), number((from.y() + to.y()) / 2)});
    desktop.Tool({"mousemove", "--sync", number(to.x()), number(to.y())});
    desktop.Tool({"mouseup", "1"});
    desktop.Key("ctrl+c");

    const std::string copied = WorkPath("copied.txt");
    std::string text;
    ASSERT_TRUE(Eventually([&] {
        QProcess& probe = desktop.Start(BinaryPath("clipboard_probe"), {QString::fromStdString(copied)});
        if (!probe.waitForFinished(30'000) || probe.exitCode() != 0)
            return false;
        text = platform::ReadWholeFile(copied);
        return !text.empty();
    }));
    EXPECT_EQ(text, "pha\r\nbe");
    ASSERT_TRUE(desktop.Screenshot(WorkPath("dragged.png")));
    desktop.Key("alt+f");
    desktop.Key("x");
    ASSERT_TRUE(lumo.waitForFinished(30'000));
}

TEST(Lumo, PrintsTheViewedLinesToAPdfFileThatHoldsEachLineOnceInOrder)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    std::string text = "\"TOA5\",\"Station1\",\"CR1000\",\"1234\",\"OS\",\"CPU:prog.CR1\",\"4321\",\"Table1\"\r\n"
                       "\"TIMESTAMP\",\"RECORD\",\"BattV\",\"AirT\"\r\n\"TS\",\"RN\",\"Volts\",\"Deg C\"\r\n"
                       "\"\",\"\",\"Smp\",\"Avg\"\r\n";
    std::vector<std::string> records;
    for (int i = 0; i < 150; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "\"2024-03-01 %02d:%02d:00\",%d,12.%d,%d.25", i / 60, i % 60, i, i % 10,
                      20 + i % 7);
        records.emplace_back(line);
        text += records.back() + "\r\n";
    }
    const std::string file = MakeFile("long.dat", text);
    QProcess& lumo = desktop.Start(
        BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work")), QString::fromStdString(file)});
    const auto window = desktop.WaitForWindow("long\\.dat$");
    ASSERT_TRUE(window);
    // The caption shows before the file is taken in, and Print Preview waits for its lines: the keys go again
    // until the preview shows, as a user gives them again.
    const auto preview = KeysUntilWindow(desktop, *window, {"ctrl+p"}, "^Print Preview$");
    ASSERT_TRUE(preview);
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^Paginating$"); }));
    ASSERT_TRUE(desktop.Screenshot(WorkPath("preview.png")));

    // Print: all pages, then the printer that writes a PDF file, which Qt's dialog offers first.
    desktop.Activate(*preview);
    desktop.ClickIn(*preview, 160, 15);
    ASSERT_TRUE(desktop.WaitForWindow("^Print\\.\\.\\.$"));
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForWindow("^Print$"));
    ASSERT_TRUE(desktop.Screenshot(WorkPath("print-dialog.png")));
    desktop.Key("Return");
    // Qt's dialog names "print.pdf" in the working folder, or in the home folder when that lies elsewhere.
    QString pdf;
    qint64 size = -1;
    ASSERT_TRUE(Eventually([&] {
        QFileInfoList found = QDir::current().entryInfoList({"*.pdf"}, QDir::Files);
        found += QDir::home().entryInfoList({"*.pdf"}, QDir::Files);
        if (found.isEmpty())
            return false;
        // Written whole once its size stands still.
        const qint64 now = found.first().size();
        const bool still = now > 0 && now == size;
        size = now;
        pdf = found.first().absoluteFilePath();
        return still;
    }));
    QProcess reader;
    reader.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(reader.waitForFinished(30'000));
    const QStringList printed = QString::fromUtf8(reader.readAllStandardOutput()).split('\n');
    // Every record once and in order, between the headers and footers of the pages.
    std::vector<std::string> seen;
    for (const QString& line : printed)
        if (line.startsWith("\"2024-"))
            seen.push_back(line.trimmed().toStdString());
    EXPECT_EQ(seen, records);
    EXPECT_TRUE(printed.contains(QString::fromStdString(file)));
    EXPECT_TRUE(printed.contains("TIMESTAMP, RECORD, BattV, AirT"));

    desktop.Activate(*window);
    desktop.Key("alt+f");
    desktop.Key("x");
    ASSERT_TRUE(lumo.waitForFinished(30'000));
}

/// The window manager's states of the first window whose title matches, as xprop lists them.
QString WindowState(Desktop& desktop, const QString& titlePattern)
{
    const auto window = desktop.WaitForWindow(titlePattern);
    if (!window)
        return {};
    QProcess xprop;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("DISPLAY", desktop.Display());
    xprop.setProcessEnvironment(variables);
    xprop.start("xprop", {"-id", QString::number(*window), "_NET_WM_STATE"});
    if (!xprop.waitForFinished(30'000))
        return {};
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

TEST(Lumo, KeepsTheGraphOrTheDataAboveTheOtherWindow)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    std::string records;
    for (int i = 0; i < 30; ++i)
        records += "101,2026,155," + std::to_string(1000 + i) + ",15," + std::to_string(i) + "\r\n";
    const std::string file = MakeFile("array.dat", records);
    QProcess& lumo = desktop.Start(
        BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work")), QString::fromStdString(file)});
    const QString main = "array\\.dat$";
    const QString graph = "^Lumo32 - Graph$";
    auto window = desktop.WaitForWindow(main);
    ASSERT_TRUE(window);
    // Keys through the View menu until `shown` holds. On a loaded machine the menu may open after the keys that go
    // through it went out, to the window below it; they are given again then, once the menu is closed.
    const auto throughTheMenu = [&](const QStringList& keys, const std::function<bool()>& shown) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0)
                desktop.Key("Escape");
            desktop.Activate(*window);
            for (const QString& key : keys)
                desktop.Key(key);
            if (Eventually(shown, std::chrono::seconds(15)))
                return true;
        }
        return false;
    };

    // View > Keep Graph On Top: the graph comes up and stays above.
    ASSERT_TRUE(throughTheMenu({"alt+v", "Down", "Down", "Return"}, [&] { return desktop.HasWindow(graph); }));
    ASSERT_TRUE(Eventually([&] { return WindowState(desktop, graph).contains("_NET_WM_STATE_ABOVE"); }));
    EXPECT_FALSE(WindowState(desktop, main).contains("_NET_WM_STATE_ABOVE"));
    ASSERT_TRUE(desktop.Screenshot(WorkPath("graph-on-top.png")));

    // View > Keep Data On Top turns it round.
    window = desktop.WaitForWindow(main);
    ASSERT_TRUE(window);
    ASSERT_TRUE(throughTheMenu({"alt+v", "Down", "Down", "Down", "Return"},
                               [&] { return WindowState(desktop, main).contains("_NET_WM_STATE_ABOVE"); }));
    EXPECT_FALSE(WindowState(desktop, graph).contains("_NET_WM_STATE_ABOVE"));

    window = desktop.WaitForWindow(main);
    ASSERT_TRUE(window);
    desktop.Activate(*window);
    desktop.Key("alt+f");
    desktop.Key("x");
    ASSERT_TRUE(lumo.waitForFinished(30'000));
}

/// Where the window's client area stands on the screen, as the X server tells; null when it is not mapped.
std::optional<QPoint> WindowCorner(Desktop& desktop, XWindow window)
{
    QProcess xwininfo;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("DISPLAY", desktop.Display());
    xwininfo.setProcessEnvironment(variables);
    xwininfo.start("xwininfo", {"-id", QString::number(window)});
    if (!xwininfo.waitForFinished(30'000))
        return std::nullopt;
    const QString info = QString::fromUtf8(xwininfo.readAllStandardOutput());
    if (!info.contains("IsViewable"))
        return std::nullopt;
    static const QRegularExpression corner(
        R"re(Absolute upper-left X:\s+(-?\d+)\s+Absolute upper-left Y:\s+(-?\d+))re");
    const auto found = corner.match(info);
    if (!found.hasMatch())
        return std::nullopt;
    return QPoint(found.captured(1).toInt(), found.captured(2).toInt());
}

std::string PointText(QPoint point)
{
    return std::to_string(point.x()) + "," + std::to_string(point.y());
}

/// Drags the window by its title bar, as the user does, by `by`; returns where it stands then.
std::optional<QPoint> DragWindow(Desktop& desktop, XWindow window, QPoint by)
{
    const auto from = WindowCorner(desktop, window);
    if (!from)
        return std::nullopt;
    // The window manager's title bar lies just above the client area.
    const QPoint grip = *from + QPoint(120, -8);
    const auto at = [](QPoint point) { return QStringList{QString::number(point.x()), QString::number(point.y())}; };
    desktop.Tool(QStringList{"mousemove"} + at(grip));
    desktop.Tool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
        desktop.Tool(QStringList{"mousemove"} + at(grip + by * step / 4));
        QThread::msleep(100);
    }
    desktop.Tool({"mouseup", "1"});
    std::optional<QPoint> moved;
    (void)Eventually([&] { return (moved = WindowCorner(desktop, window)) && *moved == *from + by; });
    return moved;
}

/// The "NormPos" of a section of the settings file, once Lumo has written it.
std::string StoredPosition(const std::string& section)
{
    const std::string ini = platform::FileExists(IniPath()) ? platform::ReadWholeFile(IniPath()) : std::string();
    const std::size_t start = ini.find("[" + section + "]");
    if (start == std::string::npos)
        return {};
    const std::size_t key = ini.find("\nNormPos=", start);
    const std::size_t next = ini.find("\n[", start + 1);
    if (key == std::string::npos || (next != std::string::npos && key > next))
        return {};
    const std::size_t end = ini.find_first_of("\r\n", key + 1);
    return ini.substr(key + 9, end - key - 9);
}

TEST(Lumo, TheGraphAndThePreviewComeBackWhereTheUserLeftThem)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    const std::string file = MakeFile("placed.dat", TableFile);
    QProcess& lumo = desktop.Start(
        BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work")), QString::fromStdString(file)});
    const auto window = desktop.WaitForWindow("placed\\.dat$");
    ASSERT_TRUE(window);

    struct Case {
        const char* title;
        const char* section;
        QStringList open;   // keys in the main window
        QStringList close;  // keys in the window itself, or in the main window
        bool closeFromMain; // the keys that close it go to the main window
    };
    const Case cases[] = {
        {"^Print Preview$", "TPreviewForm", {"ctrl+p"}, {"alt+c"}, false},
        {"^Lumo32 - Graph$", "TChartFormDlg", {"alt+v", "Return"}, {"alt+F4"}, false},
        // View > Graph hides it again.
        {"^Lumo32 - Graph$", "TChartFormDlg", {"alt+v", "Return"}, {"alt+v", "Return"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " closed by " + c.close.join(" ").toStdString());
        const auto open = [&]() -> std::optional<XWindow> {
            // As when closing: on a loaded machine the keys may go out before the main window has the focus, or
            // while it still takes in its file, and a user gives them again.
            std::optional<XWindow> shown;
            for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
                if (attempt > 0)
                    std::fprintf(stderr, "not shown after attempt %d, the active window is \"%s\"\n", attempt,
                                 desktop.ActiveWindowTitle().toStdString().c_str());
                desktop.Activate(*window);
                for (const QString& keys : c.open)
                    desktop.Key(keys);
                shown = desktop.WaitForWindow(c.title, std::chrono::seconds(15));
            }
            if (shown)
                (void)Eventually([&] { return !desktop.HasWindow("^Paginating$"); });
            return shown;
        };
        const auto closeIt = [&](XWindow shown) {
            // On a loaded machine the window manager may hand the focus on after the keys went out: they are given
            // again while the window stays. The focus goes through the other window first then, as a window that
            // holds the focus already is told nothing new when it is activated once more.
            for (int attempt = 0; attempt < 4; ++attempt) {
                if (attempt > 0) {
                    std::fprintf(stderr, "still shown after attempt %d, the active window is \"%s\"\n", attempt,
                                 desktop.ActiveWindowTitle().toStdString().c_str());
                    desktop.Activate(c.closeFromMain ? shown : *window);
                }
                desktop.Activate(c.closeFromMain ? *window : shown);
                for (const QString& keys : c.close)
                    desktop.Key(keys);
                if (Eventually([&] { return !desktop.HasWindow(c.title); }, std::chrono::seconds(15)))
                    return true;
            }
            return false;
        };
        auto shown = open();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(Eventually([&] { return WindowCorner(desktop, *shown).has_value(); }));
        const QPoint first = *WindowCorner(desktop, *shown);
        // Up and to the right, to a place that the window manager would not choose for a new window, and another
        // one for each case.
        const QPoint by(300 + 40 * static_cast<int>(&c - cases) - first.x(), 150 - first.y());
        const auto moved = DragWindow(desktop, *shown, by);
        ASSERT_TRUE(moved);
        ASSERT_EQ(PointText(*moved), PointText(first + by)) << "the drag moved the window";
        ASSERT_TRUE(closeIt(*shown));
        const std::string stored = StoredPosition(c.section);
        EXPECT_THAT(stored, testing::StartsWith(std::to_string(moved->x()) + "," + std::to_string(moved->y()) + ","));

        // Twice again in the same run: each time where it was left, and that place stays stored.
        for (int again = 0; again < 2; ++again) {
            shown = open();
            ASSERT_TRUE(shown);
            std::optional<QPoint> back;
            ASSERT_TRUE(Eventually([&] { return (back = WindowCorner(desktop, *shown)).has_value(); }));
            // Given a moment, as the window manager may still move it.
            QThread::msleep(500);
            back = WindowCorner(desktop, *shown);
            ASSERT_TRUE(back);
            EXPECT_EQ(PointText(*back), PointText(*moved)) << "shown again, it comes back where the user left it";
            if (again == 0) {
                ASSERT_TRUE(desktop.Screenshot(WorkPath(std::string(c.section) + "-again.png")));
            }
            ASSERT_TRUE(closeIt(*shown));
            EXPECT_EQ(StoredPosition(c.section), stored);
        }
    }

    desktop.Activate(*window);
    desktop.Key("alt+f");
    desktop.Key("x");
    ASSERT_TRUE(lumo.waitForFinished(30'000));
}

TEST(Lumo, UnderADarkThemeTheLinesAndTheirHeadingAreLightOnDark)
{
    // The desktop's theme is qt6ct's "darker" scheme, as its user would choose it.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string scheme = "/usr/share/qt6ct/colors/darker.conf";
    ASSERT_TRUE(platform::FileExists(scheme)) << "qt6ct is installed with the test packages";
    MakeFile(std::string(config) + "/qt6ct/qt6ct.conf",
             "[Appearance]\ncolor_scheme_path=" + scheme + "\ncustom_palette=true\nstyle=Fusion\n");
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    const std::string file = MakeFile("dark.dat", TableFile);
    QProcess& lumo = desktop.Start(
        BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work")), QString::fromStdString(file)},
        {"QT_QPA_PLATFORMTHEME=qt6ct"});
    const auto window = desktop.WaitForWindow("dark\\.dat$");
    ASSERT_TRUE(window);
    desktop.Activate(*window);

    // The lower half of the window holds lines and the blank view below them: dark, with light text, and no white.
    const std::string picture = WorkPath("dark.png");
    int dark = 0;
    int light = 0;
    int white = 0;
    int all = 0;
    ASSERT_TRUE(Eventually([&] {
        if (!desktop.Screenshot(picture))
            return false;
        const QImage screen(QString::fromStdString(picture));
        const QRect area = Geometry(desktop, *window).adjusted(10, 0, -40, -30).intersected(screen.rect());
        dark = light = white = all = 0;
        for (int y = area.top() + 60; y < area.bottom(); ++y) {
            for (int x = area.left(); x < area.right(); ++x) {
                const int grey = qGray(screen.pixel(x, y));
                dark += grey < 90;
                light += grey > 200;
                white += grey >= 250 && qGray(screen.pixel(x, y)) == qRed(screen.pixel(x, y));
                ++all;
            }
        }
        return all > 0 && light > 50;
    })) << picture;
    EXPECT_GT(dark * 10, all * 8) << "the view is dark";
    EXPECT_LT(white * 10, light * 12) << "what is light is the text, not a white ground";
    desktop.Key("alt+f");
    desktop.Key("x");
    ASSERT_TRUE(lumo.waitForFinished(30'000));
}

TEST(Lumo, AtTwiceTheScaleAPlaceStoredAtOnceOpensWithinTheScreen)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    // Left at 1x on a screen as large as this one: twice as large at 2x, and partly off the screen.
    MakeFile("work/sys/inifiles/Lumo.ini", "[ViewerWindow]\r\nNormPos=300,200,1500,1100\r\n");
    const std::string file = MakeFile("scaled.dat", TableFile);
    QProcess& lumo = desktop.Start(
        BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("work")), QString::fromStdString(file)},
        {"QT_SCALE_FACTOR=2"});
    const auto window = desktop.WaitForWindow("scaled\\.dat$");
    ASSERT_TRUE(window);
    // The window manager frames it, and the frame with its title fits on the screen too. (xdotool may count the
    // frame into the place twice, so the size tells it.)
    QRect placed;
    EXPECT_TRUE(Eventually(
        [&] {
            placed = Geometry(desktop, *window);
            return placed.width() > 0 && placed.left() >= 0 && placed.top() >= 0 && placed.width() < 1280 &&
                   placed.height() <= 1024 - 20;
        },
        std::chrono::seconds(20)))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    ASSERT_TRUE(desktop.Screenshot(WorkPath("scaled.png")));
    desktop.Activate(*window);
    desktop.Key("alt+f");
    desktop.Key("x");
    ASSERT_TRUE(lumo.waitForFinished(30'000));
}

} // namespace
} // namespace support
