#include "module-sim/datalogger.h"
#include "qmxx_fixture.h"
#include "support/checks.h"
#include "trace_lines.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

using modulesim::Direction;
using modulesim::Fault;
using testing::Contains;

TEST(Qmxx, ADirectConnectMarksTheFileAndShowsTheStatusLine)
{
    QmxxFixture fixture(2097152);
    fixture.module.Switches() = "2114";
    fixture.module.Slot(1) = std::string("}A\x05\x05");
    fixture.module.Slot(2) = std::string("}B\x05\x05");
    fixture.control.Connect();
    // After the mark of the connect the line reads V3.1 S2114 P2 Y8 E0 M2097152 U0 S100 D50 Q40 C.
    fixture.module.SetPointers(100, 50, 40, 2097152);
    fixture.control.GetStatus();

    EXPECT_THAT(fixture.module.CommandLog(), Contains("9H"));
    EXPECT_EQ(fixture.control.Version(), "3.1");
    EXPECT_EQ(fixture.control.Switches(), 2114);
    EXPECT_FALSE(fixture.control.RingMode());
    EXPECT_EQ(fixture.control.Chips(), 8);
    EXPECT_EQ(fixture.control.MemSize(), 2097152);
    EXPECT_EQ(fixture.control.Used(), 0);
    EXPECT_EQ(fixture.control.SRP(), 100);
    EXPECT_EQ(fixture.control.DLP(), 50);
    EXPECT_EQ(fixture.control.DP(), 40);
    EXPECT_EQ(fixture.page.status.address, "Address 2");
    EXPECT_EQ(fixture.page.status.storageModeText, "Fill and Stop");
    EXPECT_EQ(fixture.page.status.peripheralBaud, "1200 Baud");
    EXPECT_EQ(fixture.page.status.programs, "2");
    EXPECT_EQ(fixture.page.status.programSlots[1], "Used");
    EXPECT_EQ(fixture.page.status.programSlots[2], "Free");
    EXPECT_TRUE(fixture.control.ProgExist(2));
    EXPECT_FALSE(fixture.control.ProgExist(3));
}

TEST(Qmxx, ParsesTheAdvancedStatus)
{
    QmxxFixture fixture;
    fixture.control.ProcessAdvancedStatusLine("512 X1024 X300 X2048 X1200400000 X800 X01 C");
    EXPECT_EQ(fixture.control.DataBlockSize(), 512);
    EXPECT_EQ(fixture.control.DataMemorySize(), 1024);
    EXPECT_EQ(fixture.control.ProgRoom(), 300);
    EXPECT_EQ(fixture.control.ProgAreaSize(), 2048);
    EXPECT_EQ(fixture.control.Free(), 800);
    EXPECT_TRUE(fixture.control.Overwriting());
    EXPECT_FALSE(fixture.control.AdvancedFlag1());
    for (int program = 1; program <= 8; ++program)
        EXPECT_EQ(fixture.control.ProgExist(program), program <= 2) << program;
}

TEST(Qmxx, ShortAndDamagedLinesFailOrGiveFiniteValues)
{
    // A missing character matches nothing; a bad number in the status line fails the parse.
    const char* const statusLines[] = {"",
                                       "3.1",
                                       "3.1 S",
                                       "3.1 S2114 P2 Y8 E0 M64 U0 S10 D5 Q4C",
                                       "3.1 S21x4 P2 Y8 E0 M64 U0 S10 D5 Q4 C",
                                       "3.1 S2 P2 Y8 E0 M64 U0 S10 D5 Q4"};
    for (const char* line : statusLines) {
        QmxxFixture fixture;
        EXPECT_ANY_THROW(fixture.control.ProcessStatusLine(line)) << line;
    }
    const char* const advancedLines[] = {"", "5", "512 X1 X2 X3 X", "512 X1 X2 X3 X1 X2 X C"};
    for (const char* line : advancedLines) {
        QmxxFixture fixture;
        try {
            fixture.control.ProcessAdvancedStatusLine(line);
            EXPECT_FALSE(fixture.control.Overwriting()) << line;
        } catch (const std::exception&) {
        }
    }
    // A switch field of one digit: its address, and no baud digit.
    QmxxFixture fixture;
    fixture.control.ProcessStatusLine("3.1 S3 P0 Y8 E0 M64 U0 S10 D5 Q4 C");
    EXPECT_EQ(fixture.page.status.address, "Address 3");
    EXPECT_EQ(fixture.page.status.peripheralBaud, "?? Baud");
}

