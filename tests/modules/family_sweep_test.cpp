// The promise of every serial family: whatever goes wrong on the line, on the disk or at the user's hand, a
// collection ends with the exact files, or with an error and the dump pointer not past any word that is not on the
// disk; after connecting again, Get New brings every word into the data files exactly once, in order. Each command
// runs as the main window runs it. A program goes into a slot and comes back as it was sent, or fails.
#include "family_rigs.h"
#include "support/checks.h"
#include "support/faults.h"

#include <gmock/gmock.h>

#include <functional>

namespace modules {
namespace {

using modulesim::Direction;
using modulesim::Fault;

enum class Run { GetNew, GetAll };

struct Outcome {
    bool failed = false;
    std::string error;
};

/// A command as the main window runs it: the ready check (not busy, connecting when the line is closed, the memory
/// format), busy, the body with the overwrite questions armed, then the status that an abort leaves and not-busy,
/// whatever happened. The first failure is the command's.
Outcome RunAsTheWindowDoes(GenericControl& control, const std::function<void()>& body)
{
    Outcome outcome;
    try {
        control.CheckNotBusy();
        if (!control.Connected()) {
            control.InitState();
            control.Connect(false);
        }
        if (control.Connected() && !control.CheckFormat())
            throw platform::EAbort();
        control.Busy();
        std::exception_ptr failure;
        try {
            control.DataFile().SetConfirm();
            body();
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            control.NotBusy();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        outcome.failed = true;
        outcome.error = error.what();
    }
    return outcome;
}

class Sweep {
public:
    Sweep(Family family, Run run) : run_(run), rig_(MakeRig(family, run == Run::GetAll ? 24 : 64))
    {
        rig_->SetFileFormat(2);
        if (run == Run::GetAll) {
            rig_->MakeFullRing();
        } else {
            for (const std::uint16_t word : {0xFC65, 0x1113, 0x8003})
                rig_->StoreWord(word);
            rig_->StoreMark();
            for (const std::uint16_t word : {0xFC66, 0x0011})
                rig_->StoreWord(word);
        }
        rig_->Control().Connect();
        start_ = run == Run::GetAll ? rig_->Srp() : rig_->Dp();
        dp0_ = rig_->Dp();
        expected_ = rig_->Words(start_, rig_->Srp(), run == Run::GetAll);
    }

    modules::Rig& Module() { return *rig_; }

    Outcome Collect()
    {
        GenericComControl& control = rig_->Control();
        return RunAsTheWindowDoes(control, [&] {
            if (run_ == Run::GetAll)
                control.GetAll();
            else
                control.GetNew();
        });
    }

    /// The data files hold each word of the module exactly once, in order: at once when the collection succeeded;
    /// after a failure those before the dump pointer, and the rest once Get New has run again on a line without
    /// faults. A word kept from a failed section is never in a data file.
    void Check(const Outcome& outcome, const std::string& what)
    {
        const std::string disk = rig_->AllData();
        if (!outcome.failed) {
            EXPECT_EQ(support::ToHex(disk), support::ToHex(expected_)) << what;
            EXPECT_EQ(rig_->Dp(), rig_->Srp()) << what;
            return;
        }
        const int dp = rig_->Dp();
        // Until the first section is complete the dump pointer of a Get All stays where it was.
        const std::string collected = dp == dp0_ ? std::string() : rig_->Words(start_, dp, false);
        // A file may be complete while the move of the dump pointer past it failed; the next Get New finishes it.
        EXPECT_TRUE(disk.starts_with(collected) && expected_.starts_with(disk))
            << what << ": " << outcome.error << "; DP " << dp << " past words " << support::ToHex(collected)
            << " of the data files " << support::ToHex(disk) << ", of the module's " << support::ToHex(expected_);
        rig_->Control().Disconnect();
        rig_->Ports().nextFaults.clear();
        const Outcome again = RunAsTheWindowDoes(rig_->Control(), [&] { rig_->Control().GetNew(); });
        EXPECT_FALSE(again.failed) << what << ": the collection after it failed too: " << again.error;
        // Get New goes on from the last complete file. With none, it brings what the module counts as new, which
        // for a Get All of a full ring is less than the whole ring.
        const std::string want = disk.empty() ? rig_->Words(dp, rig_->Srp(), false) : expected_;
        EXPECT_EQ(support::ToHex(rig_->AllData()), support::ToHex(want)) << what << ": " << outcome.error;
        EXPECT_EQ(rig_->Dp(), rig_->Srp()) << what;
    }

    static std::array<std::int64_t, 2> CleanCounts(Family family, Run run)
    {
        Sweep sweep(family, run);
        const std::int64_t toModule = sweep.Module().Line().Count(Direction::ToModule);
        const std::int64_t toProgram = sweep.Module().Line().Count(Direction::ToProgram);
        const Outcome outcome = sweep.Collect();
        EXPECT_FALSE(outcome.failed) << outcome.error;
        sweep.Check(outcome, "no fault");
        return {sweep.Module().Line().Count(Direction::ToModule) - toModule,
                sweep.Module().Line().Count(Direction::ToProgram) - toProgram};
    }

private:
    Run run_;
    std::unique_ptr<modules::Rig> rig_;
    int start_ = 0;
    int dp0_ = 0;
    std::string expected_;
};

struct SweepCase {
    Family family;
    Run run;
    Direction direction;
    Fault::Kind kind;
};

std::string Name(const SweepCase& c)
{
    static const char* const Kinds[] = {"Changed", "Dropped", "Silence", "Xoff", "HangUp", "Abort"};
    return FamilyName(c.family) + (c.run == Run::GetAll ? "GetAll" : "GetNew") + Kinds[static_cast<int>(c.kind)] +
           (c.direction == Direction::ToModule ? "ToModule" : "ToProgram");
}

/// The runs of each family: a card is no ring, so QC1 has no Get All from the oldest.
std::vector<Run> RunsOf(Family family)
{
    if (family == Family::Qc1)
        return {Run::GetNew};
    return {Run::GetNew, Run::GetAll};
}

std::vector<SweepCase> Cases()
{
    std::vector<SweepCase> cases;
    for (const Family family : {Family::Qm, Family::Qmxx, Family::Qc1})
        for (const Run run : RunsOf(family))
            for (const auto& [direction, kind] : {std::pair{Direction::ToProgram, Fault::Kind::Change},
                                                  std::pair{Direction::ToProgram, Fault::Kind::Drop},
                                                  std::pair{Direction::ToModule, Fault::Kind::Change},
                                                  std::pair{Direction::ToModule, Fault::Kind::Drop},
                                                  std::pair{Direction::ToProgram, Fault::Kind::HangUp},
                                                  std::pair{Direction::ToProgram, Fault::Kind::Action}})
                cases.push_back({family, run, direction, kind});
    return cases;
}

class FamilyLineFaults : public testing::TestWithParam<SweepCase> {};

INSTANTIATE_TEST_SUITE_P(, FamilyLineFaults, testing::ValuesIn(Cases()),
                         [](const auto& info) { return Name(info.param); });

TEST_P(FamilyLineFaults, EndWithTheExactFilesOrLoseNothing)
{
    const SweepCase c = GetParam();
    const std::int64_t bytes = Sweep::CleanCounts(c.family, c.run)[static_cast<int>(c.direction)];
    ASSERT_GT(bytes, 20);
    for (std::int64_t index = 0; index < bytes; ++index) {
        Sweep sweep(c.family, c.run);
        GenericComControl& control = sweep.Module().Control();
        Fault fault{c.direction, sweep.Module().Line().Count(c.direction) + index, c.kind};
        if (c.kind == Fault::Kind::Action)
            fault.action = [&control] {
                // The Abort button is there while a command runs.
                if (control.CheckBusy())
                    control.SetAbort(true);
            };
        sweep.Module().Line().AddFault(fault);
        const Outcome outcome = sweep.Collect();
        sweep.Check(outcome, Name(c) + " at byte " + std::to_string(index));
        if (HasFailure())
            return;
    }
}

struct DiskCase {
    Family family;
    Run run;
};

std::vector<DiskCase> DiskCases()
{
    std::vector<DiskCase> cases;
    for (const Family family : {Family::Qm, Family::Qmxx, Family::Qc1})
        for (const Run run : RunsOf(family))
            cases.push_back({family, run});
    return cases;
}

class FamilyFullDisks : public testing::TestWithParam<DiskCase> {};

INSTANTIATE_TEST_SUITE_P(, FamilyFullDisks, testing::ValuesIn(DiskCases()), [](const auto& info) {
    return FamilyName(info.param.family) + (info.param.run == Run::GetAll ? "GetAll" : "GetNew");
});

TEST_P(FamilyFullDisks, KeepTheDumpPointerUntilTheFileIsOnTheDisk)
{
    for (std::int64_t limit = 0; limit <= 48; limit += 2) {
        Sweep sweep(GetParam().family, GetParam().run);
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

struct RingCase {
    Family family;
    int srp;
};

class FamilyFullRings : public testing::TestWithParam<RingCase> {};

INSTANTIATE_TEST_SUITE_P(, FamilyFullRings,
                         testing::Values(RingCase{Family::Qm, 1}, RingCase{Family::Qm, 12}, RingCase{Family::Qm, 24},
                                         RingCase{Family::Qmxx, 1}, RingCase{Family::Qmxx, 12},
                                         RingCase{Family::Qmxx, 24}),
                         [](const auto& info) {
                             return FamilyName(info.param.family) + std::to_string(info.param.srp);
                         });

TEST_P(FamilyFullRings, GetAllGivesEachWordOnceAndEndsWithTheDumpPointerAtTheStoragePointer)
{
    const std::unique_ptr<Rig> rig = MakeRig(GetParam().family, 24);
    rig->SetFileFormat(2);
    ASSERT_TRUE(rig->MakeFullRing(GetParam().srp));
    rig->Control().Connect();
    const std::string expected = rig->Words(rig->Srp(), rig->Srp(), true);
    rig->Control().GetAll();
    EXPECT_EQ(support::ToHex(rig->AllData()), support::ToHex(expected));
    EXPECT_EQ(rig->Dp(), rig->Srp());
}

/// A file mark at the ring's last location but one or at its last, so that the next section starts on the last
/// location or wraps to the first; collected by Get All from a full ring, or by Get New across the wrap.
struct RingEdgeCase {
    Family family;
    int mark;
    Run run;
};

class FamilyRingEdges : public testing::TestWithParam<RingEdgeCase> {};

INSTANTIATE_TEST_SUITE_P(
    , FamilyRingEdges,
    testing::Values(RingEdgeCase{Family::Qm, 23, Run::GetAll}, RingEdgeCase{Family::Qm, 24, Run::GetAll},
                    RingEdgeCase{Family::Qm, 23, Run::GetNew}, RingEdgeCase{Family::Qm, 24, Run::GetNew},
                    RingEdgeCase{Family::Qmxx, 23, Run::GetAll}, RingEdgeCase{Family::Qmxx, 24, Run::GetAll},
                    RingEdgeCase{Family::Qmxx, 23, Run::GetNew}, RingEdgeCase{Family::Qmxx, 24, Run::GetNew}),
    [](const auto& info) {
        return FamilyName(info.param.family) + (info.param.run == Run::GetAll ? "GetAll" : "GetNew") + "MarkAt" +
               std::to_string(info.param.mark);
    });

TEST_P(FamilyRingEdges, EachWordOnceWhereASectionStartsAtTheLastLocationOrWrapsPastIt)
{
    const RingEdgeCase c = GetParam();
    const std::unique_ptr<Rig> rig = MakeRig(c.family, 24);
    rig->SetFileFormat(2);
    ASSERT_TRUE(rig->MakeFullRing(12));
    rig->MarkAt(c.mark);
    if (c.run == Run::GetNew)
        rig->SetPointers(5, 20);
    rig->Control().Connect();
    const bool all = c.run == Run::GetAll;
    const std::string expected = rig->Words(all ? rig->Srp() : rig->Dp(), rig->Srp(), all);
    ASSERT_FALSE(expected.empty());
    if (all)
        rig->Control().GetAll();
    else
        rig->Control().GetNew();
    EXPECT_EQ(support::ToHex(rig->AllData()), support::ToHex(expected));
    EXPECT_EQ(rig->Dp(), rig->Srp());
    EXPECT_THAT(rig->Host().messages, testing::IsEmpty());
}

/// A block request fails after the module has begun to answer it, and so moved on: the line end after its echo is
/// lost or arrives changed, or a byte of the block itself does; or the status read after the block fails.
struct NextBlockCase {
    Family family;
    int request;                ///< The first request, in the stream's opening, or the second, with a block in hand.
    bool lost;                  ///< Else changed.
    int intoTheAnswer;          ///< Bytes after the first line end of the answer; 0 is that line end.
    bool afterTheBlock = false; ///< Counted from the end of the block and its signature instead.
    bool statusSum = false;     ///< After the block, the status line's sum arrives changed instead.
};

std::string NextBlockName(const NextBlockCase& c)
{
    return FamilyName(c.family) + (c.request == 1 ? "First" : "Second") + (c.lost ? "Lost" : "Changed") +
           (c.afterTheBlock ? "AfterTheBlock" : "") + (c.statusSum ? "StatusSum" : "") +
           (c.statusSum            ? std::string()
            : c.intoTheAnswer == 0 ? std::string("LineEnd")
                                   : "Byte" + std::to_string(c.intoTheAnswer));
}

class FamilyNextBlockFailures : public testing::TestWithParam<NextBlockCase> {};

INSTANTIATE_TEST_SUITE_P(
    , FamilyNextBlockFailures,
    testing::Values(NextBlockCase{Family::Qm, 2, true, 0}, NextBlockCase{Family::Qm, 2, false, 0},
                    NextBlockCase{Family::Qm, 2, true, 300}, NextBlockCase{Family::Qm, 2, false, 7},
                    NextBlockCase{Family::Qm, 1, true, 0}, NextBlockCase{Family::Qm, 2, false, 3, true},
                    NextBlockCase{Family::Qmxx, 2, true, 0}, NextBlockCase{Family::Qmxx, 2, false, 0},
                    NextBlockCase{Family::Qmxx, 2, false, 7}, NextBlockCase{Family::Qmxx, 1, true, 0},
                    NextBlockCase{Family::Qmxx, 2, false, 3, true}, NextBlockCase{Family::Qc1, 2, true, 0},
                    NextBlockCase{Family::Qc1, 2, false, 0}, NextBlockCase{Family::Qc1, 2, false, 7},
                    NextBlockCase{Family::Qc1, 1, true, 0}, NextBlockCase{Family::Qc1, 2, false, 3, true},
                    NextBlockCase{Family::Qm, 2, false, 0, true, true},
                    NextBlockCase{Family::Qmxx, 2, false, 0, true, true},
                    NextBlockCase{Family::Qc1, 2, false, 0, true, true}),
    [](const auto& info) { return NextBlockName(info.param); });

TEST_P(FamilyNextBlockFailures, AreAskedAgainFromWhereTheBlockStarts)
{
    const NextBlockCase c = GetParam();
    const std::unique_ptr<Rig> rig = MakeRig(c.family, 4000);
    rig->SetFileFormat(2);
    const int blockWords = rig->Control().BlockSize() / 2;
    for (int index = 0; index < blockWords * 5 / 2; ++index)
        rig->StoreWord(static_cast<std::uint16_t>(0x0100 + index));
    rig->Control().Connect();
    const std::string expected = rig->Words(rig->Dp(), rig->Srp(), false);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(blockWords * 5 / 2 * 2));

    // A block request is a count and an 'F'.
    int requests = 0;
    char previous = 0;
    char heard = 0;
    int answered = -1;
    bool done = false;
    rig->Line().tamper = [&](Direction direction, char& byte) {
        if (direction == Direction::ToModule) {
            requests += byte == 'F' && previous >= '0' && previous <= '9' ? 1 : 0;
            previous = byte;
            return true;
        }
        if (requests != c.request || done)
            return true;
        if (answered < 0 && byte == '\n')
            answered = 0;
        const int at = c.intoTheAnswer + (c.afterTheBlock ? rig->Control().BlockSize() + 2 : 0);
        if (c.statusSum) {
            // The first digit of the sum after the status line's 'C', once the block is in.
            const bool sum = heard == 'C';
            heard = byte;
            if (answered < 0 || answered++ < at || !sum)
                return true;
            done = true;
            byte = byte == '9' ? '8' : static_cast<char>(byte + 1);
            return true;
        }
        if (answered < 0 || answered++ != at)
            return true;
        done = true;
        byte = static_cast<char>(~byte);
        return !c.lost;
    };
    const Outcome outcome = RunAsTheWindowDoes(rig->Control(), [&] { rig->Control().GetNew(); });
    ASSERT_TRUE(done) << "the request was never answered";
    EXPECT_FALSE(outcome.failed) << outcome.error;
    EXPECT_EQ(rig->AllData().size(), expected.size());
    EXPECT_EQ(support::ToHex(rig->AllData()), support::ToHex(expected));
    EXPECT_EQ(rig->Dp(), rig->Srp());
}

class EachFamily : public testing::TestWithParam<Family> {};

INSTANTIATE_TEST_SUITE_P(, EachFamily, testing::Values(Family::Qm, Family::Qmxx, Family::Qc1),
                         [](const auto& info) { return FamilyName(info.param); });

TEST_P(EachFamily, AStatusLineWithAWrongSumIsAChecksumError)
{
    const std::unique_ptr<Rig> rig = MakeRig(GetParam(), 64);
    GenericComControl& control = rig->Control();
    control.Connect();
    // The first digit of the sum after the 'C' arrives one higher.
    bool armed = false;
    bool done = false;
    rig->Line().tamper = [&](Direction direction, char& byte) {
        if (direction != Direction::ToProgram || done)
            return true;
        if (armed) {
            byte = byte == '9' ? '8' : static_cast<char>(byte + 1);
            done = true;
        }
        armed = byte == 'C';
        return true;
    };
    EXPECT_EQ(support::ErrorOf([&] { control.StatusCommand("A\r", 10000); }), "Checksum Error");
    EXPECT_TRUE(done);
}

TEST_P(EachFamily, AProgramGoesIntoItsSlotAndComesBackAsSent)
{
    const std::unique_ptr<Rig> rig = MakeRig(GetParam(), 64);
    GenericComControl& control = rig->Control();
    control.Connect();
    control.DldFile().SetFileName(support::MakeFile("prog.dld", std::string("A\x11\x13Z", 4)));
    control.TransmitProgram(control.DldFile(), 3);
    EXPECT_THAT(rig->Host().messages, testing::IsEmpty());
    EXPECT_TRUE(rig->Slot(3).has_value());
    control.DldFile().SetFileName(support::WorkPath("back.dld"));
    control.ReadProgram(control.DldFile(), 3);
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(support::WorkPath("back.dld"))), "7D 41 11 13 5A 05 05");
    EXPECT_FALSE(rig->Line().XonXoffOut());
}

TEST_P(EachFamily, AProgramChangedOnTheWayFailsWithTheFamilysText)
{
    const std::unique_ptr<Rig> rig = MakeRig(GetParam(), 64);
    GenericComControl& control = rig->Control();
    control.Connect();
    const auto& command = rig->StoreCommand(3);
    bool changed = false;
    rig->Line().tamper = [&](Direction direction, char& byte) {
        if (direction == Direction::ToModule && !changed && byte == 'B' && rig->Line().Count(direction) > 0) {
            byte = 'C';
            changed = true;
        }
        return true;
    };
    control.DldFile().SetFileName(support::MakeFile("prog.dld", "AB"));
    const std::string error = support::ErrorOf([&] { control.TransmitProgram(control.DldFile(), 3); });
    EXPECT_TRUE(changed) << command;
    EXPECT_EQ(error, rig->ChangedProgramError());
}

} // namespace
} // namespace modules
