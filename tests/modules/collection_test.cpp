#include "qm_fixture.h"
#include "support/checks.h"
#include "support/faults.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

using modulesim::Cell;

TEST(Collection, GetNewWritesTheNewSectionOnceAndStepsTheName)
{
    QmFixture fixture;
    for (const std::uint16_t word : {0xFC65, 0x207D, 0x8003})
        fixture.module.StoreWord(word);
    fixture.control.Connect();
    fixture.control.GetNew();

    EXPECT_EQ(fixture.Read("DATA000.DAT"), "101,12.5,-3\r\n");
    EXPECT_EQ(platform::ExtractFileName(fixture.control.DataFile().FileName()), "DATA001.DAT");
    EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());

    fixture.control.GetNew();
    EXPECT_EQ(fixture.host.statusMessages.back(), "No new data to collect");
    EXPECT_FALSE(platform::FileExists(fixture.folder + "DATA001.DAT"));
    EXPECT_TRUE(fixture.host.messages.empty());
}

TEST(Collection, PrintableSectionsEndTheirLastLine)
{
    QmFixture fixture;
    fixture.page.fileFormat = 1;
    for (const std::uint16_t word : {0xFC05, 0x207D})
        fixture.module.StoreWord(word);
    fixture.module.StoreMark();
    fixture.module.StoreWord(0x0005);
    fixture.control.Connect();
    fixture.control.GetNew();

    EXPECT_EQ(fixture.Read("DATA000.DAT"), "01+5.000  02+12.5  \r\n");
    EXPECT_EQ(fixture.Read("DATA001.DAT"), "01+5.    \r\n");
}

TEST(Collection, AppendingKeepsOneFileAndNeverDeletesIt)
{
    QmFixture fixture;
    fixture.page.naming = 1;
    fixture.control.DataFile().SetNumbered(false);
    fixture.control.DataFile().SpecialName().SetFileName(support::MakeFile("site.data", "5\r\n"));
    fixture.module.StoreWord(0x0065);
    fixture.control.Connect();
    fixture.control.GetNew();
    fixture.control.GetNew();

    EXPECT_EQ(fixture.Read(support::WorkPath("site.data")), "5\r\n101\r\n");
}

/// The oldest word, a mark or two, words with the flow-control bytes $11 and $13, and the ring full.
void FillRing(QmFixture& fixture, int srpBeforeConnect)
{
    modulesim::QmModule& module = fixture.module;
    for (int location = 1; location <= module.MemSize(); ++location) {
        Cell& cell = module.At(location);
        cell = {Cell::Kind::Word, static_cast<std::uint16_t>(0x1100 + location * 0x0101 % 0x2000)};
        if (location % 7 == 3)
            cell.word = 0x1113;
        if (location % 11 == 5)
            cell = {Cell::Kind::Mark, 0};
    }
    const int dp = srpBeforeConnect > 5 ? srpBeforeConnect - 5 : srpBeforeConnect + 5;
    module.SetPointers(srpBeforeConnect, srpBeforeConnect, dp, 0);
}

class FullRing : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(, FullRing, testing::Values(40, 19, 39),
                         [](const auto& info) { return "SrpAfterConnect" + std::to_string(info.param % 40 + 1); });

TEST_P(FullRing, GetAllGivesEveryWordOnceAndEndsAtTheStoragePointer)
{
    QmFixture fixture(40);
    fixture.page.fileFormat = 2;
    FillRing(fixture, GetParam());
    // Once a collection has closed, the transmit side's flow control must not eat the binary reads that follow.
    fixture.control.Connect();
    const std::string expected = fixture.RingWordsFrom(fixture.module.Srp(), fixture.module.Srp());
    fixture.control.GetAll();

    EXPECT_EQ(support::ToHex(fixture.AllData()), support::ToHex(expected));
    EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
    EXPECT_EQ(fixture.control.DP(), fixture.module.Srp());
    EXPECT_FALSE(fixture.ports.Last()->XonXoffOut());

    fixture.control.GetNew();
    EXPECT_EQ(fixture.host.statusMessages.back(), "No new data to collect");

    // Connecting again writes a mark over the oldest word, and that mark alone is not new data.
    const std::string collected = fixture.AllData();
    fixture.control.Disconnect();
    fixture.control.Connect();
    fixture.control.GetNew();
    EXPECT_EQ(fixture.AllData(), collected);
    EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
}

