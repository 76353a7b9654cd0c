// Modrex on a real display, driven by keys, over the simulated module on a pseudo-terminal.
#include "desktop_steps.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/desktop.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace support {
namespace {

using namespace std::chrono_literals;

TEST(Modrex, CollectsFromTheMenuAndKeepsItsSettings)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--words", "33", "--baud", "9600"}));
    const std::string work =
        ModrexWorkFolder("[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=9600\r\nPage=2\r\n");
    QProcess* modrex = nullptr;
    const auto window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);

    // Get All connects first when it must.
    desktop.Key("alt+d");
    desktop.Key("a");
    const std::string data = work + "DATA000.DAT";
    const bool collected = Eventually(
        [&] { return platform::FileExists(data) && platform::SplitLines(platform::ReadWholeFile(data)).size() == 3; },
        std::chrono::seconds(60));
    ASSERT_TRUE(collected);
    EXPECT_TRUE(platform::ReadWholeFile(data).starts_with("101,4372,4373,"));
    ASSERT_TRUE(desktop.Screenshot(WorkPath("collected.png")));

    // The close may come while the command still reads the status: it then asks for the abort, says so, and closes
    // once the command has unwound.
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
    EXPECT_EQ(platform::SplitLines(platform::ReadWholeFile(data)).size(), 3u);
    EXPECT_EQ(modrex->exitCode(), 0);
    const std::string settings = platform::ReadWholeFile(work + "sys/inifiles/Modrex.INI");
    EXPECT_THAT(settings, testing::HasSubstr("DATA001.DAT"));
    EXPECT_THAT(settings, testing::HasSubstr("REMARK=Tarvex Modrex"));
}

TEST(Modrex, CollectsACardImageOnThePcCardPage)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    const std::string cards = WorkPath("cards/");
    platform::ForceFolders(cards);
    QProcess& maker =
        desktop.Start(BinaryPath("make-card"), {QString::fromStdString(cards + "socket0.img"), "--records", "20"});
    ASSERT_TRUE(maker.waitForFinished(30'000));
    ASSERT_EQ(maker.exitCode(), 0);

    const std::string work = ModrexWorkFolder("[Options]\r\nModule=2\r\n[PCCard]\r\nPage=2\r\n");
    QProcess* modrex = nullptr;
    const auto window = StartModrex(desktop, modrex, work, {QString::fromStdString("KARDEO_CARDS=" + cards)});
    ASSERT_TRUE(window);
    desktop.Key("alt+d");
    desktop.Key("a");
    const std::string data = work + "DATA001.DAT";
    ASSERT_TRUE(Eventually(
        [&] { return platform::FileExists(data) && platform::SplitLines(platform::ReadWholeFile(data)).size() == 20; },
        std::chrono::seconds(60)));
    const std::string text = platform::ReadWholeFile(data);
    const std::vector<std::string_view> lines = platform::SplitLines(text);
    EXPECT_EQ(lines[0], "101,1,10.6");
    EXPECT_EQ(lines[19], "101,20,12.5");
    ASSERT_TRUE(desktop.Screenshot(WorkPath("card.png")));
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
    EXPECT_EQ(modrex->exitCode(), 0);
}

TEST(Modrex, AKillInMidTransferLosesNothing)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--words", "3000", "--baud", "19200"}));
    const std::string work =
        ModrexWorkFolder("[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=19200\r\nPage=2\r\n");
    QProcess* modrex = nullptr;
    auto window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);

    // Get New, and the program killed while the data set is still on its way into the draft beside the file.
    // "Get &New" shares its letter with "&Next FileMark", so the letter only chooses it and Return runs it.
    desktop.Key("alt+d");
    desktop.Key("n");
    desktop.Key("Return");
    const auto draftSize = [&] {
        std::uintmax_t size = 0;
        for (const auto& entry : std::filesystem::directory_iterator(work))
            if (entry.path().filename().string().starts_with(".tarvex-"))
                size = std::max(size, entry.file_size());
        return size;
    };
    ASSERT_TRUE(Eventually([&] { return draftSize() > 1000; }));
    modrex->kill();
    ASSERT_TRUE(modrex->waitForFinished(30'000));
    const std::string data = work + "DATA000.DAT";
    EXPECT_FALSE(platform::FileExists(data));

    // The next run keeps what the draft held under a name that says so, and tells the user.
    window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);
    const auto notice = desktop.WaitForWindow("^Information$", std::chrono::seconds(30));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(desktop.Screenshot(WorkPath("kept-draft.png")));
    desktop.Activate(*notice);
    desktop.Key("Return");
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^Information$"); }));
    EXPECT_EQ(draftSize(), 0u);
    const std::string partial = work + "DATA000.DAT.partial";
    ASSERT_TRUE(platform::FileExists(partial));
    EXPECT_GT(platform::ReadWholeFile(partial).size(), 1000u);
    desktop.Activate(*window);

    // Its Get New brings the interrupted data set from its start, and Get All, once that has ended, reads the same
    // set into the next file: the two agree byte for byte, and the kept draft is the start of it.
    desktop.Key("alt+d");
    desktop.Key("n");
    desktop.Key("Return");
    const std::string next = work + "DATA001.DAT";
    ASSERT_TRUE(Eventually([&] {
        if (!platform::FileExists(next)) {
            if (platform::FileExists(data)) {
                desktop.Activate(*window);
                desktop.Key("alt+d");
                desktop.Key("a");
            }
            return false;
        }
        return platform::ReadWholeFile(next) == platform::ReadWholeFile(data);
    }));
    EXPECT_EQ(platform::SplitLines(platform::ReadWholeFile(data)).size(), 188u);
    EXPECT_TRUE(platform::ReadWholeFile(data).starts_with(platform::ReadWholeFile(partial)));
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
    EXPECT_EQ(modrex->exitCode(), 0);
}

