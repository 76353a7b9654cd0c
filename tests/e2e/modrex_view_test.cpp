// View File from Modrex's directory on a real display: the real Lumo shows the records while they still arrive over a
// slow line, and Abort in Modrex's collecting window ends that viewer and leaves Modrex at its user's command.
#include "desktop_steps.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <QImage>
#include <QRect>
#include <gmock/gmock.h>

#include <filesystem>
#include <map>

namespace support {
namespace {

using namespace std::chrono_literals;

/// A value that the assertion before its use has found there; the analysis cannot see through the assertion.
template <typename T>
T Shown(const std::optional<T>& value)
{
    return value.value_or(T{});
}

/// A window's place on the screen, from xdotool.
QRect Geometry(Desktop& desktop, XWindow window)
{
    std::map<QString, int> values;
    for (const QString& line : desktop.Tool({"getwindowgeometry", "--shell", QString::number(window)}).split('\n'))
        values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

/// A grab of the window's part of the screen; a null image when the grab failed.
QImage Grab(Desktop& desktop, XWindow window, const std::string& picture)
{
    const QRect area = Geometry(desktop, window);
    if (area.isEmpty() || !desktop.Screenshot(picture))
        return {};
    const QImage screen(QString::fromStdString(picture));
    return screen.copy(area.intersected(screen.rect()));
}

/// How many dark pixels a grab of the viewer shows below its menu, tool bar and column heads: the text of the lines
/// that it shows, and the chosen column.
int DarkPixels(const QImage& viewer)
{
    const int top = 100;
    int dark = 0;
    for (int y = top; y < viewer.height() - 30; ++y)
        for (int x = 0; x < viewer.width() - 20; ++x)
            dark += qGray(viewer.pixel(x, y)) < 110;
    return dark;
}

/// The size of the view's file in the temporary folder, 0 while there is none.
std::uintmax_t ViewFileSize()
{
    std::uintmax_t size = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(platform::TemporaryFolder(), error))
        if (entry.path().filename().string().starts_with("modrex-view-"))
            size = std::max(size, entry.file_size(error));
    return size;
}

TEST(ModrexView, LumoShowsTheRecordsAsTheyArriveAndAbortEndsIt)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    // A data set that takes many seconds over the line.
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--words", "3000", "--baud", "1200"}));
    const std::string work =
        ModrexWorkFolder("[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=1200\r\nPage=2\r\n");
    QProcess* modrex = nullptr;
    const auto window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);

    // The directory, once read, lists the data set under the start mark; View File is reached by the keys.
    ASSERT_TRUE(KeysUntilWindow(desktop, Shown(window), {"alt+f", "d"}, "^Directory$"));
    const auto directory = WaitForModalWindow(desktop, "^Directory$");
    ASSERT_TRUE(directory);
    desktop.Activate(Shown(directory));
    desktop.Key("Right");
    desktop.Key("Down");
    for (int i = 0; i < 5; ++i)
        desktop.Key("Tab");
    desktop.Key("space");

    const auto lumo = desktop.WaitForWindow("position 2\\)$");
    ASSERT_TRUE(lumo);
    const std::optional<pid_t> lumoProcess = WindowProcess(desktop, Shown(lumo));
    ASSERT_TRUE(lumoProcess);
    const auto collecting = desktop.WaitForWindow("^View Data File$");
    ASSERT_TRUE(collecting);

    // Lumo shows a first part of the records while the module still sends, and then more of them: the lines, and
    // the scroll bar once they fill the window.
    const std::string picture = WorkPath("viewing.png");
    QImage first;
    ASSERT_TRUE(Eventually([&] {
        first = Grab(desktop, Shown(lumo), picture);
        return ViewFileSize() > 0 && DarkPixels(first) > 2000;
    }));
    const std::uintmax_t shownSize = ViewFileSize();
    ASSERT_TRUE(desktop.HasWindow("^View Data File$")) << "the transfer ended before the first records showed";
    ASSERT_TRUE(Eventually([&] { return ViewFileSize() > shownSize; }));
    ASSERT_TRUE(Eventually([&] {
        const QImage later = Grab(desktop, Shown(lumo), picture);
        return !later.isNull() && later != first;
    }));
    ASSERT_TRUE(desktop.HasWindow("^View Data File$")) << "the transfer ended before the abort";

    // Abort, at the right of the collecting window's buttons, by a click.
    const QRect box = Geometry(desktop, Shown(collecting));
    desktop.Activate(Shown(collecting));
    desktop.ClickIn(Shown(collecting), box.width() * 3 / 4, box.height() - 20);
    EXPECT_TRUE(Eventually([&] { return ProcessEnded(Shown(lumoProcess)); }, 30s));
    EXPECT_TRUE(Eventually([&] { return !desktop.HasWindow("^View Data File$"); }, 30s));
    EXPECT_FALSE(desktop.HasWindow("position 2\\)$"));
    ASSERT_TRUE(desktop.Screenshot(WorkPath("aborted.png")));

    // Modrex says so once the command has unwound, and then answers at once: the directory closes, and opens again
    // with the module's entries read afresh.
    const auto warning = desktop.WaitForWindow("^Warning$", 30s);
    ASSERT_TRUE(warning);
    desktop.Activate(Shown(warning));
    desktop.Key("Return");
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^Warning$"); }, 30s));
    desktop.Activate(Shown(directory));
    desktop.Key("Escape");
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^Directory$"); }, 30s));
    ASSERT_TRUE(KeysUntilWindow(desktop, Shown(window), {"alt+f", "d"}, "^Directory$"));
    const auto again = WaitForModalWindow(desktop, "^Directory$");
    ASSERT_TRUE(again);
    desktop.Activate(Shown(again));
    desktop.Key("Escape");
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^Directory$"); }, 30s));
    ASSERT_TRUE(ExitModrex(desktop, *modrex, Shown(window)));
    EXPECT_EQ(modrex->exitCode(), 0);
}

} // namespace
} // namespace support
