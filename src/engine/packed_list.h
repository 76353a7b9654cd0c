// A rising list of numbers, such as the start offsets of a file's lines or the file lines of one array, in about a
// byte an entry: a base for each block of 128 entries, then the steps between them in the fewest whole bytes that hold
// the block's largest, or a byte each and a plane of the bits above it where the largest needs 9 to 15 bits, and no
// bytes at all where every step is the same (a run of consecutive lines, an array that has every fifth line). The block
// being filled is held whole until it is complete. Entries never move once added, and reaching one costs the same
// anywhere.
#pragma once

#include "engine/chunked_list.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

/// Bytes handed out from chunks that never move, which grow from 256 bytes to 64 KiB: a short list holds little.
class ByteChunks {
public:
    /// `bytes` zeroed bytes, with `slack` more after them that may be read.
    std::uint8_t* Take(std::size_t bytes, std::size_t slack = 0)
    {
        if (room_ < bytes + slack) {
            const std::size_t size = std::max(ChunkBytes(chunks_.size()), bytes + slack);
            chunks_.push_back(std::make_unique<std::uint8_t[]>(size));
            held_ += static_cast<std::int64_t>(size);
            free_ = chunks_.back().get();
            room_ = size;
        }
        std::uint8_t* at = free_;
        free_ += bytes;
        room_ -= bytes;
        return at;
    }
    /// Takes over an allocation of `size` bytes that was filled apart, and holds it as long as its own chunks.
    void Adopt(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size)
    {
        adopted_.push_back(std::move(bytes));
        held_ += static_cast<std::int64_t>(size);
    }
    void Clear()
    {
        chunks_.clear();
        adopted_.clear();
        free_ = nullptr;
        room_ = 0;
        held_ = 0;
    }
    std::int64_t BytesHeld() const { return held_; }

private:
    static std::size_t ChunkBytes(std::size_t chunk) { return std::size_t{256} << std::min<std::size_t>(chunk, 8); }

    std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    std::vector<std::unique_ptr<std::uint8_t[]>> adopted_;
    std::uint8_t* free_ = nullptr;
    std::size_t room_ = 0;
    std::int64_t held_ = 0;
};

class PackedList {
public:
    static constexpr int BlockSize = 128;

    std::int64_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    /// `value` is at least the entry before it, and below 2^56.
    void PushBack(std::int64_t value)
    {
        tail_.push_back(value);
        if (++size_ % BlockSize == 0)
            SealTail();
    }

    /// Appends value(0) to value(count - 1), a block at a time.
    template <typename Value>
    void Append(std::int64_t count, Value value)
    {
        for (std::int64_t i = 0; i < count;) {
            const auto within = static_cast<std::size_t>(size_ % BlockSize);
            const std::int64_t n = std::min<std::int64_t>(count - i, BlockSize - static_cast<std::int64_t>(within));
            if (n == BlockSize) {
                // A whole block at once is packed straight from the values, without the block being filled.
                std::array<std::int64_t, BlockSize + 1> entries;
                for (std::size_t k = 0; k < BlockSize; ++k)
                    entries[k] = value(i + static_cast<std::int64_t>(k));
                entries[BlockSize] = entries[BlockSize - 1] + 1;
                SealBlock(entries.data());
                i += n;
                size_ += n;
                continue;
            }
            if (tail_.capacity() < within + static_cast<std::size_t>(n))
                tail_.reserve(std::max<std::size_t>(within + static_cast<std::size_t>(n),
                                                    std::min<std::size_t>(BlockSize, 2 * tail_.capacity())));
            for (std::int64_t k = 0; k < n; ++k)
                tail_.push_back(value(i + k));
            i += n;
            size_ += n;
            if (size_ % BlockSize == 0)
                SealTail();
        }
    }

    /// Appends `count` entries from `first` on, each `step` more than the one before it: whole blocks of them are
    /// made as such, with no entry written.
    void AppendSteps(std::int64_t count, std::int64_t first, std::int64_t step)
    {
        const auto entry = [first, step](std::int64_t k) { return first + k * step; };
        std::int64_t i = std::min<std::int64_t>(count, (BlockSize - size_ % BlockSize) % BlockSize);
        Append(i, entry);
        for (; count - i >= BlockSize; i += BlockSize) {
            Block block{static_cast<std::uint64_t>(entry(i)), {}};
            block.step = static_cast<std::uint64_t>(step);
            blocks_.PushBack(block);
            size_ += BlockSize;
        }
        Append(count - i, [&entry, i](std::int64_t k) { return entry(i + k); });
    }

