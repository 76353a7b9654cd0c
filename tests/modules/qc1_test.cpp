#include "qc1_fixture.h"
#include "support/checks.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

using modulesim::Direction;
using testing::Contains;
using testing::ElementsAre;

std::vector<std::string> CommandsSince(const modulesim::Qc1Module& module, std::size_t start)
{
    const auto& log = module.CommandLog();
    return {log.begin() + static_cast<std::ptrdiff_t>(start), log.end()};
}

TEST(Qc1, ConnectReadsTheStatusAndTheCardHeader)
{
    Qc1Fixture fixture;
    fixture.control.Connect();
    EXPECT_TRUE(fixture.control.Connected());
    EXPECT_EQ(fixture.control.Version(), "7");
    EXPECT_EQ(fixture.control.Format(), 3);
    EXPECT_EQ(fixture.control.Pages(), 1);
    EXPECT_EQ(fixture.control.MemSize(), 8064);
    EXPECT_EQ(fixture.control.SRP(), 2);
    EXPECT_EQ(fixture.control.Free(), 8063);
    EXPECT_TRUE(fixture.control.CheckFormat());
    EXPECT_EQ(fixture.page.status.programSlots[0], "Free");
    EXPECT_EQ(fixture.page.status.battery, BatteryLevelText(2));
    // No identification and no file mark.
    EXPECT_EQ(fixture.module.Word(2), 0xFFFF);
    fixture.module.Byte(1) = 'X';
    EXPECT_FALSE(fixture.control.CheckFormat());
}

TEST(Qc1, GetNewWritesTheNewSectionAndThenHasNothingNew)
{
    Qc1Fixture fixture;
    for (const std::uint16_t word : {0xFC65, 0x207D, 0x8003})
        fixture.module.StoreWord(word);
    fixture.control.Connect();
    fixture.control.GetNew();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), "101,12.5,-3\r\n");
    EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
    fixture.control.GetNew();
    EXPECT_EQ(fixture.host.statusMessages.back(), "No new data to collect");
}

TEST(Qc1, OlderFirmwareWithRoomGetsAZeroAtTheStoragePointerBeforeAnyBlock)
{
    struct Case {
        const char* version;
        bool full;
        bool zeroed;
    };
    for (const Case c : {Case{"6", false, true}, Case{"7", false, false}, Case{"6", true, false}}) {
        Qc1Fixture fixture;
        fixture.module.version = c.version;
        fixture.control.Connect();
        // Another card now: the pointers of the status read at the connect are stale.
        for (int location = 2; location < 100; ++location)
            fixture.module.StoreWord(static_cast<std::uint16_t>(0x0100 + location));
        if (c.full)
            fixture.module.SetPointers(fixture.module.MemSize() + 1, 2, 2);
        else
            fixture.module.SetPointers(100, 2, 2);
        const std::size_t start = fixture.module.CommandLog().size();
        fixture.control.GetNew();
        const std::vector<std::string> commands = CommandsSince(fixture.module, start);
        const auto block = std::find_if(commands.begin(), commands.end(),
                                        [](const std::string& command) { return command.ends_with("F"); });
        const auto go = std::find(commands.begin(), commands.end(), "454AG");
        const auto zero = std::find(commands.begin(), commands.end(), "0BYTE");
        EXPECT_EQ(go != commands.end(), c.zeroed) << c.version;
        EXPECT_EQ(zero != commands.end(), c.zeroed) << c.version;
        if (c.zeroed) {
            EXPECT_LT(go, block);
            EXPECT_EQ(go + 1, zero);
            EXPECT_EQ(fixture.module.Byte(454), 0);
        }
        EXPECT_NE(block, commands.end());
    }
}

TEST(Qc1, AFullCardHasNothingNewOnceCollected)
{
    Qc1Fixture fixture;
    const int end = fixture.module.MemSize() + 1;
    fixture.module.SetPointers(end, 2, end);
    fixture.control.Connect();
    const std::size_t start = fixture.module.CommandLog().size();
    fixture.control.GetNew();
    EXPECT_EQ(fixture.host.statusMessages.back(), "No new data to collect");
    for (const std::string& command : CommandsSince(fixture.module, start))
        EXPECT_FALSE(command.ends_with("G")) << command;
    EXPECT_TRUE(fixture.host.messages.empty());
}

TEST(Qc1, TheLocationPastTheMemoryIsReachedOnce)
{
    Qc1Fixture fixture;
    const int end = fixture.module.MemSize() + 1;
    for (int location = 2; location <= end - 1; ++location)
        fixture.module.StoreWord(0x1111);
    fixture.control.Connect();
    fixture.control.G(end);
    EXPECT_EQ(fixture.control.DLP(), end);
    EXPECT_EQ(support::ErrorOf([&] { fixture.control.G(end); }), "Can't set DLP past end of memory");
}

