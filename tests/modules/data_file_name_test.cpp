#include "fake_host.h"
#include "modules/transfer/data_file_name.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

TEST(Naming, NumberedNamesCountTheirLastThreeDigits)
{
    const std::pair<const char*, const char*> names[] = {{"demo.dat", "demo000.dat"},
                                                         {"run12.dat", "run012.dat"},
                                                         {"data1234.dat", "data1234.dat"},
                                                         {"123.dat", "1023.dat"},
                                                         {"/d/site.data", "/d/site000.data"}};
    for (const auto& [given, made] : names) {
        XDataFileName name;
        name.SetFileName(given);
        EXPECT_EQ(name.FileName(), made) << given;
    }
    XDataFileName name;
    name.SetFileName("data1234.dat");
    EXPECT_EQ(name.Stem(), "data1");
    EXPECT_EQ(name.Number(), 234);
    name.SetFileName("123.dat");
    EXPECT_EQ(name.Stem(), "1");
    EXPECT_EQ(name.Number(), 23);
    EXPECT_EQ(XDataFileName::FormatNumber(1000), "000");

    SpecialFileName special;
    special.SetFileName("/d/site.data");
    EXPECT_EQ(special.FileName(), "/d/site.data");
}

TEST(Naming, RollingOverAsksForANameAndACancelStopsTheCollection)
{
    FakeHost host;
    XDataFileName name(&host);
    name.SetFileName(support::WorkPath("run999.dat"));
    host.files.push_back(std::nullopt);
    EXPECT_FALSE(name.NextName());
    EXPECT_EQ(name.Number(), 999);
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests[0].title, "Warning: number has rolled over to 0");

    host.files.push_back(support::WorkPath("other000.dat"));
    EXPECT_TRUE(name.NextName());
    EXPECT_EQ(platform::ExtractFileName(name.FileName()), "other000.dat");

    host.files.push_back(std::nullopt);
    name.PrevName();
    EXPECT_EQ(name.Number(), 0);
    EXPECT_EQ(host.fileRequests.back().title, "Warning: number has rolled backwards to 999");
    EXPECT_TRUE(name.NextName());
    EXPECT_EQ(name.Number(), 1);
    // Back from 1 is 0, with no question.
    name.PrevName();
    EXPECT_EQ(name.Number(), 0);
    EXPECT_EQ(host.fileRequests.size(), 3u);
}

TEST(Naming, ChoosingANameWarnsOfLaterFilesOfTheSeries)
{
    FakeHost host;
    for (const char* file : {"log000.dat", "log004.dat", "log0007.dat", "log012.dat", "logabc.dat"})
        support::MakeFile(file, "x");
    XDataFileName name(&host);
    host.files.push_back(support::WorkPath("log003.dat"));
    host.replies.push_back(Reply::Yes);
    EXPECT_TRUE(name.EditFileName());
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_THAT(host.questions[0], testing::StartsWith("The file log012.dat exists as the last file in this series"));

    host.files.push_back(support::WorkPath("log013.dat"));
    EXPECT_TRUE(name.EditFileName());
    EXPECT_EQ(host.questions.size(), 1u);

    // A Cancel, in the dialog or at the warning, ends the choice with the name as it was.
    name.SetFileName(support::WorkPath("log003.dat"));
    host.files.push_back(std::nullopt);
    EXPECT_FALSE(name.EditFileName());
    EXPECT_EQ(host.questions.size(), 1u);
    host.files.push_back(support::WorkPath("log001.dat"));
    host.replies.push_back(Reply::Cancel);
    EXPECT_FALSE(name.EditFileName());
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.fileRequests.size(), 4u);
    EXPECT_EQ(platform::ExtractFileName(name.FileName()), "log003.dat");
}

TEST(Naming, TheLastFileOfASeriesCountsFromTheChosenNumberAndOnlyItsOwnNames)
{
    // The files beside the chosen log003.dat, and the one that the question names as the last of the series.
    struct Case {
        std::vector<const char*> files;
        const char* last; ///< Empty: no question.
        const char* folderName = "";
    };
    const Case cases[] = {
        {{"log003.dat"}, "log003.dat"},
        {{"log001.dat", "log004.dat"}, "log004.dat"},
        {{"log004.dat", "log009.dat", "log006.dat"}, "log009.dat"},
        {{"log002.dat", "log0099.dat", "log12.dat", "log1234.dat"}, ""},
        {{"abc012.dat", "log012.txt", "log012"}, ""},
        // The question is bytes, as the host shows them: the folder is written in Windows-1252.
        {{"log004.dat"},
         "log004.dat",
         " R\xC3\xA9"
         "c\xC2\xB0"},
    };
    for (const Case& c : cases) {
        const std::string folder = support::WorkPath("series" + std::to_string(&c - cases) + c.folderName + "/");
        platform::ForceFolders(folder);
        for (const char* file : c.files)
            platform::WriteFileAtomically(folder + file, "x");
        FakeHost host;
        XDataFileName name(&host);
        host.files.push_back(folder + "log003.dat");
        host.replies.push_back(Reply::Yes);
        EXPECT_TRUE(name.EditFileName());
        const std::string last = c.last;
        if (last.empty()) {
            EXPECT_THAT(host.questions, testing::IsEmpty()) << c.files.front();
        } else {
            ASSERT_EQ(host.questions.size(), 1u) << last;
            EXPECT_EQ(host.questions[0], "The file " + last + " exists as the last file in this series and may be " +
                                             "overwritten!\rDo you want to continue with " +
                                             platform::Utf8ToAnsi(folder) + "log*.dat ?");
        }
        EXPECT_EQ(name.FileName(), folder + "log003.dat");
    }
}

