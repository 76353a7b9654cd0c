// The time check reads the lines of an array in blocks and parses their fields there; what it finds must be what
// reading each field through the value reader finds, line by line.
#include "engine/data_file.h"
#include "engine/index_lock.h"
#include "engine/line_fields.h"
#include "platform/clock.h"
#include "platform/date_time.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <bit>
#include <map>
#include <random>

namespace engine {
namespace {

class TimeCheckTest : public testing::Test {
protected:
    IndexLock lock;
    std::unique_ptr<DataFile> file = std::make_unique<DataFile>(lock, nullptr, nullptr);

    void TearDown() override { file->StopWork(); }

    void Open(const std::string& bytes)
    {
        file->SetFilename(support::MakeFile("times.dat", bytes));
        ASSERT_TRUE(support::Eventually([&] { return !file->Indexing() && !file->CheckingTimes(); },
                                        std::chrono::seconds(120)));
    }

    /// Each line of the file as the index places it, line end included.
    std::vector<std::string_view> Lines(std::string_view bytes) const
    {
        std::vector<std::string_view> lines;
        const auto index = file->GetFileIndex();
        const ReadLock guard(file->Lock());
        for (std::int64_t i = 0; i < index->Count(); ++i)
            lines.push_back(bytes.substr(static_cast<std::size_t>(index->GetLineStart(FileLine{i})),
                                         static_cast<std::size_t>(index->GetLineLength(FileLine{i}))));
        return lines;
    }
};

/// Fields that read in every way a value can: signs, fractions, exponents, the printable form, words, empty fields,
/// blanks and tabs, long fields.
const std::vector<std::string> TrickyLines = {
    "101,155,1230,15\r\n",
    "101,155,1230,15\n",
    "  101 , 7\t\t1230,,15,9\r\n",
    "101,-5,+7,-0,.5\r\n",
    "101,007,-0012,123456789012345,1234567890123456789\r\n",
    "101,2400,1275,59,60\r\n",
    "101,1e3,2E-2,12a,NAN\r\n",
    "101,01+0155,02-12,03+,04-\r\n",
    "101,12+5x,1+2,99+1e2\r\n",
    "101,,,,\r\n",
    "101\r\n",
    "101,1e400,-1e400,1e-400,9223372036854775808\r\n",
    "101," + std::string(300, '7') + ",2," + std::string(254, '0') + "9\r\n",
    "101,\"155\",1230,15\r\n",
    "101,1,2,3,\"2024-01-02 03:04:05\"\r\n",
    "101,1\r2,3\r\n",
    "\t101,3,4",
};

TEST_F(TimeCheckTest, ReadsTheFieldsAsTheValueReaderDoes)
{
    std::string bytes;
    for (const std::string& line : TrickyLines)
        bytes += line;
    Open(bytes);
    const auto lines = Lines(bytes);
    ASSERT_GE(lines.size(), TrickyLines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto fields = ReadTimeFields(lines[i]);
        if (lines[i].find('"') != std::string_view::npos) {
            EXPECT_FALSE(fields) << lines[i];
            continue;
        }
        ASSERT_TRUE(fields) << lines[i];
        for (int item = 1; item <= 4; ++item) {
            const double expected = file->GetListValue(0, static_cast<std::int64_t>(i), item);
            EXPECT_EQ(std::bit_cast<std::uint64_t>((*fields)[item - 1]), std::bit_cast<std::uint64_t>(expected))
                << "field " << item << " of " << lines[i] << ": " << (*fields)[item - 1] << " against " << expected;
        }
    }
}

/// Random records of several arrays: some with times that never settle, some that settle, some with quotes, every
/// kind of line end, and a line longer than the check reads at a time.
std::string MixedRecords(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int year = platform::DecodeDate(platform::Now()).year;
    const char* const ends[] = {"\r\n", "\n", "\r\n", "\r"};
    std::string text;
    for (int record = 0; record < 60'000; ++record) {
        const int kind = draw(0, 9);
        std::string line;
        if (kind < 5) // a day of the month, a time and seconds in no order: never settles
            line = "101," + std::to_string(draw(1, 31)) + "," + std::to_string(draw(0, 23) * 100 + draw(0, 59)) + "," +
                   std::to_string(draw(0, 59)) + "," + std::to_string(draw(0, 999)) + ".5";
        else if (kind < 7) // in order, with a year: settles on its 101st record
            line = "102," + std::to_string(year) + ",155," + std::to_string(record / 100 % 24 * 100) + ",0,1";
        else if (kind < 8) // quoted now and then
            line = "103," + std::to_string(draw(1, 31)) + (draw(0, 3) ? "," : ",\"") + std::to_string(draw(0, 2359)) +
                   ",\"x\"," + std::to_string(draw(0, 59));
        else if (kind < 9) // printable form and blanks
            line = " 104 01+" + std::to_string(draw(1, 59)) + "\t02-" + std::to_string(draw(0, 2400)) + ",," +
                   std::to_string(draw(-3, 70));
        else // few fields, odd numbers
            line =
                "105," + std::to_string(draw(0, 60)) + (draw(0, 1) ? ".0" : "e1") + ",-" + std::to_string(draw(0, 9));
        if (record == 30'000)
            line += "," + std::string(1 << 21, '5');
        text += line + ends[draw(0, 3)];
    }
    return text + "101,3,4,5"; // the last line has no end
}

struct Outcome {
    bool resolved;
    int tested;
    std::array<std::int64_t, 4> diff;
    std::array<FieldUse, 4> use;
    std::array<int, 4> index;
    std::array<DateCandidates, 4> candidates;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << "resolved " << o.resolved << " tested " << o.tested << " diff";
    for (const auto d : o.diff)
        *out << " " << d;
    for (int p = 0; p < 4; ++p)
        *out << " part " << p << ": use " << int(o.use[p]) << " index " << o.index[p] << " candidates "
             << int(o.candidates[p]);
}

Outcome OutcomeOf(const ArrayInfo& info)
{
    Outcome o{info.Resolved(), info.Tested(), {}, {}, {}, {}};
    for (int p = 0; p < 4; ++p) {
        o.diff[p] = info.Diff(p + 1);
        const FieldInfo& part = info.GetTimeField(static_cast<TimePart>(p));
        o.use[p] = part.Use();
        o.index[p] = part.Index();
        o.candidates[p] = part.Candidates();
    }
    return o;
}

/// Many short arrays taking turns, whose lines lie far apart.
std::string ManyArrays()
{
    std::string text;
    for (int record = 0; record < 12'000; ++record)
        text += std::to_string(1000 + record % 300) + "," + std::to_string(record % 28 + 1) + "," +
                std::to_string(record % 1440 / 60 * 100 + record % 60) + "," + std::to_string(record * 7 % 60) + "\r\n";
    return text;
}

TEST_F(TimeCheckTest, FindsWhatTestingEachRecordFieldByFieldFinds)
{
    for (const std::string& bytes : {MixedRecords(7), ManyArrays()}) {
        file = std::make_unique<DataFile>(lock, nullptr, nullptr);
        std::map<int, std::vector<int>> told;
        file->OnArrayInfoChange = [&](const std::shared_ptr<ArrayIndex>& array, int flags) {
            if (array)
                told[array->Info().ArrayId()].push_back(flags);
        };
        Open(bytes);
        const auto list = file->GetArrayList();
        ASSERT_GT(list.size(), 5u);
        for (std::size_t entry = 1; entry < list.size(); ++entry) {
            const auto& array = static_cast<const ArrayIndex&>(*list[entry].index);
            // The same records through the value reader, one field at a time, then the last resolution.
            IndexLock ownLock;
            ArrayInfo reference(ownLock, array.Info().ArrayId());
            std::vector<int> flags;
            reference.OnChange = [&](int f) { flags.push_back(f); };
            reference.ValueOf = [&](std::int64_t line, int item) {
                return file->GetListValue(static_cast<int>(entry), line, item);
            };
            for (std::int64_t line = 0; line < array.Count() && !reference.Resolved(); ++line)
                reference.UpdateCandidates(line);
            reference.SetFinal(true);
            reference.ResolveCandidates();
            EXPECT_EQ(OutcomeOf(array.Info()), OutcomeOf(reference)) << "array " << list[entry].name;
            EXPECT_TRUE(support::Eventually([&] { return told[array.Info().ArrayId()] == flags; }))
                << "array " << list[entry].name << ": " << testing::PrintToString(told[array.Info().ArrayId()])
                << " against " << testing::PrintToString(flags);
        }
        if (const auto unsettled = file->FindArrayIndex(101)) {
            EXPECT_FALSE(unsettled->Info().Resolved());
            EXPECT_TRUE(file->FindArrayIndex(102)->Info().Resolved());
        }
        file->StopWork();
    }
}

} // namespace
} // namespace engine
