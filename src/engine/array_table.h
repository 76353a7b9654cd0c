// The arrays list of a file and the way from an array ID to its place in it. A file whose first field is a counter
// has as many arrays as lines, so an entry costs a word at most: an array of one line is kept as its ID and that line
// until a second line comes or somebody asks for its index, and only then gets an index of its own. Arrays of one line
// whose IDs and lines both count up one by one, as a counter's do, are kept together as one run of (first ID, first
// line, count), which costs nothing an entry. IDs that lie close together find their entry in pages of positions, a
// few bytes each; scattered IDs through a hash, and the IDs of runs by a search of the runs.
//
// Changed under the write side of the engine's lock, read under its read side.
#pragma once

#include "engine/chunked_list.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Index;

class ArrayTable {
public:
    /// An entry as it is read: an index of its own, or the ID and the one line of an array that has no index yet.
    struct Entry {
        Index* index = nullptr;
        int arrayId = -1;
        std::int64_t line = -1;
        bool readable = false; ///< The line's ID read as a number: the array is seen in the data.
    };
    /// The last file line that an entry without an index can hold; arrays whose only line lies past it get an index.
    static constexpr std::int64_t LastLightLine = (std::int64_t{1} << 30) - 1;

    std::int64_t Size() const { return size_; }
    Entry At(std::int64_t position) const
    {
        const Place place = Locate(position);
        if (place.run) {
            if (Index* index = ReplacedAt(position))
                return {index};
            const auto within = static_cast<std::int32_t>(position - place.run->position);
            return {nullptr, place.run->firstId + within, place.run->firstLine + within, place.run->readable};
        }
        const std::uint64_t word =
            std::atomic_ref(const_cast<std::uint64_t&>(words_[place.word])).load(std::memory_order_acquire);
        if ((word & Light) == 0)
            return {reinterpret_cast<Index*>(static_cast<std::uintptr_t>(word))};
        return {nullptr, static_cast<int>(static_cast<std::uint32_t>(word >> 2)), static_cast<std::int64_t>(word >> 34),
                (word & Readable) != 0};
    }
    /// An index of its own at the end of the list, or in place of an entry without one.
    void Push(Index* index)
    {
        words_.PushBack(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(index)));
        ++size_;
        countingWords_ = 0;
    }
    void Replace(std::int64_t position, Index* index);
    /// A new array of one line, at or before LastLightLine, at the end of the list, where its ID finds it.
    void PushLight(int arrayId, std::int64_t line, bool readable);

    /// New arrays of one line each, of the IDs from `firstId` on and the lines from `firstLine` on, `count` of them
    /// at the end of the list, as PushLight would add them one by one. False, with nothing added, where one of the
    /// IDs has an entry already, or they cannot go into a run.
    bool PushCounting(int firstId, std::int64_t firstLine, std::uint32_t count, bool readable);
    /// Calls `call` with every index of its own in the list.
    template <typename Call>
    void ForEachIndex(Call call) const
    {
        for (std::int64_t i = 0; i < words_.Size(); ++i)
            if (const std::uint64_t word = words_[i]; (word & Light) == 0)
                call(reinterpret_cast<Index*>(static_cast<std::uintptr_t>(word)));
        for (std::int64_t i = 0; i < replacedInOrder_.Size(); ++i)
            call(replacedInOrder_[i].index);
        for (const auto& [position, index] : replaced_)
            call(index);
    }

    /// The position of an ID's entry; 0, the place of "All arrays", when it has none.
    std::uint32_t Find(int arrayId) const
    {
        if (arrayId >= 0) {
            const auto page = static_cast<std::size_t>(arrayId) >> PageBits;
            if (page < pages_.size() && pages_[page])
                if (const std::uint32_t found = pages_[page][static_cast<std::size_t>(arrayId) & (PageSize - 1)])
                    return found;
        }
        if (!scattered_.empty())
            if (const auto found = scattered_.find(arrayId); found != scattered_.end())
                return found->second;
        return runs_.Empty() ? 0 : FindInRuns(arrayId);
    }
    /// Asks for the place of an ID's entry, which a scan looks up a few lines on.
    void Prefetch(int arrayId) const
    {
        if (arrayId < 0)
            return;
        const auto page = static_cast<std::size_t>(arrayId) >> PageBits;
        if (page < pages_.size() && pages_[page])
            __builtin_prefetch(&pages_[page][static_cast<std::size_t>(arrayId) & (PageSize - 1)]);
    }
    /// The ID of an entry with an index of its own is found at `position`; those without one find theirs themselves.
    void Bind(int arrayId, std::uint32_t position);
    void Unbind(int arrayId);

    /// Keeps the entries for which `keep(position, keptAt, entry)` holds, in order: `keptAt` is the new position of
    /// each. The IDs find their new places: an entry without an index by its own ID, one with an index by `idOf`.
    void Filter(const std::function<bool(std::int64_t position, std::int64_t keptAt, const Entry& entry)>& keep,
                const std::function<int(const Index& index)>& idOf);
    void Clear();

    /// Bytes held, for the figures of memory use.
    std::int64_t BytesHeld() const;