TEST(Qmxx, RingDigitAndCorruptPointersShowOnThePage)
{
    QmxxFixture fixture;
    fixture.control.ProcessStatusLine("3.1 S2104 P0 Y8 E0 M64 U0 S0 D0 Q4 C");
    EXPECT_EQ(fixture.page.status.storageModeText, "Ring Mode");
    EXPECT_EQ(fixture.page.sizes.dataBlockSize, "QM pointers");
    EXPECT_EQ(fixture.page.sizes.progAreaSize, "Test the module.");
    EXPECT_EQ(fixture.page.status.freeSpace, "QM pointers");
    EXPECT_EQ(fixture.page.status.dumpPointer, "Test the module.");
}

TEST(Qmxx, GetNewCollectsAndABlockCutAfterTwoBytesIsAskedForAgain)
{
    QmxxFixture fixture;
    for (const std::uint16_t word : {0xFC65, 0x207D, 0x8003})
        fixture.module.StoreWord(word);
    fixture.control.Connect();
    // The answer to the first block request is cut after its line end and two bytes, until the next command.
    modulesim::SimulatedLine& line = *fixture.ports.Last();
    const auto& log = fixture.module.CommandLog();
    std::size_t requestAt = 0;
    int passed = -1;
    bool cut = false;
    line.tamper = [&](Direction direction, char&) {
        if (direction != Direction::ToProgram)
            return true;
        if (passed < 0 && !cut && !log.empty() && log.back().ends_with("FF")) {
            passed = 0;
            requestAt = log.size();
        }
        if (passed < 0)
            return true;
        if (log.size() != requestAt) {
            passed = -1;
            return true;
        }
        // CR, LF and two bytes pass; the other four data bytes and the signature are lost.
        ++passed;
        if (passed <= 4 || passed > 10)
            return true;
        cut = true;
        return false;
    };
    fixture.control.GetNew();
    EXPECT_TRUE(cut);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& c) { return c.ends_with("FF"); }), 3);
    EXPECT_EQ(fixture.Read("DATA000.DAT"), "101,12.5,-3\r\n");
    EXPECT_THAT(fixture.host.log, Contains(testing::HasSubstr("Set DLP = ")));
    EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
}

TEST(Qmxx, ThroughADataloggerTheModuleIsReachedAtItsAddressWithoutAMark)
{
    QmxxFixture fixture;
    fixture.module.StoreWord(0x0065);
    modulesim::Datalogger logger({&fixture.module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    modulesim::SimulatedPorts ports(logger);
    fixture.control.Port().SetOpener([&](int, int) { return ports.Open(); });
    fixture.control.Connect();
    EXPECT_TRUE(fixture.control.ViaLogger());
    EXPECT_EQ(logger.Relaying(), 1);
    EXPECT_THAT(fixture.module.CommandLog(), testing::Not(Contains("9H")));
    fixture.control.GetNew();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), "101\r\n");
    fixture.control.Disconnect();
    EXPECT_EQ(logger.Relaying(), 0);
    EXPECT_THAT(logger.CommandLog(), Contains("E"));
}

TEST(Qmxx, EachStorageModuleControllerRefusesTheOtherFamily)
{
    {
        QmxxFixture fixture;
        modulesim::QmModule older;
        modulesim::SimulatedPorts ports(older);
        fixture.control.Port().SetOpener([&](int, int) { return ports.Open(); });
        EXPECT_THROW(fixture.control.Connect(), EWrongModule);
        EXPECT_FALSE(fixture.control.Connected());
    }
    {
        QmFixture fixture;
        modulesim::QmxxModule newer;
        modulesim::SimulatedPorts ports(newer);
        fixture.control.Port().SetOpener([&](int, int) { return ports.Open(); });
        EXPECT_THROW(fixture.control.Connect(), EWrongModule);
        EXPECT_FALSE(fixture.control.Connected());
    }
}