TEST(Collection, GetOneTakesTheNextSectionAndPutsTheDisplayPointerBackOnFailure)
{
    QmFixture fixture;
    fixture.module.StoreWord(0x0001);
    fixture.module.StoreMark();
    fixture.module.StoreWord(0x0002);
    fixture.control.Connect();
    fixture.control.G(2);
    fixture.control.GetOne();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), "1\r\n");
    EXPECT_EQ(fixture.host.statusMessages.back(), "Retrieved to file " + fixture.folder + "DATA000.DAT");

    fixture.control.G(4);
    {
        const support::FullDisk disk(0);
        EXPECT_THROW(fixture.control.GetOne(), platform::EFileError);
    }
    EXPECT_EQ(fixture.module.Dlp(), 4);
    EXPECT_EQ(fixture.control.DLP(), 4);
    EXPECT_FALSE(platform::FileExists(fixture.folder + "DATA001.DAT"));
}

TEST(Collection, AFailedAppendCutsTheFileBackAndKeepsTheDumpPointer)
{
    QmFixture fixture;
    fixture.page.naming = 1;
    fixture.control.DataFile().SetNumbered(false);
    const std::string path = support::MakeFile("site.dat", "5\r\n");
    fixture.control.DataFile().SpecialName().SetFileName(path);
    for (const std::uint16_t word : {0xFC65, 0x207D, 0x8003})
        fixture.module.StoreWord(word);
    fixture.control.Connect();
    const int dp = fixture.module.Dp();
    {
        const support::FullDisk disk(6);
        EXPECT_THROW(fixture.control.GetNew(), platform::EFileError);
    }
    EXPECT_EQ(fixture.Read(path), "5\r\n");
    EXPECT_EQ(fixture.module.Dp(), dp);
    fixture.control.GetNew();
    EXPECT_EQ(fixture.Read(path), "5\r\n101,12.5,-3\r\n");
}

TEST(Collection, AnEmptySectionLeavesAnExistingFileAlone)
{
    QmFixture fixture;
    const std::string path =
        support::MakeFile(fixture.folder.substr(support::WorkPath("").size()) + "DATA000.DAT", "old");
    fixture.module.StoreMark();
    fixture.module.StoreWord(0x0007);
    fixture.control.Connect();
    fixture.host.replies = {Reply::Yes, Reply::Yes};
    fixture.control.G(2);
    EXPECT_FALSE(fixture.control.Get1From());
    EXPECT_EQ(fixture.Read(path), "old");
    EXPECT_EQ(fixture.host.statusMessages.back(), "No data in previous section");
}

TEST(Collection, TheDirectoryListsMarksAndData)
{
    QmFixture fixture;
    fixture.module.StoreWord(0x0001);
    fixture.module.StoreWord(0x0002);
    fixture.module.StoreMark();
    fixture.module.StoreWord(0x0003);
    fixture.control.Connect();
    fixture.control.MakeDir();
    EXPECT_THAT(fixture.host.directory, testing::ElementsAre("1 Start (File Mark)", "+2 Data", "4 File Mark", "+5 Data",
                                                             "6 File Mark", "+7 Storage Ref. Pointer"));
    EXPECT_TRUE(fixture.host.shownErrors.empty());
}

TEST(Collection, ADirectoryWalkThatFailsKeepsWhatItFoundAndSaysWhy)
{
    QmFixture fixture;
    fixture.module.StoreWord(0x0001);
    fixture.module.StoreMark();
    fixture.control.Connect();
    int statusReads = 0;
    fixture.ports.Last()->tamper = [&](modulesim::Direction direction, char& byte) {
        if (direction == modulesim::Direction::ToProgram && byte == 'V' && ++statusReads == 4)
            return false;
        return true;
    };
    fixture.control.MakeDir();
    ASSERT_FALSE(fixture.host.directory.empty());
    EXPECT_EQ(fixture.host.directory.front(), "1 Start (File Mark)");
    EXPECT_EQ(fixture.host.directory.back(), "+" + std::to_string(fixture.control.SRP()) + " Storage Ref. Pointer");
    EXPECT_FALSE(fixture.host.shownErrors.empty());
}

