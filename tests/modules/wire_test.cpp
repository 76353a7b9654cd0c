#include "module-sim/datalogger.h"
#include "platform/mailbox.h"
#include "platform/timer.h"
#include "platform/trace.h"
#include "qm_fixture.h"
#include "support/checks.h"
#include "trace_lines.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

using modulesim::Direction;
using modulesim::Fault;
using platform::SerialLine;
using testing::ElementsAre;

TEST(Wire, ASilentLineHasNoStandardPrompt)
{
    QmFixture fixture;
    fixture.ports.nextFaults.push_back({Direction::ToProgram, 0, Fault::Kind::Silence});
    EXPECT_EQ(
        support::ErrorOf([&] { fixture.control.Connect(); }),
        "Standard prompt not detected\rCheck the cable, that COM1 is the port that the module is on, and that the "
        "module is switched on.");
    EXPECT_FALSE(fixture.control.Connected());
    EXPECT_FALSE(fixture.control.Port().IsOpen());
    EXPECT_EQ(std::count(fixture.host.log.begin(), fixture.host.log.end(), "Gencom: Sending CR"), 40);
}

TEST(Wire, AnAdapterThatIsGoneCannotBeOpened)
{
    QmFixture fixture;
    fixture.ports.unplugged = true;
    EXPECT_THROW(fixture.control.Connect(), platform::EAbort);
    EXPECT_THAT(fixture.host.messages,
                ElementsAre("Cannot open COM port, communications error.\rThere is no such device as COM1: plug the "
                            "adapter in, or choose the port that the module is on."));
    EXPECT_FALSE(fixture.control.Connected());
}

TEST(Wire, AnAdapterPulledDuringAWaitFailsItWithACommunicationError)
{
    QmFixture fixture;
    fixture.control.Connect();
    modulesim::SimulatedLine& line = *fixture.ports.Last();
    platform::Timer pull([&] { line.HangUp(); });
    pull.StartOnce(platform::Milliseconds(500));
    const platform::Ticks before = platform::TickCount();
    try {
        fixture.control.Port().ReadByte(60000);
        ADD_FAILURE() << "read from a line that is gone";
    } catch (const ECommunicationError& error) {
        EXPECT_STREQ(error.what(), "The line was hung up");
    }
    EXPECT_EQ(platform::TickCount() - before, platform::Milliseconds(500));
}

TEST(Wire, WakesTheModuleInOrderOnTheHandshakeLines)
{
    QmFixture fixture;
    bool ignored = false;
    fixture.control.Port().SetOpener([&](int, int) {
        auto line = fixture.ports.Open();
        // Like a pseudo-terminal: the lines are taken and do nothing.
        static_cast<modulesim::SimulatedLine&>(*line).SetIgnoreLines(true);
        ignored = true;
        return line;
    });
    fixture.control.Connect(true);
    ASSERT_TRUE(ignored);
    const auto& changes = fixture.ports.Last()->LineChanges();
    std::vector<std::string> steps;
    for (std::size_t index = 0; index < changes.size() && index < 8; ++index)
        steps.push_back(std::string(changes[index].line == SerialLine::Dtr ? "DTR" : "RTS") +
                        (changes[index].on ? "+" : "-") +
                        (index == 0 ? "" : std::to_string((changes[index].at - changes[index - 1].at).count())));
    EXPECT_THAT(steps, ElementsAre("RTS-", "DTR-0", "DTR+20", "RTS+1", "DTR-20", "RTS-0", "DTR+20", "RTS+1"));
    EXPECT_TRUE(fixture.control.Connected());
}

TEST(Wire, AGarbledCommandIsCancelledBeforeTheNextCarriageReturn)
{
    QmFixture fixture;
    fixture.control.Connect();
    const int dp = fixture.module.Dp();
    const int dlp = fixture.module.Dlp();
    bool garbled = false;
    fixture.ports.Last()->tamper = [&](Direction direction, char& byte) {
        // "4G" reaches the module as "4H", which would set its dump pointer.
        if (direction == Direction::ToModule && byte == 'G' && !garbled) {
            byte = 'H';
            garbled = true;
        }
        return true;
    };
    EXPECT_EQ(support::ErrorOf([&] { fixture.control.G(4); }), "Could not set DLP");
    ASSERT_TRUE(garbled);
    fixture.control.GetStatus();
    EXPECT_EQ(fixture.module.Dp(), dp);
    EXPECT_EQ(fixture.module.Dlp(), dlp);
    EXPECT_THAT(fixture.module.CommandLog(), testing::Not(testing::Contains("4H")));
}

