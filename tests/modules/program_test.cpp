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