TEST(Collection, ViewReadsRawWhateverTheFormat)
{
    QmFixture fixture;
    for (const std::uint16_t word : {0xFC65, 0x1113, 0x1311})
        fixture.module.StoreWord(word);
    fixture.control.Connect();
    fixture.control.GetNew();
    ASSERT_EQ(fixture.Read("DATA000.DAT"), "101,4371,4881\r\n");

    fixture.control.G(2);
    platform::File target(support::WorkPath("view.dat"), platform::File::Mode::Create);
    PlainStreamFile file(target);
    EXPECT_TRUE(fixture.control.View1(file, static_cast<int>(DataOutputFormat::Printable)));
    EXPECT_EQ(support::ToHex(fixture.Read(support::WorkPath("view.dat"))), "FC 65 11 13 13 11");
    EXPECT_EQ(fixture.control.State(), StreamState::Free);
}

TEST(Collection, GetNewReadsTheDumpPointerOfTheModuleNowConnected)
{
    QmFixture fixture;
    fixture.module.StoreWord(0x0065);
    fixture.control.Connect();
    fixture.control.GetNew();
    ASSERT_EQ(fixture.Read("DATA000.DAT"), "101\r\n");

    // Another module, whose status could not be read on connecting: its own dump pointer counts.
    fixture.module.StoreWord(0x0066);
    fixture.module.SetPointers(fixture.module.Srp(), 2, 2, fixture.module.Free());
    fixture.control.GetNew();
    EXPECT_EQ(fixture.Read("DATA001.DAT"), "101\r\n");
    EXPECT_EQ(fixture.Read("DATA002.DAT"), "102\r\n");
}

} // namespace
} // namespace modules

