#include "engine/table_header.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace engine {
namespace {

constexpr std::string_view Toa5Header = "\"TOA5\",\"Greenhouse 1\",\"CR1000\",\"1234\"\r\n"
                                        "\"TIMESTAMP\",\"RECORD\",\"Temp\"\r\n"
                                        "\"TS\",\"RN\",\"Deg C\"\r\n"
                                        "\"\",\"\",\"Avg\"\r\n";

TEST(TableHeader, ParsesATableHeader)
{
    std::string file(Toa5Header);
    file.append("\"2024-01-02 03:04:05\",1,20.5\r\n");
    const HeaderResult result = DetectHeader(file);
    ASSERT_EQ(result.verdict, HeaderVerdict::Valid);
    const HeaderInfo& header = result.header;
    EXPECT_EQ(header.fileType, Toa5);
    EXPECT_EQ(header.dataStart, static_cast<std::int64_t>(Toa5Header.size()));
    // A blank at position 11 is no date-time: the rest of the line stays.
    EXPECT_THAT(header.environment, ElementsAre("TOA5", "Greenhouse 1", "CR1000", "1234"));
    EXPECT_THAT(header.fieldNames, ElementsAre("TIMESTAMP", "RECORD", "Temp"));
    EXPECT_THAT(header.units, ElementsAre("TS", "RN", "Deg C"));
    EXPECT_THAT(header.processing, ElementsAre("", "", "Avg"));
    EXPECT_TRUE(header.hasTimeStamp);
}

TEST(TableHeader, AcceptsOtherLineEnds)
{
    for (const std::string_view end : {"\n", "\r", "\n\r"}) {
        std::string file = "\"TOACI1\",\"Station\",\"Table\"" + std::string(end) + "\"tmStamp\",\"Temp\"" +
                           std::string(end) + "1,2" + std::string(end);
        const HeaderResult result = DetectHeader(file);
        ASSERT_EQ(result.verdict, HeaderVerdict::Valid);
        EXPECT_EQ(result.header.fileType, Toaci1);
        EXPECT_TRUE(result.header.hasTimeStamp) << "any case";
        EXPECT_EQ(result.header.dataStart, static_cast<std::int64_t>(file.size() - 3 - end.size()));
    }
}

TEST(TableHeader, TellsWhatIsNoHeader)
{
    const std::pair<std::string_view, HeaderVerdict> cases[] = {
        {"101,1,2\r\n", HeaderVerdict::None},
        {"\"TOB1\",\"x\"\r\n\"a\"\r\n", HeaderVerdict::None},
        {"\"TOA5xxxxx\",\"x\"\r\n", HeaderVerdict::None},
        {"\"TOA5\",\"x\"\r\n\"a\"\r\n", HeaderVerdict::Incomplete},
        {"\"TOA5\",\"x\"\r\n\r\n\"u\"\r\n\"p\"\r\n", HeaderVerdict::Incomplete},
        {"", HeaderVerdict::None}};
    for (const auto& [file, verdict] : cases)
        EXPECT_EQ(DetectHeader(file).verdict, verdict) << file;
}

TEST(TableHeader, ReadsArrayIds)
{
    const std::tuple<std::string_view, bool, bool, int> cases[] = {{"01+0105.", false, true, 105},
                                                                   {"02+0012.", false, false, -1},
                                                                   {"101", false, true, 101},
                                                                   {"2.5", false, true, 2},
                                                                   {"3.5", false, true, 4},
                                                                   {"abc", false, true, -1},
                                                                   {"1E3", false, true, 1000},
                                                                   {"9999999999", false, true, -1},
                                                                   {"\"2024-01-02 03:04:05\"", true, true, 0},
                                                                   {"\"2024-01-02 03:04:05\"", false, true, -1},
                                                                   {"", false, true, -1},
                                                                   {"01-7", false, true, -7}};
    for (const auto& [field, headerValid, indexed, id] : cases) {
        const FirstFieldId result = AsciiArrayId(field, headerValid);
        EXPECT_EQ(result.indexed, indexed) << field;
        EXPECT_EQ(result.arrayId, id) << field;
    }
}

} // namespace
} // namespace engine
