// The order in which a collection puts its words on the disk and tells the module: the data file is synced, takes its
// name and has its folder synced before the dump pointer moves, and a name that another collection took meanwhile is
// asked for again, never replaced.
#include "qm_fixture.h"
#include "support/checks.h"
#include "support/file_calls.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

using modulesim::Direction;
using support::FileCall;

/// Notes each move of the module's dump pointer among the file calls, as soon as the module answers after it.
void NoteDumpPointerMoves(QmFixture& fixture, support::FileCalls& calls)
{
    fixture.control.Connect();
    fixture.ports.Last()->tamper = [&fixture, &calls, dp = fixture.module.Dp()](Direction direction, char&) mutable {
        if (direction == Direction::ToProgram && fixture.module.Dp() != dp) {
            dp = fixture.module.Dp();
            calls.Note("dump pointer moved", fixture.folder);
        }
        return true;
    };
}

void StoreWords(QmFixture& fixture)
{
    fixture.module.StoreWord(0xFC65);
    for (int index = 1; index < 20; ++index)
        fixture.module.StoreWord(static_cast<std::uint16_t>(0x2000 + index));
}

/// What those words make in a data file, as a collection that nothing disturbs writes them.
std::string CollectedWords()
{
    QmFixture fixture;
    StoreWords(fixture);
    fixture.control.Connect();
    fixture.control.GetNew();
    return fixture.Read("DATA000.DAT");
}

bool HasDraft(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".tarvex-"))
            return true;
    return false;
}

struct Ending {
    const char* what;
    int naming;        ///< 0 numbered, 1 appended.
    bool fileStood;    ///< DATA000.DAT (or the appended file) is there before, and the user lets it be replaced.
    const char* moves; ///< How the draft takes its name.
};

// Removing or reordering any step (sync, rename, folder sync, dump pointer) breaks the list.
TEST(DiskOrder, TheDataFileIsOnTheDiskBeforeTheDumpPointerMoves)
{
    const Ending endings[] = {
        {"new file", 0, false, "rename-noreplace"},
        {"replaced file", 0, true, "rename"},
        {"appended file", 1, true, nullptr},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        QmFixture fixture;
        const std::string target = fixture.folder + (ending.naming == 1 ? "site.dat" : "DATA000.DAT");
        fixture.page.naming = ending.naming;
        if (ending.naming == 1) {
            fixture.control.DataFile().SetNumbered(false);
            fixture.control.DataFile().SpecialName().SetFileName(target);
        }
        if (ending.fileStood) {
            platform::WriteFileAtomically(target, "old");
            fixture.host.replies.push_back(Reply::Yes);
        }
        StoreWords(fixture);
        support::FileCalls calls;
        NoteDumpPointerMoves(fixture, calls);
        fixture.control.GetNew();

        const std::string draft = fixture.folder + ".tarvex-DATA000.DAT";
        std::vector<FileCall> expected = {{"sync", target}};
        if (ending.moves != nullptr)
            expected = {{"sync", draft}, {ending.moves, draft, target}, {"sync", fixture.folder}};
        // Get New moves it twice: at the end of the section, and again as it steps on past it.
        expected.insert(expected.end(), 2, {"dump pointer moved", fixture.folder});
        EXPECT_THAT(calls.In(fixture.folder), testing::ElementsAreArray(expected));
        EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
        EXPECT_EQ(fixture.Read(target), (ending.fileStood && ending.naming == 1 ? "old" : "") + CollectedWords());
    }
}

TEST(DiskOrder, AProgramFileIsOnTheDiskBeforeTheReadEnds)
{
    QmFixture fixture;
    fixture.control.Connect();
    fixture.control.DldFile().SetFileName(support::MakeFile("prog.dld", "AB"));
    fixture.control.TransmitProgram(fixture.control.DldFile(), 2);
    const std::string target = fixture.folder + "back.dld";
    fixture.control.DldFile().SetFileName(target);
    support::FileCalls calls;
    fixture.control.ReadProgram(fixture.control.DldFile(), 2);
    calls.Note("read ended", fixture.folder);

    const std::string draft = fixture.folder + ".tarvex-back.dld";
    EXPECT_THAT(calls.In(fixture.folder),
                testing::ElementsAre(FileCall{"sync", draft}, FileCall{"rename", draft, target},
                                     FileCall{"sync", fixture.folder}, FileCall{"read ended", fixture.folder}));
    EXPECT_EQ(support::ToHex(fixture.Read(target)), "7D 41 42 05 05");
}

struct Claim {
    const char* what;
    std::vector<Reply> replies; ///< To the questions after the section was read.
    const char* chosen;         ///< The name chosen in the dialog, if one is asked for.
    const char* written;        ///< The file that then holds this module's words; none when nothing is written.
};

// Another program writes DATA000.DAT while this collection reads its section into a draft of that name.
TEST(DiskOrder, ANameTakenWhileTheSectionWasReadIsAskedForAgainAndNeverReplacedUnasked)
{
    const Claim claims[] = {
        {"another name", {Reply::No}, "OTHER000.DAT", "OTHER000.DAT"},
        {"another name that is taken too", {Reply::No, Reply::No}, "DATA000.DAT", nullptr},
        {"overwrite", {Reply::Yes}, nullptr, "DATA000.DAT"},
        {"cancel", {Reply::Cancel}, nullptr, nullptr},
        {"cancel in the dialog", {Reply::No}, "", nullptr},
    };
    for (const Claim& claim : claims) {
        SCOPED_TRACE(claim.what);
        QmFixture fixture;
        StoreWords(fixture);
        fixture.control.Connect();
        const std::string target = fixture.folder + "DATA000.DAT";
        const int dp = fixture.module.Dp();
        fixture.ports.Last()->tamper = [&](Direction, char&) {
            if (!platform::FileExists(target) && HasDraft(fixture.folder))
                platform::WriteFileAtomically(target, "the words of another module");
            return true;
        };
        for (const Reply reply : claim.replies)
            fixture.host.replies.push_back(reply);
        if (claim.chosen != nullptr)
            fixture.host.files.push_back(std::string(claim.chosen).empty()
                                             ? std::optional<std::string>()
                                             : std::optional<std::string>(fixture.folder + claim.chosen));
        // The second "No" is to the question about the name chosen in the dialog; its dialog then cancels.
        try {
            fixture.control.GetNew();
        } catch (const platform::EAbort&) { // NOLINT(bugprone-empty-catch): a cancel ends the command so
        }

        ASSERT_FALSE(fixture.host.questions.empty());
        EXPECT_THAT(fixture.host.questions[0], testing::StartsWith("The file " + target +
                                                                   " exists!\rDo you want to "
                                                                   "overwrite this file?\rIt was written while"));
        EXPECT_TRUE(fixture.host.replies.empty());
        if (claim.written == nullptr) {
            EXPECT_EQ(fixture.Read(target), "the words of another module");
            EXPECT_EQ(fixture.module.Dp(), dp);
        } else {
            EXPECT_EQ(fixture.Read(claim.written), CollectedWords());
            EXPECT_EQ(fixture.module.Dp(), fixture.module.Srp());
            if (std::string(claim.written) != "DATA000.DAT") {
                EXPECT_EQ(fixture.Read(target), "the words of another module");
            }
        }
        EXPECT_THAT(platform::LeftDrafts(fixture.folder), testing::IsEmpty());
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fixture.folder))
            ++entries;
        EXPECT_EQ(entries, claim.written == nullptr || std::string(claim.written) == "DATA000.DAT" ? 1 : 2);
    }
}

} // namespace
} // namespace modules