TEST(Wire, DumpPointerCommandsMoveTheDisplayPointerThereAndBack)
{
    QmFixture fixture;
    for (int word = 0; word < 6; ++word)
        fixture.module.StoreWord(0x0001);
    fixture.control.Connect();
    fixture.control.G(3);
    std::size_t start = fixture.module.CommandLog().size();
    fixture.control.DpG(-1);
    EXPECT_EQ(fixture.module.CommandLog()[start], "4H");
    EXPECT_EQ(fixture.module.Dp(), 3);
    EXPECT_EQ(fixture.control.DLP(), 3);

    start = fixture.module.CommandLog().size();
    fixture.control.DpG(6);
    const std::vector<std::string> sent(fixture.module.CommandLog().begin() + static_cast<std::ptrdiff_t>(start),
                                        fixture.module.CommandLog().begin() + static_cast<std::ptrdiff_t>(start) + 3);
    EXPECT_THAT(sent, ElementsAre("6G", "4H", "3G"));
    EXPECT_EQ(fixture.module.Dp(), 6);
    EXPECT_EQ(fixture.control.DP(), 6);
    EXPECT_EQ(fixture.module.Dlp(), 3);
}

TEST(Wire, SwitchesAreReadAfreshFromEachStatusLine)
{
    QmFixture fixture;
    fixture.module.Switches() = "1x01";
    fixture.control.Connect();
    EXPECT_TRUE(fixture.control.SwitchesUnread());
    EXPECT_EQ(fixture.control.DP(), -1);
    EXPECT_FALSE(fixture.page.eraseEnabled);

    fixture.module.Switches() = "1101";
    fixture.control.GetFullStatus();
    EXPECT_FALSE(fixture.control.SwitchesUnread());
    EXPECT_EQ(fixture.control.DP(), fixture.module.Dp());
    EXPECT_TRUE(fixture.page.eraseEnabled);
    EXPECT_EQ(fixture.page.status.address, "Address 1");
    EXPECT_EQ(fixture.page.status.storageModeText, "Ring Mode");
    EXPECT_EQ(fixture.page.status.peripheralBaud, "1200 Baud");
}

TEST(Wire, StatusLineFailuresHaveTheirOwnClasses)
{
    QmFixture fixture;
    fixture.control.Connect();
    modulesim::SimulatedLine& line = *fixture.ports.Last();
    const auto afterC = [&](char replacement) {
        bool seenC = false;
        bool done = false;
        line.tamper = [=](Direction direction, char& byte) mutable {
            if (direction != Direction::ToProgram || done)
                return true;
            if (seenC) {
                byte = replacement;
                done = true;
            }
            seenC = byte == 'C';
            return true;
        };
    };
    afterC('x');
    EXPECT_EQ(support::ErrorOf<EChecksumError>([&] { fixture.control.GetStatus(); }), "Checksum Error");
    afterC('9');
    EXPECT_EQ(support::ErrorOf<EChecksumError>([&] { fixture.control.GetStatus(); }), "Checksum Error");
    line.tamper = {};
    fixture.module.Switches() = "11010";
    EXPECT_EQ(support::ErrorOf<EStatusLineBad>([&] { fixture.control.GetStatus(); }), "Bad status line found");
    fixture.module.Switches() = "1101";
    fixture.control.GetStatus();
}

TEST(Wire, AModuleByteInAnErrorIsShownAsTheLetterItStandsFor)
{
    // The module's bytes are Windows-1252, an error's text UTF-8: a prompt of B0, after the one that finds the
    // module, is the degree sign.
    QmFixture fixture;
    int prompts = 0;
    const auto tamper = [&](Direction direction, char& byte) {
        if (direction == Direction::ToProgram && byte == '%' && ++prompts > 1)
            byte = '\xB0';
        return true;
    };
    fixture.ports.nextFaults = {
        {.index = 0, .kind = Fault::Kind::Action, .action = [&] { fixture.ports.Last()->tamper = tamper; }}};
    EXPECT_EQ(support::ErrorOf<ECommunicationError>([&] { fixture.control.Connect(); }), "Bad prompt: \u00B0");
}

