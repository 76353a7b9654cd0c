#include "qm_fixture.h"
#include "support/checks.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

using modulesim::Direction;
using testing::ElementsAre;

class Programs : public testing::Test {
protected:
    void SetUp() override { fixture.control.Connect(); }

    /// The commands the module ran since the connect.
    std::vector<std::string> CommandsSince(std::size_t start)
    {
        const auto& log = fixture.module.CommandLog();
        return {log.begin() + static_cast<std::ptrdiff_t>(start), log.end()};
    }

    void Store(const std::string& bytes, int slot)
    {
        fixture.control.DldFile().SetFileName(support::MakeFile("prog.dld", bytes));
        fixture.control.TransmitProgram(fixture.control.DldFile(), slot);
    }

    QmFixture fixture;
};

TEST_F(Programs, StoreSendsTheSlotCommandsAndTheProgramAndReadsBack)
{
    const std::size_t start = fixture.module.CommandLog().size();
    Store("AB", 3);

    const std::vector<std::string> commands = CommandsSince(start);
    const auto clear = std::find(commands.begin(), commands.end(), "303J");
    ASSERT_NE(clear, commands.end());
    EXPECT_NE(std::find(clear, commands.end(), "3J"), commands.end());
    EXPECT_EQ(fixture.module.Slot(3), std::string("}AB\x05\x05"));

    fixture.control.DldFile().SetFileName(support::WorkPath("back.dld"));
    fixture.control.ReadProgram(fixture.control.DldFile(), 3);
    EXPECT_EQ(support::ToHex(fixture.Read(support::WorkPath("back.dld"))), "7D 41 42 05 05");
    EXPECT_FALSE(fixture.ports.Last()->XonXoffOut());
}

TEST_F(Programs, AProgramWithItsOwnEndsIsSentAsItStands)
{
    const std::string program("}\x11\x13Z\x05\x05", 6);
    Store(program, 1);
    EXPECT_EQ(support::ToHex(*fixture.module.Slot(1)), support::ToHex(program));
    fixture.control.DldFile().SetFileName(support::WorkPath("flow.dld"));
    fixture.control.ReadProgram(fixture.control.DldFile(), 1);
    EXPECT_EQ(support::ToHex(fixture.Read(support::WorkPath("flow.dld"))), support::ToHex(program));
    EXPECT_TRUE(fixture.control.ProgExist(1));
    EXPECT_FALSE(fixture.control.ProgExist(2));
}

TEST_F(Programs, AChangedByteInTheReadBackFailsTheStoreAndFreesTheSlot)
{
    fixture.module.Slot(3) = std::string("}OLD\x05\x05");
    bool changed = false;
    fixture.ports.Last()->tamper = [&](Direction direction, char& byte) {
        if (direction == Direction::ToProgram && !changed && byte == 'B' && !fixture.module.CommandLog().empty() &&
            fixture.module.CommandLog().back() == "3I") {
            byte = 'b';
            changed = true;
        }
        return true;
    };
    EXPECT_EQ(support::ErrorOf([&] { Store("AB", 3); }), "Checksum Error Transmitting program");
    EXPECT_TRUE(changed);
    EXPECT_THAT(fixture.host.log,
                testing::Contains(testing::HasSubstr(
                    "Transmit Program Pipe Error: EChecksumError:Checksum Error Transmitting program")));
    EXPECT_FALSE(fixture.module.Slot(3));
    EXPECT_EQ(fixture.control.State(), StreamState::Free);
}

TEST_F(Programs, AnEmptyFileIsRefusedBeforeTheSlotIsCleared)
{
    fixture.module.Slot(2) = std::string("}X\x05\x05");
    EXPECT_EQ(support::ErrorOf([&] { Store("", 2); }), "Program had no content");
    EXPECT_TRUE(fixture.module.Slot(2));

    // A brace alone has no content either, but by then the slot is gone.
    EXPECT_EQ(support::ErrorOf([&] { Store("}", 2); }), "Program had no content");
    EXPECT_FALSE(fixture.module.Slot(2));
}

TEST_F(Programs, ReadingAFreeSlotCannotRequestIt)
{
    fixture.control.DldFile().SetFileName(support::WorkPath("none.dld"));
    EXPECT_EQ(support::ErrorOf([&] { fixture.control.ReadProgram(fixture.control.DldFile(), 4); }),
              "Can't request program");
    EXPECT_EQ(fixture.control.State(), StreamState::Free);
}

TEST_F(Programs, EraseAndTestClearsTheMemoryAndReadsTheStatusAgain)
{
    fixture.module.StoreWord(0x0001);
    fixture.module.Slot(1) = std::string("}X\x05\x05");
    fixture.control.C1248K();
    EXPECT_EQ(fixture.module.Srp(), 2);
    EXPECT_FALSE(fixture.module.Slot(1));
    EXPECT_EQ(fixture.control.SRP(), 2);
    EXPECT_TRUE(fixture.host.messages.empty());
    EXPECT_FALSE(fixture.host.gauge.visible);
}

