// The arrays list against a plain one: a vector of entries and a map from IDs to positions, through the same adds,
// replacements and filters, on IDs that count up, with gaps, repeats, IDs going backwards, far apart and negative.
#include "engine/array_table.h"
#include "engine/indexes.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace engine {
namespace {

struct Plain {
    std::vector<ArrayTable::Entry> entries;
    std::map<int, std::uint32_t> positions;
};

class Both {
public:
    Both()
    {
        // "All arrays" first, found by its place alone.
        table_.Push(Made());
        plain_.entries.push_back({indexes_.back().get()});
    }

    bool Known(int id) const { return plain_.positions.contains(id); }

    void Light(int id, std::int64_t line, bool readable)
    {
        table_.PushLight(id, line, readable);
        plain_.positions[id] = static_cast<std::uint32_t>(plain_.entries.size());
        plain_.entries.push_back({nullptr, id, line, readable});
    }
    /// The stretch at once where the table takes it, else line by line, as the scan adds them.
    void Counting(int firstId, std::int64_t firstLine, std::uint32_t count, bool readable)
    {
        bool any = false;
        for (std::uint32_t k = 0; k < count; ++k)
            any = any || Known(firstId + static_cast<int>(k));
        const bool taken = table_.PushCounting(firstId, firstLine, count, readable);
        ASSERT_FALSE(any && taken) << firstId;
        for (std::uint32_t k = 0; k < count; ++k) {
            const int id = firstId + static_cast<int>(k);
            if (taken) {
                plain_.positions[id] = static_cast<std::uint32_t>(plain_.entries.size());
                plain_.entries.push_back({nullptr, id, firstLine + k, readable});
            } else if (!Known(id)) {
                Light(id, firstLine + k, readable);
            }
        }
    }
    void Indexed(int id)
    {
        table_.Push(Made());
        const auto position = static_cast<std::uint32_t>(plain_.entries.size());
        table_.Bind(id, position);
        ids_[indexes_.back().get()] = id;
        plain_.positions[id] = position;
        plain_.entries.push_back({indexes_.back().get()});
    }
    /// An array of one line gets its index.
    void Replace(int id)
    {
        const std::uint32_t position = plain_.positions.at(id);
        if (plain_.entries[position].index)
            return;
        table_.Replace(position, Made());
        ids_[indexes_.back().get()] = id;
        plain_.entries[position] = {indexes_.back().get()};
    }
    /// Drops the arrays with an index whose ID `drop` names.
    void Filter(const std::function<bool(int)>& drop)
    {
        const auto keep = [&](std::int64_t position, std::int64_t /*keptAt*/, const ArrayTable::Entry& entry) {
            return position == 0 || !entry.index || !drop(ids_.at(entry.index));
        };
        table_.Filter(keep, [&](const Index& index) { return ids_.at(&index); });
        Plain kept;
        for (std::size_t i = 0; i < plain_.entries.size(); ++i) {
            const ArrayTable::Entry& entry = plain_.entries[i];
            if (!keep(static_cast<std::int64_t>(i), 0, entry))
                continue;
            if (i > 0)
                kept.positions[entry.index ? ids_.at(entry.index) : entry.arrayId] =
                    static_cast<std::uint32_t>(kept.entries.size());
            kept.entries.push_back(entry);
        }
        plain_ = std::move(kept);
    }

