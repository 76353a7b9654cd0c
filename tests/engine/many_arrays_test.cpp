// Arrays of one line keep no index of their own until they need one. What the data file tells of every array (its
// place in the list, name, flags, lines, the array line of each file line and the times guessed for it) is checked
// here against what the plain way gives: each array's lines gathered from the file and its time guessed record by
// record, as the time check does.
#include "engine/data_file.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

/// A file whose arrays are of every kind the bookkeeping tells apart: a counter (IDs close together, enough to fill
/// pages of them), IDs far apart, negative ones, lines whose ID does not read, arrays of many lines, and arrays whose
/// second line comes long after the first. The fields after the ID look like a year, a day, an hour and minute and
/// seconds in some lines and not in others, so that the time check settles some arrays and not others.
struct Tricky {
    std::string text;
    /// The array ID of each line, as the engine reads it; -1 for a line whose ID does not read.
    std::vector<int> ids;

    void Line(int id, const std::string& rest, bool readable = true)
    {
        text += (readable ? std::to_string(id) : std::string("x") + std::to_string(-id)) + rest;
        ids.push_back(readable ? id : -1);
    }
    /// A line whose first field reads as no number.
    void Unreadable(const std::string& field, const std::string& rest)
    {
        text += field + rest;
        ids.push_back(-1);
    }
};

