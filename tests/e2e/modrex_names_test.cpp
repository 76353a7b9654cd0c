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

/// Five records of array 101, each of its own words, in two sections: two, a mark, three, a mark.
const std::vector<std::string> DistinctRecords = {"FC65 1113 1114 1115", "FC65 1116 1117 1118", "FC65 1119 111A 111B",
                                                  "FC65 111C 111D 111E", "FC65 111F 1120 1121"};

/// Those records as the data files hold them.
const std::vector<std::string> ExpectedLines = {"101,4371,4372,4373", "101,4374,4375,4376", "101,4377,4378,4379",
                                                "101,4380,4381,4382", "101,4383,4384,4385"};

std::vector<std::string> LinesOfFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> lines;
    for (const std::string& path : paths)
        if (platform::FileExists(path)) {
            const std::string text = platform::ReadWholeFile(path);
            for (const std::string_view line : platform::SplitLines(text))
                lines.emplace_back(line);
        }
    return lines;
}

TEST(ModrexNames, AKillBeforeTheModuleTakesTheDumpPointerMoveCollectsEachWordOnce)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    std::string memory;
    for (std::size_t index = 0; index < DistinctRecords.size(); ++index)
        memory += DistinctRecords[index] + (index == 1 || index == 4 ? "\r\nmark\r\n" : "\r\n");
    const std::string held = WorkPath("held");
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--memory", QString::fromStdString(MakeFile("memory.txt", memory)),
                                            "--baud", "9600", "--hold-dump-pointer", QString::fromStdString(held)}));
    const std::string work = ModrexWorkFolder(Settings);
    const std::string settings = work + "sys/inifiles/Modrex.INI";
    QProcess* modrex = nullptr;
    auto window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);

    // The first section is on the disk and the module sits on the move of its dump pointer past it: Modrex dies.
    desktop.Key("alt+d");
    desktop.Key("n");
    desktop.Key("Return");
    ASSERT_TRUE(Eventually([&] { return platform::FileExists(held); }));
    EXPECT_EQ(LinesOf(work + "DATA000.DAT"), 2u);
    EXPECT_THAT(platform::ReadWholeFile(settings), testing::HasSubstr("DataFileName=DATA001.DAT"));
    EXPECT_THAT(platform::ReadWholeFile(settings), testing::HasSubstr("PendingDumpPointer="));
    modrex->kill();
    ASSERT_TRUE(modrex->waitForFinished(30'000));
    EXPECT_EQ(modrex->exitStatus(), QProcess::CrashExit);
    const std::vector<std::string> first = LinesOfFiles({work + "DATA000.DAT"});

    // The next run finishes the move and brings only the second section, into a file of its own.
    window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);
    desktop.Key("alt+d");
    desktop.Key("n");
    desktop.Key("Return");
    // Done once the move past the second file is taken too.
    ASSERT_TRUE(Eventually([&] {
        const std::string kept = platform::ReadWholeFile(settings);
        return kept.find("DataFileName=DATA002.DAT") != std::string::npos &&
               kept.find("PendingDumpPointer") == std::string::npos;
    })) << FileStart(work + "DATA000.DAT", 500)
        << "|" << FileStart(work + "DATA001.DAT", 500);
    EXPECT_FALSE(desktop.HasWindow("^Warning$"));
    EXPECT_FALSE(platform::FileExists(work + "DATA002.DAT"));
    EXPECT_EQ(LinesOfFiles({work + "DATA000.DAT"}), first);
    // Every record once, in the module's order, the first two in the first file.
    EXPECT_EQ(LinesOf(work + "DATA001.DAT"), 3u);
    EXPECT_THAT(LinesOfFiles({work + "DATA000.DAT", work + "DATA001.DAT"}), testing::ElementsAreArray(ExpectedLines));
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
}

} // namespace
} // namespace support
