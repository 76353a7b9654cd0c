// The name of the next data file survives however Modrex ends: killed once a file is written, or left with its
// settings not to be saved, the next run's Get New of new data takes a name of its own and asks nothing.
#include "desktop_steps.h"

#include "platform/files.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/desktop.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace support {
namespace {

/// Two sections on the module: two records of array 101, a mark, three records, a mark.
bool StartModuleWithTwoSections(Desktop& desktop)
{
    const std::string record = "FC65 1113 1114 1115\r\n";
    const std::string memory =
        MakeFile("memory.txt", record + record + "mark\r\n" + record + record + record + "mark\r\n");
    return StartModuleOnCom1(desktop, {"--memory", QString::fromStdString(memory), "--baud", "9600"});
}

std::size_t LinesOf(const std::string& path)
{
    return platform::FileExists(path) ? platform::SplitLines(platform::ReadWholeFile(path)).size() : 0;
}

/// Get One takes the first section into DATA000.DAT; answers whether it did, and the settings say DATA001.DAT next.
bool GetOneIntoTheFirstFile(Desktop& desktop, const std::string& work)
{
    desktop.Key("alt+d");
    desktop.Key("o");
    return Eventually([&] {
        return LinesOf(work + "DATA000.DAT") == 2 &&
               platform::ReadWholeFile(work + "sys/inifiles/Modrex.INI").find("DataFileName=DATA001.DAT") !=
                   std::string::npos;
    });
}

/// Get New takes the second section into DATA001.DAT and leaves the first file as it was.
void ExpectGetNewTakesTheNextName(Desktop& desktop, const std::string& work)
{
    const std::string first = platform::ReadWholeFile(work + "DATA000.DAT");
    // "Get &New" shares its letter with "&Next FileMark", so the letter only chooses it and Return runs it.
    desktop.Key("alt+d");
    desktop.Key("n");
    desktop.Key("Return");
    EXPECT_TRUE(Eventually([&] { return LinesOf(work + "DATA001.DAT") == 3; }))
        << FileStart(work + "DATA000.DAT", 500) << "|" << FileStart(work + "DATA001.DAT", 500) << "|"
        << FileStart(work + "DATA002.DAT", 500);
    EXPECT_FALSE(desktop.HasWindow("^Warning$"));
    EXPECT_EQ(platform::ReadWholeFile(work + "DATA000.DAT"), first);
    EXPECT_FALSE(platform::FileExists(work + "DATA002.DAT"));
}

const std::string Settings = "[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=9600\r\nPage=2\r\n";

TEST(ModrexNames, AKillAfterADataFileLeavesTheNextNameInTheSettings)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    ASSERT_TRUE(StartModuleWithTwoSections(desktop));
    const std::string work = ModrexWorkFolder(Settings);
    QProcess* modrex = nullptr;
    auto window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);
    ASSERT_TRUE(GetOneIntoTheFirstFile(desktop, work));
    modrex->kill();
    ASSERT_TRUE(modrex->waitForFinished(30'000));
    EXPECT_EQ(modrex->exitStatus(), QProcess::CrashExit);

    window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);
    ExpectGetNewTakesTheNextName(desktop, work);
    ASSERT_TRUE(desktop.Screenshot(WorkPath("after-kill.png")));
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
}

TEST(ModrexNames, WithoutSavingTheSettingsTheNextNameIsKeptAllTheSame)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    ASSERT_TRUE(StartModuleWithTwoSections(desktop));
    const std::string work = ModrexWorkFolder("[Options]\r\nSaveSettings=0\r\n" + Settings.substr(11));
    QProcess* modrex = nullptr;
    auto window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);
    ASSERT_TRUE(GetOneIntoTheFirstFile(desktop, work));
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
    EXPECT_EQ(modrex->exitCode(), 0);
    EXPECT_THAT(platform::ReadWholeFile(work + "sys/inifiles/Modrex.INI"), testing::HasSubstr("SaveSettings=0"));

    window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);
    ExpectGetNewTakesTheNextName(desktop, work);
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
}

} // namespace
} // namespace support
