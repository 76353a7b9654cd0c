// The time check reads the lines of an array in blocks and parses their fields there; what it finds must be what
// reading each field through the value reader finds, line by line.
#include "engine/data_file.h"
#include "engine/index_lock.h"
#include "engine/line_fields.h"
#include "engine/time_summary.h"
#include "platform/clock.h"
#include "platform/date_time.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <random>

namespace engine {
namespace {

int ThisYear()
{
    return platform::DecodeDate(platform::Now()).year;
}

/// The guess of an array's time parts as its rules read, record by record and in doubles, with nothing done ahead
/// and nothing skipped: what the time check must come to, however it gets there.
struct PlainGuess {
    std::array<DateCandidates, 4> candidates = {Dc(1), Dc(1) | Dc(2), Dc(1) | Dc(2) | Dc(3),
                                                Dc(1) | Dc(2) | Dc(3) | Dc(4)};
    std::array<FieldUse, 4> use{};
    std::array<int, 4> index{};
    std::array<std::int64_t, 5> prev{};
    std::array<std::int64_t, 5> diff{};
    bool first = true;
    bool resolved = false;
    bool final = false;
    int tested = 0;
    /// Each notification's flags, with the records tested when it came.
    std::vector<std::pair<int, std::int64_t>> told;

    void Remove(int part, bool forward, int n)
    {
        candidates[part] = static_cast<DateCandidates>(candidates[part] & ~Dc(n));
        if (forward && part != 3 && n < 4)
            Remove(part + 1, true, n + 1);
        if (!forward && part != 0 && n > 0)
            Remove(part - 1, false, n - 1);
    }

    static bool Passes(int part, double v)
    {
        if (!std::isfinite(v) || v != std::floor(v))
            return false;
        switch (part) {
        case 0: return std::abs(v - ThisYear()) < 25;
        case 1: return v >= 1 && v <= 366;
        case 2: return v >= 0 && v <= 2400 && std::fmod(v, 100) < 60;
        default: return v >= 0 && v < 60;
        }
    }

    /// Fields 1 to 4; an empty one could not be read.
    void Update(const std::array<std::optional<double>, 4>& fields, bool following)
    {
        if (resolved)
            return;
        for (int n = 1; n <= 4; ++n) {
            const std::optional<double> v = fields[n - 1];
            // As the engine has it, a value beyond a 64-bit integer fails as one that cannot be read.
            const bool failed = !v || !(std::abs(*v) < 9.2e18);
            if (!failed) {
                const auto rounded = static_cast<std::int64_t>(std::nearbyint(*v));
                if (!first)
                    diff[n] += std::abs(prev[n] - rounded);
                prev[n] = rounded;
            }
            for (int part = 0; part < 4; ++part)
                if ((candidates[part] & Dc(n)) && (failed || !Passes(part, *v)))
                    Remove(part, true, n);
            first = false;
        }
        Resolve(following);
    }

    void SetUse(int part, FieldUse to)
    {
        if (use[part] == to)
            return;
        use[part] = to;
        candidates[part] = DcFixed;
        told.emplace_back(PartChanged, tested);
    }

    void Resolve(bool following)
    {
        if (resolved)
            return;
        ++tested;
        const bool enough = tested > 100 || final;
        if (enough) {
            const DateCandidates both = candidates[3] & candidates[2];
            for (int n = 4; n >= 0; --n)
                if (both & Dc(n))
                    Remove(2, false, n);
            for (const auto& [other, step] : {std::pair{0, 2}, std::pair{1, 1}})
                for (int n = 4; n >= 0; --n) {
                    const int m = n + step;
                    if ((candidates[2] & Dc(n)) && (candidates[other] & Dc(n)) && m <= 4 && (candidates[2] & Dc(m)) &&
                        diff[m] > 10 * diff[n] && diff[m] > 10)
                        Remove(2, false, n);
                }
        }
        int withFirst = 0;
        for (const DateCandidates part : candidates)
            withFirst += (part & Dc(1)) ? 1 : 0;
        bool changed = false;
        if ((enough || following) && withFirst == 1) {
            int n = 1;
            const auto settle = [&](int part) {
                if (candidates[part] & Dc(n)) {
                    index[part] = n++;
                    SetUse(part, FieldUse::Index);
                } else {
                    SetUse(part, FieldUse::None);
                }
            };
            settle(0);
            settle(1);
            settle(2);
            if (enough) {
                settle(3);
                resolved = true;
            }
            changed = true;
        }
        if (!resolved && candidates == std::array<DateCandidates, 4>{}) {
            resolved = true;
            changed = true;
        }
        if (changed)
            told.emplace_back(ResolutionChanged, tested);
    }
};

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
    "101,11.23,0.5,1.5,-2.5\r\n",
    "101,12.0,59.00,-0.0,2400.000\r\n",
    "101,123456789.012345,1234567890123.45,0.000000000000001,99999999999999.5\r\n",
    "101,1234567890123456.5,12.,-.5,1..2\r\n",
    "101,-,--1,1.2.3,+1.5\r\n",
    "101,2026.0000000000001,1.4999999999999999,2.5000000000000001\r\n",
    "101,1\r2,3\r\n",
    "101,1234567,12345678,-1234567.1234567,0.0000001\r\n",
    "101,2147483648,-2147483649,99999999999999.9,1\n",
    "101,5,6,7,8\n",
    "101,5,6,7,8,\"x\",1234567\r\n",
    "101,5,6,7,8,12345678901234567890123456789,\"x\"\r\n",
    "101,1,2,3,4.123456,5,6,7,8,9,10,11,12,13,14,15\r\n",
    // The ID in Windows-1252 bytes, and such bytes in a number.
    "R\xE9"
    "c\xB0,13,2343,55,11.23,-12.9\r\n",
    "101,13,23\xB0"
    "43,55,11.23\r\n",
    "101,1,2,3,4\n",
    "1,2,3,4,5\r",
    "101 \t ,13\t\t2343  55 ,, 11.23\r\n",
    "101,12345678,87654321.5,12345678.1234567,1.12345678\r\n",
    "101,123456789,12345678.12345678,-12345678.5,99999999\r\n",
    "101,9007199254740993,4294967297,2147483647.5,-2147483648.5\r\n",
    "101,13,2343,55,11.23,-12.9,34,3.0,13,2343,55,11.23,-12.9,34,\"3.0\"\r\n",
    "\t101,3,4",
};

TEST_F(TimeCheckTest, ReadsTheFieldsAsTheValueReaderDoes)
{
    std::string bytes;
    for (const std::string& line : TrickyLines)
        bytes += line;
    // And numbers of every length, near the halves and the whole numbers that the tests turn on.
    std::mt19937 random(11);
    const auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
        return text;
    };
    const std::string near[] = {"5", "49", "50", "51", "4999999", "5000001", "0", "00", "9999"};
    for (int line = 0; line < 800; ++line) {
        bytes += "101";
        for (int field = 0; field < 4; ++field) {
            // Short numbers as often as long ones: the index's threads read up to seven digits at a time.
            const int whole = std::uniform_int_distribution<int>(1, line % 8 < 4 ? 17 : 7)(random);
            bytes += (line % 3 == 0 ? ",-" : ",") + digits(whole);
            if (line % 2 == 0)
                bytes += "." + (line % 4 == 0
                                    ? near[std::uniform_int_distribution<int>(0, 8)(random)]
                                    : digits(std::uniform_int_distribution<int>(1, 16 - std::min(15, whole))(random)));
        }
        // More fields after the four, or none.
        bytes += line % 8 == 5 ? "\r\n" : ",0,0,0,0\r\n";
    }
    Open(bytes);
    const auto lines = Lines(bytes);
    ASSERT_GE(lines.size(), TrickyLines.size() + 800);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto tested = ReadTestedRecord(lines[i], ThisYear());
        if (lines[i].find('"') != std::string_view::npos) {
            EXPECT_FALSE(tested) << lines[i];
            EXPECT_FALSE(FoldedReader(ThisYear()).Read(lines[i])) << lines[i];
            continue;
        }
        ASSERT_TRUE(tested) << lines[i];
        std::array<double, 4> values{};
        for (int item = 1; item <= 4; ++item)
            values[item - 1] = file->GetListValue(0, static_cast<std::int64_t>(i), item);
        const TestedRecord expected = TestRecord(values, {}, ThisYear());
        EXPECT_EQ(tested->fails, expected.fails) << lines[i];
        EXPECT_EQ(tested->counted, expected.counted) << lines[i];
        EXPECT_EQ(tested->rounded, expected.rounded) << lines[i];
        // The shorter way of the index's threads comes to the same.
        const auto folded = FoldedReader(ThisYear()).Read(lines[i]);
        ASSERT_TRUE(folded) << lines[i];
        EXPECT_EQ(folded->fails, tested->fails) << lines[i];
        EXPECT_EQ(folded->counted, tested->counted) << lines[i];
        EXPECT_EQ(folded->rounded, tested->rounded) << lines[i];
    }
}