TEST(Qmxx, CommandsOfTheSettings)
{
    QmxxFixture fixture;
    fixture.module.Slot(3) = std::string("}A\x05\x05");
    fixture.control.Connect();
    fixture.control.ClearProgram(3);
    fixture.control.SetPeBaud("76800/9600");
    const std::size_t before = fixture.module.CommandLog().size();
    fixture.control.SetPeBaud("19200");
    EXPECT_EQ(fixture.module.CommandLog().size(), before);
    fixture.control.SetAddress(5);
    EXPECT_THAT(fixture.module.CommandLog(), testing::IsSupersetOf({"303J", "9499L", "5999L"}));
    EXPECT_FALSE(fixture.control.ProgExist(3));
    EXPECT_EQ(fixture.control.GetAddress(), 5);
    EXPECT_EQ(fixture.control.LTextAsPeBaud("19200"), -1);
    EXPECT_EQ(support::ErrorOf([&] { fixture.control.SetSrp(5); }), "Can't set SRP on QMXX");
    EXPECT_EQ(support::ErrorOf([&] { fixture.control.AhfBinRead(); }), "No AHFBin Read for QMXX");
}

TEST(Qmxx, BlockSizeFollowsTheBaudRate)
{
    struct Case {
        int baud;
        int size;
    };
    for (const Case c : {Case{57600, 10000}, Case{38400, 1000}, Case{50000, 1000}}) {
        QmxxFixture fixture;
        fixture.control.SetBaudRate(c.baud);
        EXPECT_EQ(fixture.control.BlockSize(), c.size) << c.baud;
    }
}

TEST(Qmxx, ProgramEndFollowsTheBankCodes)
{
    EXPECT_EQ(QmxxControl::ProgramEnd(0x09, 0x12, 0x34), (0x34 + 0x12 * 256 + 0x8000 - 160 - 40) / 2 - 1691);
    EXPECT_EQ(QmxxControl::ProgramEnd(4, 0, 0), (2 * 0x40000 - 160 - 40 * 16) / 2 - 1691);
}

TEST(Qmxx, AProgramIsStoredWithItsSignatureAndReadBack)
{
    QmxxFixture fixture;
    fixture.control.Connect();
    fixture.control.DldFile().SetFileName(support::MakeFile("prog.dld", "AB"));
    fixture.control.TransmitProgram(fixture.control.DldFile(), 3);
    EXPECT_EQ(fixture.module.Slot(3), std::string("}AB\x05\x05"));
    EXPECT_THAT(fixture.module.CommandLog(), Contains("3JJ"));
    fixture.control.DldFile().SetFileName(support::WorkPath("back.dld"));
    fixture.control.ReadProgram(fixture.control.DldFile(), 3);
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(support::WorkPath("back.dld"))), "7D 41 42 05 05");
    EXPECT_THAT(fixture.module.CommandLog(), Contains("3II"));
}

TEST(Qmxx, EraseAndTestReadsItsProgressAndTheStatus)
{
    QmxxFixture fixture;
    fixture.module.StoreWord(0x1234);
    fixture.control.Connect();
    fixture.control.C1248K();
    EXPECT_EQ(fixture.module.Srp(), 2);
    EXPECT_EQ(fixture.control.SRP(), 2);
    EXPECT_TRUE(fixture.host.messages.empty());
    EXPECT_FALSE(fixture.host.gauge.visible);

    fixture.module.badItems = 1;
    fixture.control.C1249K();
    ASSERT_EQ(fixture.host.messages.size(), 1U);
    EXPECT_THAT(fixture.host.messages[0], testing::StartsWith("Errors were detected."));
}

TEST(Qmxx, TheDirectoryOfAnEmptyModuleHoldsItsStartAndStoragePointer)
{
    QmxxFixture fixture;
    fixture.control.Connect();
    fixture.module.SetPointers(2, 2, 2, 63);
    fixture.module.At(1) = {modulesim::Cell::Kind::Mark, 0};
    fixture.module.At(2) = {};
    fixture.control.MakeDir();
    EXPECT_THAT(fixture.host.directory, testing::ElementsAre("1 Start", "+2 Storage Ref. Pointer"));
}

} // namespace
} // namespace modules

