#include "engine/chunked_list.h"
#include "engine/index_lock.h"
#include "engine/indexes.h"
#include "platform/errors.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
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
    for (std::int64_t i = 0; i < Count; ++i)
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

/// Arrays of one file, their IDs from `firstId` on, and the lines that each is given, as plain lists.
struct SharedArrays {
    explicit SharedArrays(int count, int firstId = 0) : expected(static_cast<std::size_t>(count))
    {
        setup->lock = &lock;
        for (int id = 0; id < count; ++id)
            arrays.push_back(std::make_unique<ArrayIndex>(firstId + id, setup));
    }
    IndexLock lock;
    std::shared_ptr<ArraySetup> setup = ArraySetup::Make();
    std::vector<std::unique_ptr<ArrayIndex>> arrays;
    std::vector<std::vector<std::int64_t>> expected;
};

TEST(Indexes, ArraysOfOneFileShareTheirChains)
{
    // Arrays that take turns, one seen again only after a long gap, one given a run that crosses from the chain of
    // single lines into runs, and one that grows far past the chain; and arrays whose lines come at one step, far
    // past the chain, until one breaks it, a line at a time, in repeated runs at that step and at another, and in a
    // row: each answers as a plain list of its lines does.
    constexpr int Arrays = 8;
    SharedArrays shared(Arrays);
    auto& arrays = shared.arrays;
    auto& expected = shared.expected;
    const auto add = [&](int id, std::int64_t first, std::int64_t count) {
        arrays[static_cast<std::size_t>(id)]->AddRun(FileLine{first}, static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i)
            expected[static_cast<std::size_t>(id)].push_back(first + i);
    };
    std::int64_t line = 0;
    for (int turn = 0; turn < 400; ++turn) {
        add(0, line++, 1);
        if (turn < 3 || turn == 399)
            add(1, line++, 1); // a gap of most of the file
        if (turn == 30)
            add(2, line, 1000), line += 1000; // 31 single lines, then a run past the chain
        else if (turn < 30)
            add(2, line++, 1);
        add(3, line, turn % 4 + 1), line += turn % 4 + 1;
    }
    add(4, std::numeric_limits<std::uint32_t>::max() - 2, 3); // the highest lines that can be indexed
    const auto repeated = [&](int id, std::int64_t first, std::int64_t step, std::int64_t runs) {
        arrays[static_cast<std::size_t>(id)]->AddRepeated(FileLine{first}, 1, static_cast<std::size_t>(step),
                                                          static_cast<std::size_t>(runs));
        for (std::int64_t k = 0; k < runs; ++k)
            expected[static_cast<std::size_t>(id)].push_back(first + k * step);
    };
    // Each turn a line, then the others of the turn at once, as a segment hands them on; a line late, and on.
    for (std::int64_t turn = 0; turn < 120; ++turn) {
        add(5, 7 * 17 * turn, 1);
        repeated(5, 7 * (17 * turn + 1), 7, 16);
    }
    add(5, 7 * 17 * 120 + 3, 1);
    repeated(5, 7 * 17 * 120 + 10, 7, 16);
    // At a step of 5, then repeated at a step of 6, then of 5 again from there.
    for (std::int64_t k = 0; k < 1000; ++k)
        add(6, 5 * k, 1);
    repeated(6, 5000, 6, 10);
    repeated(6, 5054 + 5, 5, 10);
    // In a row past the chain, then after a gap.
    add(7, 100, 2000);
    add(7, 2100, 1);
    add(7, 2200, 5);
    for (int id = 5; id < Arrays; ++id)
        line = std::max(line, expected[static_cast<std::size_t>(id)].back() + 1);
    for (int id = 0; id < Arrays; ++id) {
        const ArrayIndex& array = *arrays[static_cast<std::size_t>(id)];
        const std::vector<std::int64_t>& lines = expected[static_cast<std::size_t>(id)];
        ASSERT_EQ(array.Count(), static_cast<std::int64_t>(lines.size())) << id;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(array.GetFileLine(ArrayLine{static_cast<std::int64_t>(i)}), FileLine{lines[i]}) << id;
            ASSERT_EQ(array.GetArrayLineOf(FileLine{lines[i]}), ArrayLine{static_cast<std::int64_t>(i)}) << id;
        }
        for (std::int64_t probe = -1; probe <= line + 1; probe += 7) {
            const auto at = std::lower_bound(lines.begin(), lines.end(), probe) - lines.begin();
            ASSERT_EQ(array.FindFrom(FileLine{probe}),
                      at < static_cast<std::ptrdiff_t>(lines.size()) ? ArrayLine{at} : ArrayLine{})
                << id << " " << probe;
        }
        EXPECT_EQ(array.GetFileLine(ArrayLine{static_cast<std::int64_t>(lines.size())}), FileLine{}) << id;
        // Stretches of lines at once, across the links of the chain, up to the last line.
        const auto size = static_cast<std::int64_t>(lines.size());
        for (const std::int64_t from : {std::int64_t{0}, std::int64_t{5}, std::int64_t{6}, std::int64_t{7},
                                        std::int64_t{20}, std::int64_t{440}, size - 3}) {
            for (const std::int64_t wanted : {std::int64_t{1}, std::int64_t{9}, std::int64_t{700}}) {
                const std::int64_t count = std::min(wanted, size - from);
                if (from < 0 || count <= 0)
                    continue;
                std::vector<std::int64_t> got(static_cast<std::size_t>(count));
                array.FileLinesOf(from, count, got.data());
                for (std::int64_t k = 0; k < count; ++k)
                    ASSERT_EQ(got[static_cast<std::size_t>(k)], lines[static_cast<std::size_t>(from + k)])
                        << id << " " << from << " " << k;
            }
        }
    }
    EXPECT_EQ(arrays[1]->GetArrayLineOf(FileLine{100}), ArrayLine{}) << "a line of another array";
    EXPECT_EQ(arrays[4]->FindFrom(FileLine{std::int64_t{1} << 40}), ArrayLine{});
    EXPECT_THROW(arrays[4]->Add(FileLine{std::int64_t{1} << 32}), platform::Exception);

    // Emptied, an array that had outgrown its chain begins a chain again, and grows into runs once more.
    ArrayIndex& emptied = *arrays[2];
    emptied.Clear();
    EXPECT_EQ(emptied.Count(), 0);
    EXPECT_EQ(emptied.FindFrom(FileLine{0}), ArrayLine{});
    for (std::int64_t i = 0; i < 2000; ++i) {
        emptied.Add(FileLine{3 * i});
        ASSERT_EQ(emptied.GetFileLine(ArrayLine{i}), FileLine{3 * i}) << i;
    }
    EXPECT_EQ(emptied.GetArrayLineOf(FileLine{3 * 1999}), ArrayLine{1999});
    EXPECT_EQ(emptied.GetArrayLineOf(FileLine{3 * 1999 - 1}), ArrayLine{});
}