TEST(Naming, TheQuestionsBeforeAnOverwriteTakeEachAnswerAsTheUserMeantIt)
{
    FakeHost host;
    // A later file of the series: No asks for another name, Cancel keeps the name there was.
    support::MakeFile("ask005.dat", "x");
    XDataFileName series(&host);
    series.SetFileName(support::WorkPath("ask001.dat"));
    host.files = {support::WorkPath("ask002.dat"), support::WorkPath("ask006.dat")};
    host.replies = {Reply::No};
    EXPECT_TRUE(series.EditFileName());
    EXPECT_EQ(series.FileName(), support::WorkPath("ask006.dat"));
    host.files = {support::WorkPath("ask003.dat")};
    host.replies = {Reply::Cancel};
    series.EditFileName();
    EXPECT_EQ(series.FileName(), support::WorkPath("ask006.dat"));

    // A numbered name that exists: No, then a free name, collects without asking again.
    DataFileName numbered(&host);
    numbered.SetNumbered(true);
    numbered.NumberedName().SetFileName(support::MakeFile("taken000.dat", "x"));
    host.questions.clear();
    host.files = {support::WorkPath("free000.dat")};
    host.replies = {Reply::No};
    EXPECT_TRUE(numbered.Validate());
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(numbered.FileName(), support::WorkPath("free000.dat"));

    // A chosen name that exists: Yes collects into it.
    DataFileName chosen(&host);
    host.files = {support::MakeFile("chosen.dat", "x")};
    host.replies = {Reply::Yes};
    EXPECT_TRUE(chosen.Validate());
    EXPECT_EQ(chosen.FileName(), support::WorkPath("chosen.dat"));
    EXPECT_THAT(host.replies, testing::IsEmpty());
}

TEST(Naming, ValidationAsksBeforeOverwritingUntilAll)
{
    FakeHost host;
    DataFileName name(&host);
    name.SetNumbered(true);
    name.NumberedName().SetFileName(support::MakeFile("keep000.dat", "x"));
    host.replies = {Reply::Cancel, Reply::All};
    EXPECT_FALSE(name.Validate());
    EXPECT_TRUE(name.Validate());
    EXPECT_TRUE(name.Validate());
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[0], "The file " + name.FileName() + " exists!\rDo you want to overwrite this file?");
    name.SetConfirm();
    host.replies = {Reply::Yes};
    EXPECT_TRUE(name.Validate());
}

TEST(Naming, AChosenNameIsAskedForEachTimeItIsConfirmed)
{
    FakeHost host;
    DataFileName name(&host);
    host.files = {std::nullopt};
    EXPECT_FALSE(name.Validate());
    host.files = {support::WorkPath("fresh.dat")};
    EXPECT_TRUE(name.Validate());
    EXPECT_FALSE(name.Confirm());
    EXPECT_TRUE(name.Validate());
    EXPECT_EQ(host.fileRequests.size(), 2u);
}

TEST(Naming, ANameTakenMeanwhileIsNeverGivenUpUnasked)
{
    DataFileName alone;
    alone.SetNumbered(true);
    alone.NumberedName().SetFileName(support::MakeFile("taken000.dat", "x"));
    EXPECT_EQ(alone.ConfirmTaken(), Reply::Cancel);

    // Even after All, the question comes again for a file that appeared.
    FakeHost host;
    DataFileName name(&host);
    name.SetNumbered(true);
    name.NumberedName().SetFileName(support::WorkPath("taken000.dat"));
    host.replies = {Reply::All, Reply::All};
    EXPECT_TRUE(name.Validate());
    EXPECT_EQ(name.ConfirmTaken(), Reply::Yes);
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_THAT(host.questions[1], testing::HasSubstr("It was written while this data was collected"));
}

} // namespace
} // namespace modules