    void Check(const std::vector<int>& absent = {}) const
    {
        ASSERT_EQ(table_.Size(), static_cast<std::int64_t>(plain_.entries.size()));
        std::set<Index*> indexes;
        for (std::size_t i = 0; i < plain_.entries.size(); ++i) {
            const ArrayTable::Entry got = table_.At(static_cast<std::int64_t>(i));
            const ArrayTable::Entry& want = plain_.entries[i];
            ASSERT_EQ(got.index, want.index) << i;
            if (want.index) {
                indexes.insert(want.index);
                continue;
            }
            ASSERT_EQ(got.arrayId, want.arrayId) << i;
            ASSERT_EQ(got.line, want.line) << i;
            ASSERT_EQ(got.readable, want.readable) << i;
        }
        for (const auto& [id, position] : plain_.positions)
            ASSERT_EQ(table_.Find(id), position) << id;
        for (const int id : absent)
            EXPECT_TRUE(Known(id) || table_.Find(id) == 0) << id;
        std::set<Index*> walked;
        table_.ForEachIndex([&](Index* index) { walked.insert(index); });
        EXPECT_EQ(walked, indexes);
    }

private:
    Index* Made()
    {
        indexes_.push_back(std::make_unique<FileIndex>());
        return indexes_.back().get();
    }