TEST(Modrex, ASecondModrexIsToldThatThePortIsInUseAndTheFirstCollectsOn)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--words", "3000", "--baud", "19200"}));
    // Both run as root here, whom the tty's own exclusive mode lets by.
    const std::string settings =
        "[Options]\r\nModule=1\r\nLogging=2\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=19200\r\nPage=2\r\n";
    const std::string work = ModrexWorkFolder(settings);
    QProcess* first = nullptr;
    const auto firstWindow = StartModrex(desktop, first, work);
    ASSERT_TRUE(firstWindow);
    desktop.Key("alt+d");
    desktop.Key("n");
    desktop.Key("Return");

    const std::string other = WorkPath("other/");
    platform::ForceFolders(other + "sys/inifiles/");
    platform::WriteFileAtomically(other + "sys/inifiles/Modrex.INI", settings);
    QProcess& second = desktop.Start(BinaryPath("Modrex"), {QString::fromStdString("/workdir=" + other)});
    const std::optional<XWindow> secondWindow = ModrexWindowOf(desktop, second);
    ASSERT_TRUE(secondWindow);
    const auto error = KeysUntilWindow(desktop, *secondWindow, {"alt+d", "a"}, "^Error$");
    ASSERT_TRUE(error);
    ASSERT_TRUE(desktop.Screenshot(WorkPath("in-use.png")));
    // The box says it in words of its own (the window's tests read them); the log gives the system's.
    desktop.Activate(*error);
    EXPECT_THAT(platform::ReadWholeFile(other + "Modrex.LOG"),
                testing::HasSubstr("(Error 16, Device or resource busy)"));
    desktop.Key("Return");
    // Keys given again while the window was still starting up may have asked once more, and heard the same.
    while (const auto again = desktop.WaitForWindow("^Error$", std::chrono::seconds(3))) {
        desktop.Activate(*again);
        desktop.Key("Return");
    }
    EXPECT_FALSE(platform::FileExists(other + "DATA000.DAT"));

    // The first has kept the line to itself all along, and has the whole data set.
    const std::string data = work + "DATA000.DAT";
    ASSERT_TRUE(Eventually([&] {
        return platform::FileExists(data) && platform::SplitLines(platform::ReadWholeFile(data)).size() == 188u;
    }));
    EXPECT_FALSE(desktop.HasWindow("^Error$"));
    // The two windows lie one on the other, so the one that keys reach leaves first.
    ASSERT_TRUE(ExitModrex(desktop, *first, *firstWindow));
    EXPECT_EQ(first->exitCode(), 0);
    ASSERT_TRUE(ExitModrex(desktop, second, *secondWindow));
}

} // namespace
} // namespace support