TEST(Indexes, ChainsOutgrownGoBack)
{
    // Hundreds of arrays taking turns outgrow their chains together: the blocks that only outgrown chains held go
    // back, while those that hold a chain still in use stay, and every array answers as a plain list of its lines.
    constexpr int Arrays = 200;
    SharedArrays shared(Arrays);
    auto& arrays = shared.arrays;
    auto& expected = shared.expected;
    const std::shared_ptr<ArraySetup>& setup = shared.setup;
    std::int64_t line = 0;
    // In a new order each round, so that no array's lines come at one step.
    std::vector<int> order(Arrays);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(7);
    const auto rounds = [&](int from, int to, bool oddToo) {
        for (int round = from; round < to; ++round) {
            std::shuffle(order.begin(), order.end(), random);
            for (const int id : order) {
                if (id % 2 == 1 && !oddToo)
                    continue;
                arrays[static_cast<std::size_t>(id)]->Add(FileLine{line});
                expected[static_cast<std::size_t>(id)].push_back(line++);
            }
        }
    };
    const auto answers = [&](const char* when) {
        for (int id = 0; id < Arrays; ++id) {
            const std::vector<std::int64_t>& lines = expected[static_cast<std::size_t>(id)];
            ASSERT_EQ(arrays[static_cast<std::size_t>(id)]->Count(), static_cast<std::int64_t>(lines.size()))
                << when << " " << id;
            for (std::size_t i = 0; i < lines.size(); ++i)
                ASSERT_EQ(arrays[static_cast<std::size_t>(id)]->GetFileLine(ArrayLine{static_cast<std::int64_t>(i)}),
                          FileLine{lines[i]})
                    << when << " " << id << " " << i;
        }
    };
    constexpr std::int64_t Block = std::int64_t{WordArena::BlockWords} * sizeof(std::uint32_t);
    rounds(0, 600, true); // every chain in use, over a dozen blocks
    answers("in chains");
    const std::int64_t full = setup->chains.BytesHeld();
    EXPECT_GT(full, 10 * Block);
    rounds(600, 1200, false); // the even arrays outgrow theirs, which share each block with the odd ones
    answers("half in runs");
    EXPECT_EQ(setup->chains.BytesHeld(), full);
    rounds(1200, 1800, true); // and then the odd ones
    answers("in runs");
    EXPECT_LE(setup->chains.BytesHeld(), Block);
    // A chain emptied goes back too, and one made after comes from the arena as before: lines not at one step.
    ArrayIndex fresh(Arrays, setup);
    const auto fill = [&](std::int64_t step) {
        for (std::int64_t i = 0; i < 800; ++i)
            fresh.Add(FileLine{line + step * i + i % 2});
        for (std::int64_t i = 0; i < 800; ++i)
            ASSERT_EQ(fresh.GetFileLine(ArrayLine{i}), FileLine{line + step * i + i % 2}) << step << " " << i;
    };
    fill(2);
    const std::int64_t held = setup->chains.BytesHeld();
    fresh.Clear();
    fill(3);
    EXPECT_LE(setup->chains.BytesHeld(), held + Block);
}

TEST(Indexes, BlocksOfManyIdsKeepThem)
{
    // Blocks of IDs near each other, with the lines of "Bad lines" among them, at the edges of what offsets hold,
    // past them, at the ends of the range of IDs, and a few IDs far apart.
    const auto block = [](int kind, int line) -> int {
        switch (kind) {
        case 0: return 5000 + (line * 37) % 128;
        case 1: return line % 9 == 0 ? -1 : 70'000 + line;
        case 2: return line % 2 == 0 ? 3 : 3 + (1 << 24) - 1;
        case 3: return line % 2 == 0 ? 3 : 3 + (1 << 24);
        case 4: return line % 2 == 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        default: return line % 3 == 0 ? 7 : line % 3 == 1 ? 1'000'000 : -5;
        }
    };
    FileIndex file;
    std::vector<int> ids;
    for (int kind = 0; kind < 6; ++kind)
        for (int line = 0; line < 128; ++line) {
            ids.push_back(block(kind, line));
            file.AddLine(static_cast<std::int64_t>(ids.size()) * 10, ids.back());
        }
    for (std::size_t line = 0; line < ids.size(); ++line)
        ASSERT_EQ(file.GetArrayId(FileLine{static_cast<std::int64_t>(line)}), ids[line]) << line;
}

TEST(Indexes, ArraysFarApartAreFoundByTheirIds)
{
    // Arrays in no order, whose lines lie hundreds apart, keep marks once they outgrow their chains and find their
    // other lines by their IDs in the file index: through blocks of several IDs, blocks of one (a burst of one
    // array's lines), a counter's blocks and the block not yet packed at the end. Each answers as a plain list of
    // its lines does, asked a line at a time in any order, by stretches, and by file line; an array whose lines lie
    // close together keeps runs.
    const auto held = std::make_shared<FileIndex>();
    FileIndex& file = *held;
    constexpr int Apart = 400;
    SharedArrays shared(Apart + 1, 1000);
    shared.setup->fileIndex = held;
    auto& arrays = shared.arrays;
    auto& expected = shared.expected;
    std::mt19937 random(3);
    const auto line = [&](int index) {
        const FileLine at = file.AddLine(file.Count() * 40, arrays[static_cast<std::size_t>(index)]->ArrayId());
        arrays[static_cast<std::size_t>(index)]->Add(at);
        expected[static_cast<std::size_t>(index)].push_back(at.value);
    };
    for (int i = 0; i < 500'000; ++i) {
        line(static_cast<int>(random() % Apart));
        if (i % 3 == 0)
            line(Apart); // close together
        if (i % 50'000 == 7)
            for (int k = 0; k < 300; ++k)
                line(i / 50'000 * 37 % Apart); // a burst, a different array's each time
        if (i % 70'000 == 9) {
            for (int k = 0; k < 256; ++k) // a counter through the arrays' IDs
                line(k);
            for (int k = 0; k < 256; ++k) // and one through others'
                file.AddLine(file.Count() * 40, 1'000'000 + k);
        }
    }
    for (int k = 0; k < 5; ++k)
        line(Apart - 1); // the last lines, in the block not packed yet
    for (int index = 0; index <= Apart; ++index) {
        const ArrayIndex& array = *arrays[static_cast<std::size_t>(index)];
        const std::vector<std::int64_t>& lines = expected[static_cast<std::size_t>(index)];
        ASSERT_EQ(array.Marked(), index < Apart) << index;
        ASSERT_EQ(array.Count(), static_cast<std::int64_t>(lines.size())) << index;
        std::vector<std::int64_t> got(lines.size());
        array.FileLinesOf(0, static_cast<std::int64_t>(got.size()), got.data());
        for (std::size_t k = 0; k < lines.size(); ++k)
            ASSERT_EQ(got[k], lines[k]) << index << " " << k;
        for (int probe = 0; probe < 20; ++probe) {
            const auto k = static_cast<std::int64_t>(random() % lines.size());
            ASSERT_EQ(array.FileLineOf(k).value, lines[static_cast<std::size_t>(k)]) << index << " " << k;
            ASSERT_EQ(array.GetArrayLineOf(FileLine{lines[static_cast<std::size_t>(k)]}).value, k) << index;
            const std::int64_t from = std::min<std::int64_t>(k, static_cast<std::int64_t>(lines.size()) - 1);
            const std::int64_t count = std::min<std::int64_t>(45, static_cast<std::int64_t>(lines.size()) - from);
            array.FileLinesOf(from, count, got.data());
            for (std::int64_t n = 0; n < count; ++n)
                ASSERT_EQ(got[static_cast<std::size_t>(n)], lines[static_cast<std::size_t>(from + n)]) << index;
            // A file line between two of its lines.
            const std::int64_t between = lines[static_cast<std::size_t>(k)] + 1;
            const auto next = std::lower_bound(lines.begin(), lines.end(), between) - lines.begin();
            ASSERT_EQ(array.FindFrom(FileLine{between}),
                      next < static_cast<std::ptrdiff_t>(lines.size()) ? ArrayLine{next} : ArrayLine{})
                << index << " " << between;
            if (next == static_cast<std::ptrdiff_t>(lines.size()) || lines[static_cast<std::size_t>(next)] != between) {
                ASSERT_EQ(array.GetArrayLineOf(FileLine{between}), ArrayLine{}) << index;
            }
        }
        EXPECT_EQ(array.FindFrom(FileLine{-5}), ArrayLine{0});
        EXPECT_EQ(array.FindFrom(FileLine{lines.front()}), ArrayLine{0});
        EXPECT_EQ(array.FindFrom(FileLine{file.Count() + 10}), ArrayLine{});
        EXPECT_EQ(array.FileLineOf(static_cast<std::int64_t>(lines.size())), FileLine{});
    }
    // Marks cost a few bytes for every 32 lines.
    EXPECT_LT(arrays[0]->BytesHeld(), static_cast<std::int64_t>(expected[0].size()) / 4 + 200);
    // Emptied, one keeps a chain again.
    arrays[0]->Clear();
    EXPECT_FALSE(arrays[0]->Marked());
    EXPECT_EQ(arrays[0]->Count(), 0);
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
    // A read taken while writing that outlives the write goes on as a read: a writer waits for it.
    {
        std::optional<WriteLock> write(std::in_place, lock);
        ReadLock read(lock);
        write.reset();
        EXPECT_FALSE(lock.IsWriter());
        std::atomic<bool> wrote{false};
        std::thread other([&] {
            const WriteLock otherWrite(lock);
            wrote = true;
        });
        while (lock.Waiting() == 0 && !wrote)
            std::this_thread::yield();
        EXPECT_FALSE(wrote);
        read.Unlock();
        other.join();
        EXPECT_TRUE(wrote);
    }
}

TEST(Indexes, ReadersSeeEachWriteWhole)
{
    // A writer changes two numbers one after the other, readers on several threads, some of them twice over, each
    // find them alike, and one reader that writes as well sees its own write.
    IndexLock lock;
    std::int64_t first = 0;
    std::int64_t second = 0;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<std::int64_t> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t)
        readers.emplace_back([&, t] {
            while (!done) {
                const ReadLock read(lock);
                std::optional<ReadLock> again;
                if (t % 2 == 1)
                    again.emplace(lock);
                const std::int64_t seen = first;
                std::this_thread::yield();
                if (second != seen)
                    ++torn;
                if (t == 0 && reads % 64 == 0) {
                    const WriteLock write(lock);
                    ++first;
                    ++second;
                    if (first != second)
                        ++torn;
                }
                ++reads;
            }
        });
    for (int k = 0; k < 2000; ++k) {
        const WriteLock write(lock);
        ++first;
        std::this_thread::yield();
        ++second;
    }
    while (reads < 2000)
        std::this_thread::yield();
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(lock.IsWriter());
    EXPECT_EQ(lock.Waiting(), 0);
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