TEST(Wire, AddressesOutsideOneToEightTouchNoPresenceFlag)
{
    QmFixture fixture;
    fixture.module.Switches() = "9101";
    fixture.control.Connect();
    EXPECT_EQ(fixture.control.GetAddress(), 9);
    fixture.control.SetAddress(2);
    EXPECT_TRUE(fixture.control.ModulePresent()[1]);
    EXPECT_EQ(fixture.module.Switches(), "2101");
}

TEST(Wire, PresenceStringsReadFromTheirEnd)
{
    QmFixture fixture;
    fixture.control.ProcessModulesString("00101");
    EXPECT_THAT(fixture.control.ModulePresent(), ElementsAre(true, false, true, false, false, false, false, false));
    fixture.control.ProcessModulesString("");
    EXPECT_THAT(fixture.control.ModulePresent(), ElementsAre(true, false, true, false, false, false, false, false));
}

TEST(Wire, NoPromptErrorsNameTheAddressAndTheModulesThatAnswer)
{
    const ModuleFlags none{};
    const ModuleFlags some{true, true, false, false, true, false, false, false};
    const ModuleFlags all{true, true, true, true, true, true, true, true};
    EXPECT_STREQ(ENoPromptError("Cannot connect to Storage Module", 0, some).what(),
                 "Cannot connect to Storage Module");
    EXPECT_STREQ(ENoPromptError("Cannot connect", 3, some).what(),
                 "Cannot connect (Address: 3)\rModules available: 1,2,5");
    EXPECT_STREQ(ENoPromptError("Cannot connect", 4, none).what(), "Cannot connect (Address: 4)");
    EXPECT_STREQ(ENoPromptError("X", 1, all).what(), "X (Address: 1)\rModules available: 1,2,3,4,5,6,7,8");
    EXPECT_EQ(ENoPromptError("X", 4, none).Address(), 4);
}

TEST(Wire, ModuleErrorsCatchTheWholeCommunicationBranchOnly)
{
    const auto caughtAsModuleError = [](auto&& error) {
        try {
            throw error;
        } catch (const EModuleError&) {
            return true;
        } catch (...) {
            return false;
        }
    };
    EXPECT_TRUE(caughtAsModuleError(EFrameError("x")));
    EXPECT_TRUE(caughtAsModuleError(EStatusLineBad("x", 98)));
    EXPECT_TRUE(caughtAsModuleError(EPortCannotRead("x")));
    EXPECT_FALSE(caughtAsModuleError(EModuleException("x")));
    EXPECT_FALSE(caughtAsModuleError(ENoMoreFileMarks("x")));
    EXPECT_FALSE(caughtAsModuleError(EGenericPlaceHolder("x")));
    EXPECT_FALSE(caughtAsModuleError(EWrongModule("x")));
}

TEST(Wire, OperationsAFamilyLacksAreNamedPlaceholders)
{
    FakeHost host;
    FakeQmPage page;
    QmControl control(host, page);
    GenericControl& generic = control;
    EXPECT_EQ(support::ErrorOf([&] { generic.GenericControl::Terminal(); }), "Called Generic terminal function");
    EXPECT_EQ(support::ErrorOf([&] { control.GenericComControl::WaitReadStatus(10); }),
              "Called GenericCom WaitReadStatus function");
    EXPECT_EQ(support::ErrorOf([&] { control.AhfBinRead(); }), "No AHFBin Read for QM");
    EXPECT_EQ(BatteryLevelText(0), "Dead");
    EXPECT_EQ(BatteryLevelText(7), "****");
    EXPECT_EQ(control.ProgToStr(0), "Free");
    EXPECT_EQ(control.SlotText(12), "Used");
}

TEST(Wire, EachControllerTracesItsOperationsUnderAnIdentityOfItsOwn)
{
    QmFixture first;
    QmFixture second;
    const auto mailbox = platform::Mailbox::Claim(platform::DebugMailboxName(platform::TraceChannel));
    first.control.Busy();
    second.control.Busy();
    std::vector<std::string> identities;
    while (const auto line = mailbox->Receive()) {
        ASSERT_THAT(*line, testing::MatchesRegex("\\$[0-9A-F]{8} procedure tgenericcontrol\\.busy (Entering|Leaving)"));
        identities.push_back(line->substr(0, 9));
    }
    ASSERT_EQ(identities.size(), 4U);
    EXPECT_EQ(identities[0], identities[1]);
    EXPECT_EQ(identities[2], identities[3]);
    EXPECT_NE(identities[0], identities[2]);
}