    /// Whole blocks packed apart from any list, by a Packer: another thread packs the blocks that a list takes later
    /// with Splice.
    class Blocks;
    class Packer;
    /// Appends blocks packed apart, at a whole block (Size() a multiple of BlockSize): the first of them is at least
    /// the last entry.
    void Splice(Blocks&& packed);

    std::int64_t operator[](std::int64_t i) const
    {
        const std::int64_t block = i / BlockSize;
        const int within = static_cast<int>(i % BlockSize);
        if (block == blocks_.Size())
            return tail_[static_cast<std::size_t>(within)];
        return Value(blocks_[block], within);
    }
    std::int64_t Back() const { return (*this)[size_ - 1]; }

    /// Entries `from` to `from + count - 1`, each block decoded once: a pass over many costs a step an entry.
    void Copy(std::int64_t from, std::int64_t count, std::int64_t* out) const
    {
        for (std::int64_t i = from, end = from + count; i < end;) {
            const std::int64_t block = i / BlockSize;
            int within = static_cast<int>(i % BlockSize);
            if (block == blocks_.Size()) {
                *out++ = tail_[static_cast<std::size_t>(within)];
                ++i;
                continue;
            }
            const Block& packed = blocks_[block];
            std::int64_t entry = Value(packed, within);
            *out++ = entry;
            for (++i, ++within; within < BlockSize && i < end; ++i, ++within) {
                entry += Step(packed, within);
                *out++ = entry;
            }
        }
    }

    /// The first position whose entry is at least `value`, or Size().
    std::int64_t LowerBound(std::int64_t value) const
    {
        // The first block that starts at or after it; the block before may still hold it further on.
        std::int64_t low = 0;
        std::int64_t high = blocks_.Size();
        while (low < high) {
            const std::int64_t middle = low + (high - low) / 2;
            if (Value(blocks_[middle], 0) < value)
                low = middle + 1;
            else
                high = middle;
        }
        if (low > 0) {
            const Block& before = blocks_[low - 1];
            std::int64_t entry = Value(before, 0);
            for (int within = 1; within < BlockSize; ++within) {
                entry += Step(before, within);
                if (entry >= value)
                    return (low - 1) * BlockSize + within;
            }
        }
        if (low < blocks_.Size())
            return low * BlockSize;
        for (std::int64_t at = low * BlockSize; at < size_; ++at)
            if (tail_[static_cast<std::size_t>(at % BlockSize)] >= value)
                return at;
        return size_;
    }

    void Clear()
    {
        blocks_.Clear();
        bytes_.Clear();
        size_ = 0;
        tail_.clear();
        tail_.shrink_to_fit();
    }

    /// Bytes held, for the figures of memory use.
    std::int64_t BytesHeld() const
    {
        std::int64_t bytes = blocks_.Capacity() * static_cast<std::int64_t>(sizeof(Block)) +
                             static_cast<std::int64_t>(tail_.capacity() * sizeof(std::int64_t));
        return bytes + bytes_.BytesHeld();
    }

private:
    static constexpr int Steps = BlockSize - 1;
    /// Width codes: 0 every step is the same, 1 to 4 steps of 1, 2, 4 or 8 bytes; from Planes on, a byte of each
    /// step and above it (code - Planes + 1) planes of its further bits, a bit of each step a plane. Steps of 9 to 15
    /// bits, as the starts of lines of up to a few hundred bytes, cost a byte and a bit or so each, not two bytes.
    /// Nibbles: the least step in 4 bytes, then each step less it in half a byte, the first in the low half: the
    /// starts of lines whose lengths differ by less than 16 bytes, as a logger's lines of readings do, cost half a
    /// byte each, however long they are.
    static constexpr std::array<int, 5> Widths = {0, 1, 2, 4, 8};
    static constexpr std::uint64_t Planes = 5;
    static constexpr int MostPlanes = 7;
    static constexpr std::uint64_t Nibbles = Planes + MostPlanes;
    static constexpr std::size_t NibbleBytes = sizeof(std::uint32_t) + (Steps + 1) / 2;
    static constexpr int PlaneBytes = BlockSize / 8;
    static constexpr int WidthShift = 56;
    static constexpr std::uint64_t BaseMask = (std::uint64_t{1} << WidthShift) - 1;
    /// What a step's bytes may be read beyond their end, a whole vector at a time.
    static constexpr std::size_t Slack = 16;

    struct Block {
        std::uint64_t baseAndWidth; ///< The first entry, and in the top byte the width code.
        union {
            const std::uint8_t* steps; ///< Of every code but 0.
            std::uint64_t step;        ///< Of code 0: every step, such as 1 for a run.
        };
    };
    static_assert(sizeof(Block) == 16);

    static std::int64_t Value(const Block& block, int within)
    {
        const auto base = static_cast<std::int64_t>(block.baseAndWidth & BaseMask);
        if (within == 0)
            return base;
        const std::uint8_t* steps = block.steps;
        switch (const std::uint64_t code = block.baseAndWidth >> WidthShift) {
        case 0: return base + within * static_cast<std::int64_t>(block.step);
        case 1: return base + SumBytes(steps, within);
        case 2: return base + Sum<std::uint16_t>(steps, within);
        case 3: return base + Sum<std::uint32_t>(steps, within);
        case 4: return base + Sum<std::uint64_t>(steps, within);
        case Nibbles: return base + within * std::int64_t{LeastStep(steps)} + SumNibbles(steps, within);
        default: {
            // The bits of the first `within` steps in each plane, counted.
            std::int64_t sum = SumBytes(steps, within);
            const std::uint8_t* plane = steps + Steps;
            for (int bit = 8; bit < 8 + static_cast<int>(code - Planes) + 1; ++bit, plane += PlaneBytes) {
                std::uint64_t low;
                std::uint64_t high;
                std::memcpy(&low, plane, 8);
                std::memcpy(&high, plane + 8, 8);
                const int count =
                    within <= 64 ? std::popcount(within == 64 ? low : low & ((std::uint64_t{1} << within) - 1))
                                 : std::popcount(low) + std::popcount(high & ((std::uint64_t{1} << (within - 64)) - 1));
                sum += std::int64_t{count} << bit;
            }
            return base + sum;
        }
        }
    }

    /// Entry `within` less the one before it.
    static std::int64_t Step(const Block& block, int within)
    {
        const std::uint64_t code = block.baseAndWidth >> WidthShift;
        if (code == 0)
            return static_cast<std::int64_t>(block.step);
        const auto at = static_cast<std::size_t>(within - 1);
        if (code == Nibbles)
            return std::int64_t{LeastStep(block.steps)} +
                   ((block.steps[sizeof(std::uint32_t) + at / 2] >> (at % 2 * 4)) & 0xF);
        if (code >= Planes) {
            std::int64_t step = block.steps[at];
            const std::uint8_t* plane = block.steps + Steps;
            for (int bit = 8; bit < 8 + static_cast<int>(code - Planes) + 1; ++bit, plane += PlaneBytes)
                step |= std::int64_t{(plane[at / 8] >> (at % 8)) & 1} << bit;
            return step;
        }
        const std::uint8_t* steps = block.steps + at * static_cast<std::size_t>(Widths[code]);
        switch (code) {
        case 1: return *steps;
        case 2: return Sum<std::uint16_t>(steps, 1);
        case 3: return Sum<std::uint32_t>(steps, 1);
        default: return Sum<std::uint64_t>(steps, 1);
        }
    }

    template <typename T>
    static std::int64_t Sum(const std::uint8_t* steps, int count)
    {
        std::int64_t sum = 0;
        for (int i = 0; i < count; ++i) {
            T step;
            std::memcpy(&step, steps + static_cast<std::size_t>(i) * sizeof(T), sizeof(T));
            sum += static_cast<std::int64_t>(step);
        }
        return sum;
    }

#ifdef __SSE2__
    /// Loaded from 16 - n bytes in, the first n bytes are all ones and the rest none.
    alignas(16) static constexpr std::uint8_t Mask[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#endif

    static std::uint32_t LeastStep(const std::uint8_t* steps)
    {
        std::uint32_t least;
        std::memcpy(&least, steps, sizeof least);
        return least;
    }

    /// The sum of the first `count` half bytes of the steps of a block of Nibbles, less the least step each, 32 at a
    /// time.
    static std::int64_t SumNibbles(const std::uint8_t* steps, int count)
    {
        const std::uint8_t* const nibbles = steps + sizeof(std::uint32_t);
        const int whole = count / 2; // bytes both of whose halves count
        std::int64_t sum = count % 2 != 0 ? nibbles[whole] & 0xF : 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi8(0xF);
        __m128i total = zero;
        const auto add = [&](__m128i bytes) {
            total = _mm_add_epi64(total, _mm_sad_epu8(_mm_and_si128(bytes, low), zero));
            total = _mm_add_epi64(total, _mm_sad_epu8(_mm_and_si128(_mm_srli_epi16(bytes, 4), low), zero));
        };
        int i = 0;
        for (; i + 16 <= whole; i += 16)
            add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbles + i)));
        if (i < whole)
            add(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbles + i)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(Mask + 16 - (whole - i)))));
        return sum + _mm_cvtsi128_si64(total) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total));
#else
        for (int i = 0; i < whole; ++i)
            sum += (nibbles[i] & 0xF) + (nibbles[i] >> 4);
        return sum;
#endif
    }

    /// The sum of the first `count` bytes, 16 at a time.
    static std::int64_t SumBytes(const std::uint8_t* steps, int count)
    {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        __m128i total = zero;
        int i = 0;
        for (; i + 16 <= count; i += 16)
            total =
                _mm_add_epi64(total, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + i)), zero));
        if (i < count) {
            const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Mask + 16 - (count - i)));
            const __m128i bytes = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + i)), keep);
            total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
        }
        return _mm_cvtsi128_si64(total) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total));
#else
        return Sum<std::uint8_t>(steps, count);
#endif
    }

    void SealTail()
    {
        std::array<std::int64_t, BlockSize + 1> entries;
        std::copy_n(tail_.begin(), BlockSize, entries.begin());
        entries[BlockSize] = entries[BlockSize - 1] + 1;
        SealBlock(entries.data());
        tail_.clear();
    }

    /// Packs the BlockSize entries at `entries` as the next block. One entry more follows them, one greater than the
    /// last: its step changes nothing, and the loops go the whole length of a block, which the compiler does several
    /// steps at a time.
    void SealBlock(const std::int64_t* entries)
    {
        blocks_.PushBack(PackBlock(entries, [this](std::size_t bytes) { return Take(bytes); }));
    }

    /// The same, its steps in bytes from `take(bytes)`, zeroed.
    template <typename TakeBytes>
    static Block PackBlock(const std::int64_t* entries, TakeBytes take)
    {
        // The steps of the block's entries alone: the one after its last is no part of it.
        const auto first = static_cast<std::uint64_t>(entries[1] - entries[0]);
        std::uint64_t any = 0;
        std::uint64_t notFirst = 0;
        std::uint64_t least = first;
        std::uint64_t most = first;
        for (std::size_t i = 0; i < Steps; ++i) {
            const auto step = static_cast<std::uint64_t>(entries[i + 1] - entries[i]);
            any |= step;
            notFirst |= step ^ first;
            least = std::min(least, step);
            most = std::max(most, step);
        }
        Block block{static_cast<std::uint64_t>(entries[0]), {}};
        if (notFirst == 0) {
            block.step = first;
            return block;
        }
        // Half a byte a step is fewer bytes than any other width.
        if (most - least <= 0xF && least <= std::numeric_limits<std::uint32_t>::max()) {
            std::uint8_t* const at = take(NibbleBytes);
            const auto least32 = static_cast<std::uint32_t>(least);
            std::memcpy(at, &least32, sizeof least32);
            for (std::size_t i = 0; i < Steps; ++i)
                at[sizeof least32 + i / 2] = static_cast<std::uint8_t>(
                    at[sizeof least32 + i / 2] | (static_cast<std::uint64_t>(entries[i + 1] - entries[i]) - least)
                                                     << (i % 2 * 4));
            block.baseAndWidth |= Nibbles << WidthShift;
            block.steps = at;
            return block;
        }
        const int bits = std::bit_width(any);
        const std::uint64_t code = bits <= 8                ? 1
                                   : bits <= 8 + MostPlanes ? Planes + static_cast<std::uint64_t>(bits - 9)
                                   : bits <= 16             ? 2
                                   : bits <= 32             ? 3
                                                            : 4;
        std::uint8_t* at = nullptr;
        switch (code) {
        case 1: Store<std::uint8_t>(at = take(Steps), entries); break;
        case 2: Store<std::uint16_t>(at = take(2 * Steps), entries); break;
        case 3: Store<std::uint32_t>(at = take(4 * Steps), entries); break;
        case 4: Store<std::uint64_t>(at = take(8 * Steps), entries); break;
        default: {
            const int planes = bits - 8;
            at = take(Steps + static_cast<std::size_t>(planes) * PlaneBytes);
            Store<std::uint8_t>(at, entries);
            // Eight steps at a time: the bytes above their low ones are the rows of a square of bits, which turned
            // about gives the byte of each plane. Bit by bit, the planes were a quarter of the time that the lines
            // of thousands of arrays in no order took to go in.
            for (std::size_t group = 0; group < PlaneBytes; ++group) {
                std::uint64_t rows = 0;
                for (std::size_t k = 0; k < 8; ++k)
                    if (const std::size_t i = 8 * group + k; i < Steps)
                        rows |= (static_cast<std::uint64_t>(entries[i + 1] - entries[i]) >> 8 & 0xFF) << (8 * k);
                const std::uint64_t columns = Transposed(rows);
                for (int plane = 0; plane < planes; ++plane)
                    at[Steps + static_cast<std::size_t>(plane) * PlaneBytes + group] =
                        static_cast<std::uint8_t>(columns >> (8 * plane));
            }
            break;
        }
        }
        block.baseAndWidth |= code << WidthShift;
        block.steps = at;
        return block;
    }

    /// Eight bytes as the rows of a square of bits, turned about: bit k of byte p of the result is bit p of byte k.
    static constexpr std::uint64_t Transposed(std::uint64_t rows)
    {
        std::uint64_t swap = (rows ^ (rows >> 7)) & 0x00AA00AA00AA00AAull;
        rows ^= swap ^ (swap << 7);
        swap = (rows ^ (rows >> 14)) & 0x0000CCCC0000CCCCull;
        rows ^= swap ^ (swap << 14);
        swap = (rows ^ (rows >> 28)) & 0x00000000F0F0F0F0ull;
        rows ^= swap ^ (swap << 28);
        return rows;
    }

    /// The steps between the entries, each in a T.
    template <typename T>
    static void Store(std::uint8_t* at, const std::int64_t* entries)
    {
        std::array<T, BlockSize> steps;
        for (std::size_t i = 0; i < BlockSize; ++i)
            steps[i] = static_cast<T>(entries[i + 1] - entries[i]);
        std::memcpy(at, steps.data(), Steps * sizeof(T));
    }

    std::uint8_t* Take(std::size_t bytes) { return bytes_.Take(bytes, Slack); }

    ChunkedList<Block> blocks_;
    ByteChunks bytes_;
    std::int64_t size_ = 0;
    /// The entries of the block being filled: a list of a few entries holds a few.
    std::vector<std::int64_t> tail_;
};

/// Whole blocks of a packed list, packed apart from it; their steps lie in one allocation of their own, of the size
/// they take.
class PackedList::Blocks {
public:
    std::int64_t Size() const { return static_cast<std::int64_t>(blocks_.size()) * BlockSize; }

private:
    friend class PackedList;
    friend class Packer;
    std::vector<Block> blocks_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t byteCount_ = 0;
};