private:
    static constexpr std::uint64_t Light = 1;
    static constexpr std::uint64_t Readable = 2;
    static constexpr int PageBits = 12;
    static constexpr std::size_t PageSize = std::size_t{1} << PageBits;
    /// A page of positions is made once this many IDs of its range are scattered: a page of 4,096 positions then
    /// costs at most 16 bytes an ID more than the hash would.
    static constexpr std::uint32_t PageAt = 1024;
    /// The pages of IDs below 65,536 are made with their first ID: 256 KB at most.
    static constexpr std::size_t ImmediatePages = 16;
    /// Counting entries at the end of the list become a run once there are this many: a run costs four words.
    static constexpr std::uint32_t RunAt = 4;

    /// Arrays of one line at positions, IDs and lines that all count up together. The runs lie in the order of
    /// both their positions and their IDs, so that either finds one by a search.
    struct Run {
        std::int64_t position; ///< Of its first entry.
        std::int64_t word;     ///< Words of entries of their own before it.
        std::int32_t firstId;
        std::uint32_t count;
        std::int32_t firstLine;
        bool readable;
    };
    struct Place {
        const Run* run = nullptr; ///< The run that holds the position, else null.
        std::int64_t word = 0;    ///< Else the position's word.
    };
    Place Locate(std::int64_t position) const
    {
        if (runs_.Empty() || position < runs_[0].position)
            return {nullptr, position};
        // The last run that starts at or before it.
        std::int64_t low = 0;
        std::int64_t high = runs_.Size();
        if (runs_.Back().position <= position) {
            low = high - 1;
        } else {
            while (high - low > 1) {
                const std::int64_t middle = low + (high - low) / 2;
                if (runs_[middle].position <= position)
                    low = middle;
                else
                    high = middle;
            }
        }
        const Run& run = runs_[low];
        const std::int64_t past = position - run.position - run.count;
        if (past < 0)
            return {&run, 0};
        return {nullptr, run.word + past};
    }
    std::uint32_t FindInRuns(int arrayId) const;
    /// The index of an entry of a run that got one, else null.
    Index* ReplacedAt(std::int64_t position) const;
    /// Whether none of the `count` IDs from `firstId` on has an entry.
    bool NoneBound(int firstId, std::uint32_t count) const;
    /// The last `count` words are counting entries of one line: they become a run, or the one before them grows.
    void MakeRun(std::uint32_t count);

    std::int64_t size_ = 0;
    ChunkedList<std::uint64_t> words_;
    ChunkedList<Run> runs_;
    /// The last of them, which grows; null while there is none.
    Run* lastRun_ = nullptr;
    /// Entries of runs that got an index of their own: those that came in the order of their positions, as where a
    /// counter comes round again, in a list of pairs; the others by position.
    struct Replaced {
        std::int64_t position;
        Index* index;
    };
    ChunkedList<Replaced> replacedInOrder_;
    std::unordered_map<std::int64_t, Index*> replaced_;
    /// The words at the end of the list that count up from one another: a run in the making.
    std::uint32_t countingWords_ = 0;
    std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
    /// IDs of the scattered hash, by page, until a page is made for them.
    std::vector<std::uint32_t> pageCounts_;
    std::unordered_map<int, std::uint32_t> scattered_;
};

} // namespace engine
