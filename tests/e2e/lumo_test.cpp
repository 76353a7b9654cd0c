// Lumo as its user meets it: started on a file, shown on a real display, driven by keys, and reached by another
// process through the viewer link.
#include "platform/files.h"
#include "viewerlink/lumo_map_client.h"

#include "support/checks.h"
#include "support/desktop.h"
#include "support/sandbox.h"

#include <QImage>
#include <gmock/gmock.h>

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

} // namespace
} // namespace support