namespace modules {
namespace {

/// How a section fails part way: the module falls silent in its third block, or the disk fills.
enum class Cut { Line, Disk };

struct CutCase {
    Cut cut;
    bool append;
};

class CutSections : public testing::TestWithParam<CutCase> {};

INSTANTIATE_TEST_SUITE_P(, CutSections,
                         testing::Values(CutCase{Cut::Line, false}, CutCase{Cut::Line, true}, CutCase{Cut::Disk, false},
                                         CutCase{Cut::Disk, true}),
                         [](const auto& info) {
                             return std::string(info.param.cut == Cut::Line ? "Line" : "Disk") +
                                    (info.param.append ? "Append" : "Numbered");
                         });

TEST_P(CutSections, KeepWhatTheyReadApartAndTheNextGetNewBringsEachWordOnce)
{
    const CutCase c = GetParam();
    QmFixture fixture(2000);
    fixture.page.fileFormat = 2;
    const std::string appended =
        support::MakeFile(fixture.folder.substr(support::WorkPath("").size()) + "site.dat", std::string("\x01\x02", 2));
    if (c.append) {
        fixture.page.naming = 1;
        fixture.control.DataFile().SetNumbered(false);
        fixture.control.DataFile().SpecialName().SetFileName(appended);
    }
    std::string words;
    for (int index = 0; index < 1200; ++index) {
        const auto word = static_cast<std::uint16_t>(0x0100 + index);
        fixture.module.StoreWord(word);
        words += static_cast<char>(word >> 8);
        words += static_cast<char>(word & 0xFF);
    }
    fixture.control.Connect();
    const int dp = fixture.module.Dp();
    const std::string target = c.append ? appended : fixture.folder + "DATA000.DAT";
    const std::string partial = target + ".partial";

    bool failed = false;
    if (c.cut == Cut::Line) {
        modulesim::SimulatedLine& line = *fixture.ports.Last();
        line.AddFault({modulesim::Direction::ToProgram, line.Count(modulesim::Direction::ToProgram) + 2200,
                       modulesim::Fault::Kind::Silence});
        failed = support::ErrorOf([&] { fixture.control.GetNew(); }).empty() == false;
    } else {
        const support::FullDisk disk(c.append ? 2 + 1500 : 1500);
        failed = support::ErrorOf([&] { fixture.control.GetNew(); }).empty() == false;
    }
    ASSERT_TRUE(failed);

    // The data file is as it was, the dump pointer has not moved, and what was read is kept in a file that says so.
    EXPECT_EQ(fixture.Read(target), c.append ? std::string("\x01\x02", 2) : std::string());
    if (!c.append) {
        EXPECT_FALSE(platform::FileExists(target));
    }
    EXPECT_EQ(fixture.module.Dp(), dp);
    const std::string kept = fixture.Read(partial);
    EXPECT_GE(kept.size(), 1000u); // at least a whole block
    EXPECT_TRUE(words.starts_with(kept));
    EXPECT_LT(kept.size(), words.size());
    if (c.cut == Cut::Line) {
        ASSERT_EQ(fixture.host.messages.size(), 1u);
        EXPECT_THAT(fixture.host.messages[0],
                    testing::EndsWith(" in file; " + std::to_string(kept.size()) + " bytes retrieved to " + partial));
    }
    EXPECT_THAT(fixture.host.keptNames, testing::IsEmpty());
    EXPECT_EQ(fixture.control.DataFile().FileName(), target);

    // The next Get New brings the whole section under the same name, once; the partial file stays as it was.
    fixture.control.Disconnect();
    fixture.control.Connect();
    fixture.control.GetNew();
    EXPECT_EQ(support::ToHex(fixture.Read(target)),
              support::ToHex(c.append ? std::string("\x01\x02", 2) + words : words));
    EXPECT_EQ(fixture.Read(partial), kept);
    EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
    if (!c.append) {
        EXPECT_FALSE(platform::FileExists(fixture.folder + "DATA001.DAT"));
        EXPECT_THAT(fixture.host.keptNames, testing::ElementsAre(fixture.folder + "DATA001.DAT"));
    }
}

/// A collection whose line falls silent before its first byte reaches the file, or that the user aborts part way.
struct StoppedCase {
    const char* name;
    bool append;
    bool abort;
    int atByte;
};

class StoppedSections : public testing::TestWithParam<StoppedCase> {};

INSTANTIATE_TEST_SUITE_P(, StoppedSections,
                         testing::Values(StoppedCase{"SilentInTheFirstBlockNumbered", false, false, 700},
                                         StoppedCase{"SilentInTheFirstBlockAppend", true, false, 700},
                                         StoppedCase{"AbortedInTheSecondBlockNumbered", false, true, 2800},
                                         StoppedCase{"AbortedInTheSecondBlockAppend", true, true, 2800}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoppedSections, LeaveTheFilesAsTheyWereAndNoPartialFile)
{
    const StoppedCase c = GetParam();
    QmFixture fixture(2000);
    fixture.page.fileFormat = 2;
    const std::string former("\x01\x02", 2);
    const std::string target =
        c.append ? support::MakeFile(fixture.folder.substr(support::WorkPath("").size()) + "site.dat", former)
                 : fixture.folder + "DATA000.DAT";
    if (c.append) {
        fixture.page.naming = 1;
        fixture.control.DataFile().SetNumbered(false);
        fixture.control.DataFile().SpecialName().SetFileName(target);
    }
    std::string words;
    for (int index = 0; index < 1200; ++index) {
        const auto word = static_cast<std::uint16_t>(0x0100 + index);
        fixture.module.StoreWord(word);
        words += std::string{static_cast<char>(word >> 8), static_cast<char>(word & 0xFF)};
    }
    fixture.control.Connect();
    const int dp = fixture.module.Dp();
    modulesim::SimulatedLine& line = *fixture.ports.Last();
    // Byte 700 on the line lies in the answer to the first block request, byte 2800 in the second block.
    modulesim::Fault fault{modulesim::Direction::ToProgram, line.Count(modulesim::Direction::ToProgram) + c.atByte,
                           c.abort ? modulesim::Fault::Kind::Action : modulesim::Fault::Kind::Silence};
    fault.action = [&] { fixture.control.SetAbort(true); };
    line.AddFault(fault);
    EXPECT_FALSE(support::ErrorOf([&] { fixture.control.GetNew(); }).empty());

    EXPECT_EQ(support::ToHex(fixture.Read(target)), c.append ? support::ToHex(former) : "");
    EXPECT_FALSE(platform::FileExists(target + ".partial"));
    EXPECT_EQ(fixture.module.Dp(), dp);
    fixture.control.SetAbort(false);
    fixture.control.Disconnect();
    fixture.control.Connect();
    fixture.control.GetNew();
    EXPECT_EQ(support::ToHex(fixture.Read(target)), support::ToHex(c.append ? former + words : words));
}

TEST(Collection, ASecondCutSectionKeepsItsBytesBesideTheFirstOnesNeverOverThem)
{
    QmFixture fixture(1000);
    for (int index = 0; index < 600; ++index)
        fixture.module.StoreWord(static_cast<std::uint16_t>(0x0100 + index));
    fixture.control.Connect();
    for (const std::int64_t limit : {800, 400}) {
        // The first cut leaves 800 bytes, the second 400.
        const support::FullDisk disk(limit);
        EXPECT_THROW(fixture.control.GetNew(), platform::EFileError);
    }
    EXPECT_EQ(fixture.Read("DATA000.DAT.partial").size(), 800u);
    EXPECT_EQ(fixture.Read("DATA000.DAT.2.partial").size(), 400u);
}

/// A module with three uncollected sections of two words each, at 2-3 | 5-6 | 8-9, and the dump pointer at 2.
struct ThreeSections {
    ThreeSections()
    {
        for (int section = 0; section < 3; ++section) {
            fixture.module.StoreWord(static_cast<std::uint16_t>(0x0A00 + section));
            fixture.module.StoreWord(static_cast<std::uint16_t>(0x0B00 + section));
            fixture.module.StoreMark();
        }
        fixture.page.fileFormat = 2;
        fixture.control.Connect();
    }
    static std::string Section(int section)
    {
        return std::string{'\x0A', static_cast<char>(section), '\x0B', static_cast<char>(section)};
    }

    QmFixture fixture;
};

TEST(Collection, OneSectionPastOlderUncollectedOnesLeavesTheDumpPointerAndGetNewBringsThemAll)
{
    ThreeSections module;
    QmFixture& fixture = module.fixture;
    const int dp = fixture.module.Dp();
    // The last section, as the directory's Save File takes it: the two before it are still new.
    fixture.control.G(8);
    ASSERT_TRUE(fixture.control.Get1From());
    EXPECT_EQ(fixture.Read("DATA000.DAT"), ThreeSections::Section(2));
    EXPECT_EQ(fixture.module.Dp(), dp);
    // Get One of the middle section, from the display pointer there.
    fixture.control.G(5);
    fixture.control.GetOne();
    EXPECT_EQ(fixture.Read("DATA001.DAT"), ThreeSections::Section(1));
    EXPECT_EQ(fixture.module.Dp(), dp);

    fixture.control.GetNew();
    EXPECT_EQ(support::ToHex(fixture.Read("DATA002.DAT")), support::ToHex(ThreeSections::Section(0)));
    EXPECT_EQ(support::ToHex(fixture.Read("DATA003.DAT")), support::ToHex(ThreeSections::Section(1)));
    EXPECT_EQ(support::ToHex(fixture.Read("DATA004.DAT")), support::ToHex(ThreeSections::Section(2)));
    EXPECT_FALSE(platform::FileExists(fixture.folder + "DATA005.DAT"));
    EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
}

TEST(Collection, OneSectionAtTheDumpPointerMovesItOn)
{
    ThreeSections module;
    QmFixture& fixture = module.fixture;
    fixture.control.G(fixture.module.Dp());
    fixture.control.GetOne();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), ThreeSections::Section(0));
    EXPECT_EQ(fixture.module.Dp(), 4);
    fixture.control.GetNew();
    EXPECT_EQ(fixture.AllData(), ThreeSections::Section(0) + ThreeSections::Section(1) + ThreeSections::Section(2));
}

TEST(Collection, OneLongSectionJustPastAShortUncollectedOneLeavesTheDumpPointer)
{
    // One word at 2 and its mark, then five words at 4-8: the first is still new when Get One takes the second.
    QmFixture fixture;
    fixture.page.fileFormat = 2;
    fixture.module.StoreWord(0x0A00);
    fixture.module.StoreMark();
    std::string second;
    for (int index = 1; index <= 5; ++index) {
        fixture.module.StoreWord(static_cast<std::uint16_t>(0x0B00 + index));
        second += std::string{'\x0B', static_cast<char>(index)};
    }
    fixture.module.StoreMark();
    fixture.control.Connect();
    ASSERT_EQ(fixture.module.Dp(), 2);
    fixture.control.G(4);
    fixture.control.GetOne();
    EXPECT_EQ(support::ToHex(fixture.Read("DATA000.DAT")), support::ToHex(second));
    EXPECT_EQ(fixture.module.Dp(), 2);
    fixture.control.GetNew();
    EXPECT_EQ(support::ToHex(fixture.Read("DATA001.DAT")), "0A 00");
}

/// Get One of the middle section after the module's dump pointer moved behind the program's back, since its last
/// status: to the middle section, so that this one is the oldest still new, or back to the first, so that it is not.
struct MovedDumpPointerCase {
    const char* name;
    int connectedAt;
    int movedTo;
    int afterwards;
};

class GetOneAfterTheDumpPointerMoved : public testing::TestWithParam<MovedDumpPointerCase> {};

INSTANTIATE_TEST_SUITE_P(, GetOneAfterTheDumpPointerMoved,
                         testing::Values(MovedDumpPointerCase{"OnToTheSection", 2, 5, 7},
                                         MovedDumpPointerCase{"BackBeforeOlderData", 5, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(GetOneAfterTheDumpPointerMoved, DecidesOnTheModulesPointerAsItIsNow)
{
    const MovedDumpPointerCase& c = GetParam();
    ThreeSections module;
    QmFixture& fixture = module.fixture;
    modulesim::QmModule& qm = fixture.module;
    qm.SetPointers(qm.Srp(), qm.Dlp(), c.connectedAt, qm.Free());
    fixture.control.Disconnect();
    fixture.control.Connect();
    fixture.control.GetStatus();
    qm.SetPointers(qm.Srp(), qm.Dlp(), c.movedTo, qm.Free());

    fixture.control.G(5);
    fixture.control.GetOne();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), ThreeSections::Section(1));
    EXPECT_EQ(qm.Dp(), c.afterwards);

    // Get New brings what the module still counts as new, each word once.
    fixture.control.GetNew();
    std::string expected = ThreeSections::Section(1);
    for (int section = c.afterwards == 2 ? 0 : 2; section < 3; ++section)
        expected += ThreeSections::Section(section);
    EXPECT_EQ(support::ToHex(fixture.AllData()), support::ToHex(expected));
    EXPECT_EQ(qm.Dp(), qm.Srp());
}

} // namespace
} // namespace modules