/// `repeat` times as many lines of the first kinds make a file of several segments, whose counter comes to the IDs
/// of the counters after it.
Tricky MakeTricky(const std::string& end, int repeat = 1)
{
    Tricky file;
    for (int i = 0; i < 6000 * repeat; ++i) {
        const int counter = 1000 + i;
        if (i % 7 == 0)
            file.Line(101, ",2026,155," + std::to_string(1200 + i % 60) + ",15" + end);
        if (i % 97 == 0)
            file.Line(5'000'000 + i * 7919, ",1999,400,9999,99" + end);
        if (i % 501 == 0)
            file.Line(-7 - i, ",1,2,3" + end);
        if (i % 1300 == 0)
            file.Line(-1, ",abc" + end, false);
        // Digits with a byte among them that comes just after '9' in the character table, after a line whose ID
        // is the digits before it.
        if (i % 1300 == 650) {
            file.Line(i % 2600 == 650 ? 10 : 7, ",2026,155,1200,15" + end);
            file.Unreadable(i % 2600 == 650 ? "10:3" : "7?", ",2026,155,1200,15" + end);
        }
        // The counter: its own array each line, with a time in every other line, now and then with a quoted field
        // that only the value reader reads.
        if (i >= 1000 && i % 10 == 3)
            file.Line(counter, ",2026,\"156\",1230," + std::to_string(i % 60) + end);
        else
            file.Line(counter, (i % 2 ? ",2026,156,1230," + std::to_string(i % 60) : ",-3,7000,12.5") + end);
        // Two arrays whose second line comes near the end.
        if (i == 10 || i == 5990)
            file.Line(700'000, ",2025,12,1015,30" + end);
        if (i == 20 || i == 5995)
            file.Line(-70, ",2025,13,1016,31" + end);
    }
    // Counters whose every line is its own array, through blocks of the file index and reads of the file: above
    // 65,535, with a gap, with IDs that do not read, going backwards, and with some IDs seen again later.
    for (int i = 0; i < 5000; ++i)
        file.Line(100'000 + i + (i >= 3000 ? 7 : 0), ",2026,157,0800," + std::to_string(i % 60) + end, i < 4000);
    for (int i = 0; i < 400; ++i)
        file.Line(90'000 - i, ",2026,158,0900,1" + end);
    for (int i = 0; i < 300; ++i)
        file.Line(100'500 + i * 9, ",2026,159,1000,2" + end);
    for (int i = 0; i < 200; ++i)
        file.Line(200'000 + i, ",-3,7000,12.5" + end);
    // Twenty arrays whose IDs follow each other, taking turns a line each as the outputs of one logger do, now and
    // then one left out: each turn counts up, and from the second on its arrays are known. Among them, now and then
    // a counter ID seen before.
    for (int i = 0; i < 4000 * repeat; ++i) {
        if (i % 333 == 5)
            continue;
        file.Line(300 + i % 20, ",2026,160," + std::to_string(1000 + i / 20 % 60) + "," + std::to_string(i % 60) + end);
        if (i % 1999 == 0)
            file.Line(1000 + i % 50, ",2026,161,1100,5" + end);
    }
    // An array of three runs, then a run that counts up through it: the array's lines stay in order.
    for (int i = 0; i < 40 * repeat; ++i) {
        const int id = 400 + 3 * i;
        for (int turn = 0; turn < 3; ++turn) {
            file.Line(id, ",2026,162,1200,1" + end);
            file.Line(7, ",2026,162,1200,2" + end);
        }
        for (int k = -1; k <= 1; ++k)
            file.Line(id + k, ",2026,162,1200,3" + end);
    }
    // A counter that comes round through 600 IDs from -300 on, eight times in a segment, cut into stretches by lines
    // whose ID does not read, the line of ID -1 among them: the IDs of two stretches apart are not held by the IDs
    // between them, and the arrays of those between are new to the segment.
    for (int round = 0; round < 8; ++round)
        for (int i = 0; i < 600; ++i) {
            if (i % 100 == 50)
                file.Line(-1, ",2026,164,1400,2" + end, false);
            file.Line(i - 300, ",2026,164,1400," + std::to_string(round) + end, i != 299);
            if (i == 299)
                file.Line(-1, ",2026,164,1400,1" + end, false);
        }
    // A counter that comes round three times, each round longer than a segment, so that its arrays meet each line
    // of theirs in a segment of its own at their steps: broken in its first round by a line of another array, in
    // its second by a line left out near the end, so that the lines after it come a line after their step in the
    // third, and in its third by two lines changing places.
    if (repeat > 1) {
        constexpr int Base = 2'000'000;
        constexpr int Count = 45'000;
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < Count; ++i) {
                if (round == 1 && i == Count - 100)
                    continue;
                const int id = round == 2 && (i == 1000 || i == 2000) ? Base + 3000 - i : Base + i;
                file.Line(id, ",2026,163,1300," + std::to_string(round) + end);
                if (round == 0 && i == Count / 2)
                    file.Line(101, ",2026,155,1200,15" + end);
            }
        // A counter through 12,000 IDs that comes round a few times in each of its segments: its arrays take the
        // lines of those rounds at once. In its second round a few of its lines are of other arrays, so that the
        // arrays of their IDs get indexes of their own; one in its fifth, after which that one's lines come a round
        // late; and one in its sixth and eighth, so that its lines come two rounds apart until they come round again.
        constexpr int Round = 12'000;
        constexpr int First = 4'000'000;
        for (int round = 0; round < 12; ++round)
            for (int i = 0; i < Round; ++i) {
                const bool other = (round == 1 && (i == 500 || i == 501 || i == 9000)) || (round == 4 && i == 7000) ||
                                   ((round == 5 || round == 7) && i == 3000);
                file.Line(other ? First + 100'000 * (round + 1) + i : First + i, ",1" + end);
            }
        // Thousands of arrays in no order, several segments of them, each array's lines a dozen or so a segment: the
        // first runs of each in a segment wait for its later ones. Now and then a line is followed by one of the
        // next ID, a run that counts up through arrays whose first runs are waiting, and now and then by another of
        // its own array, a run of two lines; and now and then comes a round through a few hundred of them.
        constexpr int Scattered = 6'000'000;
        constexpr int ScatteredArrays = 2'000;
        std::mt19937 random(17);
        for (int i = 0; i < 130'000; ++i) {
            const int id = Scattered + static_cast<int>(random() % ScatteredArrays);
            const std::string rest = ",2026,170," + std::to_string(1000 + i / 4000 % 60) + "," + std::to_string(i % 60);
            file.Line(id, rest + end);
            if (i % 9000 == 4500)
                for (int k = 0; k < 300; ++k)
                    file.Line(Scattered + 1000 + k, rest + end);
            if (i % 37 == 0 && id + 1 < Scattered + ScatteredArrays)
                file.Line(id + 1, rest + end);
            else if (i % 41 == 0)
                file.Line(id, rest + end);
        }
        // Hundreds of arrays in no order whose lines outgrow their chains hundreds of lines apart, now and then a
        // few of one array in a row: each keeps marks, and its lines between them are found by its ID in the file
        // index. Their times come in no order, so that the check tests every record of theirs, in several passes
        // where it goes on with the index.
        constexpr int Apart = 7'000'000; // FoundByIds below
        for (int i = 0; i < 330'000; ++i) {
            const int id = Apart + static_cast<int>(random() % 300);
            const std::string rest = "," + std::to_string(1 + random() % 31) + "," +
                                     std::to_string(random() % 24 * 100 + random() % 60) + "," +
                                     std::to_string(random() % 60) + ",12." + std::to_string(random() % 100);
            for (int k = 0; k < (i % 5003 == 0 ? 40 : 1); ++k)
                file.Line(id, rest + end);
        }
        // The last line of each holds no time, which only a check that tests it to the end finds.
        for (int id = Apart; id < Apart + 300; ++id)
            file.Line(id, ",31,2599,75,12.5" + end);
        // Arrays met for the first time once the scan's threads know which arrays stay, among lines of those and
        // runs that count up through new IDs: each new array still comes in the list where its first line is.
        for (int k = 0; k < 400; ++k) {
            file.Line(8'000'000 + 2 * k, ",2026,171,1200,1" + end);
            for (int n = 0; n < 4; ++n)
                file.Line(8'500'000 + 4 * k + n, ",2026,171,1200,2" + end);
            file.Line(Apart + k % 300, ",2026,171,1200,3" + end);
        }
    }
    return file;
}

/// The array ID of the first field, then what the plain way says of each array.
struct Expected {
    std::vector<int> order;                         ///< IDs in the order first met.
    std::map<int, std::vector<std::int64_t>> lines; ///< File lines of each.
};

Expected Gather(const std::vector<int>& ids)
{
    Expected expected;
    for (std::size_t line = 0; line < ids.size(); ++line) {
        auto& lines = expected.lines[ids[line]];
        if (lines.empty())
            expected.order.push_back(ids[line]);
        lines.push_back(static_cast<std::int64_t>(line));
    }
    return expected;
}

struct Guess {
    bool resolved;
    std::vector<std::pair<FieldUse, int>> parts;
    std::vector<DateCandidates> candidates;
    std::int64_t tested;
    bool final;
};

Guess GuessOf(const ArrayInfo& info)
{
    Guess guess{info.Resolved(), {}, {}, info.Tested(), info.Final()};
    for (const TimePart part : {TimePart::Year, TimePart::Day, TimePart::HourMinute, TimePart::Seconds}) {
        guess.parts.emplace_back(info.GetTimeField(part).Use(), info.GetTimeField(part).Index());
        guess.candidates.push_back(info.GetTimeField(part).Candidates());
    }
    return guess;
}

bool operator==(const Guess& a, const Guess& b)
{
    return a.resolved == b.resolved && a.parts == b.parts && a.candidates == b.candidates && a.tested == b.tested &&
           a.final == b.final;
}

void PrintTo(const Guess& guess, std::ostream* out)
{
    *out << "resolved " << guess.resolved << " tested " << guess.tested << " final " << guess.final << " parts";
    for (std::size_t i = 0; i < guess.parts.size(); ++i)
        *out << " " << static_cast<int>(guess.parts[i].first) << "/" << guess.parts[i].second << "/"
             << int(guess.candidates[i]);
}

struct Case {
    const char* name;
    IndexStyle style;
    bool checkLater;
    const char* end;
    /// Ask for a few arrays' indexes while the file is still being indexed.
    bool askEarly;
    int repeat = 1;
};

class ManyArrays : public testing::TestWithParam<Case> {};

TEST_P(ManyArrays, TellEveryArrayAsThePlainWayDoes)
{
    const Case c = GetParam();
    const Tricky tricky = MakeTricky(c.end, c.repeat);
    if (c.repeat > 1) {
        ASSERT_GT(tricky.text.size(), std::size_t{3} << 20) << "several segments";
    }
    const Expected expected = Gather(tricky.ids);
    const std::string path = support::MakeFile("many.dat", tricky.text);

    IndexLock lock;
    DataFile file(lock);
    file.SetIndexStyle(c.style);
    file.SetNextTimeLater(c.checkLater);
    // The count of each entry as it was told: the last must be its whole count.
    std::map<int, std::int64_t> told;
    file.OnChange = [&](FileChange changes, int index) {
        if (changes == FcCount && index >= 0)
            told[index] = file.GetLineCount(index);
    };
    file.SetFilename(path);
    // One asked for early has its definitions before the check leaves any of them to their definitions.
    constexpr int AskedEarly = 2000;
    if (c.askEarly && support::Eventually([&] { return file.FindArrayIndex(AskedEarly) != nullptr; }))
        (void)file.FindArrayIndex(AskedEarly)->Info();
    // A few of the arrays whose lines are found by their IDs, asked for as they come: the check's own passes give
    // them their guesses, where the others' are made again when they are asked for.
    constexpr int FoundByIds = 7'000'000;
    if (c.askEarly && c.repeat > 1 && support::Eventually([&] { return file.FindArrayIndex(FoundByIds) != nullptr; }))
        for (int id = FoundByIds; id < FoundByIds + 20; ++id)
            if (const auto array = file.FindArrayIndex(id))
                (void)array->Info();
    ASSERT_TRUE(support::Eventually([&] { return !file.Indexing() && !file.CheckingTimes(); }));

    // The list and its entries, before any array is asked for by itself.
    ASSERT_EQ(file.ArrayCount(), static_cast<int>(expected.order.size()) + 1);
    for (std::size_t i = 0; i < expected.order.size(); ++i) {
        const int id = expected.order[i];
        const int position = static_cast<int>(i) + 1;
        ASSERT_EQ(file.EntryName(position), id == -1 ? "Bad lines" : std::to_string(id)) << position;
        ASSERT_EQ(file.GetLineCount(position), static_cast<std::int64_t>(expected.lines.at(id).size())) << id;
        ASSERT_EQ(file.EntryFlags(position), id == -1 ? 0 : SeenInData) << id;
    }
    // Every entry is told of its count, the last time after its last line.
    const auto toldWhole = [&] {
        if (told.size() != expected.order.size() + 1 || told[0] != static_cast<std::int64_t>(tricky.ids.size()))
            return false;
        for (std::size_t i = 0; i < expected.order.size(); ++i)
            if (told[static_cast<int>(i) + 1] != static_cast<std::int64_t>(expected.lines.at(expected.order[i]).size()))
                return false;
        return true;
    };
    EXPECT_TRUE(support::Eventually(toldWhole)) << told.size() << " of " << expected.order.size() + 1 << " told";
    file.OnChange = nullptr;
    // The array and the array line of each file line, as the text of "All arrays" tells them.
    for (std::size_t line = 0; line < tricky.ids.size(); ++line) {
        const auto& lines = expected.lines.at(tricky.ids[line]);
        const auto at = std::find(lines.begin(), lines.end(), static_cast<std::int64_t>(line)) - lines.begin();
        const LineText text = file.GetText({.index = 0, .lineNo = static_cast<std::int64_t>(line), .size = 1});
        ASSERT_EQ(text.arrayId, tricky.ids[line]) << line;
        ASSERT_EQ(text.arrayLineNo, at) << line;
    }

    // Every array by its ID, and by the list: the same lines, and the time that the plain way guesses.
    const std::vector<ArrayEntry> entries = file.GetArrayList();
    ASSERT_EQ(entries.size(), expected.order.size() + 1);
    const auto fileIndex = file.GetFileIndex();
    for (std::size_t i = 0; i < expected.order.size(); ++i) {
        const int id = expected.order[i];
        const std::vector<std::int64_t>& lines = expected.lines.at(id);
        const auto array = file.FindArrayIndex(id);
        ASSERT_TRUE(array);
        ASSERT_EQ(entries[i + 1].index.get(), array.get()) << id;
        EXPECT_EQ(entries[i + 1].name, file.EntryName(static_cast<int>(i) + 1));
        EXPECT_EQ(array->Flags(), id == -1 ? 0 : SeenInData) << id;
        {
            const ReadLock guard(lock);
            ASSERT_EQ(array->Count(), static_cast<std::int64_t>(lines.size())) << id;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                ASSERT_EQ(array->FileLineOf(static_cast<std::int64_t>(k)).value, lines[k]) << id;
                ASSERT_EQ(array->GetArrayLineOf(FileLine{lines[k]}).value, static_cast<std::int64_t>(k)) << id;
            }
            EXPECT_EQ(array->FindFrom(FileLine{lines.back() + 1}).value, -1) << id;
        }
        // The check keeps no guess of an array of a few records that nobody asked for: its definitions are made
        // when asked for, as the check would have made them, even by a thread that reads under the lock.
        if (c.style == IndexStyle::DataTime && lines.size() <= 100 && !(c.askEarly && id == AskedEarly)) {
            EXPECT_FALSE(array->HasDefinitions()) << id;
        }
        if (i % 2 == 0) {
            const ReadLock guard(lock);
            (void)array->Info();
        }
        ArrayInfo plain(lock, id);
        plain.ValueOf = [&](std::int64_t line, int item) {
            return file.GetValue(*fileIndex, lines[static_cast<std::size_t>(line)], item);
        };
        if (c.style == IndexStyle::DataTime) {
            for (std::size_t k = 0; k < lines.size(); ++k)
                plain.UpdateCandidates(static_cast<std::int64_t>(k));
            plain.SetFinal(true);
            if (!plain.Resolved())
                plain.ResolveCandidates();
        }
        EXPECT_EQ(GuessOf(array->Info()), GuessOf(plain)) << id;
    }
}

TEST(ManyArraysInNoOrder, ArraysOnlyCountedForSegmentsKeepEveryLine)
{
    // Thousands of arrays in no order, a few lines of each a segment: once their lines are marked, most segments
    // only count them. Now and then a line is followed by one of the next ID, a run that counts up, which finds its
    // arrays by their entries and may be the first line of its array in a segment after such segments.
    constexpr int FirstId = 1001;
    constexpr int Arrays = 3000;
    std::mt19937 random(23);
    std::string text;
    std::vector<int> ids;
    const auto line = [&](int id) {
        text += std::to_string(id) + ",2026,170,1200," + std::to_string(ids.size() % 60) + "\r\n";
        ids.push_back(id);
    };
    for (int i = 0; i < 500'000; ++i) {
        const int id = FirstId + static_cast<int>(random() % Arrays);
        line(id);
        if (i % 29 == 0 && id + 1 < FirstId + Arrays)
            line(id + 1);
    }
    const Expected expected = Gather(ids);
    const std::string path = support::MakeFile("no-order.dat", text);
    IndexLock lock;
    DataFile file(lock);
    file.SetIndexStyle(IndexStyle::Data);
    file.SetFilename(path);
    ASSERT_TRUE(support::Eventually([&] { return !file.Indexing(); }));

    ASSERT_EQ(file.ArrayCount(), Arrays + 1);
    for (std::size_t i = 0; i < expected.order.size(); ++i) {
        const int id = expected.order[i];
        const std::vector<std::int64_t>& lines = expected.lines.at(id);
        ASSERT_EQ(file.GetLineCount(static_cast<int>(i) + 1), static_cast<std::int64_t>(lines.size())) << id;
        const auto array = file.FindArrayIndex(id);
        ASSERT_TRUE(array);
        const ReadLock guard(lock);
        ASSERT_TRUE(array->Marked()) << id;
        for (const std::size_t k : {std::size_t{0}, lines.size() / 2, lines.size() - 1})
            ASSERT_EQ(array->FileLineOf(static_cast<std::int64_t>(k)).value, lines[k]) << id << " " << k;
    }
    // The array line of a file line in every stretch of the file.
    for (std::size_t at = 0; at < ids.size(); at += 997) {
        const auto& lines = expected.lines.at(ids[at]);
        const LineText line = file.GetText({.index = 0, .lineNo = static_cast<std::int64_t>(at), .size = 1});
        ASSERT_EQ(line.arrayId, ids[at]) << at;
        ASSERT_EQ(line.arrayLineNo,
                  std::find(lines.begin(), lines.end(), static_cast<std::int64_t>(at)) - lines.begin())
            << at;
    }
}

TEST(ManyArraysOfACounter, GetTheirIndexesForTheCheckWhereItComesAfterTheScan)
{
    // A counter through 2,000 IDs that comes round 130 times, over several segments: where the check comes after
    // the scan, its arrays keep no index of their own until the scan has ended, and then the check settles each as
    // the one that goes on with the scan does. The times of every tenth array come in no order, which never settles
    // it. One array's lines leave their step half way, and another's stop after sixty rounds: an array of a few
    // records is left to its definitions.
    constexpr int FirstId = 5001;
    constexpr int Ids = 2000;
    constexpr int Rounds = 130;
    constexpr int OffStep = FirstId + 500;
    constexpr int Few = FirstId + 1500;
    const auto unsettled = [](int id) { return id % 10 == 0; };
    std::mt19937 random(31);
    std::string text;
    std::map<int, std::vector<std::int64_t>> linesOf;
    std::int64_t lines = 0;
    for (int round = 0; round < Rounds; ++round)
        for (int id = FirstId; id < FirstId + Ids; ++id) {
            if (id == Few && round >= 60)
                continue;
            const int minute = round * 3 + (id - FirstId) / 1000;
            const std::string line =
                std::to_string(id) +
                (unsettled(id)
                     ? "," + std::to_string(1 + random() % 31) + "," +
                           std::to_string(random() % 24 * 100 + random() % 60) + "," + std::to_string(random() % 60)
                     : ",2026," + std::to_string(152 + minute / 1440) + "," +
                           std::to_string(minute % 1440 / 60 * 100 + minute % 60) + "," + std::to_string(id % 60)) +
                ",12.5\r\n";
            // Twice, once: the lines after it come a line after their step.
            for (int k = 0; k < (id == OffStep && round == 65 ? 2 : 1); ++k) {
                text += line;
                linesOf[id].push_back(lines++);
            }
        }
    ASSERT_GT(text.size(), std::size_t{4} << 20) << "several segments";
    const std::string path = support::MakeFile("counter.dat", text);
    for (const bool later : {true, false}) {
        IndexLock lock;
        DataFile file(lock);
        file.SetIndexStyle(IndexStyle::DataTime);
        file.SetNextTimeLater(later);
        // The count of each entry as it was told: the last must be its whole count.
        std::map<int, std::int64_t> told;
        file.OnChange = [&](FileChange changes, int index) {
            if (changes == FcCount && index >= 0)
                told[index] = file.GetLineCount(index);
        };
        file.SetFilename(path);
        ASSERT_TRUE(support::Eventually([&] { return !file.Indexing() && !file.CheckingTimes(); })) << later;
        ASSERT_EQ(file.GetLineCount(0), lines);
        const auto toldWhole = [&] {
            if (told.size() != linesOf.size() + 1 || told[0] != lines)
                return false;
            int position = 1;
            for (const auto& [id, its] : linesOf)
                if (told[position++] != static_cast<std::int64_t>(its.size()))
                    return false;
            return true;
        };
        EXPECT_TRUE(support::Eventually(toldWhole)) << later << ": " << told.size() << " told";
        file.OnChange = nullptr;
        for (const auto& [id, its] : linesOf) {
            const auto array = file.FindArrayIndex(id);
            ASSERT_TRUE(array) << id;
            {
                const ReadLock guard(lock);
                ASSERT_EQ(array->Count(), static_cast<std::int64_t>(its.size())) << id;
                for (const std::size_t k : {std::size_t{0}, its.size() / 2, its.size() - 1})
                    ASSERT_EQ(array->FileLineOf(static_cast<std::int64_t>(k)).value, its[k]) << id << " " << k;
            }
            const ArrayInfo& info = array->Info();
            EXPECT_EQ(info.Resolved(), !unsettled(id) || id == Few) << later << " " << id;
            EXPECT_TRUE(info.Final()) << later << " " << id;
            // Each record tested, and the last look at the end; or the record that settled it.
            EXPECT_EQ(info.Tested(), unsettled(id) || id == Few ? static_cast<std::int64_t>(its.size()) + 1 : 101)
                << later << " " << id;
        }
    }
}

class ManyArraysFollowed : public testing::TestWithParam<int> {};

TEST_P(ManyArraysFollowed, ACounterAppendedToGoesOnWhereItStopped)
{
    // Each write ends in the middle of a counter that the next goes on with, and the last comes back to IDs seen.
    std::vector<int> ids;
    const auto lines = [&ids](int from, int count) {
        std::string text;
        for (int id = from; id < from + count; ++id) {
            text += std::to_string(id) + ",2026,160,1200,5\r\n";
            ids.push_back(id);
        }
        return text;
    };
    // The first lines are scanned in one piece, or in segments when there are many.
    const int first = GetParam();
    const std::string path = support::MakeFile("followed.dat", lines(70'000, first));
    IndexLock lock;
    DataFile file(lock);
    file.SetIndexStyle(IndexStyle::Data);
    file.SetUpdate(true);
    file.SetFilename(path);
    ASSERT_TRUE(support::Eventually([&] { return file.GetLineCount(0) == first; }));
    const int end = 70'000 + first;
    for (const auto& [from, count] : {std::pair{end, 300}, {end + 300, 2}, {end + 302, 500}, {end - 10, 20}}) {
        support::AppendToFile(path, lines(from, count));
        const auto total = static_cast<std::int64_t>(ids.size());
        ASSERT_TRUE(support::Eventually([&] { return file.GetLineCount(0) == total; })) << from;
    }
    const Expected expected = Gather(ids);
    ASSERT_EQ(file.ArrayCount(), static_cast<int>(expected.order.size()) + 1);
    for (std::size_t i = 0; i < expected.order.size(); ++i) {
        const int id = expected.order[i];
        ASSERT_EQ(file.EntryName(static_cast<int>(i) + 1), std::to_string(id));
        const auto array = file.FindArrayIndex(id);
        ASSERT_TRUE(array);
        const ReadLock guard(lock);
        ASSERT_EQ(array->Count(), static_cast<std::int64_t>(expected.lines.at(id).size())) << id;
        for (std::size_t k = 0; k < expected.lines.at(id).size(); ++k)
            ASSERT_EQ(array->FileLineOf(static_cast<std::int64_t>(k)).value, expected.lines.at(id)[k]) << id;
    }
    file.StopWork();
}

TEST(ManyArraysFollowedInTime, ArraysFoundByTheirIdsAreCheckedOnAsTheFileGrows)
{
    // Hundreds of arrays in no order, far enough apart that their lines are found by their IDs, whose times come in
    // no order: in a followed file every array's records are tested as they come, and the lines added later are
    // taken by the check's windows from where each array's lines stopped, in the middle of a window.
    constexpr int Arrays = 300;
    constexpr int First = 7'000'000;
    std::mt19937 random(5);
    std::vector<int> ids;
    const auto lines = [&](int count, bool last) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            const int id = First + static_cast<int>(random() % Arrays);
            text += std::to_string(id) + "," + std::to_string(1 + random() % 31) + "," +
                    std::to_string(random() % 24 * 100 + random() % 60) + "," + std::to_string(random() % 60) + "\n";
            ids.push_back(id);
        }
        // The last line of each holds no time: only a check that tests every line to the end finds it.
        for (int id = First; last && id < First + Arrays; ++id) {
            text += std::to_string(id) + ",31,2599,75\n";
            ids.push_back(id);
        }
        return text;
    };
    const std::string path = support::MakeFile("followed_apart.dat", lines(120'000, false));
    IndexLock lock;
    DataFile file(lock);
    file.SetIndexStyle(IndexStyle::DataTime);
    file.SetNextTimeLater(false); // the check goes on with the index, which goes on with the file
    file.SetUpdate(true);
    file.SetFilename(path);
    const auto allTested = [&] {
        if (file.GetLineCount(0) != static_cast<std::int64_t>(ids.size()))
            return false;
        const ReadLock guard(lock);
        for (int id = First; id < First + Arrays; ++id) {
            const auto array = file.FindArrayIndex(id);
            if (!array || array->CheckState() == 2)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(support::Eventually(allTested));
    {
        const ReadLock guard(lock);
        EXPECT_TRUE(file.FindArrayIndex(First)->Marked());
    }
    for (int write = 0; write < 4; ++write) {
        support::AppendToFile(path, lines(8'000, write == 3));
        ASSERT_TRUE(support::Eventually(allTested)) << write;
    }
    const Expected expected = Gather(ids);
    const auto fileIndex = file.GetFileIndex();
    for (int id = First; id < First + Arrays; ++id) {
        const std::vector<std::int64_t>& arrayLines = expected.lines.at(id);
        const auto array = file.FindArrayIndex(id);
        ArrayInfo plain(lock, id);
        plain.ValueOf = [&](std::int64_t line, int item) {
            return file.GetValue(*fileIndex, arrayLines[static_cast<std::size_t>(line)], item);
        };
        plain.IsFollowing = [] { return true; };
        for (std::size_t k = 0; k < arrayLines.size(); ++k)
            plain.UpdateCandidates(static_cast<std::int64_t>(k));
        EXPECT_EQ(GuessOf(array->Info()), GuessOf(plain)) << id;
    }
    file.StopWork();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ManyArraysFollowed, testing::Values(1000, 150'000));

INSTANTIATE_TEST_SUITE_P(Styles, ManyArrays,
                         testing::Values(Case{"Data", IndexStyle::Data, true, "\r\n", false},
                                         Case{"TimesAfterThePass", IndexStyle::DataTime, true, "\r\n", false},
                                         Case{"TimesWithThePass", IndexStyle::DataTime, false, "\n", false},
                                         Case{"AskedForWhileIndexing", IndexStyle::DataTime, false, "\r", true},
                                         Case{"SegmentsCutAtCrLf", IndexStyle::Data, true, "\r\n", false, 24},
                                         Case{"SegmentsCutAtLf", IndexStyle::DataTime, true, "\n", false, 24},
                                         Case{"SegmentsCutTimesWithThePass", IndexStyle::DataTime, false, "\r\n", true,
                                              24},
                                         Case{"SegmentsCutAtCr", IndexStyle::Data, false, "\r", true, 24}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine
