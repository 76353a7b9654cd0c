#include "engine/index_lock.h"
#include "engine/indexes.h"
#include "engine/packed_list.h"

#include <gmock/gmock.h>

#include <random>

namespace engine {
namespace {

TEST(PackedList, KeepsEveryEntryOfEveryWidth)
{
    // Runs, short and long steps, a step past 32 bits, and a part block at the end: each block packs differently.
    std::mt19937_64 random(7);
    const std::int64_t stepsByBlock[] = {1, 80, 300, 70'000, std::int64_t{5} << 32, 0, 1, 255, 256};
    std::vector<std::int64_t> values;
    PackedList list;
    std::int64_t value = 3;
    for (int block = 0; block < 9 * 3; ++block) {
        const std::int64_t most = stepsByBlock[block % 9];
        for (int i = 0; i < PackedList::BlockSize; ++i) {
            values.push_back(value);
            list.PushBack(value);
            value += most <= 1 ? most : static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(most + 1));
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
    // Blocks of one array, then blocks where arrays take turns, then a block in the making.
    FileIndex file;
    std::vector<int> ids;
    for (int line = 0; line < 128 * 5 + 9; ++line) {
        const int id = line < 256 ? 4 : line < 384 ? -1 : line % 3;
        ids.push_back(id);
        file.AddLine(line * 10, id);
    }
    for (std::size_t line = 0; line < ids.size(); ++line)
        ASSERT_EQ(file.GetArrayId(FileLine{static_cast<std::int64_t>(line)}), ids[line]) << line;
}

} // namespace
} // namespace engine
