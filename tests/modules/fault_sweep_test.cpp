// The promise of the product: whatever goes wrong on the line, on the disk or at the user's hand, a collection ends
// with the exact files, or with an error and the dump pointer not past any word that is not on the disk; and after
// connecting again, Get New brings every such word.
#include "qm_fixture.h"
#include "support/checks.h"
#include "support/faults.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

using modulesim::Cell;
using modulesim::Direction;
using modulesim::Fault;

enum class Run { GetNew, GetAll };

/// Two small sections after the dump pointer.
void NewData(modulesim::QmModule& module)
{
    for (const std::uint16_t word : {0xFC65, 0x1113, 0x8003})
        module.StoreWord(word);
    module.StoreMark();
    for (const std::uint16_t word : {0xFC66, 0x0011})
        module.StoreWord(word);
}

/// A full ring of 24 locations with two marks, the storage pointer in the middle and the dump pointer elsewhere.
void FullRingData(modulesim::QmModule& module)
{
    for (int location = 1; location <= module.MemSize(); ++location)
        module.At(location) = {Cell::Kind::Word, static_cast<std::uint16_t>(0x0100 * location + 0x13)};
    module.At(6) = {Cell::Kind::Mark, 0};
    module.At(17) = {Cell::Kind::Mark, 0};
    module.SetPointers(12, 12, 20, 0);
}

struct Outcome {
    bool failed = false;
    std::string error;
};

/// One collection with whatever was set up to go wrong, checked against the promise, then the recovery.
class Sweep {
public:
    explicit Sweep(Run run) : run_(run), fixture_(run == Run::GetAll ? 24 : 64)
    {
        fixture_.page.fileFormat = 2;
        if (run == Run::GetAll)
            FullRingData(fixture_.module);
        else
            NewData(fixture_.module);
        fixture_.control.Connect();
        start_ = run == Run::GetAll ? fixture_.module.Srp() : fixture_.module.Dp();
        dp0_ = fixture_.module.Dp();
        srp0_ = fixture_.module.Srp();
        expected_ = Words(start_, srp0_, run == Run::GetAll);
    }

    QmFixture& Fixture() { return fixture_; }
    modulesim::SimulatedLine& Line() { return *fixture_.ports.Last(); }

    Outcome Collect()
    {
        // As the main window runs every command: inside the busy bracket, which reports and clears an abort.
        Outcome outcome;
        QmControl& control = fixture_.control;
        try {
            control.Busy();
            platform::WithCleanUp(
                [&] {
                    if (run_ == Run::GetAll)
                        control.GetAll();
                    else
                        control.GetNew();
                },
                [&] { control.NotBusy(); });
        } catch (const std::exception& error) {
            outcome.failed = true;
            outcome.error = error.what();
        }
        return outcome;
    }

    /// The promise, for one run; `what` names the fault.
    void Check(const Outcome& outcome, const std::string& what)
    {
        const std::string disk = fixture_.AllData();
        if (!outcome.failed) {
            EXPECT_EQ(support::ToHex(disk), support::ToHex(expected_)) << what;
            EXPECT_EQ(fixture_.module.Dp(), fixture_.module.Srp()) << what;
            return;
        }
        const int dp = fixture_.module.Dp();
        if (dp != dp0_) {
            const std::string safe = Words(start_, dp, false);
            EXPECT_TRUE(disk.starts_with(safe)) << what << ": " << outcome.error << "; DP " << dp << " past words "
                                                << support::ToHex(safe) << " of " << support::ToHex(disk);
        }
        // Connecting again brings what the module still calls new.
        const std::string owed = Words(dp, fixture_.module.Srp(), false);
        fixture_.control.Disconnect();
        fixture_.ports.nextFaults.clear();
        try {
            fixture_.control.Connect();
            fixture_.control.GetNew();
        } catch (const std::exception& error) {
            ADD_FAILURE() << what << ": the collection after it failed too: " << error.what();
            return;
        }
        EXPECT_EQ(support::ToHex(fixture_.AllData()), support::ToHex(disk + owed)) << what << ": " << outcome.error;
    }

