#include "engine/label_file.h"
#include "platform/errors.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace engine {
namespace {

TEST(LabelFile, SplitsAtRunsOfBlanks)
{
    AwkParser parser;
    parser.Parse("  one   two  ");
    EXPECT_EQ(parser.FieldCount(), 2);
    EXPECT_EQ(parser.GetField(1), "one");
    EXPECT_EQ(parser.GetField(2), "two");
    EXPECT_EQ(parser.GetField(3), "");
    EXPECT_EQ(parser.GetField(0), "  one   two  ");
    parser.Parse("a\tb c");
    EXPECT_EQ(parser.FieldCount(), 2);
    EXPECT_EQ(parser.GetField(1), "a\tb");
    parser.Parse("   ");
    EXPECT_EQ(parser.FieldCount(), 0);
}

struct Announced {
    std::vector<std::string> events;
    LabelFile file;

    Announced()
    {
        file.OnReset = [this] { events.push_back("reset"); };
        file.OnNewArray = [this](const std::string& name) {
            events.push_back("array " + name);
            return std::stoi(name);
        };
        file.OnNewArrayItem = [this](int handle, int item, const std::string& name) {
            events.push_back(std::to_string(handle) + "." + std::to_string(item) + " " + name);
        };
    }
};

TEST(LabelFile, AnnouncesArraysAndItems)
{
    // LF line ends, and the last item ends the file.
    const std::string path = support::MakeFile("site.fsl", "Program: site\nWiring\n\n"
                                                           "101 Output_Table 60.00 Min\n1 ID\n2 Batt_Volt\n\n"
                                                           "7 Something_Else\n1 Skipped\n\n"
                                                           "102 output_table 1.00 Sec\n1 ID\n3 Day_RTM");
    Announced labels;
    labels.file.SetFilename(path);
    EXPECT_THAT(labels.events, ElementsAre("reset", "array 101", "101.1 ID", "101.2 Batt_Volt", "array 102", "102.1 ID",
                                           "102.3 Day_RTM"));
}

TEST(LabelFile, StopsAtTheEstimate)
{
    const std::string path = support::MakeFile("site.fsl", "h\r\n\r\nEstimated Total Final Storage\r\n\r\n"
                                                           "101 Output_Table\r\n1 ID\r\n");
    Announced labels;
    labels.file.SetFilename(path);
    EXPECT_THAT(labels.events, ElementsAre("reset"));
}

TEST(LabelFile, HandlesBrokenFiles)
{
    Announced missing;
    missing.file.SetFilename(support::WorkPath("none.fsl"));
    EXPECT_EQ(missing.file.Filename(), "");

    for (const char* item : {"0 Zero", "2000000000 Huge", "x Letter"}) {
        Announced labels;
        const std::string path = support::MakeFile("bad.fsl", std::string("h\n\n101 Output_Table\n") + item + "\n\n");
        EXPECT_THROW(labels.file.SetFilename(path), platform::EConvertError) << item;
        EXPECT_EQ(labels.file.Filename(), path);
    }
}

TEST(LabelFile, KnowsTimeLabels)
{
    EXPECT_EQ(IsTimeFieldName("year_rtm"), TimePart::Year);
    EXPECT_EQ(IsTimeFieldName("Hour_Minute_RTM"), TimePart::HourMinute);
    EXPECT_EQ(IsTimeFieldName("Hour/Minute_RTM"), TimePart::HourMinute);
    EXPECT_EQ(IsTimeFieldName("Seconds_RTM"), TimePart::Seconds);
    EXPECT_EQ(IsTimeFieldName("Day"), std::nullopt);
}

} // namespace
} // namespace engine