/// Packs whole blocks apart from any list, one after another, as Blocks.
class PackedList::Packer {
public:
    /// For at most `blocks` blocks.
    explicit Packer(std::size_t blocks)
    {
        // The steps go first into room for the widest, which the thread keeps for the next time, and then into an
        // allocation of the size that they took: the list holds no room that it does not use. The room is not
        // cleared: only the pages of what is taken are touched.
        if (RoomSize() < blocks * 8 * Steps) {
            RoomSize() = blocks * 8 * Steps;
            Room() = std::make_unique_for_overwrite<std::uint8_t[]>(RoomSize());
        }
        packed_.blocks_.reserve(blocks);
    }
    /// BlockSize entries and one more, as SealBlock takes them.
    void Add(const std::int64_t* entries)
    {
        packed_.blocks_.push_back(PackBlock(entries, [this](std::size_t bytes) {
            std::uint8_t* at = Room().get() + used_;
            std::memset(at, 0, bytes);
            used_ += bytes;
            return at;
        }));
    }
    Blocks Finish()
    {
        if (used_ > 0) {
            packed_.byteCount_ = used_ + Slack;
            packed_.bytes_ = std::make_unique<std::uint8_t[]>(packed_.byteCount_);
            std::memcpy(packed_.bytes_.get(), Room().get(), used_);
            for (Block& block : packed_.blocks_)
                if (block.baseAndWidth >> WidthShift != 0)
                    block.steps = packed_.bytes_.get() + (block.steps - Room().get());
        }
        used_ = 0;
        return std::move(packed_);
    }

private:
    static std::unique_ptr<std::uint8_t[]>& Room()
    {
        thread_local std::unique_ptr<std::uint8_t[]> room;
        return room;
    }
    static std::size_t& RoomSize()
    {
        thread_local std::size_t size = 0;
        return size;
    }

    Blocks packed_;
    std::size_t used_ = 0;
};

inline void PackedList::Splice(Blocks&& packed)
{
    const std::vector<Block>& blocks = packed.blocks_;
    blocks_.Append(static_cast<std::int64_t>(blocks.size()),
                   [&blocks](std::int64_t i) { return blocks[static_cast<std::size_t>(i)]; });
    if (packed.bytes_) {
        // The steps move to memory of this thread's own: memory that the packing thread gave out for good among the
        // memory that it takes for a while would keep the pages of both.
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(packed.byteCount_);
        std::memcpy(bytes.get(), packed.bytes_.get(), packed.byteCount_);
        const std::uint8_t* from = packed.bytes_.get();
        for (std::int64_t i = blocks_.Size() - static_cast<std::int64_t>(blocks.size()); i < blocks_.Size(); ++i) {
            Block& block = blocks_[i];
            if (block.baseAndWidth >> WidthShift != 0)
                block.steps = bytes.get() + (block.steps - from);
        }
        bytes_.Adopt(std::move(bytes), packed.byteCount_);
    }
    size_ += packed.Size();
    packed.blocks_.clear();
}

/// A rising list of whole numbers kept as runs of consecutive ones, such as the file lines of one array: the first
/// number of each run and its position in the list. An array whose lines follow each other costs next to nothing; one
/// whose lines are scattered, two bytes or so a line. A file of many arrays has many short lists: up to a block of
/// runs they are kept as plain pairs of 32-bit numbers in one small allocation that doubles as it fills, and only a
/// list that outgrows it is packed, so that making an array costs no more than its few runs.
class RunList {
public:
    RunList() = default;
    RunList(const RunList&) = delete;
    RunList& operator=(const RunList&) = delete;

    std::int64_t Size() const { return size_; }

    /// `first` is above the last number held.
    void Append(std::int64_t first, std::int64_t count)
    {
        if (count <= 0)
            return;
        if (size_ == 0 || first != end_)
            AddRun(first);
        size_ += count;
        end_ = first + count;
        if (!packed_ && (end_ > Small || size_ > Small))
            Pack();
    }

    /// Appends the runs runAt(0) to runAt(count - 1), each a pair of its first number and how many, rising: those of
    /// a packed list a block at a time.
    template <typename RunAt>
    void AppendRuns(std::int64_t count, RunAt runAt)
    {
        std::int64_t i = 0;
        for (; i < count && !packed_; ++i) {
            const auto [first, n] = runAt(i);
            Append(first, n);
        }
        if (i == count)
            return;
        // Runs that go on from the one before them join it, as Append does: such runs go one by one. The room for
        // the positions is the thread's, kept from call to call: the lists of thousands of arrays take a few runs
        // each at a time.
        thread_local std::vector<std::int64_t> positions;
        positions.clear();
        std::int64_t size = size_;
        std::int64_t end = end_;
        for (std::int64_t k = i; k < count; ++k) {
            const auto [first, n] = runAt(k);
            if (n <= 0 || first == end) {
                positions.clear();
                break;
            }
            positions.push_back(size);
            size += n;
            end = first + n;
        }
        if (positions.empty()) {
            for (; i < count; ++i) {
                const auto [first, n] = runAt(i);
                Append(first, n);
            }
            return;
        }
        const auto runs = static_cast<std::int64_t>(positions.size());
        packed_->starts.Append(runs, [&runAt, i](std::int64_t k) { return runAt(i + k).first; });
        packed_->positions.Append(runs, [](std::int64_t k) { return positions[static_cast<std::size_t>(k)]; });
        size_ = size;
        end_ = end;
        // A call of very many runs leaves the thread no room of their size.
        if (positions.capacity() > KeptPositions)
            std::vector<std::int64_t>().swap(positions);
    }

