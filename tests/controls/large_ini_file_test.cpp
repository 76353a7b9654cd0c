#include "controls/large_ini_file.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/faults.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

namespace controls {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string Settings(std::string_view bytes)
{
    return support::MakeFile("sys/settings.ini", bytes);
}

TEST(LargeIniFile, ReadsTheFirstOfSectionsThatDifferInCaseOnlyAndDropsTheRest)
{
    const std::string path = Settings("[A]\r\nx=1\r\n[a]\r\nx=2\r\n[B]\r\nn=0x1F\r\n");
    {
        TLargeIniFile ini(path);
        EXPECT_EQ(ini.ReadString("a", "X", "?"), "1");
        EXPECT_EQ(ini.ReadInteger("b", "n", 0), 31);
        EXPECT_THAT(ini.ReadSections(), ElementsAre("A", "B"));
        EXPECT_TRUE(ini.Changed());
        ini.UpdateFile();
    }
    EXPECT_EQ(platform::ReadWholeFile(path), "[A]\r\nx=1\r\n\r\n[B]\r\nn=0x1F\r\n\r\n");
}

TEST(LargeIniFile, ReadsNumbersAndFlags)
{
    const std::string path =
        Settings("[N]\nhex=0x1F\nupper=0X10\ndollar=$ff\nneg=-12\nletters=12ab\nempty=\nyes=True\none=1\nzero=0\n");
    const TLargeIniFile ini(path);
    const std::pair<const char*, int> numbers[] = {{"hex", 31},     {"upper", 16}, {"dollar", 255}, {"neg", -12},
                                                   {"letters", -7}, {"empty", -7}, {"missing", -7}};
    for (const auto& [key, value] : numbers)
        EXPECT_EQ(ini.ReadInteger("N", key, -7), value) << key;
    // Only numbers are flags: "True" is not one.
    EXPECT_FALSE(ini.ReadBool("N", "yes", false));
    EXPECT_TRUE(ini.ReadBool("N", "yes", true));
    EXPECT_TRUE(ini.ReadBool("N", "one", false));
    EXPECT_FALSE(ini.ReadBool("N", "zero", true));
}

TEST(LargeIniFile, WritesOnlyWhatChanged)
{
    // A rewrite would take out the blank lines and the comment before the first section.
    const std::string text = "; kept\r\n[S]\r\n\r\nk=v\r\nn=5\r\n";
    const std::string path = Settings(text);
    {
        TLargeIniFile ini(path);
        ini.WriteString("S", "k", "v");
        ini.WriteInteger("s", "n", 5); // the section is found in another case, and "5" is what it holds
        ini.WriteSectionValues("S", {"k=v", "n=5"});
        EXPECT_FALSE(ini.Changed());
    }
    EXPECT_EQ(platform::ReadWholeFile(path), text);

    {
        TLargeIniFile ini(path);
        ini.WriteBool("S", "flag", true);
        ini.WriteString("New", "key", "value");
    }
    EXPECT_EQ(platform::ReadWholeFile(path), "; kept\r\n[S]\r\nk=v\r\nn=5\r\nflag=1\r\n\r\n[New]\r\nkey=value\r\n\r\n");
}

TEST(LargeIniFile, ReadingOptionsShapeTheLinesAtTheNextLoad)
{
    const std::string text = "[S]\r\n; note\r\nbare\r\nkey \t= \"v w\"\r\nq='x'\r\nshort=\"\r\n";
    const std::string path = Settings(text);
    TLargeIniFile ini(path);
    EXPECT_THAT(ini.ReadSectionValues("S"), ElementsAre("; note", "bare", "key \t= \"v w\"", "q='x'", "short=\""));
    ini.SkipComments = ini.KeyLinesOnly = ini.TrimAroundEquals = ini.StripValueQuotes = true;
    ini.SetFileName(path);
    EXPECT_THAT(ini.ReadSectionValues("S"), ElementsAre("key=v w", "q=x", "short=\""));
    EXPECT_EQ(ini.ReadString("S", "key", "?"), "v w");

    // The options shape what is read, never what another writer left in the file.
    ini.WriteString("S", "q", "y");
    ini.UpdateFile();
    EXPECT_EQ(platform::ReadWholeFile(path), "[S]\r\n; note\r\nbare\r\nkey \t= \"v w\"\r\nq=y\r\nshort=\"\r\n\r\n");
    EXPECT_THAT(ini.ReadSectionValues("S"), ElementsAre("key=v w", "q=y", "short=\""));
}

TEST(LargeIniFile, KeysThatArePathsCompareWithCase)
{
    TLargeIniFile ini(Settings(""));
    ini.WriteString("Assoc", "/data/A.dat", "/data/a.fsl");
    ini.WriteString("Assoc", "/data/a.dat", "/data/b.fsl");
    ini.WriteString("Assoc", "Name", "one");
    ini.WriteString("ASSOC", "NAME", "two");
    EXPECT_THAT(ini.ReadSectionValues("assoc"),
                ElementsAre("/data/A.dat=/data/a.fsl", "/data/a.dat=/data/b.fsl", "NAME=two"));
    EXPECT_THAT(ini.ReadSection("Assoc"), ElementsAre("/data/A.dat", "/data/a.dat", "NAME"));
}

TEST(LargeIniFile, FindsKeysThatHoldAnEqualsSign)
{
    const std::string path = Settings("");
    for (int round = 0; round < 2; ++round) {
        TLargeIniFile ini(path);
        ini.WriteString("Files", "/a=b/c.dat", "x");
        EXPECT_EQ(ini.ReadString("Files", "/a=b/c.dat", "?"), "x");
    }
    EXPECT_EQ(platform::ReadWholeFile(path), "[Files]\r\n/a=b/c.dat=x\r\n\r\n");
}

TEST(LargeIniFile, StoresNoTextThatHoldsALineBreak)
{
    const std::string path = Settings("[S]\r\nk=old\r\n");
    {
        TLargeIniFile ini(path);
        ini.WriteString("S", "k", "new\r\n[Evil]\r\nx=1");
        ini.WriteString("S", "a\nb", "v");
        ini.WriteString("S\n[T]", "k", "v");
        ini.WriteSectionValues("R", {"one=1", "two\n[Evil]", "three=3"});
        EXPECT_EQ(ini.ReadString("S", "k", "?"), "old");
    }
    EXPECT_EQ(platform::ReadWholeFile(path), "[S]\r\nk=old\r\n\r\n[R]\r\none=1\r\nthree=3\r\n\r\n");
}

TEST(LargeIniFile, KeepsLongTextsWhole)
{
    const std::string part = std::string(100, 'f') + "/";
    const std::string folder = support::WorkPath(part + part + part);
    const std::string path = folder + std::string(200, 'n') + ".ini";
    const std::string key = "/" + std::string(300, 'k');
    const std::string value = std::string(10'000'000, 'v');
    {
        TLargeIniFile ini(path);
        ini.WriteString("Big", key, value);
        ini.WriteString("Big", "after", "1");
        ini.WriteString("Other", "k", "2");
    }
    const TLargeIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Big", key, "?"), value);
    EXPECT_EQ(ini.ReadInteger("Big", "after", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Other", "k", 0), 2);
}

TEST(LargeIniFile, ReadsRandomBytesAsDefaults)
{
    std::mt19937 random(6);
    std::string bytes(64 * 1024, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    const TLargeIniFile ini(Settings(bytes));
    EXPECT_EQ(ini.ReadString("Options", "Path", "default"), "default");
    EXPECT_EQ(ini.ReadInteger("Options", "Count", 9), 9);
}

TEST(LargeIniFile, ErasedSectionsAreKnownButNotWritten)
{
    const std::string path = Settings("[S]\r\nk=1\r\n[T]\r\nk=2\r\n");
    {
        TLargeIniFile ini(path);
        ini.EraseSection("S");
        ini.DeleteKey("Missing", "k");
        EXPECT_THAT(ini.ReadSections(), ElementsAre("S", "T", "Missing"));
        EXPECT_THAT(ini.ReadSectionValues("S"), IsEmpty());
        EXPECT_THAT(ini.GetStrings(), ElementsAre("[T]", "k=2", ""));
        ini.WriteString("T", "", "erase"); // an empty key erases the section too
        ini.UpdateFile();
    }
    EXPECT_EQ(platform::ReadWholeFile(path), "");
}

TEST(LargeIniFile, ChangesTheSectionsLines)
{
    const std::string path = Settings("[Recent]\r\n0=a\r\n1=b\r\n");
    TLargeIniFile ini(path);
    ini.WriteSectionValues("Recent", {"0=b", "1=a"});
    ini.WriteSectionValues("Recent", {"0=c"});
    ini.DeleteKey("Recent", "0");
    ini.WriteSectionValues("Empty", {});
    EXPECT_TRUE(ini.Changed());
    ini.UpdateFile();
    EXPECT_FALSE(ini.Changed());
    EXPECT_EQ(platform::ReadWholeFile(path), "");
    ini.WriteSectionValues("Recent", {"0=d"});
    ini.UpdateFile();
    EXPECT_EQ(platform::ReadWholeFile(path), "[Recent]\r\n0=d\r\n\r\n");
}

TEST(LargeIniFile, TwoWritersLoseNoneOfEachOthersKeys)
{
    const std::string path = Settings("[Viewer]\r\nLeft=1\r\nTop=1\r\n[Recent]\r\n0=a\r\n");
    TLargeIniFile first(path);
    TLargeIniFile second(path);
    const platform::ProfileFile single(path);

    single.WriteString("Viewer", "Left", "100"); // a window's placement, written key by key
    first.WriteString("Viewer", "Top", "200");
    second.WriteString("Graph", "Width", "300");
    first.WriteSectionValues("Recent", {"0=b"});
    second.WriteSectionValues("Recent", {"0=c", "1=d"}); // replaced whole: the last writer's
    first.UpdateFile();
    second.UpdateFile();

    const TLargeIniFile result(path);
    EXPECT_EQ(result.ReadString("Viewer", "Left", "?"), "100");
    EXPECT_EQ(result.ReadString("Viewer", "Top", "?"), "200");
    EXPECT_EQ(result.ReadString("Graph", "Width", "?"), "300");
    EXPECT_THAT(result.ReadSectionValues("Recent"), ElementsAre("0=c", "1=d"));
    // After its update an object sees the others' keys too.
    EXPECT_EQ(second.ReadString("Viewer", "Top", "?"), "200");
}

TEST(LargeIniFile, AFailedWriteLeavesTheOldFileAndTriesAgain)
{
    const std::string old = "[S]\r\nk=old\r\n" + std::string(4096, ';') + "\r\n";
    const std::string path = Settings(old);
    TLargeIniFile ini(path);
    ini.WriteString("S", "k", "new");
    {
        const support::FullDisk full(100);
        EXPECT_THROW(ini.UpdateFile(), platform::EFileError);
    }
    EXPECT_EQ(platform::ReadWholeFile(path), old);
    EXPECT_TRUE(ini.Changed());
    ini.UpdateFile();
    EXPECT_EQ(TLargeIniFile(path).ReadString("S", "k", "?"), "new");
}

TEST(LargeIniFile, AKillInMidWriteLeavesTheOldFile)
{
    const std::string old = "[S]\r\nk=old\r\n";
    const std::string path = Settings(old);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Growing a file beyond the limit kills the process on the spot, halfway through the write.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TLargeIniFile ini(path);
        ini.WriteString("S", "k", std::string(100'000, 'n'));
        try {
            ini.UpdateFile();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(platform::ReadWholeFile(path), old);
}

TEST(LargeIniFile, FreeingItNeverThrows)
{
    const std::string path = Settings("[S]\r\nk=old\r\n");
    const support::FullDisk full(0);
    auto ini = std::make_unique<TLargeIniFile>(path);
    ini->WriteString("S", "k", "new");
    EXPECT_NO_THROW(ini.reset());
}

TEST(LargeIniFile, ChangingTheFileNameWritesTheOldFile)
{
    const std::string first = Settings("");
    const std::string second = support::MakeFile("other.ini", "[S]\r\nk=2\r\n");
    TLargeIniFile ini(first);
    ini.WriteString("S", "k", "1");
    ini.SetFileName(second);
    EXPECT_EQ(ini.ReadString("S", "k", "?"), "2");
    EXPECT_EQ(TLargeIniFile(first).ReadString("S", "k", "?"), "1");
    ini.SetFileName({});
    ini.WriteString("S", "k", "3");
    EXPECT_NO_THROW(ini.UpdateFile());
    EXPECT_FALSE(ini.Changed());
}

} // namespace
} // namespace controls