TEST(Qc1, AProgramIsStoredWithTheModulesSignatureAndReadBack)
{
    Qc1Fixture fixture;
    fixture.control.Connect();
    fixture.control.DldFile().SetFileName(support::MakeFile("prog.dld", "AB"));
    fixture.control.TransmitProgram(fixture.control.DldFile(), 3);
    EXPECT_EQ(fixture.module.SlotLocation(3), 2);
    EXPECT_THAT(fixture.module.CommandLog(), Contains("3SP"));
    EXPECT_TRUE(fixture.control.ProgExist(3));
    fixture.control.GetFullStatus();
    EXPECT_EQ(fixture.page.status.programSlots[2], "2");
    fixture.control.DldFile().SetFileName(support::WorkPath("back.dld"));
    fixture.control.ReadProgram(fixture.control.DldFile(), 3);
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(support::WorkPath("back.dld"))), "7D 41 42 05 05");
}

TEST(Qc1, ADeletedProgramIsReadWhereItStillStands)
{
    Qc1Fixture fixture;
    fixture.control.Connect();
    fixture.control.DldFile().SetFileName(support::MakeFile("prog.dld", "ABC"));
    fixture.control.TransmitProgram(fixture.control.DldFile(), 2);
    const int location = fixture.module.SlotLocation(2);
    fixture.control.ClearProgram(2);
    ASSERT_EQ(fixture.module.SlotLocation(2), 0);

    fixture.control.DldFile().SetFileName(support::WorkPath("dead.dld"));
    fixture.control.ReadDeadProgram(fixture.control.DldFile(), location);
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(support::WorkPath("dead.dld"))), "7D 41 42 43 05 05");
    EXPECT_THAT(fixture.module.CommandLog(), testing::IsSupersetOf({"1HF", "0F"}));
    EXPECT_FALSE(fixture.host.gauge.visible);
}

TEST(Qc1, TheDirectoryNamesDataMarksAndProgramSlots)
{
    Qc1Fixture fixture;
    fixture.control.Connect();
    fixture.module.StoreWord(0xFC65);
    fixture.module.StoreWord(0x207D);
    fixture.module.StoreMark();
    fixture.control.DldFile().SetFileName(support::MakeFile("prog.dld", "AB"));
    fixture.control.TransmitProgram(fixture.control.DldFile(), 2);
    fixture.module.StoreWord(0x0001);
    fixture.control.MakeDir();
    EXPECT_THAT(fixture.host.directory, ElementsAre("1 File Mark", "+2 Data", "4 File Mark", "+5 Program 2", "+10 Data",
                                                    "10 File Mark", "+11 Storage Ref. Pointer"));
    EXPECT_TRUE(fixture.host.messages.empty());
}

TEST(Qc1, ADamagedDirectoryKeepsWhatWasFoundAndSaysWhy)
{
    Qc1Fixture fixture;
    fixture.control.Connect();
    fixture.module.StoreWord(0xFC65);
    fixture.module.StoreMark();
    // Every hexadecimal digit of the dumps arrives as 'G' once the walk reads the first object.
    bool damaged = false;
    fixture.ports.Last()->tamper = [&](Direction direction, char& byte) {
        const auto& log = fixture.module.CommandLog();
        if (direction == Direction::ToProgram && !log.empty() && log.back() == "6AHF" && byte == 'F') {
            byte = 'G';
            damaged = true;
        }
        return true;
    };
    fixture.control.MakeDir();
    EXPECT_TRUE(damaged);
    ASSERT_GE(fixture.host.directory.size(), 2U);
    EXPECT_EQ(fixture.host.directory.front(), "1 File Mark");
    EXPECT_EQ(fixture.host.directory.back(), "+4 Storage Ref. Pointer");
    EXPECT_THAT(fixture.host.shownErrors, ElementsAre("Bad hexadecimal dump"));
}

TEST(Qc1, ShortOrBadStatusLinesFail)
{
    const char* const lines[] = {"",
                                 "6",
                                 "6.3 P1 B2 E0 N0 F10 S2 D2 Q2",
                                 "6.3 P1 B E0 N0 F10 S2 D2 Q2 C",
                                 "6.3 P1 Bx E0 N0 F10 S2 D2 Q2 C",
                                 "6.3 P1 B2 E0 N0 F1O S2 D2 Q2 C"};
    for (const char* line : lines) {
        Qc1Fixture fixture;
        EXPECT_ANY_THROW(fixture.control.ProcessStatusLine(line)) << line;
    }
    Qc1Fixture fixture;
    fixture.control.ProcessStatusLine("6.3 P1 B2 E0 N0 F0 S8065 D2 Q2 C");
    EXPECT_EQ(fixture.page.status.freeSpace, "Card Full");
}

TEST(Qc1, EraseAndTestFormatsTheCard)
{
    Qc1Fixture fixture;
    fixture.module.StoreWord(0x1234);
    fixture.control.Connect();
    fixture.control.C1248K();
    EXPECT_EQ(fixture.module.Srp(), 2);
    EXPECT_EQ(fixture.control.SRP(), 2);
    EXPECT_TRUE(fixture.host.messages.empty());
}

} // namespace
} // namespace modules