    ArrayTable table_;
    Plain plain_;
    std::vector<std::unique_ptr<FileIndex>> indexes_;
    std::map<const Index*, int> ids_;
};

TEST(ArrayTable, FindsEveryEntryAsAPlainListDoes)
{
    Both both;
    std::int64_t line = 0;
    std::vector<int> absent;
    // A counter through the pages of the IDs that loggers give and past 65,535, a line each.
    for (int id = 1; id < 70'000; ++id)
        both.Light(id, line++, true);
    // Its lines taken as stretches, where the stretch before did not end: the run grows, then a gap starts another.
    both.Counting(70'000, line, 500, true);
    line += 500;
    both.Counting(70'600, line, 3, true); // too short for a run of its own
    line += 3;
    both.Counting(70'603, line, 300, true); // the same run on, as words first
    line += 300;
    both.Counting(80'000, line + 5, 200, false); // lines that do not follow, IDs that do not read
    line += 205;
    absent.insert(absent.end(), {0, 70'500, 70'599, 79'999, 80'200, 80'201, -5, 1 << 30});
    both.Check(absent);
    // Repeats: known IDs are no new arrays, and a stretch that holds one goes line by line.
    both.Counting(69'990, line, 40, true);
    line += 40;
    // IDs going backwards, below and within those of the runs, and scattered far apart and negative ones.
    for (int id = 200'000; id > 199'000; --id)
        both.Light(id, line++, true);
    both.Counting(150'000, line, 50, true);
    line += 50;
    both.Counting(-100, line, 60, true);
    line += 60;
    // Stretches above every run that hold an ID known already: one in a page of positions, one in the hash.
    for (int id = 409'600; id < 409'600 + 3 * 1100; id += 3)
        both.Light(id, line++, true);
    both.Counting(409'601, line, 20, true);
    line += 20;
    both.Light(500'005, line++, true);
    both.Counting(500'000, line, 10, true);
    line += 10;
    for (int k = 0; k < 300; ++k)
        both.Light(5'000'000 + k * 7919, line++, k % 3 != 0);
    both.Counting(std::numeric_limits<int>::max() - 9, line, 10, true);
    line += 10;
    both.Indexed(-1);
    both.Indexed(90'000);
    both.Check(absent);
    // Arrays of one line that get their index: in runs, in words, in the middle of each.
    std::mt19937 random(7);
    for (int k = 0; k < 500; ++k)
        both.Replace(1 + static_cast<int>(random() % 70'900));
    for (const int id : {1, 69'999, 70'000, 70'499, 70'902, 80'000, 199'500, -100, 5'000'000})
        both.Replace(id);
    both.Check(absent);
    // More lines after the indexes, then the labels drop some of the arrays with an index.
    both.Counting(300'000, line, 1000, true);
    line += 1000;
    both.Filter([](int id) { return id % 3 == 0; });
    both.Check(absent);
    both.Counting(301'000, line, 10, true);
    both.Light(301'010, line + 10, true);
    both.Check(absent);
}

/// A table of "All arrays" and the `ids` arrays of one line each of a counter from ID 1 on, its lines from 0 on.
bool CounterTable(ArrayTable& table, FileIndex& all, int ids)
{
    table.Push(&all);
    return table.PushCounting(1, 0, static_cast<std::uint32_t>(ids), true);
}

/// Callbacks of the table's growing that take no notice.
const auto none = [](int, std::int64_t, std::uint32_t, ArrayTable::Steps&) {};
const auto ignore = [](int, std::int64_t, Index*) {};

TEST(ArrayTable, GrowsTheArraysOfACounterRoundByRound)
{
    // A counter through more IDs than the first chunks of the table's lists hold, one line each a round: the arrays
    // keep no index of their own, only their first line, their step and their count. Some get an index of their own
    // before the second round and some after it, whose later lines go to that index, and the walk over the others
    // goes on past each.
    constexpr int Ids = 3000;
    ArrayTable table;
    FileIndex all;
    ASSERT_TRUE(CounterTable(table, all, Ids));
    std::map<int, std::unique_ptr<FileIndex>> own;
    const auto giveIndex = [&](int id) {
        own[id] = std::make_unique<FileIndex>();
        table.Replace(table.Find(id), own[id].get());
    };
    for (const int id : {1, 17, 1000, 1001, Ids})
        giveIndex(id);
    constexpr int Rounds = 5;
    for (int round = 1; round < Rounds; ++round) {
        if (round == 2)
            for (const int id : {2, 18, 999, 1500, Ids - 1})
                giveIndex(id);
        const std::int64_t first = std::int64_t{round} * Ids;
        std::vector<int> taken;
        std::vector<int> indexed;
        const std::uint32_t went = table.GrowLights(
            1, first, Ids, 0,
            [&](int id, std::int64_t, std::uint32_t count, ArrayTable::Steps&) {
                for (std::uint32_t k = 0; k < count; ++k)
                    taken.push_back(id + static_cast<int>(k));
            },
            [&](int id, std::int64_t line, Index* index) {
                EXPECT_EQ(line, first + id - 1) << id;
                EXPECT_EQ(index, own.at(id).get()) << id;
                indexed.push_back(id);
            });
        ASSERT_EQ(went, static_cast<std::uint32_t>(Ids)) << round;
        ASSERT_EQ(taken.size() + indexed.size(), static_cast<std::size_t>(Ids)) << round;
        for (std::size_t k = 1; k < taken.size(); ++k)
            ASSERT_LT(taken[k - 1], taken[k]) << round;
        EXPECT_EQ(indexed.size(), own.size()) << round;
    }
    for (int id = 1; id <= Ids; ++id) {
        const ArrayTable::Entry entry = table.At(table.Find(id));
        if (own.contains(id)) {
            EXPECT_EQ(entry.index, own[id].get()) << id;
            continue;
        }
        ASSERT_EQ(entry.index, nullptr) << id;
        EXPECT_EQ(entry.line, id - 1) << id;
        EXPECT_EQ(entry.count, Rounds) << id;
        EXPECT_EQ(entry.step, static_cast<std::uint32_t>(Ids)) << id;
    }
    // A line off its array's step is not taken, and nothing changes.
    EXPECT_EQ(table.GrowLights(3, std::int64_t{Rounds} * Ids + 5, 10, 0, none, ignore), 0u);
    EXPECT_EQ(table.At(table.Find(3)).count, Rounds);
}

TEST(ArrayTable, TakesTheRoundsOfACounterAtOnce)
{
    // The arrays of a counter that comes round several times in a segment take the lines of those rounds at once,
    // as they would take them round by round, up to the first that would not: one whose lines come at a step of
    // their own, or one that would pass the most lines that an array keeps without an index.
    constexpr int Ids = 300;
    constexpr int Odd = 200;
    ArrayTable table;
    FileIndex all;
    ASSERT_TRUE(CounterTable(table, all, Ids));
    FileIndex own;
    table.Replace(table.Find(10), &own);
    const auto count = [&](int id) { return table.At(table.Find(id)).count; };
    const auto round = [&](int first, int last, std::int64_t line) {
        ASSERT_EQ(
            table.GrowLights(first, line + first - 1, static_cast<std::uint32_t>(last - first + 1), 0, none, ignore),
            static_cast<std::uint32_t>(last - first + 1));
    };
    // Odd is left out of the second and the fourth round: its lines come two rounds apart, and its next one would
    // be the first of the fifth round.
    for (int k = 1; k < 4; ++k) {
        if (k == 2) {
            round(1, Ids, std::int64_t{k} * Ids);
            continue;
        }
        round(1, Odd - 1, std::int64_t{k} * Ids);
        round(Odd + 1, Ids, std::int64_t{k} * Ids);
    }
    ASSERT_EQ(count(Odd), 2);
    ASSERT_EQ(table.At(table.Find(Odd)).step, 2u * Ids);
    const std::int64_t first = std::int64_t{4} * Ids;
    std::vector<int> taken;
    std::vector<std::int64_t> indexedAt;
    const std::uint32_t went = table.GrowLightsRounds(
        1, first, Ids, 3, 0,
        [&](int id, std::int64_t, std::uint32_t count, ArrayTable::Steps&) {
            for (std::uint32_t k = 0; k < count; ++k)
                taken.push_back(id + static_cast<int>(k));
        },
        [&](int id, std::int64_t line, Index* index) {
            EXPECT_EQ(id, 10);
            EXPECT_EQ(index, &own);
            indexedAt.push_back(line);
        });
    EXPECT_EQ(went, static_cast<std::uint32_t>(Odd - 1));
    EXPECT_EQ(indexedAt, std::vector<std::int64_t>{first + 9});
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(Odd - 2));
    for (std::size_t k = 1; k < taken.size(); ++k)
        ASSERT_LT(taken[k - 1], taken[k]);
    for (const int id : {1, 9, 11, Odd - 1}) {
        EXPECT_EQ(count(id), 7) << id;
        EXPECT_EQ(table.At(table.Find(id)).step, static_cast<std::uint32_t>(Ids)) << id;
    }
    EXPECT_EQ(count(Odd), 2);
    EXPECT_EQ(count(Odd + 1), 4);

    // Round by round to 98 lines each: three rounds more would take the arrays a line past the most without an
    // index, and none takes them; two take them to it.
    constexpr int Few = 50;
    ArrayTable near;
    ASSERT_TRUE(CounterTable(near, all, Few));
    for (int k = 1; k < 98; ++k)
        ASSERT_EQ(near.GrowLights(1, std::int64_t{k} * Few, Few, 0, none, ignore), static_cast<std::uint32_t>(Few));
    EXPECT_EQ(near.GrowLightsRounds(1, std::int64_t{98} * Few, Few, 3, 0, none, ignore), 0u);
    EXPECT_EQ(near.At(near.Find(1)).count, 98);
    EXPECT_EQ(near.GrowLightsRounds(1, std::int64_t{98} * Few, Few, 2, 0, none, ignore),
              static_cast<std::uint32_t>(Few));
    EXPECT_EQ(near.At(near.Find(Few)).count, ArrayTable::MostLightLines);
}

TEST(ArrayTable, ACountersArraysTakeTheirLinesAsAPlainListWould)
{
    // A counter through many IDs comes round in pieces, as the segments of a file cut its rounds: the arrays of a
    // stretch of IDs take a round's lines at once, some several rounds at a time, some get an index of their own on
    // the way, and some take a line by themselves out of the counter's order. Each array's first line, count and
    // step, and who was told of which, are as a plain list of them has them, step by step; and so they stay once
    // lines that come out of order to thousands of them have split the stretches many times.
    constexpr int Ids = 2000;
    ArrayTable table;
    FileIndex all;
    ASSERT_TRUE(CounterTable(table, all, Ids));
    struct Lines {
        std::int64_t first;
        std::int64_t count = 1;
        std::int64_t step = 0;
        bool indexed = false;
        /// The batch of notifications that last took it; none while it has one line.
        int told = -1;
    };
    std::vector<Lines> plain(Ids + 1);
    for (int id = 1; id <= Ids; ++id)
        plain[static_cast<std::size_t>(id)].first = id - 1;
    std::map<int, std::unique_ptr<FileIndex>> own;
    const auto giveIndex = [&](int id) {
        own[id] = std::make_unique<FileIndex>();
        table.Replace(table.Find(id), own[id].get());
        plain[static_cast<std::size_t>(id)].indexed = true;
    };
    // A line of an array without an index, as the plain list takes it: at the step of those before it, which the
    // first two make, up to the most lines without an index.
    const auto takesLine = [](Lines& lines, std::int64_t at) {
        if (lines.count >= ArrayTable::MostLightLines)
            return false;
        const std::int64_t step = lines.count == 1 ? at - lines.first : lines.step;
        if (step <= 0 || lines.first + lines.count * step != at)
            return false;
        lines.step = step;
        ++lines.count;
        return true;
    };
    const auto check = [&](const char* when) {
        for (int id = 1; id <= Ids; ++id) {
            const Lines& lines = plain[static_cast<std::size_t>(id)];
            const ArrayTable::Entry entry = table.At(table.Find(id));
            if (lines.indexed) {
                ASSERT_EQ(entry.index, own.at(id).get()) << when << " " << id;
                continue;
            }
            ASSERT_EQ(entry.index, nullptr) << when << " " << id;
            ASSERT_EQ(entry.line, lines.first) << when << " " << id;
            ASSERT_EQ(entry.count, lines.count) << when << " " << id;
            if (lines.count > 1) {
                ASSERT_EQ(entry.step, static_cast<std::uint32_t>(lines.step)) << when << " " << id;
            }
        }
    };
    // The lines of the IDs `from` to `to` of the counter's rounds, from file line `line` on, `rounds` at once where
    // more than one: who went and who was told of it are checked against the plain list, and the arrays that did
    // not take theirs so take them line by line, round by round, as the lines of a file bring them, those that do
    // not take one getting an index.
    std::uint16_t batch = 0;
    const auto piece = [&](int from, int to, std::int64_t line, std::uint32_t rounds) {
        ++batch;
        const auto count = static_cast<std::uint32_t>(to - from + 1);
        std::vector<int> told;
        // The steps that a stretch of arrays is told with are those of each of them, as the notifications that took
        // each left them, or new ones for the arrays of one line.
        const auto taken = [&](int first, std::int64_t position, std::uint32_t n, ArrayTable::Steps& steps) {
            EXPECT_EQ(position, table.Find(first));
            for (std::uint32_t k = 0; k < n; ++k) {
                const int id = first + static_cast<int>(k);
                const int before = plain[static_cast<std::size_t>(id)].told;
                EXPECT_EQ(steps.told, before < 0 ? batch : before) << id;
                told.push_back(id);
            }
            steps.told = batch;
        };
        const auto indexed = [&](int id, std::int64_t at, Index* index) {
            EXPECT_EQ(index, own.at(id).get());
            EXPECT_EQ(at, line + (id - from));
        };
        const std::uint32_t went = rounds > 1 ? table.GrowLightsRounds(from, line, count, rounds, batch, taken, indexed)
                                              : table.GrowLights(from, line, count, batch, taken, indexed);
        std::vector<int> expected;
        std::uint32_t plainWent = 0;
        for (int id = from; id <= to; ++id, ++plainWent) {
            Lines& lines = plain[static_cast<std::size_t>(id)];
            if (lines.indexed)
                continue;
            Lines after = lines;
            bool all = true;
            for (std::uint32_t r = 0; r < rounds && all; ++r)
                all = takesLine(after, line + (id - from) + std::int64_t{r} * count);
            if (!all)
                break;
            lines = after;
            lines.told = batch;
            expected.push_back(id);
        }
        ASSERT_EQ(went, plainWent) << from << " " << line;
        ASSERT_EQ(told, expected) << from << " " << line;
        for (std::uint32_t r = 0; r < rounds; ++r)
            for (int id = from + static_cast<int>(went); id <= to; ++id) {
                const std::int64_t at = line + (id - from) + std::int64_t{r} * count;
                Lines& lines = plain[static_cast<std::size_t>(id)];
                if (lines.indexed)
                    continue;
                ArrayTable::Steps* steps = table.GrowLight(table.Find(id), at, batch);
                if (!takesLine(lines, at)) {
                    ASSERT_EQ(steps, nullptr) << id << " " << at;
                    giveIndex(id);
                    continue;
                }
                ASSERT_NE(steps, nullptr) << id << " " << at;
                EXPECT_EQ(steps->told, lines.told < 0 ? batch : lines.told) << id;
                steps->told = batch;
                lines.told = batch;
            }
    };
    std::int64_t line = Ids;
    const auto round = [&](std::initializer_list<int> cuts, std::uint32_t rounds = 1) {
        int from = 1;
        for (const int cut : cuts) {
            piece(from, cut, line + from - 1, rounds);
            from = cut + 1;
        }
        piece(from, Ids, line + from - 1, rounds);
        line += std::int64_t{Ids} * rounds;
    };
    round({700, 1500});
    check("the second line");
    giveIndex(900);
    giveIndex(901);
    round({300});
    round({}, 3);
    check("rounds at once");
    // Lines out of the counter's order: one array a line away from its step, which then takes no more of the
    // counter's, and one at its step by itself.
    ASSERT_EQ(table.GrowLight(table.Find(42), line + 7, batch), nullptr);
    ASSERT_FALSE(takesLine(plain[42], line + 7));
    giveIndex(42);
    ArrayTable::Steps* alone = table.GrowLight(table.Find(43), line + 42, batch);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->told, plain[43].told);
    alone->told = ++batch;
    plain[43].told = batch;
    ASSERT_TRUE(takesLine(plain[43], line + 42));
    round({42, 43, 1999});
    check("out of order");
    // Rounds that would take the arrays past the most lines without an index: they go one by one from there, and
    // those that reach it get an index.
    for (int k = 0; k < ArrayTable::MostLightLines / 3; ++k) {
        round({}, 3);
        check("towards the most lines");
    }
    round({500});
    check("the most lines");
    EXPECT_EQ(own.size(), static_cast<std::size_t>(Ids));

    // A round that comes to arrays of one line and then to a stretch of them that took a line already, off the
    // round's step: the first take theirs, in a stretch that ends where the others begin, and the walk stops there.
    {
        ArrayTable ahead;
        ASSERT_TRUE(CounterTable(ahead, all, 100));
        ASSERT_EQ(ahead.GrowLights(51, 150, 50, 0, none, ignore), 50u);
        EXPECT_EQ(ahead.GrowLights(1, 100, 100, 0, none, ignore), 50u);
        for (int id = 1; id <= 100; ++id) {
            EXPECT_EQ(ahead.At(ahead.Find(id)).count, 2) << id;
            EXPECT_EQ(ahead.At(ahead.Find(id)).step, 100u) << id;
        }
    }

    // Thousands of stretches: lines one array at a time, in no order, split them until the table keeps each
    // array's steps by itself, and the arrays still have theirs.
    ArrayTable split;
    ASSERT_TRUE(CounterTable(split, all, Ids));
    ASSERT_EQ(split.GrowLights(1, Ids, Ids, 0, none, ignore), static_cast<std::uint32_t>(Ids));
    std::mt19937 random(7);
    std::vector<int> order(Ids);
    for (int k = 0; k < Ids; ++k)
        order[static_cast<std::size_t>(k)] = k + 1;
    std::shuffle(order.begin(), order.end(), random);
    for (const int id : order)
        ASSERT_NE(split.GrowLight(split.Find(id), 2 * Ids + id - 1, 0), nullptr) << id;
    ASSERT_EQ(split.GrowLights(1, 3 * Ids, Ids, 0, none, ignore), static_cast<std::uint32_t>(Ids));
    for (int id = 1; id <= Ids; ++id) {
        const ArrayTable::Entry entry = split.At(split.Find(id));
        ASSERT_EQ(entry.count, 4) << id;
        ASSERT_EQ(entry.step, static_cast<std::uint32_t>(Ids)) << id;
    }
}

TEST(ArrayTable, KeepsACountersArraysWithoutAnIndexUntilTheUntestedScanHasEnded)
{
    // Where no time check runs beside the scan, the arrays of a counter keep no index past their hundredth line, in
    // their bands or, once a line came to one by itself, with steps of their own; at the end each that holds more
    // than a hundred is to get one, and from then on a hundred is the most again.
    constexpr int Ids = 400;
    constexpr int Rounds = 150;
    constexpr int Indexed = 7;  // gets an index of its own after 50 rounds
    constexpr int Alone = 200;  // takes its lines one by one from the 80th round on
    constexpr int Broken = 300; // a line off its step after 120 rounds: it takes no more
    constexpr int Few = 350;    // left out after 60 rounds
    ArrayTable table;
    FileIndex all;
    ASSERT_TRUE(CounterTable(table, all, Ids));
    table.BeginUntested();
    FileIndex own;
    const auto lineOf = [](int id, int round) { return std::int64_t{round} * Ids + id - 1; };
    for (int round = 1; round < Rounds; ++round) {
        if (round == 50)
            table.Replace(table.Find(Indexed), &own);
        // The stretches of the round between the arrays that take their lines otherwise.
        int from = 1;
        for (const int apart : {Alone, Broken, Few, Ids + 1}) {
            if (apart > from) {
                ASSERT_EQ(table.GrowLights(from, lineOf(from, round), static_cast<std::uint32_t>(apart - from), 0, none,
                                           ignore),
                          static_cast<std::uint32_t>(apart - from))
                    << round << " from " << from;
            }
            if (apart == Alone && round < 80) {
                from = apart;
                continue;
            }
            if (apart == Alone) {
                ASSERT_NE(table.GrowLight(table.Find(Alone), lineOf(Alone, round), 0), nullptr) << round;
            }
            if (apart == Broken && round <= 120) {
                ASSERT_NE(table.GrowLight(table.Find(Broken), lineOf(Broken, round), 0), nullptr) << round;
            }
            if (apart == Few && round < 60) {
                ASSERT_NE(table.GrowLight(table.Find(Few), lineOf(Few, round), 0), nullptr) << round;
            }
            from = apart + 1;
        }
    }
    ASSERT_EQ(table.GrowLight(table.Find(Broken), lineOf(Broken, Rounds) + 1, 0), nullptr);
    EXPECT_EQ(table.At(table.Find(1)).count, Rounds);
    EXPECT_EQ(table.At(table.Find(Alone)).count, Rounds);
    EXPECT_EQ(table.At(table.Find(Broken)).count, 121);
    EXPECT_EQ(table.At(table.Find(Few)).count, 60);

    const std::vector<std::int64_t> made = table.EndUntested();
    std::vector<std::int64_t> expected;
    for (int id = 1; id <= Ids; ++id)
        if (id != Indexed && id != Few)
            expected.push_back(table.Find(id));
    EXPECT_EQ(made, expected);
    // A hundred lines are the most again.
    for (int round = 60; round < 100; ++round)
        ASSERT_NE(table.GrowLight(table.Find(Few), lineOf(Few, round), 0), nullptr) << round;
    EXPECT_EQ(table.GrowLight(table.Find(Few), lineOf(Few, 100), 0), nullptr);
    EXPECT_EQ(table.At(table.Find(Few)).count, ArrayTable::MostLightLines);
}

} // namespace
} // namespace engine