    /// Appends `runs` runs of `count` numbers each, the first from `first` on and each `step` after the one before
    /// it, as AppendRuns would: arrays that take turns in a fixed order have many such in every segment.
    void AppendRepeated(std::int64_t first, std::int64_t count, std::int64_t step, std::int64_t runs)
    {
        const auto run = [first, count, step](std::int64_t k) { return std::pair{first + k * step, count}; };
        // Runs that join, a small list, and a list that a run packs go as AppendRuns takes them.
        if (!packed_ || runs < 2 || count <= 0 || step <= count || first == end_) {
            AppendRuns(runs, run);
            return;
        }
        packed_->starts.AppendSteps(runs, first, step);
        packed_->positions.AppendSteps(runs, size_, count);
        size_ += runs * count;
        end_ = first + (runs - 1) * step + count;
    }

    std::int64_t operator[](std::int64_t i) const
    {
        // Lines are mostly asked for in order: the run of the last answer is tried first.
        std::int64_t run = hint_.load(std::memory_order_relaxed);
        if (run + 1 < Runs() && RunEnd(run) <= i && RunEnd(run + 1) > i) {
            ++run; // the next run, as a walk through the lines comes to it
            hint_.store(run, std::memory_order_relaxed);
        }
        if (run >= Runs() || Position(run) > i || RunEnd(run) <= i) {
            run = UpperPosition(i) - 1;
            hint_.store(run, std::memory_order_relaxed);
        }
        return Start(run) + (i - Position(run));
    }

    /// Entries `from` to `from + count - 1`, the runs that hold them decoded a block at a time.
    void Copy(std::int64_t from, std::int64_t count, std::int64_t* out) const
    {
        constexpr std::int64_t Batch = 256;
        std::array<std::int64_t, Batch> starts;
        std::array<std::int64_t, Batch + 1> positions;
        const std::int64_t runs = Runs();
        std::int64_t run = count > 0 ? UpperPosition(from) - 1 : runs;
        for (std::int64_t i = from, end = from + count; i < end && run < runs;) {
            const std::int64_t n = std::min(Batch, runs - run);
            const std::int64_t ends = std::min(n + 1, runs - run);
            if (packed_) {
                packed_->starts.Copy(run, n, starts.data());
                packed_->positions.Copy(run, ends, positions.data());
            } else {
                for (std::int64_t k = 0; k < ends; ++k) {
                    if (k < n)
                        starts[static_cast<std::size_t>(k)] = Start(run + k);
                    positions[static_cast<std::size_t>(k)] = Position(run + k);
                }
            }
            if (ends == n)
                positions[static_cast<std::size_t>(n)] = size_;
            for (std::size_t k = 0; k < static_cast<std::size_t>(n) && i < end; ++k)
                for (; i < positions[k + 1] && i < end; ++i)
                    *out++ = starts[k] + (i - positions[k]);
            run += n;
        }
    }

    /// The first position whose number is at least `value`, or Size().
    std::int64_t LowerBound(std::int64_t value) const
    {
        const std::int64_t run = LowerStart(value);
        if (run > 0) {
            const std::int64_t before = run - 1;
            const std::int64_t offset = value - Start(before);
            if (offset < RunEnd(before) - Position(before))
                return Position(before) + offset;
        }
        return run < Runs() ? Position(run) : size_;
    }

    void Clear()
    {
        packed_.reset();
        small_.reset();
        runs_ = 0;
        capacity_ = 0;
        size_ = 0;
        end_ = 0;
        hint_.store(0);
    }

    /// Asks for the memory that the next Append writes, ahead of it.
    void PrefetchEnd() const
    {
        if (small_) {
            __builtin_prefetch(small_.get() + runs_, 1);
            __builtin_prefetch(small_.get() + capacity_ + runs_, 1);
        }
    }