namespace modules {
namespace {

/// A dump-pointer move that the settings kept from a run that ended before the module took it, and how the module
/// now connected differs from the one it was made for.
struct KeptMoveCase {
    const char* name;
    int fromShift;      ///< The dump pointer stood elsewhere: the module was erased or refilled since.
    int storageShift;   ///< The storage pointer stood this many locations back.
    int freeShift;      ///< The module had this many more locations free.
    int sizeShift;      ///< Another module.
    const char* family; ///< Another kind of module.
    bool taken;
    bool fullNow = false; ///< The module has filled since, so that its ring may have wrapped over the section.
};

class KeptMoves : public testing::TestWithParam<KeptMoveCase> {};

INSTANTIATE_TEST_SUITE_P(, KeptMoves,
                         testing::Values(KeptMoveCase{"TheSameModule", 0, 0, 0, 0, "TQM", true},
                                         KeptMoveCase{"AWordStoredSince", 0, 1, 1, 0, "TQM", true},
                                         KeptMoveCase{"ThePointerElsewhere", 1, 0, 0, 0, "TQM", false},
                                         KeptMoveCase{"TheStoragePointerElsewhere", 0, 1, 0, 0, "TQM", false},
                                         KeptMoveCase{"ErasedAndRefilledLess", 0, -1, -1, 0, "TQM", false},
                                         KeptMoveCase{"AnotherSize", 0, 0, 0, 1, "TQM", false},
                                         KeptMoveCase{"AnotherFamily", 0, 0, 0, 0, "TQC1", false},
                                         KeptMoveCase{"FilledSince", 0, 5, 5, 0, "TQM", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(KeptMoves, AreFinishedOnlyOnTheModuleTheyWereMadeFor)
{
    const KeptMoveCase& c = GetParam();
    ThreeSections module;
    QmFixture& fixture = module.fixture;
    // The first section, 2-3, is on the disk; the move past its mark to 4 was not taken.
    ASSERT_EQ(fixture.module.Dp(), 2);
    modulesim::QmModule& qm = fixture.module;
    if (c.fullNow)
        qm.SetPointers(qm.Srp(), qm.Dlp(), qm.Dp(), 0);
    fixture.host.keptMove = DumpPointerMove{2 + c.fromShift,
                                            4,
                                            fixture.module.Srp() - c.storageShift,
                                            fixture.module.Free() + c.freeShift,
                                            fixture.module.MemSize() + c.sizeShift,
                                            c.family};
    fixture.control.GetNew();

    const std::string all = ThreeSections::Section(0) + ThreeSections::Section(1) + ThreeSections::Section(2);
    EXPECT_EQ(support::ToHex(fixture.AllData()), support::ToHex(c.taken ? all.substr(4) : all));
    EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
    EXPECT_FALSE(fixture.host.keptMove.has_value());
}

} // namespace
} // namespace modules
