// Appending keys to the last section of a profile: the file holds exactly what writing each key by itself would
// leave, also when another writer changes the file in between.
#include "platform/files.h"
#include "platform/profile.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace platform {
namespace {

/// The same writes, once through the appender and once key by key as WriteString makes them.
struct TwoFiles {
    std::string appended = support::MakeFile("appended.ini", "[Options]\r\nKeepLog=1\r\n\r\n");
    std::string written = support::MakeFile("written.ini", "[Options]\r\nKeepLog=1\r\n\r\n");
    ProfileAppender appender{appended, "Log"};

    void Add(const std::string& key, const std::string& value, bool keyIsNew = true)
    {
        appender.Append(key, value, keyIsNew);
        ProfileFile(written).WriteString("Log", key, value);
    }
    /// Both files get the same change from another writer.
    void Elsewhere(const std::function<void(const ProfileFile&)>& change) const
    {
        change(ProfileFile(appended));
        change(ProfileFile(written));
    }
    void ExpectSame()
    {
        appender.Check();
        EXPECT_EQ(ReadWholeFile(appended), ReadWholeFile(written));
    }
};

TEST(ProfileAppender, LeavesTheBytesThatWritingEachKeyWouldLeave)
{
    TwoFiles files;
    for (int i = 0; i < 50; ++i)
        files.Add(std::to_string(i), "line " + std::to_string(i));
    files.ExpectSame();
    EXPECT_EQ(ProfileFile(files.appended).ReadString("Log", "49"), "line 49");

    // Another section after the log: the next key still goes into the log, not after the other section.
    files.Elsewhere([](const ProfileFile& file) { file.WriteString("Later", "Key", "1"); });
    files.Add("50", "after another section");
    files.Add("51", "and one more");
    files.ExpectSame();

    // The log erased and the file replaced by another writer; a line break, which would smuggle in a line, is dropped.
    files.Elsewhere([](const ProfileFile& file) { file.EraseSection("LOG"); });
    files.Add("52", "fresh");
    files.Add("53", "two\r\nlines");
    files.Add("54", "again");
    files.ExpectSame();

    // A key that is there already is replaced in place, as when the counter has gone round.
    files.Add("52", "replaced", false);
    files.ExpectSame();
    EXPECT_EQ(ProfileFile(files.appended).ReadString("Log", "52"), "replaced");
}

TEST(ProfileAppender, KeepsAddedLinesUntilFlushedAndThenWritesThemAll)
{
    TwoFiles files;
    files.Add("0", "first");
    const std::string before = ReadWholeFile(files.appended);
    const auto addKept = [&](int from, int to, const std::string& value = "kept") {
        for (int i = from; i < to; ++i) {
            files.appender.Add(std::to_string(i), value, true);
            ProfileFile(files.written).WriteString("Log", std::to_string(i), value);
        }
    };
    addKept(1, 10);
    EXPECT_EQ(ReadWholeFile(files.appended), before);
    files.appender.Flush();
    EXPECT_EQ(ReadWholeFile(files.appended), ReadWholeFile(files.written));

    // The file replaced by another writer after the last flush: the next one rewrites it with every line.
    files.Elsewhere([](const ProfileFile& file) { file.WriteString("Options", "Other", "2"); });
    addKept(10, 12);
    files.appender.Add("5", "replaced", false);
    ProfileFile(files.written).WriteString("Log", "5", "replaced");
    files.appender.Flush();
    EXPECT_EQ(ReadWholeFile(files.appended), ReadWholeFile(files.written));

    // So many bytes kept, some 88 kB, that most are written without waiting for Flush.
    addKept(12, 100, std::string(1000, 'v'));
    const std::size_t written = ProfileText::Load(files.appended).Find("Log")->lines.size();
    EXPECT_GT(written, 12u);
    EXPECT_LT(written, 100u);
    files.ExpectSame();
}

ino_t InodeOf(const std::string& path)
{
    struct stat status{};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_ino;
}

TEST(ProfileAppender, AddsToTheFileInPlaceOnceItIsTheLastSection)
{
    const std::string path = support::MakeFile("settings.ini", "[Options]\r\nKeepLog=1\r\n\r\n");
    ProfileAppender appender(path, "Log");
    appender.Append("0", "first", true);
    // From here on the file is written in place, not replaced by a new one.
    const ino_t inode = InodeOf(path);
    for (int i = 1; i < 20; ++i)
        appender.Append(std::to_string(i), "line", true);
    EXPECT_EQ(InodeOf(path), inode);
    EXPECT_EQ(ProfileText::Load(path).Find("Log")->lines.size(), 20u);
}

TEST(ProfileAppender, StartsAFileThatIsNotThereYet)
{
    const std::string path = support::WorkPath("new/settings.ini");
    ProfileAppender appender(path, "Log");
    appender.Append("0", "first", true);
    appender.Append("1", "second", true);
    EXPECT_EQ(ReadWholeFile(path), "[Log]\r\n0=first\r\n1=second\r\n\r\n");
}

} // namespace
} // namespace platform