TEST_F(Programs, AMemoryTestThatFindsBadItemsSuggestsARepair)
{
    fixture.module.badItems = 2;
    fixture.control.C1248K();
    EXPECT_THAT(fixture.host.messages, ElementsAre("Errors were detected.\rThe module may have less memory capacity "
                                                   "than expected.\rTarvex suggests returning the storage module "
                                                   "for repair."));
}

TEST_F(Programs, ABaudRateThatIsNoNumberIsRefused)
{
    fixture.page.baud = "fast";
    EXPECT_EQ(support::ErrorOf([&] { fixture.control.InitState(); }), "Bad Baud Rate: 'fast'");
    fixture.page.fileFormat = 3;
    EXPECT_EQ(support::ErrorOf([&] { fixture.control.GetFileFormat(); }), "Unknown output format selected");
}

TEST_F(Programs, SelectionTextsNameTheTickedSlots)
{
    fixture.module.Slot(2) = std::string("}X\x05\x05");
    fixture.control.GetFullStatus();
    fixture.page.checked = {false, true, true, false, false, false, false, true};
    EXPECT_EQ(fixture.control.GetSelectedProgramsText(), "2,3,8");
    EXPECT_EQ(fixture.control.GetSelectedExistingProgramsText(), "2");
    EXPECT_EQ(fixture.control.GetSelectedNotExistingProgramsText(), "3,8");
    fixture.page.checked = {};
    EXPECT_EQ(fixture.control.GetSelectedProgramsText(), "");
    EXPECT_EQ(support::ErrorOf([&] { fixture.control.ProgramSelected(9); }), "Tried to check if program 9 existed");
}

} // namespace
} // namespace modules

namespace modules {
namespace {

class RecordingTerminal : public TerminalWindow {
public:
    explicit RecordingTerminal(std::function<void(RecordingTerminal&)> user) : user_(std::move(user)) {}

    void SetPort(ComPort* value) override { port = value; }
    void AddText(std::string_view bytes) override { text += bytes; }
    void ClearConsole() override { text.clear(); }
    void ShowModal() override { user_(*this); }
    void CloseWindow() override { closed = true; }
    void PostDataWaiting() override
    {
        std::array<char, 256> bytes{};
        text.append(bytes.data(), port->ReadAvailable(bytes.data(), bytes.size()));
    }

    ComPort* port = nullptr;
    std::string text;
    bool closed = false;

private:
    std::function<void(RecordingTerminal&)> user_;
};

class TerminalHost : public FakeHost {
public:
    std::unique_ptr<TerminalWindow> CreateTerminalWindow() override
    {
        return std::make_unique<RecordingTerminal>(user);
    }
    std::function<void(RecordingTerminal&)> user;
};

TEST(Terminal, KeysGoToTheModuleUpperCasedAndItsAnswerIsShown)
{
    support::VirtualClock clock;
    modulesim::QmModule module;
    modulesim::SimulatedPorts ports(module);
    TerminalHost host;
    FakeQmPage page;
    QmControl control(host, page, [&](int, int) { return ports.Open(); });
    control.Connect();
    host.user = [&](RecordingTerminal& window) {
        EXPECT_EQ(window.text, "Connected\r");
        window.OnKeyPressed('a');
        window.OnKeyPressed('\r');
        clock.Advance(platform::Milliseconds(500));
        EXPECT_THAT(window.text, testing::StartsWith("Connected\r\r\n%A\r\nV"));
        window.OnDisconnectClick();
        EXPECT_EQ(window.text, "Disconnected\r");
    };
    control.NewTerminal();
    EXPECT_THAT(module.CommandLog(), testing::Contains("A"));
    EXPECT_FALSE(control.Connected());
}

TEST(Terminal, BatteryAndSignatureAreRead)
{
    QmFixture fixture;
    fixture.control.Connect();
    fixture.control.CheckBattery();
    EXPECT_EQ(fixture.control.BatteryLevel(), 2);
    fixture.control.CheckPromSig();
    EXPECT_EQ(fixture.page.promSig, "7A3F");
    EXPECT_FALSE(fixture.control.CheckBusy());
}

TEST(Terminal, ADataFileIsStoredInTheModuleAndTheModuleWokenAgain)
{
    QmFixture fixture;
    fixture.control.Connect();
    const int srp = fixture.module.Srp();
    fixture.control.Send1(support::MakeFile("store.dat", std::string("\xFC\x65\x20\x7D", 4)));
    EXPECT_TRUE(fixture.control.Connected());
    EXPECT_EQ(fixture.module.At(srp).word, 0xFC65);
    EXPECT_EQ(fixture.module.At(srp + 1).word, 0x207D);
    EXPECT_FALSE(fixture.ports.Last()->XonXoffOut());
}

} // namespace
} // namespace modules