/// `text` as the last bytes before a page that may not be read: a byte read past the line's end faults.
class GuardedLine {
public:
    GuardedLine()
    {
        const long page = sysconf(_SC_PAGESIZE);
        page_ = static_cast<std::size_t>(page);
        void* const pages = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::runtime_error("no pages");
        pages_ = static_cast<char*>(pages);
        mprotect(pages_ + page_, page_, PROT_NONE);
    }
    ~GuardedLine() { munmap(pages_, 2 * page_); }
    GuardedLine(const GuardedLine&) = delete;
    GuardedLine& operator=(const GuardedLine&) = delete;

    std::string_view Put(const std::string& text)
    {
        char* const at = pages_ + page_ - text.size();
        std::memcpy(at, text.data(), text.size());
        return {at, text.size()};
    }

private:
    std::size_t page_ = 0;
    char* pages_ = nullptr;
};

/// Each shape of line the shorter ways read, or turn down, at the very end of the bytes it is given.
std::vector<std::string> LineShapes()
{
    std::vector<std::string> numbers = {"0", "-0", "-0.0", "0.5", "1.5", "2.5", "-2.5", ".5", "5.", "-", "--1", "+1",
                                        "1..2", "1.2.3", "-.5", "1-2", "1e3", "0x10", "12\xB0", "9999.5", "4095",
                                        "4096", "4095.5", "-4095", "2400", "59.5", "366", "2147483648",
                                        "9007199254740993", "0.0000001", "12345678.12345678", "12345678.1234567",
                                        // Only the eighth decimal tells these from whole numbers and halves.
                                        "4.00000001", "6.50000001", "6.5000001", "6.50000000"};
    for (int length = 1; length <= 16; ++length) {
        std::string digits;
        for (int i = 0; i < length; ++i)
            digits += static_cast<char>('1' + (i * 7 + length) % 9);
        numbers.push_back(digits);
        numbers.push_back("-" + digits);
        numbers.push_back("7." + digits);
        numbers.push_back(digits + ".5");
        numbers.push_back(digits.substr(0, (length + 1) / 2) + "." + digits.substr((length + 1) / 2));
    }
    const std::string separators[] = {",", " ", "\t", ",,", " \t ", ", "};
    const std::string ends[] = {"", "\n", "\r", "\r\n"};
    const std::string tails[] = {"", ",34,3.0", ",12345678901234567890123"};
    std::vector<std::string> lines;
    for (const std::string& number : numbers)
        for (int field = 0; field < 4; ++field)
            for (std::size_t kind = 0; kind < std::size(separators); ++kind) {
                std::array<std::string, 4> fields = {"13", "2343", "55", "11.23"};
                fields[static_cast<std::size_t>(field)] = number;
                const std::string& separator = separators[kind];
                std::string line = kind % 2 ? "R\xE9"
                                              "c\xB0"
                                            : "101";
                for (const std::string& text : fields)
                    line += separator + text;
                lines.push_back(line + tails[kind % 3] + ends[(kind + static_cast<std::size_t>(field)) % 4]);
            }
    // A single separator of each kind after the ID: with one kind missed, the numbers would be read one field on.
    for (const char* const separator : {",", " ", "\t", "\r", "\n"})
        lines.push_back(std::string("101") + separator + "13,2343,55,11.23,-12.9,34\r\n");
    // Every length of a few lines, with every end, and a quote at every place in them.
    for (const std::string& base : {std::string("101,13,2343,55,11.23,-12.9,34,3.0"), std::string("1,2,3,4,5"),
                                    std::string("101,1234567,-7654321,12345678.5,1.25,0")})
        for (std::size_t length = 1; length <= base.size(); ++length) {
            for (const std::string& end : ends)
                lines.push_back(base.substr(0, length) + end);
            lines.push_back(base.substr(0, length - 1) + "\"" + base.substr(length) + "\r\n");
        }
    return lines;
}