    /// Bytes of each direction that a run without faults moves.
    static std::array<std::int64_t, 2> CleanCounts(Run run)
    {
        Sweep sweep(run);
        const std::int64_t toModule = sweep.Line().Count(Direction::ToModule);
        const std::int64_t toProgram = sweep.Line().Count(Direction::ToProgram);
        EXPECT_FALSE(sweep.Collect().failed);
        return {sweep.Line().Count(Direction::ToModule) - toModule,
                sweep.Line().Count(Direction::ToProgram) - toProgram};
    }

private:
    /// The data words from `from` up to `to`, round the ring, as the module holds them now.
    std::string Words(int from, int to, bool wholeRingWhenEqual)
    {
        if (from == to && !wholeRingWhenEqual)
            return {};
        return fixture_.RingWordsFrom(from, to);
    }

    Run run_;
    QmFixture fixture_;
    int start_ = 0;
    int dp0_ = 0;
    int srp0_ = 0;
    std::string expected_;
};

struct SweepCase {
    Run run;
    Direction direction;
    Fault::Kind kind;
};

std::string Name(const SweepCase& sweepCase)
{
    static const char* const Kinds[] = {"Changed", "Dropped", "Silence", "Xoff", "HangUp", "Abort"};
    return std::string(sweepCase.run == Run::GetAll ? "GetAll" : "GetNew") + Kinds[static_cast<int>(sweepCase.kind)] +
           (sweepCase.direction == Direction::ToModule ? "ToModule" : "ToProgram");
}

class LineFaults : public testing::TestWithParam<SweepCase> {};

INSTANTIATE_TEST_SUITE_P(, LineFaults,
                         testing::Values(SweepCase{Run::GetNew, Direction::ToProgram, Fault::Kind::Change},
                                         SweepCase{Run::GetNew, Direction::ToProgram, Fault::Kind::Drop},
                                         SweepCase{Run::GetNew, Direction::ToModule, Fault::Kind::Change},
                                         SweepCase{Run::GetNew, Direction::ToModule, Fault::Kind::Drop},
                                         SweepCase{Run::GetNew, Direction::ToProgram, Fault::Kind::HangUp},
                                         SweepCase{Run::GetNew, Direction::ToProgram, Fault::Kind::Action},
                                         SweepCase{Run::GetAll, Direction::ToProgram, Fault::Kind::Change},
                                         SweepCase{Run::GetAll, Direction::ToProgram, Fault::Kind::Drop},
                                         SweepCase{Run::GetAll, Direction::ToModule, Fault::Kind::Change},
                                         SweepCase{Run::GetAll, Direction::ToModule, Fault::Kind::Drop},
                                         SweepCase{Run::GetAll, Direction::ToProgram, Fault::Kind::HangUp},
                                         SweepCase{Run::GetAll, Direction::ToProgram, Fault::Kind::Action}),
                         [](const auto& info) { return Name(info.param); });

TEST_P(LineFaults, EndWithTheExactFilesOrLoseNothing)
{
    const SweepCase sweepCase = GetParam();
    const std::int64_t bytes = Sweep::CleanCounts(sweepCase.run)[static_cast<int>(sweepCase.direction)];
    ASSERT_GT(bytes, 100);
    int failures = 0;
    for (std::int64_t index = 0; index < bytes; ++index) {
        Sweep sweep(sweepCase.run);
        QmControl& control = sweep.Fixture().control;
        Fault fault{sweepCase.direction, sweep.Line().Count(sweepCase.direction) + index, sweepCase.kind};
        if (sweepCase.kind == Fault::Kind::Action)
            fault.action = [&control] { control.SetAbort(true); };
        sweep.Line().AddFault(fault);
        const Outcome outcome = sweep.Collect();
        failures += outcome.failed ? 1 : 0;
        sweep.Check(outcome, Name(sweepCase) + " at byte " + std::to_string(index));
        if (HasFailure())
            return;
    }
    // Block reads are retried; a fault in any other exchange ends the run with an error, never with a loss.
    RecordProperty("failedRuns", failures);
}

class FullDisks : public testing::TestWithParam<Run> {};

INSTANTIATE_TEST_SUITE_P(, FullDisks, testing::Values(Run::GetNew, Run::GetAll),
                         [](const auto& info) { return info.param == Run::GetAll ? "GetAll" : "GetNew"; });

TEST_P(FullDisks, KeepTheDumpPointerUntilTheFileIsOnTheDisk)
{
    for (std::int64_t limit = 0; limit <= 48; limit += 2) {
        Sweep sweep(GetParam());
        Outcome outcome;
        {
            const support::FullDisk disk(limit);
            outcome = sweep.Collect();
        }
        sweep.Check(outcome, "disk full at " + std::to_string(limit) + " bytes");
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace modules