TEST(Wire, TheSerialControllerTracesItsOperationsInTheOrderTheyRun)
{
    QmFixture fixture;
    fixture.control.Connect();
    EXPECT_THAT(TraceOf([&] {
                    fixture.control.ProcessModulesString("00101");
                    fixture.control.ResetModules();
                    fixture.control.TerminalKeyPress('a');
                }),
                ElementsAre("procedure tgenericcomcontrol.processmodulesstring Entering",
                            "procedure tgenericcomcontrol.processmodulesstring Leaving",
                            "procedure tgenericcomcontrol.resetmodules Entering",
                            "procedure tgenericcomcontrol.resetmodules Leaving",
                            "procedure tgenericcomcontrol.terminalkeypress Entering", "--> A",
                            "procedure tgenericcomcontrol.terminalkeypress Leaving"));
    // A function says so; a failure leaves without the exit line; the operations of every controller trace too.
    EXPECT_THAT(
        TraceOf([&] {
            EXPECT_EQ(fixture.control.GetBaudRate(), 9600);
            EXPECT_THROW(fixture.control.GenericComControl::ReadStatus(), EGenericPlaceHolder);
            EXPECT_EQ(fixture.control.GenericComControl::BlockSize(), 1000);
            EXPECT_FALSE(fixture.control.CheckBusy());
        }),
        ElementsAre("function tgenericcomcontrol.getbaudrate Entering",
                    "function tgenericcomcontrol.getbaudrate Leaving",
                    "procedure tgenericcomcontrol.readstatus Entering",
                    "function tgenericcomcontrol.blocksize Entering", "function tgenericcomcontrol.blocksize Leaving",
                    "function tgenericcontrol.checkbusy Entering", "function tgenericcontrol.checkbusy Leaving"));
}

TEST(Wire, NotBusyReportsAnAbortOnceTheOutermostOperationEnds)
{
    QmFixture fixture;
    fixture.control.Busy();
    fixture.control.Busy();
    fixture.control.SetAbort(true);
    fixture.control.NotBusy();
    EXPECT_TRUE(fixture.host.messages.empty());
    EXPECT_TRUE(fixture.host.busyCursor);
    fixture.control.NotBusy();
    EXPECT_THAT(fixture.host.messages, ElementsAre("Operation Aborted"));
    EXPECT_FALSE(fixture.control.CheckAbort());
    EXPECT_FALSE(fixture.host.busyCursor);
    EXPECT_EQ(fixture.host.cursorLevels, 0) << "a nested operation left the hourglass set";
    fixture.control.NotBusy();
    EXPECT_FALSE(fixture.control.CheckBusy());
}

} // namespace
} // namespace modules

namespace modules {
namespace {

TEST(Wire, ThroughADataloggerTheDataSetStaysOpenAndDataFilesAreRefused)
{
    support::VirtualClock clock;
    modulesim::QmModule module;
    module.StoreWord(0x0065);
    modulesim::Datalogger logger({&module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    modulesim::SimulatedPorts ports(logger);
    FakeHost host;
    FakeQmPage page;
    QmControl control(host, page, [&](int, int) { return ports.Open(); });
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(support::WorkPath("LOG.DAT"));

    control.Connect();
    EXPECT_TRUE(control.ViaLogger());
    EXPECT_EQ(logger.Relaying(), 1);
    EXPECT_THAT(control.ModulePresent(), ElementsAre(true, false, false, false, false, false, false, false));
    EXPECT_THAT(module.CommandLog(), testing::Not(testing::Contains("9H")));

    control.GetNew();
    EXPECT_EQ(platform::ReadWholeFile(support::WorkPath("LOG000.DAT")), "101\r\n");

    EXPECT_THROW(control.Send1(support::MakeFile("data.dat", "ab")), platform::EAbort);
    EXPECT_THAT(host.messages, ElementsAre("Can't use this option when connecting via a data loggger"));
    EXPECT_THAT(module.CommandLog(), testing::Not(testing::Contains("0H")));
    EXPECT_EQ(control.State(), StreamState::Free);

    control.Disconnect();
    EXPECT_EQ(logger.Relaying(), 0);
    EXPECT_THAT(logger.CommandLog(), testing::Contains("E"));
    EXPECT_FALSE(control.Connected());
}

} // namespace
} // namespace modules