TEST(FoldedReader, ReadsEveryShapeOfLineAsTheExactWayDoes)
{
    // With the processor's vectors and without, as one that has none reads.
    const FoldedReader readers[] = {FoldedReader(ThisYear()), FoldedReader(ThisYear(), false)};
    GuardedLine guarded;
    for (const std::string& text : LineShapes()) {
        const std::string_view line = guarded.Put(text);
        const auto exact = ReadTestedRecord(line, ThisYear());
        const bool quoted = text.find('"') != std::string::npos;
        for (const FoldedReader& reader : readers)
            for (const bool quoteFree : {false, true}) {
                if (quoteFree && quoted)
                    continue;
                TestedRecord folded;
                ASSERT_EQ(reader.Read(line, folded, quoteFree), exact.has_value()) << text;
                if (!exact)
                    continue;
                EXPECT_EQ(folded.fails, exact->fails) << text;
                EXPECT_EQ(folded.counted, exact->counted) << text;
                EXPECT_EQ(folded.rounded, exact->rounded) << text;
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
    std::int64_t tested;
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

Outcome OutcomeOf(const PlainGuess& plain)
{
    return {plain.resolved, plain.tested, {plain.diff[1], plain.diff[2], plain.diff[3], plain.diff[4]},
            plain.use,      plain.index,  plain.candidates};
}

/// Fields 1 to 4 of one record; an empty one cannot be read.
using Record = std::array<std::optional<double>, 4>;

/// Records of one array of a kind that takes the guess another way.
std::vector<Record> RecordsOfKind(int kind, std::mt19937& random)
{
    const auto draw = [&](int low, int high) { return double(std::uniform_int_distribution<int>(low, high)(random)); };
    const int year = ThisYear();
    std::vector<Record> records;
    const int count = kind == 4 ? draw(1, 100) : draw(101, 5000);
    // A day that passes the test of hours and minutes, or one that passes no other test.
    const double day = draw(0, 1) ? 155 : 170;
    for (int i = 0; i < count; ++i) {
        const double hm = double(i / 60 % 24 * 100 + i % 60);
        switch (kind) {
        case 0: records.push_back({year, 155, hm, double(i % 60)}); break;                // ordered, a year
        case 1: records.push_back({day + i / 1440, hm, double(i * 7 % 60), 12.5}); break; // no year
        case 2:                                                                           // in no order
            records.push_back({draw(1, 31), draw(0, 23) * 100 + draw(0, 59), draw(0, 59), draw(0, 999) + 0.25});
            break;
        case 3: { // in no order, and now and then a field that fails
            Record record{draw(1, 31), draw(0, 23) * 100 + draw(0, 59), draw(0, 59), draw(0, 9)};
            if (draw(0, 99) < 3) {
                const auto field = static_cast<std::size_t>(draw(0, 3));
                const double odd[] = {-3, 12.5, 1e19, std::nan(""), 400, 2500, 0};
                record[field] = draw(0, 7) == 7 ? std::nullopt : std::optional(odd[int(draw(0, 6))]);
            }
            records.push_back(record);
            break;
        }
        case 4: records.push_back({year, 155, hm, double(i % 60)}); break; // fewer than 101
        case 5: {                                                          // small numbers, the changes decide
            const double slow = double(i / 400 % 50);
            records.push_back({slow, double(i / 20 % 60), double(i % 60), draw(0, 1) ? slow : draw(0, 59)});
            break;
        }
        case 6: records.push_back({year, 155, 1230, 15}); break; // all alike
        default: {                                               // settled candidates, then a field that fails far on
            Record record{year, 100 + double(i / 1000), hm, double(i % 60)};
            if (i == count - 3 - int(draw(0, 50)))
                record[static_cast<std::size_t>(draw(0, 3))] = draw(0, 1) ? 7000.0 : 0.5;
            records.push_back(record);
        }
        }
    }
    return records;
}

TEST(TimeGuess, TestingRecordsInRunsComesToWhatThePlainRulesComeTo)
{
    const int year = ThisYear();
    for (int kind = 0; kind <= 7; ++kind)
        for (const bool following : {false, true})
            for (std::uint32_t seed = 0; seed < 6; ++seed) {
                std::mt19937 random(seed * 31 + static_cast<std::uint32_t>(kind));
                const std::vector<Record> records = RecordsOfKind(kind, random);
                PlainGuess plain;
                for (const Record& record : records)
                    plain.Update(record, following);
                plain.final = true;
                plain.Resolve(false);

                IndexLock lock;
                ArrayInfo info(lock, 101);
                bool followed = following;
                info.IsFollowing = [&] { return followed; };
                info.ValueOf = [&](std::int64_t line, int item) {
                    const std::optional<double> value = records[static_cast<std::size_t>(line)][item - 1];
                    if (!value)
                        throw platform::Exception("unreadable");
                    return *value;
                };
                std::vector<std::pair<int, std::int64_t>> told;
                info.OnChange = [&](int flags) { told.emplace_back(flags, info.Tested()); };
                TestedRecords tested;
                for (const Record& record : records) {
                    std::array<double, 4> values{};
                    std::array<bool, 4> failed{};
                    for (int n = 0; n < 4; ++n) {
                        values[n] = record[n].value_or(0);
                        failed[n] = !record[n];
                    }
                    tested.Add(TestRecord(values, failed, year));
                }
                // Runs of any length, and now and then a record read through the value reader.
                for (std::size_t at = 0; at < records.size();) {
                    if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
                        info.UpdateCandidates(static_cast<std::int64_t>(at++));
                        continue;
                    }
                    const std::size_t to =
                        std::min(records.size(), at + std::uniform_int_distribution<std::size_t>(1, 3000)(random));
                    info.UpdateCandidates(tested, at, to);
                    at = to;
                }
                followed = false;
                info.SetFinal(true);
                info.ResolveCandidates();
                const std::string what =
                    "kind " + std::to_string(kind) + (following ? ", followed" : "") + ", seed " + std::to_string(seed);
                EXPECT_EQ(OutcomeOf(info), OutcomeOf(plain)) << what;
                EXPECT_EQ(told, plain.told) << what;
            }
}

/// A field as the file holds it, and the value that the value reader finds in it.
struct Field {
    std::string text;
    double value;
};

/// Fields of a record of the kind that takes the guess, and the stretches folded from it, another way.
std::array<Field, 4> FieldsOfKind(int kind, int i, int count, std::mt19937& random)
{
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto whole = [](std::int64_t v) { return Field{std::to_string(v), double(v)}; };
    const auto half = [](int v) { return Field{std::to_string(v) + ".5", v + 0.5}; };
    const int year = ThisYear();
    const int hm = i / 60 % 24 * 100 + i % 60;
    switch (kind) {
    case 0: return {whole(year), whole(155), whole(hm), whole(i % 60)}; // ordered: settles on the 101st
    case 1: {                                                           // in no order: never settles
        const std::string fraction = std::to_string(draw(11, 13)) + "." + std::to_string(draw(10, 99));
        return {whole(draw(1, 31)), whole(draw(0, 23) * 100 + draw(0, 59)), whole(draw(0, 59)),
                Field{fraction, std::stod(fraction)}};
    }
    case 2: { // in no order, and a field that fails at a record far on
        std::array<Field, 4> fields{whole(draw(1, 31)), whole(draw(0, 23) * 100 + draw(0, 59)), whole(draw(0, 59)),
                                    half(draw(0, 99))};
        if (i == count / 2 + 7)
            fields[0] = whole(500);
        return fields;
    }
    case 3: { // Day and Hour/Minute share field 1, and the changes decide: the comparison turns true inside a
              // stretch, in a burst of changes of field 2, and false again after it
        // Field 1 a day that is a time as well, field 2 a time that is no day, field 3 seconds.
        const bool burst = i >= 3900 && i < 4200;
        const int day = burst ? 105 : i >= 4200 && i < 4800 ? 100 + 100 * draw(0, 2) + draw(0, 59) : 100 + draw(0, 9);
        return {whole(day), whole(burst && i % 2 ? 2359 : 1000), whole(draw(0, 59)), half(1)};
    }
    case 4: return {whole(year), whole(155), whole(hm), whole(i % 60)}; // fewer than 101
    case 5: { // negative values, values past the Integer range, and fields not of the usual shape
        const int odd = draw(0, 2999);
        std::array<Field, 4> fields{whole(draw(1, 31)), whole(draw(-2359, 2359)), whole(draw(0, 59)), half(2)};
        if (odd == 0)
            fields[1] = whole(std::int64_t{3'000'000'000} + draw(0, 9));
        else if (odd == 1)
            fields[2] = Field{std::to_string(odd + 3) + "e1", (odd + 3) * 10.0};
        else if (odd == 2)
            fields[0] = Field{"01+" + std::to_string(i % 31 + 1), double(i % 31 + 1)};
        else if (odd == 3)
            fields[1] = Field{"1e19", 1e19}; // no 64-bit integer: the field does not count
        return fields;
    }
    default: return {whole(year), whole(100 + i / 1000), whole(hm), whole(i % 60)}; // all alike but for the day
    }
}

/// Hands `text` to `builder` in blocks of `blockSize`, each line given out with the block in which it begins, as the
/// scanner finds its start; `afterBlock(at)` is called after the block at `at`.
template <typename AfterBlock>
void AddInBlocks(StretchBuilder& builder, std::string_view text, const std::vector<ScannedLine>& lines,
                 std::size_t blockSize, AfterBlock afterBlock)
{
    std::size_t next = 0;
    for (std::size_t at = 0; at < text.size(); at += blockSize) {
        const std::size_t size = std::min(blockSize, text.size() - at);
        std::vector<ScannedLine> ended;
        while (next < lines.size() && static_cast<std::size_t>(lines[next].start) < at + size)
            ended.push_back(lines[next++]);
        builder.Add(text.substr(at, size), static_cast<std::int64_t>(at), ended);
        afterBlock(at);
    }
}

TEST(TimeGuess, AQuoteAnywhereInALineEndsTheFoldedStretch)
{
    // 2000 usual lines, one that holds a quote, 2000 more: the quoted line is read by the check, so it ends the
    // first stretch and the second begins after it. Fed in blocks of every size, so that the quoted line lies inside
    // a block, begins in one block and ends in the next, or is a block of its own.
    const std::string quoted[] = {"101,5,1230,15,11.5,\"x\"\n", "101,5,1230,15,11.5,7,8,9,10,11,12,13,14,15,\"x\"\n",
                                  "1\"01,5,1230,15,11.5\n", "1\"01,5,1230,15,11.5,7,8,9,10,11,12,13,14,15\n",
                                  "101,5,1230,15,11.5,\"\n"};
    for (const std::string& odd : quoted)
        for (const std::size_t blockSize : {std::size_t{7}, std::size_t{40}, std::size_t{4096}, std::size_t{1} << 20}) {
            std::string text;
            std::vector<ScannedLine> lines;
            for (int i = 0; i < 4001; ++i) {
                lines.push_back({static_cast<std::int64_t>(text.size()), 101, true});
                text +=
                    i == 2000 ? odd : "101," + std::to_string(i % 28 + 1) + "," + std::to_string(i % 2400) + ",7,1.5\n";
            }
            StretchBuilder builder(ThisYear());
            builder.Begin();
            AddInBlocks(builder, text, lines, blockSize, [](std::size_t) {});
            const std::vector<TimeStretch> stretches = builder.Finish();
            const std::string what = odd + " in blocks of " + std::to_string(blockSize);
            ASSERT_EQ(stretches.size(), 2u) << what;
            EXPECT_EQ(stretches[0].count, 2000) << what;
            EXPECT_EQ(stretches[0].lastStart, lines[1999].start) << what;
            EXPECT_EQ(stretches[1].count, 2000) << what;
            EXPECT_EQ(stretches[1].firstStart, lines[2001].start) << what;
        }
}

/// What a stretch of records [from, to) comes to, folded the plain way: each record after another.
TimeStretch FoldedPlainly(const TestedRecords& records, std::size_t from, std::size_t to)
{
    TimeStretch stretch;
    stretch.count = static_cast<std::int64_t>(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const TestedRecord record = records.At(i);
        stretch.fails |= record.fails;
        for (int n = 1; n <= 4; ++n) {
            if (i == from)
                stretch.first[n] = record.rounded[n - 1];
            else
                stretch.changes[n] += std::abs(record.rounded[n - 1] - stretch.last[n]);
            stretch.last[n] = record.rounded[n - 1];
        }
        for (std::size_t pair = 0; pair < ComparedFields.size(); ++pair)
            stretch.peaks[pair] = std::max(stretch.peaks[pair], stretch.changes[ComparedFields[pair][0]] -
                                                                    10 * stretch.changes[ComparedFields[pair][1]]);
    }
    return stretch;
}

TEST(FoldedReader, ReadsALineWhereItLiesAsFromACopy)
{
    // Each shape amid bytes that would carry its numbers on, were they taken for its own: digits, signs and points
    // right before it and right after it.
    const std::string fillers[] = {"0123456789", "-.9-.9", "\n\n", "5", "12\n", ".5,", "0,"};
    const FoldedReader readers[] = {FoldedReader(ThisYear()), FoldedReader(ThisYear(), false)};
    std::size_t kind = 0;
    for (const std::string& text : LineShapes())
        for (const std::string& filler : fillers) {
            if (text.find('"') != std::string::npos)
                continue;
            const auto exact = ReadTestedRecord(text, ThisYear());
            ++kind;
            std::string around;
            const std::size_t before = 8 + kind % 9;
            while (around.size() < before)
                around += filler;
            around.resize(before);
            around += text;
            for (std::size_t after = 0; after < 48; ++after)
                around += filler[after % filler.size()];
            const std::string_view line = std::string_view(around).substr(before, text.size());
            for (const FoldedReader& reader : readers) {
                TestedRecord folded;
                ASSERT_EQ(reader.Read(line, around, folded, true), exact.has_value()) << text;
                if (!exact)
                    continue;
                EXPECT_EQ(folded.fails, exact->fails) << text;
                EXPECT_EQ(folded.counted, exact->counted) << text;
                EXPECT_EQ(folded.rounded, exact->rounded) << text;
            }
        }
}

TEST(FoldedReader, FoldingUsualLinesAtOnceComesToFoldingEachRecord)
{
    // Usual lines of numbers of every sign, length and fraction, halves among them, with now and then a line that
    // the usual way does not take; folded in runs of any length, as the index's threads hand them over.
    std::mt19937 random(7);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto number = [&] {
        std::string text = draw(0, 4) == 0 ? "-" : "";
        const int length = draw(0, 3) == 0 ? draw(1, 8) : draw(1, 4);
        for (int i = 0; i < length; ++i)
            text += static_cast<char>('0' + draw(0, 9));
        if (draw(0, 2) == 0) {
            text += draw(0, 3) == 0 ? ".5" : "." + std::to_string(draw(0, 99));
        }
        return text;
    };
    // Lines of other shapes, and one that only looks odd: separators in a row are one.
    const std::pair<const char*, bool> odd[] = {
        {"101,1,2,3\n", false}, {"101,1e3,2,3,4\n", false}, {"101,1,2,3,123456789\n", false}, {"101,1,,2,3,4\n", true}};
    std::string block;
    std::vector<ScannedLine> lines;
    // The lines that the usual way reads: their four numbers in their first 32 bytes, no sign before eight digits.
    std::vector<bool> usual;
    for (int i = 0; i < 4000; ++i) {
        lines.push_back({static_cast<std::int64_t>(block.size()), 101, true});
        if (draw(0, 60) == 0) {
            const auto& [text, readable] = odd[draw(0, 3)];
            block += text;
            usual.push_back(readable);
            continue;
        }
        std::string line = "101";
        bool signedEight = false;
        for (int field = 0; field < 4; ++field) {
            const std::string text = number();
            signedEight |= text[0] == '-' && std::min(text.find_first_not_of("0123456789", 1), text.size()) == 9;
            line += (draw(0, 5) == 0 ? " " : ",") + text;
        }
        usual.push_back(line.size() < 32 && !signedEight);
        block += line + (draw(0, 1) ? ",7\r\n" : "\n");
    }
    const auto lineAt = [&](std::size_t i) {
        const std::int64_t end = i + 1 < lines.size() ? lines[i + 1].start : std::int64_t(block.size());
        return std::string_view(block).substr(static_cast<std::size_t>(lines[i].start),
                                              static_cast<std::size_t>(end - lines[i].start));
    };
    const FoldedReader reader(ThisYear());
    TestedRecords records;
    for (std::size_t i = 0; i < lines.size(); ++i)
        records.Add(ReadTestedRecord(lineAt(i), ThisYear()).value_or(TestedRecord{}));
    std::int64_t folded = 0;
    // A stretch begun at `from` and folded up to `at`.
    TimeStretch stretch;
    std::size_t from = 0;
    const auto compare = [&](std::size_t at) {
        if (at == from)
            return;
        const TimeStretch plainly = FoldedPlainly(records, from, at);
        ASSERT_EQ(stretch.count, plainly.count) << from;
        EXPECT_EQ(stretch.firstStart, lines[from].start) << from;
        EXPECT_EQ(stretch.lastStart, lines[at - 1].start) << from;
        EXPECT_EQ(stretch.lastEnd, lines[at - 1].start + std::int64_t(lineAt(at - 1).size())) << from;
        EXPECT_EQ(stretch.fails, plainly.fails) << from;
        EXPECT_EQ(stretch.first, plainly.first) << from;
        EXPECT_EQ(stretch.last, plainly.last) << from;
        EXPECT_EQ(stretch.changes, plainly.changes) << from;
        // The pairs with field 0 are the folding's to write as a stretch closes.
        for (std::size_t pair = 0; pair < ComparedFields.size(); ++pair) {
            if (ComparedFields[pair][1] != 0) {
                EXPECT_EQ(stretch.peaks[pair], plainly.peaks[pair]) << from << ", pair " << pair;
            }
        }
    };
    for (std::size_t at = 0; at < lines.size();) {
        // A run of up to a few lines, the rest of the file's lines beyond it.
        const std::size_t runEnd = std::min(lines.size(), at + static_cast<std::size_t>(draw(1, 9)));
        const std::int64_t end = runEnd < lines.size() ? lines[runEnd].start : std::int64_t(block.size());
        const std::span<const ScannedLine> run(lines.data() + at, runEnd - at);
        std::size_t k = 0;
        while (k < run.size()) {
            const std::size_t to = reader.FoldUsual(run, k, end, block, 0, stretch);
            folded += static_cast<std::int64_t>(to - k);
            k = to;
            if (k == run.size())
                break;
            // A line not folded ends the stretch; only a line of another shape, or near the block's ends, is one.
            const std::size_t line = at + k;
            EXPECT_TRUE(!usual[line] || lines[line].start < 8 || lines[line].start + 40 > std::int64_t(block.size()))
                << lineAt(line);
            compare(line);
            stretch.count = 0;
            from = line + 1;
            ++k;
        }
        at = runEnd;
    }
    compare(lines.size());
    // And every usual line away from the block's ends is folded.
    std::int64_t wanted = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        wanted += usual[i] && lines[i].start >= 8 && lines[i].start + 40 <= std::int64_t(block.size()) ? 1 : 0;
    EXPECT_EQ(folded, wanted);
    EXPECT_GT(wanted, 3000);
}

/// The IDs from `first` to `last`.
std::vector<int> Ids(int first, int last)
{
    std::vector<int> ids(static_cast<std::size_t>(last - first + 1));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

TEST(TimeGuess, TheFoldingOfASegmentGivesUpWhereNoStretchCanComeOfItAndTakesUpALongArrayAgain)
{
    // One segment of usual lines, fed in blocks of 64 KiB as the index's threads feed theirs. `arrays(i)`: the array
    // of line i.
    struct Case {
        const char* what;
        int lines;
        std::function<int(int)> arrays;
        /// Whether the folding has stopped after the first block.
        bool stoppedEarly;
        /// The arrays of the stretches, which hold all of their lines from the first that they hold.
        std::vector<int> stretches;
    };
    const Case cases[] = {
        {"every line its own array", 60'000, [](int i) { return i + 1; }, true, {}},
        {"two hundred arrays in turn", 60'000, [](int i) { return 101 + i % 200; }, true, {}},
        {"twenty arrays in turn", 25'000 * 20, [](int i) { return 101 + i % 20; }, false, Ids(101, 120)},
        // More than are followed at once: the first found are, each of its 600 lines.
        {"a hundred arrays in turn", 60'000, [](int i) { return 101 + i % 100; }, false, Ids(101, 132)},
        {"lines of arrays of their own, then one long array",
         30'000,
         [](int i) { return i < 10'000 ? 1'000'000 + i : 7; },
         true,
         {7}},
        {"one long array, then lines of arrays of their own",
         30'000,
         [](int i) { return i < 10'000 ? 7 : 1'000'000 + i; },
         false,
         {7}},
        // Ten lines of array 7 after each 600 of their own, six times, then the array alone: the folding stops
        // with a stretch of array 7 open, misses its next lines, and takes it up again later.
        {"an array now and then among many, then long",
         10'000,
         [](int i) { return i >= 6 * 610 || i % 610 >= 600 ? 7 : 1'000'000 + i; },
         true,
         {7}},
    };
    for (const Case& c : cases) {
        std::string text;
        std::vector<ScannedLine> lines;
        for (int i = 0; i < c.lines; ++i) {
            lines.push_back({static_cast<std::int64_t>(text.size()), c.arrays(i), true});
            text += std::to_string(c.arrays(i)) + "," + std::to_string(i % 28 + 1) + "," +
                    std::to_string(i / 7 % 2400) + ",7,1.5\n";
        }
        StretchBuilder builder(ThisYear());
        builder.Begin();
        builder.SetEnd(static_cast<std::int64_t>(text.size()));
        AddInBlocks(builder, text, lines, std::size_t{64} << 10, [&](std::size_t at) {
            if (at == 0) {
                EXPECT_EQ(!builder.Folding(), c.stoppedEarly) << c.what;
            }
        });
        const std::vector<TimeStretch> stretches = builder.Finish();
        std::vector<int> arrays;
        for (const TimeStretch& stretch : stretches) {
            arrays.push_back(stretch.arrayId);
            // The stretch holds every line of its array from its first to the last of the segment.
            const auto first = std::find_if(lines.begin(), lines.end(),
                                            [&](const ScannedLine& line) { return line.start == stretch.firstStart; });
            ASSERT_NE(first, lines.end()) << c.what;
            const auto count = std::count_if(first, lines.end(),
                                             [&](const ScannedLine& line) { return line.arrayId == stretch.arrayId; });
            EXPECT_EQ(stretch.count, count) << c.what << ", array " << stretch.arrayId;
            const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                           [&](const ScannedLine& line) { return line.arrayId == stretch.arrayId; });
            EXPECT_EQ(stretch.lastStart, last->start) << c.what;
        }
        std::sort(arrays.begin(), arrays.end());
        EXPECT_EQ(arrays, c.stretches) << c.what;
    }
    // Where the segment's end is not known, only the lines that find no slot stop the folding: many arrays in a row.
    for (const bool many : {true, false}) {
        std::string text;
        std::vector<ScannedLine> lines;
        for (int i = 0; i < 4000; ++i) {
            const int array = many ? 1000 + i : 101 + i % 20;
            lines.push_back({static_cast<std::int64_t>(text.size()), array, true});
            text += std::to_string(array) + "," + std::to_string(i % 28 + 1) + ",100,7,1.5\n";
        }
        StretchBuilder builder(ThisYear());
        builder.Begin();
        builder.Add(text, 0, lines);
        EXPECT_EQ(builder.Folding(), !many);
    }
}

TEST(TimeGuess, TheFirstSegmentsStretchesBeginWhereTheCheckMayPassThem)
{
    // The check tests an array's first records one by one, and the one after them, whatever a stretch holds: the
    // first segment's stretch of an array that never settles begins after those, so that the check passes the rest
    // of the segment rather than reading it.
    const int year = ThisYear();
    std::mt19937 random(3);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::string text;
    std::vector<ScannedLine> lines;
    for (int i = 0; i < 20'000; ++i) {
        const int array = draw(0, 4) == 0 ? 102 : 101;
        lines.push_back({static_cast<std::int64_t>(text.size()), array, true});
        text += std::to_string(array) + "," + std::to_string(draw(1, 31)) + "," +
                std::to_string(draw(0, 23) * 100 + draw(0, 59)) + "," + std::to_string(draw(0, 59)) + "," +
                std::to_string(draw(0, 99)) + ".5\n";
    }
    TimeSummaries summaries;
    StretchBuilder builder(year, &summaries);
    builder.Begin(true);
    builder.SetEnd(static_cast<std::int64_t>(text.size()));
    AddInBlocks(builder, text, lines, std::size_t{64} << 10, [](std::size_t) {});
    summaries.Add(builder.Finish());
    for (const int id : {101, 102}) {
        std::vector<std::int64_t> starts;
        TestedRecords tested;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].arrayId != id)
                continue;
            const std::int64_t end = i + 1 < lines.size() ? lines[i + 1].start : std::int64_t(text.size());
            starts.push_back(lines[i].start);
            tested.Add(*ReadTestedRecord(std::string_view(text).substr(static_cast<std::size_t>(lines[i].start),
                                                                       static_cast<std::size_t>(end - lines[i].start)),
                                         year));
        }
        const auto skipped = static_cast<std::size_t>(ArrayInfo::TestedOneByOne + 1);
        const TimeSummaries::Found atFirst = summaries.Find(id, starts[0]);
        EXPECT_FALSE(atFirst.stretch) << id;
        EXPECT_EQ(atFirst.next, starts[skipped]) << id;

        IndexLock lock;
        ArrayInfo info(lock, id);
        EXPECT_EQ(info.UpdateCandidates(tested, 0, skipped), skipped);
        ASSERT_FALSE(info.Resolved()) << id;
        const TimeSummaries::Found found = summaries.Find(id, starts[skipped]);
        ASSERT_TRUE(found.stretch) << id;
        EXPECT_EQ(found.stretch->count, static_cast<std::int64_t>(starts.size() - skipped)) << id;
        EXPECT_TRUE(info.PassStretch(*found.stretch)) << id;
        // Passing it comes to what testing its records one by one comes to.
        ArrayInfo plain(lock, id);
        plain.UpdateCandidates(tested, 0, tested.Size());
        EXPECT_EQ(info.Tested(), plain.Tested()) << id;
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(info.Diff(n), plain.Diff(n)) << id << ", field " << n;
        EXPECT_FALSE(plain.Resolved()) << id;
    }
}

/// How the arrays of a file folded by the index take turns.
enum class Turns {
    /// In runs of one to a few hundred lines.
    Runs,
    /// The same, with bursts of lines that are each an array of their own between them, a few of the others among
    /// them, and now and then a run of thousands: many arrays give way to a long one inside a segment.
    Counter,
    /// Twenty arrays, a line each in turn.
    RoundRobin,
};

TEST(TimeGuess, PassingFoldedStretchesComesToWhatThePlainRulesComeTo)
{
    // Arrays of every kind interleaved in one file, folded as the index's threads fold them: in blocks of any size
    // and segments cut anywhere, also inside an array's run. Then each array is checked as the time check does it,
    // passing the stretches it may pass and reading the others record by record.
    const int year = ThisYear();
    const char* const ends[] = {"\r\n", "\n", "\r"};
    std::int64_t passedWhileCompared = 0;
    for (const Turns turns : {Turns::Runs, Turns::Counter, Turns::RoundRobin})
        for (std::uint32_t seed = 0; seed < (turns == Turns::Runs ? 8u : 2u); ++seed)
            for (const bool following : {false, true}) {
                std::mt19937 random(seed);
                const auto draw = [&](int low, int high) {
                    return std::uniform_int_distribution<int>(low, high)(random);
                };
                struct Line {
                    int array;
                    std::int64_t start;
                    std::array<Field, 4> fields;
                };
                std::vector<Line> lines;
                std::string text;
                // Kinds 0 to 6 are arrays 101 to 107; in a round robin, 108 to 120 are more of kind 1.
                const int kinds = turns == Turns::RoundRobin ? 20 : 7;
                std::vector<int> counts(kinds);
                for (int kind = 0; kind < kinds; ++kind)
                    counts[kind] =
                        kind == 4 ? draw(1, 100) : draw(kind == 1 || kind == 3 || kind == 5 ? 8000 : 3000, 12000);
                std::vector<int> made(kinds);
                const char* const end = ends[seed % 3];
                const auto add = [&](int array, int kind, int i, int count) {
                    Line line{array, static_cast<std::int64_t>(text.size()), FieldsOfKind(kind, i, count, random)};
                    text += std::to_string(line.array);
                    for (const Field& field : line.fields)
                        text += "," + field.text;
                    text += std::string(",") + std::to_string(draw(0, 99999)) + end;
                    lines.push_back(line);
                };
                const auto addOfKind = [&](int kind) {
                    add(101 + kind, kind < 7 ? kind : 1, made[kind], counts[kind]);
                    ++made[kind];
                };
                int counted = 0;
                for (int left = std::accumulate(counts.begin(), counts.end(), 0); left > 0;) {
                    if (turns == Turns::RoundRobin) {
                        for (int kind = 0; kind < kinds; ++kind)
                            if (made[kind] < counts[kind]) {
                                addOfKind(kind);
                                --left;
                            }
                        continue;
                    }
                    if (turns == Turns::Counter && draw(0, 2) == 0)
                        for (int run = draw(1, 3000); run > 0; --run) {
                            // Now and then a line of the others among them.
                            const int among = draw(0, 199) == 0 ? draw(0, kinds - 1) : kinds;
                            if (among < kinds && made[among] < counts[among]) {
                                addOfKind(among);
                                --left;
                            } else {
                                add(1'000'000 + counted++, 0, 0, 1);
                            }
                        }
                    const int kind = draw(0, kinds - 1);
                    const int most = turns == Turns::Counter && draw(0, 4) == 0 ? 3000 : draw(0, 3) ? 400 : 3;
                    for (int run = draw(1, most); run > 0 && made[kind] < counts[kind]; --run, --left)
                        addOfKind(kind);
                }
                // The scan: segments at random line starts, each fed in blocks of random sizes; most are told
                // where they end, as the index's threads tell them.
                std::vector<ScannedLine> scanned;
                std::int64_t passedNeverSettling = 0;
                for (const Line& line : lines)
                    scanned.push_back({line.start, line.array, true});
                TimeSummaries summaries;
                StretchBuilder builder(year);
                const int longest = turns == Turns::RoundRobin ? 60000 : 20000;
                for (std::size_t first = 0; first < scanned.size();) {
                    const std::size_t last =
                        std::min(scanned.size(), first + static_cast<std::size_t>(draw(1, longest)));
                    const std::int64_t from = scanned[first].start;
                    const std::int64_t to = last < scanned.size() ? scanned[last].start : std::int64_t(text.size());
                    builder.Begin();
                    if (draw(0, 3) > 0)
                        builder.SetEnd(to);
                    std::size_t next = first;
                    for (std::int64_t at = from; at < to;) {
                        const std::int64_t size =
                            std::min<std::int64_t>(to - at, draw(1, 3) == 1 ? draw(1, 40) : draw(1, 70000));
                        // The lines that end in the block: those whose next line starts in it, or the segment's last.
                        std::vector<ScannedLine> ended;
                        while (next < last && (next + 1 < last ? scanned[next + 1].start : to) <= at + size)
                            ended.push_back(scanned[next++]);
                        builder.Add(
                            std::string_view(text).substr(static_cast<std::size_t>(at), static_cast<std::size_t>(size)),
                            at, ended);
                        at += size;
                    }
                    summaries.Add(builder.Finish());
                    first = last;
                }

                // The lines that are each an array of their own make no stretch.
                for (const Line& line : lines)
                    if (line.array >= 1'000'000) {
                        EXPECT_FALSE(summaries.Find(line.array, line.start).stretch) << line.array;
                    }
                for (int kind = 0; kind < kinds; ++kind) {
                    const int id = 101 + kind;
                    std::vector<const Line*> mine;
                    for (const Line& line : lines)
                        if (line.array == id)
                            mine.push_back(&line);
                    const auto lineEnd = [&](const Line* line) {
                        const auto at = static_cast<std::size_t>(line - lines.data()) + 1;
                        return at < lines.size() ? lines[at].start : std::int64_t(text.size());
                    };
                    PlainGuess plain;
                    for (const Line* line : mine)
                        plain.Update({line->fields[0].value, line->fields[1].value, line->fields[2].value,
                                      line->fields[3].value},
                                     following);
                    plain.final = true;
                    plain.Resolve(false);

                    IndexLock lock;
                    ArrayInfo info(lock, id);
                    bool followed = following;
                    info.IsFollowing = [&] { return followed; };
                    info.ValueOf = [&](std::int64_t line, int item) {
                        return mine[static_cast<std::size_t>(line)]->fields[item - 1].value;
                    };
                    std::vector<std::pair<int, std::int64_t>> told;
                    info.OnChange = [&](int flags) { told.emplace_back(flags, info.Tested()); };
                    TestedRecords tested;
                    for (const Line* line : mine) {
                        const auto bytes =
                            std::string_view(text).substr(static_cast<std::size_t>(line->start),
                                                          static_cast<std::size_t>(lineEnd(line) - line->start));
                        tested.Add(*ReadTestedRecord(bytes, year));
                    }
                    std::int64_t passed = 0;
                    for (std::size_t at = 0; at < mine.size() && !info.Resolved();) {
                        const TimeSummaries::Found found = summaries.Find(id, mine[at]->start);
                        std::size_t to = mine.size();
                        if (found.stretch) {
                            const TimeStretch& stretch = *found.stretch;
                            to = at + static_cast<std::size_t>(stretch.count);
                            ASSERT_LE(to, mine.size());
                            EXPECT_EQ(stretch.lastStart, mine[to - 1]->start);
                            EXPECT_EQ(stretch.lastEnd, lineEnd(mine[to - 1]));
                            // What the check is told of the stretch is what its records come to: a summary that
                            // says more than they do would pass over less, which no outcome shows.
                            const TimeStretch plainly = FoldedPlainly(tested, at, to);
                            EXPECT_EQ(stretch.fails, plainly.fails);
                            EXPECT_EQ(stretch.first, plainly.first);
                            EXPECT_EQ(stretch.last, plainly.last);
                            EXPECT_EQ(stretch.changes, plainly.changes);
                            EXPECT_EQ(stretch.peaks, plainly.peaks);
                            if (info.PassStretch(stretch)) {
                                passed += stretch.count;
                                at = to;
                                continue;
                            }
                        } else if (found.next >= 0) {
                            while (to > at + 1 && mine[to - 1]->start >= found.next)
                                --to;
                        }
                        info.UpdateCandidates(tested, at, to);
                        at = to;
                    }
                    followed = false;
                    info.SetFinal(true);
                    info.ResolveCandidates();
                    const std::string what = "turns " + std::to_string(static_cast<int>(turns)) + ", seed " +
                                             std::to_string(seed) + (following ? ", followed" : "") + ", array " +
                                             std::to_string(id) + ", passed " + std::to_string(passed);
                    EXPECT_EQ(OutcomeOf(info), OutcomeOf(plain)) << what;
                    EXPECT_EQ(told, plain.told) << what;
                    if (kind == 1 || kind > 6)
                        passedNeverSettling += passed;
                    if (kind == 3)
                        passedWhileCompared += passed;
                }
                // The arrays that never settle are passed over, beyond their first stretch, where they were
                // followed.
                EXPECT_GT(passedNeverSettling, 0) << static_cast<int>(turns) << ", seed " << seed;
            }
    // Stretches are passed where a comparison of the changes might turn true, and does not.
    EXPECT_GT(passedWhileCompared, 0);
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

/// Hundreds of arrays taking turns, each with more records than settle an array, and a few of each in every window
/// of lines that the check reads together.
std::string ManyLongArrays()
{
    std::string text;
    for (int record = 0; record < 66'000; ++record) {
        const int turn = record / 600;
        text += std::to_string(2000 + record % 600) + "," + std::to_string(turn % 28 + 1) + "," +
                std::to_string(turn % 1440 / 60 * 100 + turn % 60) + "," + std::to_string((record + turn) * 7 % 60) +
                "\r\n";
    }
    return text;
}

/// Two arrays in no order, far more records than one helper of the check takes; one settles far on, when a field
/// fails that every part still held.
std::string LateSettling()
{
    std::mt19937 random(5);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::string text;
    for (int record = 0; record < 150'000; ++record) {
        const bool second = record % 3 == 2;
        const int day = !second && record == 100'000 ? 5000 : draw(1, 31);
        text += (second ? "102," : "101,") + std::to_string(day) + "," +
                std::to_string(draw(0, 23) * 100 + draw(0, 59)) + "," + std::to_string(draw(0, 59)) + "," +
                std::to_string(draw(0, 99)) + ".5\r\n";
    }
    return text;
}

/// Arrays in no order taking turns, each settled by a record far on: their definitions, made after the check, test
/// again more records than at first. One has a quoted field on the way, which the check reads through the value
/// reader, testing that array on its own.
std::string SettledFarOn()
{
    std::mt19937 random(9);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::string text;
    for (int record = 0; record < 5 * 700; ++record) {
        const int array = record % 5;
        const int nth = record / 5;
        const std::string day = nth == 150 + 110 * array   ? "5000"
                                : array == 4 && nth == 450 ? "\"" + std::to_string(draw(1, 31)) + "\""
                                                           : std::to_string(draw(1, 31));
        text += std::to_string(301 + array) + "," + day + "," + std::to_string(draw(0, 23) * 100 + draw(0, 59)) + "," +
                std::to_string(draw(0, 59)) + "," + std::to_string(draw(0, 99)) + ".5\r\n";
    }
    return text;
}

TEST_F(TimeCheckTest, FindsWhatTestingEachRecordFieldByFieldFinds)
{
    const std::vector<std::string> files = {MixedRecords(7), ManyArrays(), ManyLongArrays(), SettledFarOn(),
                                            LateSettling()};
    // Whether some of the file's arrays are left to their definitions: those of a few records, and those that their
    // records settle.
    const std::vector<bool> leaves = {true, true, false, true, false};
    for (const std::string& bytes : files) {
        const bool late = &bytes == &files.back();
        const auto n = static_cast<std::size_t>(&bytes - files.data());
        file = std::make_unique<DataFile>(lock, nullptr, nullptr);
        std::map<int, std::vector<int>> told;
        file->OnArrayInfoChange = [&](const std::shared_ptr<ArrayIndex>& array, int flags) {
            if (array)
                told[array->Info().ArrayId()].push_back(flags);
        };
        Open(bytes);
        const auto list = file->GetArrayList();
        ASSERT_GT(list.size(), late ? 2u : 5u);
        std::size_t left = 0;
        // Settled by its 101st record of 12,000, before anybody asked.
        if (n == 0) {
            EXPECT_FALSE(file->FindArrayIndex(102)->HasDefinitions());
        }
        for (std::size_t entry = 1; entry < list.size(); ++entry) {
            const auto& array = static_cast<const ArrayIndex&>(*list[entry].index);
            // The same records through the value reader, one field at a time, then the last resolution.
            PlainGuess plain;
            for (std::int64_t line = 0; line < array.Count() && !plain.resolved; ++line) {
                Record record;
                for (int item = 1; item <= 4; ++item) {
                    try {
                        record[item - 1] = file->GetListValue(static_cast<int>(entry), line, item);
                    } catch (const std::exception&) {
                    }
                }
                plain.Update(record, false);
            }
            plain.final = true;
            plain.Resolve(false);
            // Definitions that nobody asked for are left to be made when they are, and tell nobody of their
            // changes: made now, they are what the check would have made of them.
            const bool made = array.HasDefinitions();
            left += made ? 0 : 1;
            std::vector<int> flags;
            if (made)
                for (const auto& [flag, tested] : plain.told)
                    flags.push_back(flag);
            EXPECT_EQ(OutcomeOf(array.Info()), OutcomeOf(plain)) << "array " << list[entry].name;
            EXPECT_TRUE(support::Eventually([&] { return told[array.Info().ArrayId()] == flags; }))
                << "array " << list[entry].name << ": " << testing::PrintToString(told[array.Info().ArrayId()])
                << " against " << testing::PrintToString(flags);
        }
        EXPECT_EQ(left > 0, leaves[n]) << "file " << n;
        if (late) {
            EXPECT_TRUE(file->FindArrayIndex(101)->Info().Resolved());
            EXPECT_EQ(file->FindArrayIndex(101)->Info().Tested(), 100'000 / 3 * 2 + 2);
            EXPECT_FALSE(file->FindArrayIndex(102)->Info().Resolved());
        } else if (const auto unsettled = file->FindArrayIndex(101)) {
            EXPECT_FALSE(unsettled->Info().Resolved());
            EXPECT_TRUE(file->FindArrayIndex(102)->Info().Resolved());
        }
        file->StopWork();
    }
}

TEST_F(TimeCheckTest, WhatTheUserDefinesWhileThousandsOfArraysAreCheckedIsKept)
{
    // Enough arrays that the check shares them out among its threads, whose times never settle, so that it reads
    // them all to the end; meanwhile the user defines the time of every tenth.
    std::mt19937 random(11);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::string text;
    constexpr int Arrays = 1200;
    for (int record = 0; record < Arrays * 300; ++record)
        text += std::to_string(3000 + record % Arrays) + "," + std::to_string(draw(1, 28)) + "," +
                std::to_string(draw(0, 23) * 100 + draw(0, 59)) + "," + std::to_string(draw(0, 59)) + "\r\n";
    file->SetFilename(support::MakeFile("times.dat", text));
    // Once the check has begun. It makes the definitions of an array that nobody asked for only as its pass ends, so
    // that nothing shows how far its passes have come: the user's definitions may come before a pass takes the
    // arrays, while it tests guesses of their own, or after it.
    ASSERT_TRUE(support::Eventually(
        [&] { return !file->Indexing() && file->CheckingTimes() && file->FindArrayIndex(3000 + Arrays - 1); }));
    std::vector<std::shared_ptr<ArrayIndex>> defined;
    for (int id = 3000; id < 3000 + Arrays; id += 10) {
        defined.push_back(file->FindArrayIndex(id));
        ArrayInfo& info = defined.back()->Info();
        info.Settle([&] {
            FieldInfo& year = info.GetTimeField(TimePart::Year);
            year.SetUse(FieldUse::Value);
            year.SetValue(1999);
            FieldInfo& day = info.GetTimeField(TimePart::Day);
            day.SetUse(FieldUse::Index);
            day.SetIndex(1);
        });
    }
    ASSERT_TRUE(support::Eventually([&] { return !file->CheckingTimes(); }, std::chrono::seconds(120)));
    for (const auto& array : defined) {
        const ArrayInfo& info = array->Info();
        EXPECT_TRUE(info.Resolved()) << array->ArrayId();
        EXPECT_EQ(info.GetTimeField(TimePart::Year).Use(), FieldUse::Value) << array->ArrayId();
        EXPECT_EQ(info.GetTimeField(TimePart::Year).Value(), 1999) << array->ArrayId();
        EXPECT_EQ(info.GetTimeField(TimePart::Day).Use(), FieldUse::Index) << array->ArrayId();
        EXPECT_EQ(info.GetTimeField(TimePart::HourMinute).Use(), FieldUse::None) << array->ArrayId();
    }
    // The others were tested to their last record.
    EXPECT_EQ(file->FindArrayIndex(3001)->Checked(), 300);
}

/// What the guess of each array of the file comes to, record by record through the value reader.
std::map<int, Outcome> PlainOutcomes(DataFile& file, bool following, bool final)
{
    std::map<int, Outcome> outcomes;
    const auto list = file.GetArrayList();
    for (std::size_t entry = 1; entry < list.size(); ++entry) {
        const auto& array = static_cast<const ArrayIndex&>(*list[entry].index);
        PlainGuess plain;
        for (std::int64_t line = 0; line < array.Count() && !plain.resolved; ++line) {
            Record record;
            for (int item = 1; item <= 4; ++item)
                record[item - 1] = file.GetListValue(static_cast<int>(entry), line, item);
            plain.Update(record, following);
        }
        if (final) {
            plain.final = true;
            plain.Resolve(false);
        }
        outcomes[array.Info().ArrayId()] = OutcomeOf(plain);
    }
    return outcomes;
}

std::map<int, Outcome> Outcomes(DataFile& file)
{
    std::map<int, Outcome> outcomes;
    const auto list = file.GetArrayList();
    for (std::size_t entry = 1; entry < list.size(); ++entry) {
        const auto& array = static_cast<const ArrayIndex&>(*list[entry].index);
        outcomes[array.Info().ArrayId()] = OutcomeOf(array.Info());
    }
    return outcomes;
}

/// Records `from` to `to` of a followed file: array 101 in no order, 102 settling on its 101st record every second
/// record, and with `shortArray` 103, whose day settles at once, every 700th.
std::string FollowedRecords(std::mt19937& random, int from, int to, bool shortArray)
{
    const auto draw = [&](int low, int high) {
        return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
    };
    std::string text;
    for (int record = from; record < to; ++record) {
        text += "101," + draw(1, 31) + "," + draw(0, 2359) + "," + draw(0, 59) + "," + draw(0, 99) + ".5\r\n";
        if (record % 2 == 0)
            text += "102," + std::to_string(ThisYear()) + ",155," + std::to_string(record / 60 % 24 * 100) + "," +
                    std::to_string(record % 60) + "\r\n";
        if (shortArray && record % 700 == 0)
            text += "103,170," + std::to_string(record / 60 % 24 * 100) + ",7\r\n";
    }
    return text;
}

TEST_F(TimeCheckTest, AFollowedFileIsCheckedAsItGrows)
{
    // Records in no order, records that settle on their 101st, and an array of fewer than 101 whose day settles at
    // once, as the file is followed and no other part can have its first field.
    std::mt19937 random(3);
    const auto piece = [&](int from, int to) { return FollowedRecords(random, from, to, true); };
    const std::string path = support::MakeFile("followed.dat", piece(0, 30));
    file->SetUpdate(true);
    // The check starts with the index, which follows the file and does not end.
    file->SetNextTimeLater(false);
    file->SetFilename(path);
    const auto allChecked = [&] {
        const auto list = file->GetArrayList();
        for (std::size_t entry = 1; entry < list.size(); ++entry) {
            const auto array = std::static_pointer_cast<ArrayIndex>(file->GetEntry(static_cast<int>(entry)));
            if (!array->Info().Resolved() && array->Checked() != array->Count())
                return false;
        }
        return list.size() == 4;
    };
    int written = 30;
    for (const int to : {150, 20'000, 40'000}) {
        ASSERT_TRUE(support::Eventually([&] { return allChecked(); }, std::chrono::seconds(5))) << to << " " << [&] {
            std::string text;
            for (int entry = 1; entry < 4; ++entry) {
                const auto array = std::static_pointer_cast<ArrayIndex>(file->GetEntry(entry));
                text += std::to_string(array->Info().ArrayId()) + ":" + std::to_string(array->Checked()) + "/" +
                        std::to_string(array->Count()) + (array->Info().Resolved() ? "R " : " ");
            }
            return text + std::to_string(file->CheckingTimes());
        }();
        support::AppendToFile(path, piece(written, to));
        written = to;
    }
    const auto linesIn = [&](int lines) {
        return support::Eventually([&] { return file->GetLineCount(0) == lines && allChecked(); },
                                   std::chrono::seconds(60));
    };
    ASSERT_TRUE(linesIn(written + written / 2 + written / 700 + 1));
    // Then a record of the array in no order alone, once all before it are tested: it is tested too.
    support::AppendToFile(path, "101,5,1200,30,7.5\r\n");
    ASSERT_TRUE(linesIn(written + written / 2 + written / 700 + 2));
    EXPECT_TRUE(file->CheckingTimes()) << "still following";
    EXPECT_EQ(Outcomes(*file), PlainOutcomes(*file, true, false));
    EXPECT_EQ(file->FindArrayIndex(103)->Info().GetTimeField(TimePart::Day).Use(), FieldUse::Index);
    file->SetUpdate(false);
    ASSERT_TRUE(support::Eventually([&] { return !file->CheckingTimes(); }, std::chrono::seconds(60)));
    EXPECT_EQ(Outcomes(*file), PlainOutcomes(*file, true, true));
}

TEST_F(TimeCheckTest, ABigFollowedFileIsCheckedAsItGrowsWhateverTheIndexFolded)
{
    // A file of several segments, whose stretches the index folds, followed and grown, the check starting with the
    // index: it takes the stretches as they are handed on, and the lines added later one by one.
    std::mt19937 random(8);
    const auto piece = [&](int from, int to) { return FollowedRecords(random, from, to, false); };
    const std::string path = support::MakeFile("followed.dat", piece(0, 80'000));
    file->SetUpdate(true);
    file->SetNextTimeLater(false);
    file->SetFilename(path);
    const auto allChecked = [&] {
        const auto list = file->GetArrayList();
        for (std::size_t entry = 1; entry < list.size(); ++entry) {
            const auto array = std::static_pointer_cast<ArrayIndex>(file->GetEntry(static_cast<int>(entry)));
            if (!array->Info().Resolved() && array->Checked() != array->Count())
                return false;
        }
        return list.size() == 3;
    };
    ASSERT_TRUE(
        support::Eventually([&] { return file->GetLineCount(0) == 120'000 && allChecked(); }, std::chrono::seconds(20)))
        << [&] {
               std::string text = std::to_string(file->GetLineCount(0)) + " lines; ";
               const auto list = file->GetArrayList();
               for (std::size_t entry = 1; entry < list.size(); ++entry) {
                   const auto array = std::static_pointer_cast<ArrayIndex>(file->GetEntry(static_cast<int>(entry)));
                   text += std::to_string(array->Info().ArrayId()) + ":" + std::to_string(array->Checked()) + "/" +
                           std::to_string(array->Count()) + (array->Info().Resolved() ? "R " : " ");
               }
               return text + std::to_string(file->CheckingTimes());
           }();
    support::AppendToFile(path, piece(80'000, 90'000));
    ASSERT_TRUE(support::Eventually([&] { return file->GetLineCount(0) == 135'000 && allChecked(); },
                                    std::chrono::seconds(60)));
    EXPECT_EQ(Outcomes(*file), PlainOutcomes(*file, true, false));
    file->SetUpdate(false);
    ASSERT_TRUE(support::Eventually([&] { return !file->CheckingTimes(); }, std::chrono::seconds(60)));
    EXPECT_EQ(Outcomes(*file), PlainOutcomes(*file, true, true));
}

} // namespace
} // namespace engine
