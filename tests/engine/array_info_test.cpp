#include "engine/array_info.h"
#include "engine/index_lock.h"
#include "engine/manual_definitions.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/errors.h"

#include <gmock/gmock.h>

namespace engine {
namespace {

int ThisYear()
{
    return platform::DecodeDate(platform::Now()).year;
}

/// An array whose records are the rows of a table.
struct Records {
    IndexLock lock;
    ArrayInfo info{lock, 101};
    std::vector<std::vector<double>> rows;

    Records()
    {
        info.ValueOf = [this](std::int64_t line, int item) {
            const auto& row = rows.at(static_cast<std::size_t>(line));
            if (item >= static_cast<int>(row.size()))
                throw platform::Exception("no such field");
            return row[item];
        };
    }

    void TestAll()
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            info.UpdateCandidates(static_cast<std::int64_t>(i));
    }

    std::pair<FieldUse, int> Part(TimePart part) const
    {
        return {info.GetTimeField(part).Use(), info.GetTimeField(part).Index()};
    }
};

TEST(ArrayInfo, SettlesOnTheHundredAndFirstRecord)
{
    Records records;
    records.rows.assign(100, {101, double(ThisYear()), 155, 1230, 15});
    records.TestAll();
    EXPECT_FALSE(records.info.Resolved());
    records.rows.push_back(records.rows.back());
    records.info.UpdateCandidates(100);
    EXPECT_TRUE(records.info.Resolved());
    EXPECT_EQ(records.Part(TimePart::Year), std::pair(FieldUse::Index, 1));
    EXPECT_EQ(records.Part(TimePart::Day), std::pair(FieldUse::Index, 2));
    EXPECT_EQ(records.Part(TimePart::HourMinute), std::pair(FieldUse::Index, 3));
    EXPECT_EQ(records.Part(TimePart::Seconds), std::pair(FieldUse::Index, 4));
    EXPECT_EQ(records.info.GetDateTime(0),
              platform::EncodeDate(ThisYear(), 1, 1) + 154 + platform::EncodeTime(12, 30, 15));
}

TEST(ArrayInfo, SettlesWithoutAYear)
{
    Records records;
    records.rows.assign(101, {101, 155, 1230, 15});
    records.TestAll();
    EXPECT_TRUE(records.info.Resolved());
    EXPECT_EQ(records.Part(TimePart::Year).first, FieldUse::None);
    EXPECT_EQ(records.Part(TimePart::Day), std::pair(FieldUse::Index, 1));
    EXPECT_EQ(records.Part(TimePart::HourMinute), std::pair(FieldUse::Index, 2));
    EXPECT_EQ(records.Part(TimePart::Seconds), std::pair(FieldUse::Index, 3));
}

TEST(ArrayInfo, WorksOutDateTimes)
{
    const int year = ThisYear();
    const platform::DateTime newYear = platform::EncodeDate(year, 1, 1);
    struct Case {
        double day, hm, seconds;
        platform::DateTime expected;
    };
    const Case cases[] = {
        {31, 2400, 0, newYear + 31},                                      // 00:00 of day 32
        {1, 1230, 12.5, newYear + platform::EncodeTime(12, 30, 12, 500)}, // fractions count
        {1, 1259, 59.9996, newYear + platform::EncodeTime(13, 0, 0)},     // the rounding carries
        {1, 1275, 0, newYear},                                            // 75 minutes: the date alone
        {1, -5, 0, newYear},                                              // out of range: the default
    };
    for (const Case& c : cases) {
        Records records;
        records.rows = {{101, c.day, c.hm, c.seconds}};
        for (const auto& [part, index] :
             {std::pair(TimePart::Day, 1), std::pair(TimePart::HourMinute, 2), std::pair(TimePart::Seconds, 3)}) {
            records.info.GetTimeField(part).SetIndex(index);
            records.info.GetTimeField(part).SetUse(FieldUse::Index);
        }
        EXPECT_NEAR(records.info.GetDateTime(0), c.expected, 1e-9) << c.day << " " << c.hm << " " << c.seconds;
    }
    Records unsettled;
    unsettled.rows = {{101, 7}};
    EXPECT_EQ(unsettled.info.GetDateTime(0), newYear);
}

TEST(ArrayInfo, TestsEachPart)
{
    Records records;
    records.rows = {{101, 1275, 12.5, 60, 7}};
    records.TestAll();
    // 1275 is no HHMM, 12.5 no whole second, 60 too many seconds.
    const ArrayInfo& info = records.info;
    EXPECT_FALSE(info.GetTimeField(TimePart::HourMinute).Candidates() & Dc(1));
    EXPECT_FALSE(info.GetTimeField(TimePart::Seconds).Candidates() & Dc(2));
    EXPECT_FALSE(info.GetTimeField(TimePart::Seconds).Candidates() & Dc(3));
    // Field 1 is no year, so field 4 cannot hold the seconds after it.
    EXPECT_FALSE(info.GetTimeField(TimePart::Seconds).Candidates() & Dc(4));
    EXPECT_TRUE(info.GetTimeField(TimePart::Year).Candidates() == 0);
    // The first record adds its fields 2 to 4 in full.
    EXPECT_EQ(info.Diff(1), 0);
    EXPECT_EQ(info.Diff(3), 60);
}

TEST(ArrayInfo, ManualDefinitionsSettleTheArray)
{
    Records records;
    records.rows.assign(150, {101, 7, 155, 1230});
    ParseManualDefinition("V1998;I3;I4;N;", records.info);
    records.TestAll();
    EXPECT_TRUE(records.info.Resolved());
    EXPECT_EQ(records.Part(TimePart::Year).first, FieldUse::Value);
    EXPECT_EQ(records.info.GetTimeField(TimePart::Year).Value(), 1998);
    EXPECT_EQ(records.Part(TimePart::Day), std::pair(FieldUse::Index, 2));
    EXPECT_EQ(records.Part(TimePart::HourMinute), std::pair(FieldUse::Index, 3));
    EXPECT_EQ(records.Part(TimePart::Seconds).first, FieldUse::None);
    EXPECT_EQ(records.info.GetTimeField(TimePart::Day).Candidates(), DcFixed);
    EXPECT_EQ(records.info.GetDateTime(0), platform::EncodeDate(1998, 1, 1) + 154 + platform::EncodeTime(12, 30, 0));

    Records other;
    ParseManualDefinition("I0;X;I2;", other.info);
    EXPECT_EQ(other.Part(TimePart::Year).first, FieldUse::None);
    EXPECT_EQ(other.Part(TimePart::HourMinute), std::pair(FieldUse::Index, 1));
    for (const char* bad : {";I2;", "Ix;", "Vabc;"})
        EXPECT_THROW(ParseManualDefinition(bad, other.info), platform::EConvertError) << bad;
}

TEST(ArrayInfo, NamesFields)
{
    Records records;
    records.info.SetFieldName(3, "Temp");
    EXPECT_THAT(records.info.GetFieldNames(), testing::ElementsAre("(Field 0)", "(Field 1)", "Temp"));
    EXPECT_EQ(records.info.GetFieldName(5), "");
}

} // namespace
} // namespace engine
