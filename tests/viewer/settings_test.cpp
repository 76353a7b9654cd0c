#include "platform/text.h"
#include "viewer/dialogs/converter.h"
#include "viewer/dialogs/file_sniff.h"
#include "viewer/main_window/manual_definitions_store.h"
#include "viewer/main_window/recent_files.h"

#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

namespace viewer {
namespace {

using support::MakeFile;
using support::WorkPath;

TEST(RecentFiles, KeepsTenNewestFirstAndOneLinePerFile)
{
    ViewerSettings settings(WorkPath("Lumo.ini"));
    RecentFiles recent(settings);
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back(MakeFile("f" + std::to_string(i) + ".dat", "x"));
        recent.Add('F', files.back());
    }
    recent.Add('Q', files[5]);
    const std::vector<RecentEntry> entries = recent.Prune();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0].kind, 'Q');
    EXPECT_EQ(entries[0].fileName, files[5]);
    EXPECT_EQ(entries[1].fileName, files[11]);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.fileName == files[5]; }), 1);
    // Gone files are dropped, from the settings too.
    platform::DeleteFile(files[11]);
    EXPECT_EQ(recent.Prune().size(), 9u);
    EXPECT_EQ(settings.File().ReadSectionValues(RecentFilesSection).size(), 9u);
}

TEST(RecentFiles, AssociationsStayWithinTheirBound)
{
    ViewerSettings settings(WorkPath("Lumo.ini"));
    RecentFiles recent(settings);
    for (int i = 0; i < 60; ++i)
        recent.AddAssociation("/d/f" + std::to_string(i) + ".dat", "/d/l.fsl", true);
    EXPECT_EQ(settings.File().ReadSectionValues(AssociationsSection).size(), 51u);
    recent.AddAssociation("/d/f59.dat", "", false);
    EXPECT_EQ(settings.File().ReadSectionValues(AssociationsSection).size(), 50u);
    settings.File().WriteInteger("Default", "MaxAssociations", -4);
    recent.AddAssociation("/d/g.dat", "/d/l.fsl", true);
    EXPECT_EQ(settings.File().ReadSectionValues(AssociationsSection).size(), 1u);
}

TEST(RecentFiles, FindsAStoredOrASameNamedLabelFile)
{
    ViewerSettings settings(WorkPath("Lumo.ini"));
    RecentFiles recent(settings);
    const std::string data = MakeFile("site.dat", "1,2\r\n");
    EXPECT_EQ(recent.FindAssociation(data), "");
    const std::string upper = MakeFile("site.FSL", "");
    EXPECT_EQ(recent.FindAssociation(data), upper);
    recent.AddAssociation(data, "/labels/other.fsl", true);
    EXPECT_EQ(recent.FindAssociation(data), "/labels/other.fsl");
    // A name with "=" is found by its whole key.
    recent.AddAssociation("/a=b/x.dat", "/l/x.fsl", true);
    EXPECT_EQ(recent.FindAssociation("/a=b/x.dat"), "/l/x.fsl");
}

TEST(ManualDefinitionsStore, StoresWholeLinesUnderWholeKeys)
{
    ViewerSettings settings(WorkPath("Lumo.ini"));
    ManualDefinitionsStore store(settings);
    const std::string longKey = "/data/" + std::string(300, 'd') + "=x/site.dat;101";
    store.Store(longKey, "I2;I3;I4;I5;");
    store.Store("/data/b.dat;7", "N;N;N;N;");
    store.Store(platform::UpperCase(longKey), "V1998;I3;I4;N;");
    EXPECT_THAT(store.Keys(), testing::ElementsAre(platform::UpperCase(longKey), "/data/b.dat;7"));
    EXPECT_EQ(store.Value(longKey), "V1998;I3;I4;N;");
    EXPECT_EQ(store.Value("/data/b.dat;7"), "N;N;N;N;");
}

TEST(ViewerSettings, AFailedWriteIsReportedOnce)
{
    // A folder that is a file cannot be written, not even by the superuser.
    const std::string blocker = MakeFile("blocker", "");
    support::ScriptedDialogs user;
    ViewerSettings settings(blocker + "/Lumo.ini");
    settings.File().WriteString("A", "b", "c");
    EXPECT_FALSE(settings.Update());
    settings.File().WriteString("A", "b", "d");
    EXPECT_FALSE(settings.Update());
    EXPECT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(settings.File().ReadString("A", "b", ""), "d");
}

TEST(FileSniff, TellsMarkersDatesAndWords)
{
    struct Case {
        std::string bytes;
        bool newFormat;
        std::string type;
    };
    const std::vector<Case> cases = {
        {"\"TOA5\",\"s\"\r\n", true, "\"TOA5\""}, {"\"TOACI1\",\"s\"\r\n", true, "\"TOACI1\""},
        {"\"TOB2\",x", true, "\"TOB2\""},         {"\"2024-01-02 03:04:05\",1\r\n", false, "GoodDate"},
        {"\"abc\",1\r\n", false, "BadDate"},      {"101,1,2\r\n", false, ""},
        {"\"no closing quote", false, ""},        {"", false, ""},
    };
    for (const Case& c : cases) {
        const SniffResult result = SniffFile(MakeFile("sniff.dat", c.bytes));
        EXPECT_EQ(result.newDataFormat, c.newFormat) << c.bytes;
        EXPECT_EQ(result.type, c.type) << c.bytes;
    }
    EXPECT_EQ(SniffFile(WorkPath("missing.dat")).type, "");
    EXPECT_EQ(SniffFile("*.dat").type, "");
}

TEST(ConverterErrorText, NamesTheCodeAndKeepsPlaceholders)
{
    EXPECT_EQ(ConverterErrorText(20022), "Error 20022\rNobody uses this");
    EXPECT_EQ(ConverterErrorText(20000), "Error 20000\rInput File not found.");
    EXPECT_EQ(ConverterErrorText(20018), "Error 20018\rConverting %s");
    EXPECT_EQ(ConverterErrorText(20032).substr(0, 20), "Error 20032\rFooter:P");
    EXPECT_EQ(ConverterErrorText(20033), "Error 20033\rUnknown Error");
    EXPECT_EQ(ConverterErrorText(5), "Error 5\rUnknown Error");
}

} // namespace
} // namespace viewer