namespace modules {
namespace {

TEST(Qmxx, TheConnectLogsItsStepsAndTracesItsChecks)
{
    QmxxFixture fixture;
    fixture.control.Connect();
    EXPECT_THAT(
        fixture.host.log,
        testing::IsSupersetOf({"QMXX: Connecting", "QM: Check which prompt", "QMXX: Standard QMXX prompt detected",
                               "QMXX: Obtaining prompt", "QMXX: Reading status checksum",
                               "QMXX: Reading advanced status prompt", "QMXX: Connected OK"}));
    EXPECT_THAT(TraceOf([&] { fixture.control.ProcessAdvancedStatusLine("B512 X1024 X300 X2048 X12 X800 X01 C"); }),
                testing::ElementsAre("procedure tqmxx.processadvancedstatusline Entering",
                                     "procedure tqmxx.processadvancedstatusline Leaving"));
    fixture.control.Disconnect();
    EXPECT_THAT(fixture.host.log, testing::IsSupersetOf({"QMXX: Disconnecting", "QMXX: Disconnected"}));

    // The older family connects the same way without a word.
    QmFixture older;
    older.control.Connect();
    EXPECT_THAT(older.host.log, testing::Not(Contains(testing::StartsWith("QMXX: "))));
}

TEST(Qmxx, TheSmallOperationsTraceTheirEntryAndExit)
{
    QmxxFixture fixture;
    fixture.control.Connect();
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"function tqmxx.blocksize", [&] { fixture.control.BlockSize(); }},
        {"function tqmxx.proglocation", [&] { fixture.control.ProgLocation(1); }},
        {"procedure tqmxx.checkbattery", [&] { fixture.control.CheckBattery(); }},
        {"function tqmxx.progexist", [&] { fixture.control.ProgExist(1); }},
        {"function tqmxx.getconnected", [&] { EXPECT_TRUE(fixture.control.Connected()); }},
        {"function tqmxx.getdp", [&] { fixture.control.GetDp(); }},
    };
    for (const auto& [operation, work] : cases) {
        const auto lines = TraceOf(work);
        EXPECT_THAT(lines, Contains(operation + " Entering")) << operation;
        EXPECT_THAT(lines, Contains(operation + " Leaving")) << operation;
    }
    // The mailbox holds too few lines for the whole exchange, so only its first is looked at here.
    const auto gotoStart = TraceOf([&] { fixture.control.GotoStart(); });
    ASSERT_FALSE(gotoStart.empty());
    EXPECT_EQ(gotoStart.front(), "procedure tqmxx.gotostart Entering");
    // A failure leaves without the exit line.
    const auto failed = TraceOf([&] { EXPECT_THROW(fixture.control.AhfBinRead(), EGenericPlaceHolder); });
    EXPECT_THAT(failed, testing::ElementsAre("procedure tqmxx.ahfbinread Entering"));
}

TEST(Qmxx, ThePromptTracesBothQueueCountsAndTheRetriesAreLogged)
{
    QmxxFixture fixture;
    fixture.control.Connect();
    EXPECT_THAT(
        TraceOf([&] { fixture.control.GetPrompt(); }),
        testing::IsSupersetOf({testing::StartsWith("ComErr.cbInQue = "), testing::StartsWith("ComErr.cbOutQue = ")}));
    fixture.host.log.clear();
    fixture.control.MustGetPrompt();
    EXPECT_THAT(fixture.host.log, testing::IsSupersetOf({"TGenericComControl TQMXX MustGetPrompt 0",
                                                         "TGenericComControl TQMXX MustGetPrompt Attempt 5"}));
}

TEST(Qmxx, AListedModuleThatGivesNoPromptIsProbablyAtAnotherRate)
{
    const auto connectAt = [](int address) {
        QmxxFixture fixture;
        modulesim::Datalogger logger({nullptr, &fixture.module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
        modulesim::SimulatedPorts ports(logger);
        fixture.control.Port().SetOpener([&](int, int) {
            auto line = ports.Open();
            // The module at address 2 can read nothing that it hears, as at a wrong baud rate.
            ports.Last()->tamper = [&](Direction direction, char&) {
                return direction == Direction::ToProgram || logger.Relaying() != 2;
            };
            return line;
        });
        fixture.page.viaAddressIndex = address - 1;
        return support::ErrorOf([&] { fixture.control.Connect(); });
    };
    EXPECT_EQ(connectAt(2), "Not responding, perhaps wrong baud rate QM1 module");
    // At an address that the datalogger does not list, no module is the likely cause.
    EXPECT_THAT(connectAt(3), testing::StartsWith("Cannot connect to Storage Module"));
}

} // namespace
} // namespace modules
