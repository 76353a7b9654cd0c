// A list that grows in chunks which never move: appending never copies what is there, and a list of a few entries
// costs a few entries. And an arena of words for many short lists.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace engine {

template <typename T>
class ChunkedList {
public:
    std::int64_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    const T& operator[](std::int64_t i) const
    {
        const auto [chunk, offset] = Locate(i);
        return chunks_[chunk][offset];
    }
    T& operator[](std::int64_t i)
    {
        const auto [chunk, offset] = Locate(i);
        return chunks_[chunk][offset];
    }
    const T& Back() const { return (*this)[size_ - 1]; }
    /// The entries from `i` on that lie in the chunk of entry `i`, which must be in the list: a walk over many
    /// entries in order goes a chunk at a time, not through Locate for each.
    std::span<T> ChunkFrom(std::int64_t i)
    {
        const auto [chunk, offset] = Locate(i);
        return {chunks_[static_cast<std::size_t>(chunk)].get() + offset,
                static_cast<std::size_t>(std::min(ChunkSize(chunk) - offset, size_ - i))};
    }

    void PushBack(T value)
    {
        if (tailRoom_ == 0) {
            const auto chunk = static_cast<std::int64_t>(chunks_.size());
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize(chunk)));
            tail_ = chunks_.back().get();
            tailRoom_ = ChunkSize(chunk);
        }
        *tail_++ = value;
        --tailRoom_;
        ++size_;
    }

    /// Drops the last entry; the chunk that held it stays for the next.
    void PopBack()
    {
        --size_;
        const auto [chunk, offset] = Locate(size_);
        chunks_.resize(static_cast<std::size_t>(chunk) + 1);
        tail_ = chunks_.back().get() + offset;
        tailRoom_ = ChunkSize(chunk) - offset;
    }

    /// Appends value(0) to value(count - 1), a chunk at a time.
    template <typename Value>
    void Append(std::int64_t count, Value value)
    {
        for (std::int64_t i = 0; i < count;) {
            if (tailRoom_ == 0) {
                const auto chunk = static_cast<std::int64_t>(chunks_.size());
                chunks_.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize(chunk)));
                tail_ = chunks_.back().get();
                tailRoom_ = ChunkSize(chunk);
            }
            const std::int64_t n = std::min(tailRoom_, count - i);
            T* out = tail_;
            for (std::int64_t k = 0; k < n; ++k)
                out[k] = value(i + k);
            tail_ += n;
            tailRoom_ -= n;
            size_ += n;
            i += n;
        }
    }

    void Clear()
    {
        chunks_.clear();
        size_ = 0;
        tail_ = nullptr;
        tailRoom_ = 0;
    }

    /// Bytes held, for the figures of memory use.
    std::int64_t Capacity() const
    {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < chunks_.size(); ++i)
            total += ChunkSize(static_cast<std::int64_t>(i));
        return total;
    }

private:
    // Tier t holds eight chunks of 16 << t entries, so what is held beyond the entries is at most an eighth of them
    // and one small chunk. From 65,536 entries on every chunk has that size.
    static constexpr std::int64_t First = 16;
    static_assert(std::has_single_bit(static_cast<std::uint64_t>(First)));
    static constexpr std::int64_t PerTier = 8;
    static constexpr int Tiers = 12;
    static constexpr std::int64_t Largest = First << Tiers;
    static constexpr std::int64_t BeforeLargest = PerTier * First * ((std::int64_t{1} << Tiers) - 1);

    static std::int64_t ChunkSize(std::int64_t chunk)
    {
        return chunk < PerTier * Tiers ? First << (chunk / PerTier) : Largest;
    }

    struct Place {
        std::int64_t chunk;
        std::int64_t offset;
    };
    static Place Locate(std::int64_t i)
    {
        if (i >= BeforeLargest)
            return {PerTier * Tiers + (i - BeforeLargest) / Largest, (i - BeforeLargest) % Largest};
        // At least 1 wide, for i counts from 0.
        const int width = std::bit_width(static_cast<std::uint64_t>(i / (PerTier * First) + 1));
        const auto tier = static_cast<std::int64_t>(width > 0 ? width - 1 : 0);
        const std::int64_t within = i - PerTier * First * ((std::int64_t{1} << tier) - 1);
        // A chunk's size is a power of two: shifts, not a division, as every look-up of an entry comes here.
        const int shift = std::countr_zero(static_cast<std::uint64_t>(First)) + static_cast<int>(tier);
        return {PerTier * tier + (within >> shift), within & ((std::int64_t{1} << shift) - 1)};
    }

    std::vector<std::unique_ptr<T[]>> chunks_;
    std::int64_t size_ = 0;
    T* tail_ = nullptr;
    std::int64_t tailRoom_ = 0;
};

} // namespace engine

namespace engine {

/// Words handed out from blocks of 64 KiB that never move, each place known by a 32-bit number: many short lists,
/// such as the lines of the arrays of a file that has thousands, take their pieces here instead of holding an
/// allocation each, and a list that grows leaves no hole behind. Words given back are not handed out again, but a
/// block all of whose words have been given back goes back to the system: the chains of thousands of arrays that
/// outgrow them are megabytes.
class WordArena {
public:
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint32_t BlockWords = std::uint32_t{1} << 14;

    /// The number of the first of `words` (at most BlockWords) consecutive words, whose values are undefined.
    std::uint32_t Take(std::uint32_t words)
    {
        std::uint64_t at = next_;
        if ((at & (BlockWords - 1)) + words > BlockWords)
            at = (at | (BlockWords - 1)) + 1;
        if (at + words >= None)
            throw std::length_error("The arena is full");
        // Pages are touched as the words are used, not all at once.
        while (blocks_.size() * std::uint64_t{BlockWords} < at + words) {
            blocks_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(BlockWords));
            live_.push_back(0);
        }
        live_[at / BlockWords] += words;
        next_ = at + words;
        return static_cast<std::uint32_t>(at);
    }
    /// The `words` words from `first` on, as Take handed them out, are no longer used.
    void Give(std::uint32_t first, std::uint32_t words)
    {
        const std::size_t block = first / BlockWords;
        live_[block] -= words;
        // The block that is being handed out from stays.
        if (live_[block] == 0 && block != (next_ - 1) / BlockWords) {
            blocks_[block].reset();
            ++blocksGone_;
        }
    }
    std::uint32_t* At(std::uint32_t word) { return blocks_[word / BlockWords].get() + word % BlockWords; }
    const std::uint32_t* At(std::uint32_t word) const { return blocks_[word / BlockWords].get() + word % BlockWords; }

    /// Bytes held, for the figures of memory use.
    std::int64_t BytesHeld() const
    {
        return static_cast<std::int64_t>((blocks_.size() - blocksGone_) * BlockWords * sizeof(std::uint32_t));
    }

private:
    std::vector<std::unique_ptr<std::uint32_t[]>> blocks_;
    /// The words of each block still used.
    std::vector<std::uint32_t> live_;
    std::uint64_t next_ = 0;
    std::size_t blocksGone_ = 0;
};

} // namespace engine
