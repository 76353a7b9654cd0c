#include "engine/chunked_list.h"
#include "engine/index_lock.h"
#include "engine/indexes.h"
#include "platform/errors.h"

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(Indexes, ChunkedListsKeepEveryEntry)
{
    ChunkedList<std::uint32_t> list;
    constexpr std::int64_t Count = 700'000; // past the tiers, into the chunks of full size
    for (std::int64_t i = 0; i < Count; ++i) {
        list.PushBack(static_cast<std::uint32_t>(i * 7));
        // What is held beyond the entries stays within an eighth of them and one small chunk.
        ASSERT_LE(list.Capacity(), list.Size() + list.Size() / 8 + 16 + 65536) << i;
    }
    for (std::int64_t i = 0; i < Count; i += 997)
        ASSERT_EQ(list[i], static_cast<std::uint32_t>(i * 7)) << i;
    EXPECT_EQ(list.Back(), static_cast<std::uint32_t>((Count - 1) * 7));
    list.Clear();
    EXPECT_EQ(list.Size(), 0);
    list.PushBack(3);
    EXPECT_EQ(list[0], 3u);
}

TEST(Indexes, FileIndexKnowsStartsAndLengths)
{
    FileIndex index;
    const std::int64_t far = std::int64_t{5} << 32;
    index.AddLine(0, 101);
    index.AddLine(far, 102);
    index.SetIndexedEnd(far + 9);
    EXPECT_EQ(index.GetLineStart(FileLine{1}), far);
    EXPECT_EQ(index.GetLineLength(FileLine{0}), far);
    EXPECT_EQ(index.GetLineLength(FileLine{1}), 9) << "the last line runs to the indexed end";
    EXPECT_EQ(index.GetLineLength(FileLine{2}), -1);
    EXPECT_EQ(index.GetArrayId(FileLine{1}), 102);
    EXPECT_EQ(index.GetArrayId(FileLine{-1}), -1);
    EXPECT_THROW(index.AddLine(std::int64_t{1} << 48, 1), platform::Exception);
}

TEST(Indexes, ArrayIndexesMapLines)
{
    IndexLock lock;
    ArrayIndex array(lock, 101, {});
    for (const std::int64_t line : {2, 5, 9})
        array.Add(FileLine{line});
    EXPECT_EQ(array.GetFileLine(ArrayLine{1}), FileLine{5});
    EXPECT_EQ(array.GetFileLine(ArrayLine{3}), FileLine{});
    EXPECT_EQ(array.GetArrayLineOf(FileLine{9}), ArrayLine{2});
    EXPECT_EQ(array.GetArrayLineOf(FileLine{6}), ArrayLine{});
    EXPECT_EQ(array.FindFrom(FileLine{6}), ArrayLine{2});
    EXPECT_EQ(array.FindFrom(FileLine{10}), ArrayLine{});
    EXPECT_EQ(array.CheckState(), 2);
    array.SetChecked(3);
    EXPECT_EQ(array.CheckState(), 1);
    array.Info().SetResolved(true);
    EXPECT_EQ(array.CheckState(), 0);
}

TEST(Indexes, LockIsReentered)
{
    IndexLock lock;
    {
        const ReadLock read(lock);
        const WriteLock write(lock); // write inside read
        const ReadLock again(lock);  // read inside write
        const WriteLock twice(lock);
        EXPECT_TRUE(lock.IsWriter());
    }
    EXPECT_FALSE(lock.IsWriter());
    // A writer on another thread waits for the readers to go.
    int value = 0;
    std::thread writer;
    {
        const ReadLock read(lock);
        writer = std::thread([&] {
            const WriteLock write(lock);
            value = 1;
        });
        std::this_thread::yield();
        EXPECT_EQ(value, 0);
    }
    writer.join();
    EXPECT_EQ(value, 1);
}

TEST(Indexes, LockIsTakenInTurns)
{
    // The scan writes stretch after stretch; one that waits meanwhile, to read or to write, goes before its next one.
    for (const bool reads : {true, false}) {
        IndexLock lock;
        std::vector<std::string> order;
        lock.LockWrite();
        std::thread other([&] {
            if (reads) {
                const ReadLock read(lock);
                order.emplace_back("other");
            } else {
                const WriteLock write(lock);
                order.emplace_back("other");
            }
        });
        while (lock.Waiting() == 0)
            std::this_thread::yield();
        lock.UnlockWrite();
        lock.LockWrite();
        order.emplace_back("scan");
        lock.UnlockWrite();
        other.join();
        EXPECT_EQ(order, (std::vector<std::string>{"other", "scan"})) << (reads ? "reader" : "writer");
    }
}

} // namespace
} // namespace engine
