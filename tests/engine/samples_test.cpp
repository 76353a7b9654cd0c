#include "engine/data_file.h"
#include "engine/final_storage.h"
#include "make-data/stress_data.h"
#include "make-data/weather_data.h"
#include "platform/date_time.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::Pair;

namespace engine {
namespace {

TEST(Samples, EncodeValuesThatDecodeBack)
{
    const std::pair<double, int> values[] = {{0, 0},      {2026, 0},  {-12.3, 1}, {7167, 0},   {7168, 0},
                                             {1013.8, 1}, {-0.25, 2}, {12.29, 2}, {262.143, 3}};
    for (const auto& [value, decimals] : values) {
        const std::string bytes = makedata::EncodeFinalStorage(value, decimals);
        EXPECT_EQ(bytes.size(), std::abs(value) * std::pow(10, decimals) < 7168 ? 2u : 4u) << value;
        EXPECT_NEAR(DecodeFSFValue(bytes), value, 1e-9) << value;
    }
}

TEST(Samples, ShapesAreWhatTheirFiguresSayTheyAre)
{
    // A counter gives each line its own array; turns give 101 four lines in five and 102 the fifth, of mixed lengths;
    // rounds give 101 to 120 a line each in turn; scattered lines are of 1001 to 4000 in no order, the times of each
    // array in order; every line ends in the line end asked for, and in no other byte.
    const std::pair<makedata::LineEnd, std::string> ends[] = {
        {makedata::LineEnd::CrLf, "\r\n"}, {makedata::LineEnd::Lf, "\n"}, {makedata::LineEnd::Cr, "\r"}};
    for (const auto shape :
         {makedata::Shape::Counter, makedata::Shape::Turns, makedata::Shape::Rounds, makedata::Shape::Scattered}) {
        for (const auto& [end, text] : ends) {
            // Of scattered lines: the last day and time of each array, and how often an ID follows the one before.
            std::map<int, std::pair<int, int>> timeOf;
            std::int64_t following = 0;
            int previous = 0;
            std::string bytes;
            makedata::GenerateShape({.shape = shape, .size = 300'000, .end = end},
                                    [&](std::string_view piece) { bytes += piece; });
            ASSERT_GE(bytes.size(), 300'000u);
            std::size_t shortest = bytes.size();
            std::size_t longest = 0;
            std::int64_t line = 0;
            for (std::size_t at = 0; at < bytes.size(); ++line) {
                const std::size_t stop = bytes.find(text, at);
                ASSERT_NE(stop, std::string::npos) << "the last line is ended too";
                const std::string_view body(bytes.data() + at, stop - at);
                ASSERT_EQ(body.find_first_of("\r\n"), std::string_view::npos) << line;
                const std::string_view first = body.substr(0, body.find(','));
                if (shape == makedata::Shape::Scattered) {
                    const int id = std::stoi(std::string(first));
                    ASSERT_GE(id, 1001) << line;
                    ASSERT_LE(id, 4000) << line;
                    following += id == previous + 1 ? 1 : 0;
                    previous = id;
                    std::istringstream fields{std::string(body)};
                    std::string item;
                    std::vector<int> parts;
                    while (parts.size() < 4 && std::getline(fields, item, ','))
                        parts.push_back(std::stoi(item));
                    ASSERT_EQ(parts.size(), 4u) << line;
                    ASSERT_EQ(parts[1], 2026) << line;
                    const std::pair<int, int> time{parts[2], parts[3]};
                    ASSERT_LE(timeOf[id], time) << line;
                    timeOf[id] = time;
                    shortest = std::min(shortest, body.size());
                    longest = std::max(longest, body.size());
                    at = stop + text.size();
                    continue;
                }
                const std::string expected = shape == makedata::Shape::Counter  ? std::to_string(line + 1)
                                             : shape == makedata::Shape::Rounds ? std::to_string(101 + line % 20)
                                             : line % 5 == 4                    ? "102"
                                                                                : "101";
                ASSERT_EQ(first, expected) << line;
                shortest = std::min(shortest, body.size());
                longest = std::max(longest, body.size());
                at = stop + text.size();
            }
            if (shape == makedata::Shape::Scattered) {
                EXPECT_GT(timeOf.size(), 2500u);
                EXPECT_LT(following, line / 100);
                EXPECT_LT(shortest, 25u);
                EXPECT_GT(longest, 45u);
            } else if (shape == makedata::Shape::Counter) {
                EXPECT_LE(longest, 30u);
            } else if (shape == makedata::Shape::Rounds) {
                EXPECT_LT(shortest, 40u);
                EXPECT_GT(longest, 45u);
            } else {
                EXPECT_LT(shortest, 30u);
                EXPECT_GT(longest, 250u);
            }
        }
    }
}

TEST(Samples, ShortLinesKeepTheFirstFieldsAndTheirLineEnds)
{
    const auto lines = [](makedata::Format format, int fields, bool lfOnly) {
        std::string text;
        makedata::Generate({.format = format, .size = 20'000, .lfOnly = lfOnly, .fields = fields},
                           [&](std::string_view piece) { text += piece; });
        std::vector<std::string> split;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            split.push_back(text.substr(at, end - at + 1));
            at = end + 1;
        }
        return split;
    };
    for (const auto format : {makedata::Format::Table, makedata::Format::CommaSeparated}) {
        for (const bool lfOnly : {false, true}) {
            const std::vector<std::string> whole = lines(format, 0, lfOnly);
            const std::vector<std::string> cut = lines(format, 4, lfOnly);
            ASSERT_GE(cut.size(), whole.size());
            for (std::size_t i = 0; i < whole.size(); ++i) {
                const std::string& line = whole[i];
                const std::size_t end = line.size() - (lfOnly ? 1 : 2);
                std::size_t kept = 0;
                for (int field = 0; field < 4 && kept != std::string::npos; ++field)
                    kept = line.find(',', field == 0 ? 0 : kept + 1);
                EXPECT_EQ(cut[i], line.substr(0, std::min(kept, end)) + line.substr(end)) << i;
            }
        }
    }
}

class SamplesTest : public testing::Test {
protected:
    IndexLock lock;
    DataFile file{lock};

    void TearDown() override { file.StopWork(); }

    void Open(const std::string& name, const std::string& labels = {})
    {
        file.SetFSLFilename(labels.empty() ? std::string() : support::SourcePath("samples/" + labels));
        file.SetFilename(support::SourcePath("samples/" + name));
        ASSERT_TRUE(support::Eventually([&] { return !file.Indexing() && !file.CheckingTimes(); }));
    }

    /// The first hourly record: its fields and its time.
    std::vector<double> FirstHour()
    {
        std::vector<double> values;
        for (int item = 0; item < 12; ++item)
            values.push_back(file.GetListValue(1, 0, item));
        return values;
    }
};

TEST_F(SamplesTest, ArrayFilesAgreeInEveryFormat)
{
    const std::vector<double> expected = {101, 2026, 152, 0, 0, 12.29, 10.9, 85.4, 0, 9, 0, 1013.8};
    for (const auto& [data, labels] : {std::pair("weather_arrays.dat", "weather_arrays.fsl"),
                                       std::pair("weather_printable.dat", "weather_printable.fsl"),
                                       std::pair("weather_final.dat", "weather_final.fsl")}) {
        Open(data, labels);
        const auto arrays = file.GetArrayList();
        ASSERT_GE(arrays.size(), 3u) << data;
        EXPECT_EQ(arrays[1].name, "101");
        EXPECT_EQ(arrays[2].name, "102");
        EXPECT_EQ(arrays[0].index->Count(), arrays[1].index->Count() + arrays[2].index->Count()) << data;
        EXPECT_GE(arrays[2].index->Count(), 1) << data;
        const std::vector<double> values = FirstHour();
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 1e-9) << data << " field " << i;

        const auto hourly = file.FindArrayIndex(101);
        EXPECT_TRUE(hourly->Info().TimeFromFsl());
        EXPECT_EQ(hourly->Info().GetFieldName(6), "AirTemp_Avg");
        EXPECT_NEAR(hourly->Info().GetDateTime(25), platform::EncodeDate(2026, 6, 2) + platform::EncodeTime(1, 0, 0),
                    1e-9);
        const auto daily = file.FindArrayIndex(102);
        EXPECT_NEAR(daily->Info().GetDateTime(0), platform::EncodeDate(2026, 6, 2), 1e-9) << "24:00 is the next day";
    }
}

TEST_F(SamplesTest, TableFileHasItsHeader)
{
    Open("weather_hourly.dat");
    const HeaderInfo header = file.Header();
    ASSERT_TRUE(header.valid);
    EXPECT_EQ(header.headerLines.size(), 4u);
    EXPECT_EQ(header.environment.at(1), "WS-2");
    EXPECT_EQ(header.fieldNames.at(3), "AirTemp_Avg");
    EXPECT_EQ(header.units.at(3), "Deg C");
    EXPECT_THAT(file.GetArrayList().size(), 2u);
    EXPECT_EQ(file.GetText({.index = 1, .lineNo = 1, .size = 21}).text, "\"2026-06-01 01:00:00\"");
    EXPECT_EQ(file.GetLineTimeStamp(FileLine{1}), platform::EncodeDate(2026, 6, 1) + platform::EncodeTime(1, 0, 0));
    EXPECT_DOUBLE_EQ(file.GetListValue(1, 0, 3), 10.9);
}

} // namespace
} // namespace engine
