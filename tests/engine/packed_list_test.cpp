#include "engine/index_lock.h"
#include "engine/indexes.h"
#include "engine/packed_list.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace engine {
namespace {

/// `values` appended to a packed list in pieces of several sizes, some of which fill whole blocks at once, read back.
void ExpectAppendedInPieces(const std::vector<std::int64_t>& values)
{
    PackedList appended;
    for (std::size_t at = 0, piece = 0; at < values.size(); ++piece) {
        const std::size_t sizes[] = {5, 128, 300, 1, 250};
        const std::size_t n = std::min(sizes[piece % 5], values.size() - at);
        appended.Append(static_cast<std::int64_t>(n),
                        [&](std::int64_t k) { return values[at + static_cast<std::size_t>(k)]; });
        at += n;
    }
    ASSERT_EQ(appended.Size(), static_cast<std::int64_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(appended[static_cast<std::int64_t>(i)], values[i]) << i;
}

/// Copies of stretches of the list, across blocks and runs and into the part block at the end, match its entries.
template <typename List>
void ExpectCopies(const List& list, const std::vector<std::int64_t>& values)
{
    const auto size = static_cast<std::int64_t>(values.size());
    const std::pair<std::int64_t, std::int64_t> stretches[] = {
        {0, size}, {0, 1}, {5, 0}, {127, 2}, {100, 300}, {size - 1, 1}, {size - 20, 20}, {size / 2, size / 3}};
    for (auto [from, count] : stretches) {
        count = std::min(count, size - from);
        std::vector<std::int64_t> copied(static_cast<std::size_t>(count), -1);
        list.Copy(from, count, copied.data());
        EXPECT_TRUE(std::equal(copied.begin(), copied.end(), values.begin() + from)) << from << " " << count;
    }
}

TEST(PackedList, KeepsEveryEntryOfEveryWidth)
{
    // Runs, steps all alike, short and long steps, steps of every number of bits from 9 to 16, a step past 32
    // bits, steps that differ by less than 16 from a least one near 0, near 2^32 and past it, and a part block at the
    // end: each block packs differently.
    std::mt19937_64 random(7);
    constexpr std::int64_t Alike = -1;
    constexpr std::int64_t NearShort = -2;
    constexpr std::int64_t NearTop = -3;
    constexpr std::int64_t NearPast = -4;
    const std::int64_t stepsByBlock[] = {1,         80,    300,     70'000,    std::int64_t{5} << 32,
                                         0,         1,     255,     256,       511,
                                         1023,      2047,  4095,    8191,      16383,
                                         32767,     65535, 511,     Alike,     1,
                                         Alike,     32768, 65536,   NearShort, NearTop,
                                         NearShort, 15,    NearPast};
    const auto near = [](std::int64_t kind) {
        return kind == NearShort ? std::int64_t{30}
               : kind == NearTop ? std::int64_t{0xFFFF'FFFF} - 15
                                 : std::int64_t{1} << 32;
    };
    constexpr int Kinds = sizeof stepsByBlock / sizeof stepsByBlock[0];
    std::vector<std::int64_t> values;
    PackedList list;
    std::int64_t value = 3;
    for (int block = 0; block < Kinds * 3; ++block) {
        const std::int64_t most = stepsByBlock[block % Kinds];
        const std::int64_t alike = 1 + block * 37;
        for (int i = 0; i < PackedList::BlockSize; ++i) {
            values.push_back(value);
            list.PushBack(value);
            // The largest step of a block comes once in it at least, at its start, its middle or its end.
            const bool largest = i == block % 3 * 63;
            // Those near a least step have it and the largest, 15 more, once each at least.
            const bool least = i == (block % 3 * 63 + 1) % PackedList::BlockSize;
            value += most == Alike  ? alike
                     : most < Alike ? near(most) + (largest ? 15
                                                    : least ? 0
                                                            : static_cast<std::int64_t>(random() % 16))
                     : most <= 1 || largest
                         ? most
                         : static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(most + 1));
        }
    }
    for (int i = 0; i < 17; ++i) {
        values.push_back(value);
        list.PushBack(value);
        value += 9;
    }
    ASSERT_EQ(list.Size(), static_cast<std::int64_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(list[static_cast<std::int64_t>(i)], values[i]) << i;
    ExpectCopies(list, values);
    // The same appended in pieces.
    ASSERT_NO_FATAL_FAILURE(ExpectAppendedInPieces(values));
    // LowerBound finds each entry, what lies between two, and nothing past the end, as std::lower_bound would.
    for (const std::int64_t probe : {std::int64_t{0}, std::int64_t{3}, values[100] + 1, values[700], values[1000] - 1,
                                     values.back(), values.back() + 1}) {
        const auto expected = std::lower_bound(values.begin(), values.end(), probe) - values.begin();
        EXPECT_EQ(list.LowerBound(probe), expected) << probe;
    }
    list.Clear();
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(list.LowerBound(5), 0);
    list.PushBack(11);
    EXPECT_EQ(list[0], 11);
}

TEST(PackedList, BlocksPackedApartReadAsTheEntriesAddedOneByOne)
{
    // Blocks of every width, packed apart and spliced in after whole blocks added one by one, with more after them.
    std::mt19937 random(7);
    std::vector<std::int64_t> values;
    std::int64_t value = 3;
    for (int i = 0; i < 128 * 40 + 77; ++i) {
        switch (i / 128 % 6) {
        case 0: value += 1; break;
        case 1: value += 5; break;
        case 2: value += random() % 256; break;
        case 3: value += random() % 3000; break;
        case 4: value += random() % 70'000; break;
        default: value += (std::int64_t{1} << 40) * (random() % 2); break;
        }
        values.push_back(value);
    }
    constexpr std::size_t Before = 3 * 128;
    constexpr std::size_t Apart = 30;
    PackedList list;
    for (std::size_t i = 0; i < Before; ++i)
        list.PushBack(values[i]);
    PackedList::Packer packer(Apart);
    std::array<std::int64_t, 129> entries;
    for (std::size_t block = 0; block < Apart; ++block) {
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(Before + block * 128), 128, entries.begin());
        entries[128] = entries[127] + 1;
        packer.Add(entries.data());
    }
    list.Splice(packer.Finish());
    for (std::size_t i = Before + Apart * 128; i < values.size(); ++i)
        list.PushBack(values[i]);
    ASSERT_EQ(list.Size(), static_cast<std::int64_t>(values.size()));
    std::vector<std::int64_t> copied(values.size());
    list.Copy(0, list.Size(), copied.data());
    EXPECT_EQ(copied, values);
    for (std::size_t i = 0; i < values.size(); i += 37) {
        ASSERT_EQ(list[static_cast<std::int64_t>(i)], values[i]) << i;
        ASSERT_EQ(list.LowerBound(values[i]),
                  std::lower_bound(values.begin(), values.end(), values[i]) - values.begin())
            << i;
    }
}

TEST(PackedList, RunsKeepEveryNumber)
{
    // Runs of one number and of many, with gaps of any size, appended a number or a run at a time.
    std::mt19937 random(5);
    std::vector<std::int64_t> values;
    RunList list;
    std::int64_t next = 2;
    for (int run = 0; run < 3000; ++run) {
        const std::int64_t length = run % 3 == 0 ? 1 : 1 + static_cast<std::int64_t>(random() % 40);
        if (run % 2 == 0) {
            list.Append(next, length);
        } else {
            for (std::int64_t i = 0; i < length; ++i)
                list.Append(next + i, 1);
        }
        for (std::int64_t i = 0; i < length; ++i)
            values.push_back(next + i);
        next += length + (run % 5 == 0 ? 0 : 1 + static_cast<std::int64_t>(random() % 300));
    }
    ASSERT_EQ(list.Size(), static_cast<std::int64_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(list[static_cast<std::int64_t>(i)], values[i]) << i;
    ExpectCopies(list, values);
    // A list of few runs is kept unpacked, and copies the same.
    RunList few;
    const std::vector<std::int64_t> head(values.begin(), values.begin() + 300);
    for (const std::int64_t value : head)
        few.Append(value, 1);
    ExpectCopies(few, head);
    // The same appended in pieces.
    ASSERT_NO_FATAL_FAILURE(ExpectAppendedInPieces(values));
    for (int probe = 0; probe < 2000; ++probe) {
        const auto i = static_cast<std::size_t>(random() % values.size());
        ASSERT_EQ(list[static_cast<std::int64_t>(i)], values[i]) << i;
        const std::int64_t value = values[i] + static_cast<std::int64_t>(random() % 3) - 1;
        ASSERT_EQ(list.LowerBound(value), std::lower_bound(values.begin(), values.end(), value) - values.begin())
            << value;
    }
    EXPECT_EQ(list.LowerBound(values.back() + 1), list.Size());
    EXPECT_EQ(list.LowerBound(0), 0);
}

TEST(PackedList, RunsOfOneCountAtOneStepKeepWhatTheyWouldOneByOne)
{
    // Runs of one count at one step, in pieces that begin anywhere in a block and span none, one or several, after
    // runs of other sizes: some join the run before them, some are too close to stay apart, and the first pieces
    // meet a list not yet packed.
    std::mt19937 random(11);
    const auto draw = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    RunList repeated;
    RunList oneByOne;
    PackedList steps;
    PackedList pushed;
    std::vector<std::int64_t> values;
    std::int64_t next = 3;
    for (int piece = 0; piece < 400; ++piece) {
        const std::int64_t count = draw(1, 4);
        const std::int64_t step = piece % 7 == 0 ? count : count + draw(1, piece % 3 == 0 ? 3 : 40);
        const std::int64_t runs = piece % 5 == 0 ? draw(0, 3) : draw(1, 700);
        // Now and then the piece goes on from the run before it.
        const std::int64_t first = piece % 11 == 0 && !values.empty() ? values.back() + 1 : next;
        repeated.AppendRepeated(first, count, step, runs);
        for (std::int64_t k = 0; k < runs; ++k) {
            oneByOne.Append(first + k * step, count);
            for (std::int64_t i = 0; i < count; ++i)
                values.push_back(first + k * step + i);
        }
        steps.AppendSteps(runs, first, step);
        for (std::int64_t k = 0; k < runs; ++k)
            pushed.PushBack(first + k * step);
        next = (values.empty() ? first : values.back() + 1) + draw(0, 500);
        if (piece % 50 == 0) {
            // A run of another count between them.
            const std::int64_t length = draw(1, 30);
            repeated.Append(next, length);
            oneByOne.Append(next, length);
            for (std::int64_t i = 0; i < length; ++i)
                values.push_back(next + i);
            next += length + draw(1, 9);
        }
    }
    ASSERT_EQ(repeated.Size(), static_cast<std::int64_t>(values.size()));
    ASSERT_EQ(oneByOne.Size(), repeated.Size());
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(repeated[static_cast<std::int64_t>(i)], values[i]) << i;
    ExpectCopies(repeated, values);
    EXPECT_EQ(repeated.BytesHeld(), oneByOne.BytesHeld());
    for (int probe = 0; probe < 2000; ++probe) {
        const std::int64_t value = draw(0, values.back() + 2);
        ASSERT_EQ(repeated.LowerBound(value), oneByOne.LowerBound(value)) << value;
    }
    ASSERT_EQ(steps.Size(), pushed.Size());
    for (std::int64_t i = 0; i < pushed.Size(); ++i)
        ASSERT_EQ(steps[i], pushed[i]) << i;
}

TEST(PackedList, StepsOfAFewHundredCostAByteAndABit)
{
    // The starts of lines of 20 to 300 bytes, and the lines of an array that has every fifth line.
    std::mt19937 random(3);
    PackedList starts;
    PackedList fifths;
    std::int64_t start = 0;
    constexpr std::int64_t Entries = 1'000'000;
    for (std::int64_t i = 0; i < Entries; ++i) {
        starts.PushBack(start);
        start += 20 + static_cast<std::int64_t>(random() % 281);
        fifths.PushBack(4 + 5 * i);
    }
    EXPECT_LT(double(starts.BytesHeld()) / Entries, 1.4);
    EXPECT_LT(double(fifths.BytesHeld()) / Entries, 0.2);
    EXPECT_EQ(fifths[Entries - 1], 4 + 5 * (Entries - 1));
}

TEST(PackedList, StepsThatDifferByLessThanSixteenCostHalfAByte)
{
    // The starts of a logger's lines of readings, 30 to 45 bytes, whose lengths would take a byte each.
    std::mt19937 random(5);
    PackedList starts;
    std::vector<std::int64_t> values;
    std::int64_t start = 0;
    constexpr std::int64_t Entries = 1'000'000;
    for (std::int64_t i = 0; i < Entries; ++i) {
        starts.PushBack(start);
        values.push_back(start);
        start += 30 + static_cast<std::int64_t>(random() % 16);
    }
    EXPECT_LT(double(starts.BytesHeld()) / Entries, 0.75);
    ExpectCopies(starts, values);
}

TEST(PackedList, ALineCostsAboutAByte)
{
    // Lines of about 80 bytes, all of one array: the file index and the array's index together.
    IndexLock lock;
    FileIndex file;
    ArrayIndex array(lock, 0, {});
    constexpr std::int64_t Lines = 1'000'000;
    for (std::int64_t line = 0; line < Lines; ++line)
        array.Add(file.AddLine(line * 80 + line % 7, 0));
    EXPECT_LT(double(file.BytesHeld() + array.BytesHeld()) / Lines, 1.5);
    EXPECT_EQ(file.GetLineStart(FileLine{Lines - 1}), (Lines - 1) * 80 + (Lines - 1) % 7);
    EXPECT_EQ(file.GetArrayId(FileLine{Lines / 2}), 0);
    EXPECT_EQ(array.GetArrayLineOf(FileLine{Lines - 3}), ArrayLine{Lines - 3});
}

TEST(PackedList, MixedArraysKeepTheirIds)
{
    FileIndex file;
    std::vector<int> ids;
    // Blocks of one array, of 2, 3, 16 and 128 arrays, then a block in the making; of 2 where the second comes last,
    // and of 3 where the third does.
    for (int line = 0; line < 128 * 9 + 9; ++line) {
        const int block = line / 128;
        const bool last = line % 128 == 127;
        const int id = block < 2    ? 4
                       : block == 2 ? -1
                       : block == 3 ? line % 3
                       : block == 4 ? 100 + line % 2
                       : block == 5 ? line % 16 - 1
                       : block == 6 ? (last ? 7 : 5)
                       : block == 7 ? (last ? 3 : 1 + line % 2)
                                    : line;
        ids.push_back(id);
        file.AddLine(line * 10, id);
    }
    for (std::size_t line = 0; line < ids.size(); ++line)
        ASSERT_EQ(file.GetArrayId(FileLine{static_cast<std::int64_t>(line)}), ids[line]) << line;
}

TEST(PackedList, ArraysTakingTurnsKeepTheirIds)
{
    // Two arrays in turns of 4:1 and of 2:1, whose blocks repeat a few patterns, between blocks of other pairs, of
    // patterns that come once and of patterns that differ from a known one in their last lines; then the same index
    // emptied and filled with other pairs.
    std::mt19937 random(11);
    FileIndex file;
    for (const int first : {101, 500}) {
        std::vector<int> ids;
        for (int line = 0; line < 128 * 40 + 50; ++line) {
            const int block = line / 128;
            // The fifth kind is the first but for its last lines.
            const int id = block % 5 == 0   ? first + line % 128 % 5 / 4
                           : block % 5 == 1 ? first + 1 + (line % 3 == 0)
                           : block % 5 == 2 ? first + static_cast<int>(random() % 2)
                           : block % 5 == 3 ? 7 + (line % 5 == 4)
                                            : first + (line % 128 >= 125 ? 1 : line % 128 % 5 / 4);
            ids.push_back(id);
            file.AddLine(line * 10, id);
        }
        for (std::size_t line = 0; line < ids.size(); ++line)
            ASSERT_EQ(file.GetArrayId(FileLine{static_cast<std::int64_t>(line)}), ids[line]) << first << " " << line;
        file.Clear();
    }
}

} // namespace
} // namespace engine
