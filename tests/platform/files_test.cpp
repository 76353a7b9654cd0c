#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/checks.h"
#include "support/faults.h"
#include "support/file_calls.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using support::FileCall;
using testing::ElementsAre;
using testing::HasSubstr;

struct FailedWrite {
    const char* what;
    std::function<std::optional<support::FullDisk>()> disk;
    bool readOnlyFolder;
};

// Whatever stops the write, the error names the file and the settings of yesterday are still there.
TEST(Files, AFailedReplacementLeavesTheOldFileWhole)
{
    const FailedWrite cases[] = {
        {"full disk", [] { return std::optional<support::FullDisk>(std::in_place, 4); }, false},
        {"read-only folder", [] { return std::optional<support::FullDisk>(); }, true},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.what);
        const std::string folder = support::WorkPath(std::string(failure.what) + "/");
        ASSERT_TRUE(ForceFolders(folder));
        const std::string path = folder + "settings.ini";
        WriteFileAtomically(path, "[Old]\r\nKept=1\r\n");

        std::string error;
        {
            const support::Unprivileged asUser;
            if (failure.readOnlyFolder)
                ::chmod(folder.c_str(), 0500);
            const auto disk = failure.disk();
            error = support::ErrorOf<EFileError>([&] { WriteFileAtomically(path, std::string(10'000, 'x')); });
            ::chmod(folder.c_str(), 0700);
        }
        EXPECT_THAT(error, HasSubstr(folder));
        EXPECT_EQ(ReadWholeFile(path), "[Old]\r\nKept=1\r\n");
        EXPECT_THAT(ReadWholeFile(path), testing::Not(HasSubstr("x")));
        // Nothing is left beside it.
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++entries;
        EXPECT_EQ(entries, 1);
    }
}

// The contents are on the disk before the name, and the name before Commit returns, for a new file as for one replaced.
TEST(Files, ACommitSyncsTheDraftThenRenamesItThenSyncsItsFolder)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "new");
        const std::string folder = support::WorkPath(replaced ? "replaced/" : "new/");
        ASSERT_TRUE(ForceFolders(folder));
        if (replaced)
            WriteFileAtomically(folder + "DATA000.DAT", "old");
        const support::FileCalls calls;
        ReplacementFile file(folder + "DATA000.DAT");
        file.Write("new");
        file.Commit();
        const std::string draft = folder + ".tarvex-DATA000.DAT";
        EXPECT_THAT(calls.In(folder),
                    ElementsAre(FileCall{"sync", draft}, FileCall{"rename", draft, folder + "DATA000.DAT"},
                                FileCall{"sync", folder}));
        EXPECT_EQ(ReadWholeFile(folder + "DATA000.DAT"), "new");
    }
}

struct RenamingDisk {
    const char* what;
    bool noReplace;                 ///< It can rename without replacing.
    bool links;                     ///< It can make links.
    std::vector<std::string> moves; ///< The calls that put the draft in place.
};

// A file that appears under the name while a new one is written stays, on any disk, and the draft waits, still held
// by its writer, for the name that is tried next.
TEST(Files, ANewFileNeverReplacesOneThatAppearedWhileItWasWritten)
{
    const RenamingDisk disks[] = {
        {"disk", true, true, {"rename-noreplace"}},
        {"disk without rename flags", false, true, {"link", "unlink"}},
        {"memory card", false, false, {"rename"}},
    };
    for (const RenamingDisk& disk : disks) {
        SCOPED_TRACE(disk.what);
        const std::string folder = support::WorkPath(std::string(disk.what) + "/");
        ASSERT_TRUE(ForceFolders(folder));
        const std::string target = folder + "DATA000.DAT";
        support::FileCalls calls;
        calls.RefuseNoReplace(!disk.noReplace);
        calls.RefuseLinks(!disk.links);
        ReplacementFile file(target);
        file.Write("the words of this module");
        File(target, File::Mode::CreateNew).Write("the words of another");

        EXPECT_FALSE(file.CommitAs(target, false));
        EXPECT_EQ(ReadWholeFile(target), "the words of another");
        EXPECT_THAT(LeftDrafts(folder), testing::IsEmpty());
        const std::string other = folder + "DATA001.DAT";
        ASSERT_TRUE(file.CommitAs(other, false));
        EXPECT_EQ(ReadWholeFile(other), "the words of this module");
        EXPECT_EQ(ReadWholeFile(target), "the words of another");

        const std::string draft = folder + ".tarvex-DATA000.DAT";
        std::vector<FileCall> expected{{"sync", draft}, {"sync", draft}};
        for (const std::string& move : disk.moves)
            expected.push_back(move == "unlink" ? FileCall{move, draft} : FileCall{move, draft, other});
        expected.push_back({"sync", folder});
        EXPECT_THAT(calls.In(folder), testing::ElementsAreArray(expected));
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++entries;
        EXPECT_EQ(entries, 2);
    }
}

