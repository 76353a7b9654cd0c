// Modrex on a small screen, and on the same screen at twice the scale: the window opens whole within the free area
// with Abort and the status line in view, keeps its width while a card is read and its status fills, and a second
// Modrex opens a step beside the first.
#include "desktop_steps.h"

#include "platform/files.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/desktop.h"
#include "support/sandbox.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegularExpression>

#include <gmock/gmock.h>

#include <algorithm>

namespace support {
namespace {

/// The window with its frame, as the X server and the window manager tell; null when it is not shown.
std::optional<QRect> FrameOf(Desktop& desktop, XWindow window)
{
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-display", desktop.Display(), "-id", QString::number(window)});
    QProcess xprop;
    xprop.start("xprop", {"-display", desktop.Display(), "-id", QString::number(window), "_NET_FRAME_EXTENTS"});
    if (!xwininfo.waitForFinished(30'000) || !xprop.waitForFinished(30'000))
        return std::nullopt;
    const QString info = QString::fromUtf8(xwininfo.readAllStandardOutput());
    static const QRegularExpression client(R"re(Absolute upper-left X:\s+(-?\d+)\s+Absolute upper-left Y:\s+(-?\d+))re"
                                           R"re([\s\S]*Width:\s+(\d+)\s+Height:\s+(\d+))re");
    static const QRegularExpression extents(R"re(= (\d+), (\d+), (\d+), (\d+))re");
    const auto inner = client.match(info);
    const auto frame = extents.match(QString::fromUtf8(xprop.readAllStandardOutput()));
    if (!info.contains("IsViewable") || !inner.hasMatch() || !frame.hasMatch())
        return std::nullopt;
    const int left = frame.captured(1).toInt();
    const int right = frame.captured(2).toInt();
    const int top = frame.captured(3).toInt();
    const int bottom = frame.captured(4).toInt();
    return QRect(inner.captured(1).toInt() - left, inner.captured(2).toInt() - top,
                 inner.captured(3).toInt() + left + right, inner.captured(4).toInt() + top + bottom);
}

std::string Text(const QRect& rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + " x " +
           std::to_string(rect.height());
}

/// The frame once the window manager has framed the window and it has stopped moving.
std::optional<QRect> SettledFrame(Desktop& desktop, XWindow window)
{
    std::optional<QRect> last;
    std::optional<QRect> now;
    const bool settled = Eventually([&] {
        last = std::exchange(now, FrameOf(desktop, window));
        return now && last == now;
    });
    return settled ? now : std::nullopt;
}

/// How many pixels of the gauge's red bar lie within the frame, in its lowest tenth, where the status line is.
int GaugeRedIn(const QImage& screen, const QRect& frame)
{
    int count = 0;
    const QRect bottom = frame.adjusted(0, frame.height() * 9 / 10, 0, 0).intersected(screen.rect());
    for (int y = bottom.top(); y <= bottom.bottom(); ++y)
        for (int x = bottom.left(); x <= bottom.right(); ++x) {
            const QColor pixel = screen.pixelColor(x, y);
            count += pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60 ? 1 : 0;
        }
    return count;
}

struct Screen {
    const char* name;
    int width;
    int height;
    const char* scale;
};

class ModrexScreens : public testing::TestWithParam<Screen> {};

TEST_P(ModrexScreens, TheWindowFitsKeepsItsWidthWhileACardIsReadAndASecondOneOpensBesideIt)
{
    const Screen& screen = GetParam();
    Desktop desktop(screen.width, screen.height);
    ASSERT_TRUE(desktop.IsUp());
    const QRect whole(0, 0, screen.width, screen.height);
    const std::string cards = WorkPath("cards/");
    platform::ForceFolders(cards);
    QProcess& maker =
        desktop.Start(BinaryPath("make-card"), {QString::fromStdString(cards + "socket0.img"), "--records", "400"});
    ASSERT_TRUE(maker.waitForFinished(30'000));
    ASSERT_EQ(maker.exitCode(), 0);
    const QStringList environment = {QString("QT_SCALE_FACTOR=") + screen.scale,
                                     QString::fromStdString("KARDEO_CARDS=" + cards)};

    // It opens on the first page; the card page with its Data page is the widest of them all.
    const std::string work = ModrexWorkFolder("[Options]\r\nModule=0\r\n[PCCard]\r\nPage=2\r\n");
    QProcess* modrex = nullptr;
    const auto window = StartModrex(desktop, modrex, work, environment);
    ASSERT_TRUE(window);
    const std::optional<QRect> opened = SettledFrame(desktop, *window);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(whole.contains(*opened)) << Text(*opened);
    ASSERT_TRUE(desktop.Screenshot(WorkPath(std::string("opened-") + screen.name + ".png")));

    // The card page shows with its status filled, and Get All reads the card there; the frame keeps its width all
    // the while.
    std::vector<int> widths;
    for (int page = 0; page < 2; ++page) {
        desktop.Key("ctrl+Next");
        if (const std::optional<QRect> frame = SettledFrame(desktop, *window))
            widths.push_back(frame->width());
    }
    desktop.Key("alt+d");
    desktop.Key("a");
    const std::string data = work + "DATA001.DAT";
    ASSERT_TRUE(Eventually(
        [&] {
            if (const std::optional<QRect> frame = FrameOf(desktop, *window))
                widths.push_back(frame->width());
            return platform::FileExists(data) && platform::SplitLines(platform::ReadWholeFile(data)).size() == 400;
        },
        std::chrono::seconds(60)));
    const std::optional<QRect> read = SettledFrame(desktop, *window);
    ASSERT_TRUE(read);
    EXPECT_THAT(widths, testing::Each(opened->width()));
    EXPECT_EQ(Text(*read), Text(*opened));
    ASSERT_TRUE(desktop.Screenshot(WorkPath(std::string("read-") + screen.name + ".png")));

    // A second Modrex of the same user, on a folder of its own, collects from a slow serial module: its gauge and
    // Abort show within its frame, which keeps its width meanwhile.
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--words", "6000", "--baud", "9600"}));
    const std::string otherWork = WorkPath("other/");
    platform::ForceFolders(otherWork + "sys/inifiles/");
    platform::WriteFileAtomically(otherWork + "sys/inifiles/Modrex.INI",
                                  "[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=9600\r\nPage=2\r\n");
    QProcess& other =
        desktop.Start(BinaryPath("Modrex"), {QString::fromStdString("/workdir=" + otherWork)}, environment);
    std::optional<XWindow> second;
    ASSERT_TRUE(Eventually([&] {
        for (const QString& id : desktop.Tool({"search", "--onlyvisible", "--name", "^Modrex$"}).split('\n'))
            if (!id.isEmpty() && id.toULong() != *window)
                second = id.toULong();
        return second.has_value();
    }));
    const std::optional<QRect> beside = SettledFrame(desktop, *second);
    ASSERT_TRUE(beside);
    EXPECT_TRUE(whole.contains(*beside)) << Text(*beside);
    EXPECT_GT(beside->x(), opened->x()) << Text(*beside) << " " << Text(*opened);
    EXPECT_GT(beside->y(), opened->y()) << Text(*beside) << " " << Text(*opened);

    desktop.Activate(*second);
    desktop.Key("alt+d");
    desktop.Key("a");
    const std::string shot = WorkPath(std::string("collecting-") + screen.name + ".png");
    widths.clear();
    ASSERT_TRUE(Eventually(
        [&] {
            if (const std::optional<QRect> frame = FrameOf(desktop, *second))
                widths.push_back(frame->width());
            return desktop.Screenshot(shot) && GaugeRedIn(QImage(QString::fromStdString(shot)), *beside) > 0;
        },
        std::chrono::seconds(60)));
    EXPECT_THAT(widths, testing::Each(beside->width()));
    const std::optional<QRect> collecting = FrameOf(desktop, *second);
    ASSERT_TRUE(collecting);
    EXPECT_EQ(Text(*collecting), Text(*beside));
    EXPECT_TRUE(ExitModrex(desktop, other, *second));
    EXPECT_TRUE(ExitModrex(desktop, *modrex, *window));
}

INSTANTIATE_TEST_SUITE_P(Modrex, ModrexScreens,
                         testing::Values(Screen{"Small", 1366, 768, "1"}, Screen{"SmallAtTwice", 2732, 1536, "2"}),
                         [](const testing::TestParamInfo<Screen>& info) { return info.param.name; });

TEST(Modrex, OnAScreenSmallerThanItsWindowsTheyOpenWithinItAndShrink)
{
    // What a 1366 x 768 screen at twice the scale leaves: less than the main window, the directory and the console
    // ask for.
    Desktop desktop(683, 384);
    ASSERT_TRUE(desktop.IsUp());
    const QRect whole(0, 0, 683, 384);
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--words", "33", "--baud", "9600"}));
    QProcess* modrex = nullptr;
    const auto window =
        StartModrex(desktop, modrex,
                    ModrexWorkFolder("[Options]\r\nModule=1\r\nLogging=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=9600\r\n"));
    ASSERT_TRUE(window);
    const std::optional<QRect> frame = SettledFrame(desktop, *window);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(whole.contains(*frame)) << Text(*frame);
    ASSERT_TRUE(desktop.Screenshot(WorkPath("small.png")));

    // Show Directory connects and reads the module; the console shows the steps of it.
    ASSERT_TRUE(KeysUntilWindow(desktop, *window, {"alt+f", "d"}, "^Directory$"));
    const auto directory = WaitForModalWindow(desktop, "^Directory$");
    ASSERT_TRUE(directory);
    const auto console = desktop.WaitForWindow("/Modrex$");
    ASSERT_TRUE(console);
    for (const auto& [name, shown] : {std::pair{"directory", *directory}, std::pair{"console", *console}}) {
        const std::optional<QRect> place = SettledFrame(desktop, shown);
        ASSERT_TRUE(place) << name;
        EXPECT_TRUE(whole.contains(*place)) << name << " " << Text(*place);
    }
    ASSERT_TRUE(desktop.Screenshot(WorkPath("small-directory.png")));
    desktop.Activate(*directory);
    desktop.Key("Escape");
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^Directory$"); }));

    ASSERT_TRUE(KeysUntilWindow(desktop, *window, {"alt+f", "t"}, "^Terminal$"));
    const auto terminal = WaitForModalWindow(desktop, "^Terminal$");
    ASSERT_TRUE(terminal);
    const std::optional<QRect> place = SettledFrame(desktop, *terminal);
    ASSERT_TRUE(place);
    EXPECT_TRUE(whole.contains(*place)) << Text(*place);
    ASSERT_TRUE(desktop.Screenshot(WorkPath("small-terminal.png")));
    desktop.Activate(*terminal);
    desktop.Key("Escape");
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^Terminal$"); }));
    EXPECT_TRUE(ExitModrex(desktop, *modrex, *window));
}

} // namespace
} // namespace support
