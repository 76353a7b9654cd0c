// The arrays list of a file and the way from an array ID to its place in it. A file whose first field is a counter
// has as many arrays as lines, so an entry costs a word: an array of one line is kept as its ID and that line until
// a second line comes or somebody asks for its index, and only then gets an index of its own. IDs that lie close
// together find their entry in pages of positions, a few bytes each; scattered IDs through a hash.
//
// Changed under the write side of the engine's lock, read under its read side.
#pragma once

#include "engine/chunked_list.h"

#include <atomic>
#include <cstdint>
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

    std::int64_t Size() const { return words_.Size(); }
    Entry At(std::int64_t position) const
    {
        const std::uint64_t word =
            std::atomic_ref(const_cast<std::uint64_t&>(words_[position])).load(std::memory_order_acquire);
        if ((word & Light) == 0)
            return {reinterpret_cast<Index*>(static_cast<std::uintptr_t>(word))};
        return {nullptr, static_cast<int>(static_cast<std::uint32_t>(word >> 2)), static_cast<std::int64_t>(word >> 34),
                (word & Readable) != 0};
    }
    /// An index of its own at the end of the list, or in place of an entry without one.
    void Push(Index* index) { words_.PushBack(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(index))); }
    void Replace(std::int64_t position, Index* index)
    {
        std::atomic_ref(words_[position])
            .store(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(index)), std::memory_order_release);
    }
    /// An array of one line, at or before LastLightLine, at the end of the list.
    void PushLight(int arrayId, std::int64_t line, bool readable)
    {
        words_.PushBack(static_cast<std::uint64_t>(line) << 34 |
                        std::uint64_t{static_cast<std::uint32_t>(arrayId)} << 2 | (readable ? Readable : 0) | Light);
    }

    /// The position of an ID's entry; 0, the place of "All arrays", when it has none.
    std::uint32_t Find(int arrayId) const
    {
        if (arrayId >= 0) {
            const auto page = static_cast<std::size_t>(arrayId) >> PageBits;
            if (page < pages_.size() && pages_[page])
                return pages_[page][static_cast<std::size_t>(arrayId) & (PageSize - 1)];
        }
        if (scattered_.empty())
            return 0;
        const auto found = scattered_.find(arrayId);
        return found == scattered_.end() ? 0 : found->second;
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
    void Bind(int arrayId, std::uint32_t position);
    void Unbind(int arrayId);

    /// Keeps the entries for which `keep(position, entry)` holds, in order; `keep` learns the new position of each.
    template <typename Keep>
    void Filter(Keep keep)
    {
        ChunkedList<std::uint64_t> kept;
        for (std::int64_t i = 0; i < words_.Size(); ++i)
            if (keep(i, static_cast<std::int64_t>(kept.Size()), At(i)))
                kept.PushBack(words_[i]);
        words_ = std::move(kept);
    }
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

    ChunkedList<std::uint64_t> words_;
    std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
    /// IDs of the scattered hash, by page, until a page is made for them.
    std::vector<std::uint32_t> pageCounts_;
    std::unordered_map<int, std::uint32_t> scattered_;
};

} // namespace engine
