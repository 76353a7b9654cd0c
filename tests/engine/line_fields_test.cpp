#include "engine/line_fields.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace engine {
namespace {

/// One line as a file of its own.
struct OneLine {
    platform::File file;
    LineContext context;
    HeaderInfo header;
    std::vector<int> extra;
    LineFields fields;

    explicit OneLine(std::string_view bytes, bool ascii = true)
        : file(support::MakeFile("line.dat", bytes), platform::File::Mode::Read), fields(FileLine{0}, ascii)
    {
        context.file = &file;
        context.filename = file.Path();
        context.start = 0;
        context.length = static_cast<std::int64_t>(bytes.size());
        context.header = &header;
        context.extraTimeStampFields = &extra;
    }

    std::vector<std::int64_t> Starts() const
    {
        std::vector<std::int64_t> starts;
        for (int i = 0; i < fields.FieldCount(); ++i)
            starts.push_back(fields.FieldStart(i));
        return starts;
    }
    std::vector<std::int64_t> Leads() const
    {
        std::vector<std::int64_t> leads;
        for (int i = 0; i < fields.FieldCount(); ++i)
            leads.push_back(fields.FieldLead(i));
        return leads;
    }
    std::string ValueText(int field) const
    {
        return file.ReadAt(fields.FieldStart(field) + fields.FieldLead(field),
                           static_cast<std::size_t>(fields.TextLength(field)));
    }
};

TEST(LineFields, FindsTextFields)
{
    OneLine line("101,12.5,-3\r\n");
    line.fields.Scan(-1, line.context);
    EXPECT_THAT(line.Starts(), ElementsAre(0, 3, 8, 11));
    EXPECT_THAT(line.Leads(), ElementsAre(0, 1, 1, 2));
    EXPECT_EQ(line.ValueText(2), "-3");

    OneLine printable("01+0101. 02+0012.5 03-7");
    printable.fields.Scan(-1, printable.context);
    EXPECT_THAT(printable.Leads(), ElementsAre(3, 4, 3));
    EXPECT_EQ(printable.ValueText(0), "0101.");
    EXPECT_EQ(printable.ValueText(1), "0012.5");
    EXPECT_EQ(printable.ValueText(2), "-7");
}

TEST(LineFields, ReadsQuotedFieldsAndTimeStamps)
{
    OneLine line("\"2024-01-02 03:04:05.25\",\"a,b\",\"2024-05-06 07:08:09\",1\r\n");
    line.fields.Scan(-1, line.context);
    ASSERT_EQ(line.fields.FieldCount(), 5);
    EXPECT_EQ(line.fields.TextLength(1), 5); // "a,b" is one field
    ASSERT_TRUE(line.fields.TimeStamp());
    EXPECT_NEAR(*line.fields.TimeStamp(), platform::EncodeDate(2024, 1, 2) + platform::EncodeTime(3, 4, 5, 250), 1e-9);
    EXPECT_TRUE(line.header.hasTimeStamp);
    EXPECT_TRUE(line.header.fractionalSeconds);
    EXPECT_THAT(line.extra, ElementsAre(2));

    OneLine unreadable("\"2024-13-45 99:04:05\",1\r\n");
    unreadable.fields.Scan(-1, unreadable.context);
    EXPECT_TRUE(unreadable.fields.HasTimeStampField());
    EXPECT_FALSE(unreadable.fields.TimeStamp()) << "not the present moment";
}

TEST(LineFields, RendersTextWindows)
{
    OneLine line("101,12.5,-3\r\n");
    RenderedLine all = RenderAsciiLine(line.fields, line.context, 0, 255);
    EXPECT_EQ(all.text, "101,12.5,-3\r\n");
    EXPECT_EQ(all.fullSize, 13);
    EXPECT_THAT(all.itemMap, ElementsAre(0, 0, 0, 3, 1, 8, 1, 11, 2));

    RenderedLine window = RenderAsciiLine(line.fields, line.context, 5, 4);
    EXPECT_EQ(window.text, "2.5,");
    EXPECT_EQ(window.leftSize, 5);
    EXPECT_THAT(window.itemMap, ElementsAre(1, -2, -1, 3, 1));

    RenderedLine byField = RenderAsciiLine(line.fields, line.context, -2, -1);
    EXPECT_EQ(byField.text, ",-3\r\n");
    EXPECT_EQ(byField.leftSize, 8);

    RenderedLine beyond = RenderAsciiLine(line.fields, line.context, -50, 10);
    EXPECT_EQ(beyond.text, "");
    EXPECT_THAT(beyond.itemMap, ElementsAre(4));
}

TEST(LineFields, RendersRecords)
{
    OneLine record(support::FromHex("FD 2C 20 7B C0 7B DC 00 3C 7B 7F 00"), false);
    RenderedLine all = RenderRecord(record.fields, record.context, 0, 255);
    EXPECT_EQ(all.text, "       300      12.3     -1.23     -12.3     #File");
    EXPECT_EQ(all.fullSize, 50);

    RenderedLine window = RenderRecord(record.fields, record.context, 25, 20);
    EXPECT_EQ(window.text, "-1.23     -12.3     #File");
    EXPECT_EQ(window.text.size(), 30u - 5u);
    EXPECT_EQ(window.leftSize, 25);
    EXPECT_EQ(window.itemMap.front(), 2);

    // A value with six special words after it is too long for a field.
    OneLine huge(support::FromHex("FC 01 20 7B FF FF FF FF FF FF FF FF FF FF FF FF 20 7B"), false);
    RenderedLine shown = RenderRecord(huge.fields, huge.context, 0, 255);
    EXPECT_EQ(shown.text, "         1      #Err      12.3");
}

TEST(LineFields, ScansGrownLinesAgain)
{
    OneLine line("101,1");
    line.fields.Scan(-1, line.context);
    EXPECT_EQ(line.fields.FieldCount(), 2);
    support::AppendToFile(line.file.Path(), "23,4\r\n");
    line.context.length += 6;
    line.fields.RescanIfGrown(line.context);
    EXPECT_THAT(line.Starts(), ElementsAre(0, 3, 7, 9));
    EXPECT_EQ(line.ValueText(1), "123");
}

TEST(LineFields, CacheReplacesInTurn)
{
    LineCache cache;
    for (int i = 0; i < LineCache::Capacity; ++i)
        cache.Get(FileLine{i}, true);
    EXPECT_EQ(cache.Live(), LineCache::Capacity);
    cache.Get(FileLine{5000}, true);
    EXPECT_EQ(cache.PlaceOf(FileLine{1}), -1);
    EXPECT_EQ(cache.PlaceOf(FileLine{5000}), 1);
    cache.Get(FileLine{5001}, true);
    EXPECT_EQ(cache.PlaceOf(FileLine{5001}), 2);
    // A hit moves one place forward.
    cache.Get(FileLine{10}, true);
    EXPECT_EQ(cache.PlaceOf(FileLine{10}), 9);
    EXPECT_EQ(cache.PlaceOf(FileLine{9}), 10);
    EXPECT_EQ(cache.Live(), LineCache::Capacity);
}

} // namespace
} // namespace engine
