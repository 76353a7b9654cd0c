#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/checks.h"
#include "support/faults.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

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