    std::int64_t BytesHeld() const
    {
        if (packed_)
            return packed_->starts.BytesHeld() + packed_->positions.BytesHeld();
        return static_cast<std::int64_t>(capacity_) * 2 * static_cast<std::int64_t>(sizeof(std::uint32_t));
    }

private:
    /// What a run's start and position may reach while the list is kept unpacked.
    static constexpr std::int64_t Small = std::numeric_limits<std::uint32_t>::max();
    /// The room for positions that AppendRuns keeps for the next call on its thread, at most.
    static constexpr std::size_t KeptPositions = 1 << 16;
    /// The most runs kept unpacked: a packed block holds as many.
    static constexpr std::uint32_t SmallRuns = PackedList::BlockSize;
    static constexpr std::uint32_t FirstCapacity = 4;

    struct Packed {
        PackedList starts;
        PackedList positions;
    };

    std::int64_t Runs() const { return packed_ ? packed_->starts.Size() : runs_; }
    std::int64_t Start(std::int64_t run) const
    {
        return packed_ ? packed_->starts[run] : small_[static_cast<std::size_t>(run)];
    }
    std::int64_t Position(std::int64_t run) const
    {
        return packed_ ? packed_->positions[run] : small_[capacity_ + static_cast<std::size_t>(run)];
    }
    /// The position past the last number of run `run`.
    std::int64_t RunEnd(std::int64_t run) const { return run + 1 < Runs() ? Position(run + 1) : size_; }

    /// The first run whose position is above `i`.
    std::int64_t UpperPosition(std::int64_t i) const
    {
        if (packed_)
            return packed_->positions.LowerBound(i + 1);
        const std::uint32_t* positions = small_.get() + capacity_;
        return std::upper_bound(positions, positions + runs_, static_cast<std::uint32_t>(i)) - positions;
    }
    /// The first run whose start is at least `value`.
    std::int64_t LowerStart(std::int64_t value) const
    {
        if (packed_)
            return packed_->starts.LowerBound(value);
        if (value > Small)
            return runs_;
        const std::uint32_t* starts = small_.get();
        return std::lower_bound(starts, starts + runs_, static_cast<std::uint32_t>(std::max<std::int64_t>(value, 0))) -
               starts;
    }

    void AddRun(std::int64_t first)
    {
        if (!packed_ && (first > Small || size_ > Small || runs_ == SmallRuns))
            Pack();
        if (packed_) {
            packed_->starts.PushBack(first);
            packed_->positions.PushBack(size_);
            return;
        }
        if (runs_ == capacity_)
            Grow();
        small_[runs_] = static_cast<std::uint32_t>(first);
        small_[capacity_ + runs_] = static_cast<std::uint32_t>(size_);
        ++runs_;
    }
    /// Starts in the first half of the allocation, positions in the second.
    void Grow()
    {
        const std::uint32_t capacity = capacity_ == 0 ? FirstCapacity : 2 * capacity_;
        auto grown = std::make_unique_for_overwrite<std::uint32_t[]>(2 * std::size_t{capacity});
        if (runs_ > 0) {
            std::memcpy(grown.get(), small_.get(), runs_ * sizeof(std::uint32_t));
            std::memcpy(grown.get() + capacity, small_.get() + capacity_, runs_ * sizeof(std::uint32_t));
        }
        small_ = std::move(grown);
        capacity_ = capacity;
    }
    void Pack()
    {
        auto packed = std::make_unique<Packed>();
        const std::uint32_t* starts = small_.get();
        const std::uint32_t* positions = small_.get() + capacity_;
        packed->starts.Append(runs_, [starts](std::int64_t run) { return std::int64_t{starts[run]}; });
        packed->positions.Append(runs_, [positions](std::int64_t run) { return std::int64_t{positions[run]}; });
        packed_ = std::move(packed);
        small_.reset();
        runs_ = 0;
        capacity_ = 0;
    }

    std::unique_ptr<Packed> packed_;
    /// While unpacked: `capacity_` starts, then as many positions.
    std::unique_ptr<std::uint32_t[]> small_;
    std::uint32_t runs_ = 0;
    std::uint32_t capacity_ = 0;
    std::int64_t size_ = 0;
    std::int64_t end_ = 0;
    mutable std::atomic<std::int64_t> hint_{0};
};

} // namespace engine