// A name chosen on another disk: the words go over as a draft there, and the same rule holds.
TEST(Files, ADraftCommittedToAnotherDiskIsCopiedThereWithoutReplacing)
{
    const std::string here = support::WorkPath("here/");
    ASSERT_TRUE(ForceFolders(here));
    struct stat ours{};
    struct stat memory{};
    if (::stat(here.c_str(), &ours) != 0 || ::stat("/dev/shm/", &memory) != 0 || ours.st_dev == memory.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const std::string there = CreateTemporaryFolder("files-test-", "/dev/shm");
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
        &there, [](const std::string* folder) { std::filesystem::remove_all(*folder); });
    ReplacementFile file(here + "DATA000.DAT");
    file.Write("the words of this module");
    WriteFileAtomically(there + "DATA000.DAT", "the words of another");

    EXPECT_FALSE(file.CommitAs(there + "DATA000.DAT", false));
    EXPECT_EQ(ReadWholeFile(there + "DATA000.DAT"), "the words of another");
    ASSERT_TRUE(file.CommitAs(there + "DATA001.DAT", false));
    EXPECT_EQ(ReadWholeFile(there + "DATA001.DAT"), "the words of this module");
    for (const std::string& folder : {here, there})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tarvex-")) << entry.path();
}

TEST(Files, ChecksEveryWriteAndKeepsLinksAndPermissions)
{
    const std::string target = support::MakeFile("real.ini", "old");
    ::chmod(target.c_str(), 0640);
    const std::string link = support::WorkPath("link.ini");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

    WriteFileAtomically(link, "new");
    EXPECT_EQ(ReadWholeFile(target), "new");
    struct stat status{};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    File appended(support::WorkPath("log.txt"), File::Mode::Append);
    {
        const support::FullDisk disk(2);
        EXPECT_THAT(support::ErrorOf<EFileError>([&] { appended.Write("12345"); }),
                    testing::AllOf(HasSubstr("Cannot write"), HasSubstr("log.txt")));
    }
    EXPECT_THAT(support::ErrorOf<EFileError>([] { File(support::WorkPath("missing/a.dat"), File::Mode::Read); }),
                HasSubstr("missing/a.dat\": No such file or directory"));
}

TEST(Files, TemporaryFilesAreTheUsersAlone)
{
    File file = CreateTemporaryFile("draft-", ".tmp");
    struct stat status{};
    ASSERT_EQ(::fstat(file.Handle(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_THAT(file.Path(), testing::EndsWith(".tmp"));
    EXPECT_NE(CreateTemporaryFile("draft-", ".tmp").Path(), file.Path());

    const std::string folder = CreateTemporaryFolder("work-");
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// A writer that ends before its commit leaves its draft, named after its target; one still at work keeps its own.
TEST(Files, ADraftLeftByAWriterThatDiedIsFoundAndNamedAfterItsTarget)
{
    const std::string folder = support::WorkPath("drafts/");
    ForceFolders(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        ReplacementFile draft(folder + "DATA007.DAT");
        draft.Write("collected words");
        ::_exit(0); // as a kill would: no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ReplacementFile working(folder + "other.dat");
    working.Write("still being written");

    const std::vector<LeftDraft> left = LeftDrafts(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(ExtractFileName(left[0].path).starts_with(".tarvex-"));
    EXPECT_EQ(left[0].target, folder + "DATA007.DAT");
    EXPECT_EQ(left[0].size, 15);

    // Kept under a name of its own that never replaces a file.
    WriteFileAtomically(folder + "DATA007.DAT.partial", "older");
    EXPECT_EQ(RenameToFreeName(left[0].path, folder + "DATA007.DAT.partial"), folder + "DATA007.DAT.2.partial");
    EXPECT_EQ(ReadWholeFile(folder + "DATA007.DAT.partial"), "older");
    EXPECT_EQ(ReadWholeFile(folder + "DATA007.DAT.2.partial"), "collected words");
    EXPECT_FALSE(FileExists(left[0].path));
    working.Commit();
    EXPECT_THAT(LeftDrafts(folder), testing::IsEmpty());
}

} // namespace
} // namespace platform
