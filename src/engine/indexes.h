// The line index of a file and one index per array: they let the viewer reach any line of a file of any size without
// reading it. The file index keeps the start offset and the array ID of every line, an array index the file line
// numbers of its lines, so "All arrays" and a single array are alike to the viewer. Both are packed: offsets as small
// steps from a base per block of lines, IDs one per block whose lines share one, and an array's lines as runs where
// they follow each other, so that a line costs one or two bytes.
//
// Everything here is read under the read side of the engine's lock and changed under its write side; counts may be
// read without it.
#pragma once

#include "engine/array_info.h"
#include "engine/chunked_list.h"
#include "engine/line_scanner.h"
#include "engine/packed_list.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

class IndexLock;

/// A line of the file, counted from 0.
struct FileLine {
    std::int64_t value = -1;
    auto operator<=>(const FileLine&) const = default;
};

/// A line of one array, counted from 0.
struct ArrayLine {
    std::int64_t value = -1;
    auto operator<=>(const ArrayLine&) const = default;
};

/// Where an index came from: declared by a label file, seen in the data.
inline constexpr std::uint8_t DeclaredByLabels = 1;
inline constexpr std::uint8_t SeenInData = 2;

class FileIndex;

/// What the file index and the array indexes share.
class Index {
public:
    virtual ~Index() = default;
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    /// -1 for the file index and for "Bad lines".
    int ArrayId() const { return arrayId_; }
    std::int64_t Count() const { return count_.load(std::memory_order_acquire); }
    /// The file line of line `line` of this index.
    virtual FileLine FileLineOf(std::int64_t line) const = 0;
    virtual bool IsFileIndex() const { return false; }

    std::uint8_t Flags() const { return flags_.load(); }
    void SetFlags(std::uint8_t flags) { flags_.store(flags); }
    void AddFlags(std::uint8_t flags) { flags_.fetch_or(flags); }

protected:
    Index(int arrayId, std::uint8_t flags) : flags_(flags), arrayId_(arrayId) {}
    // What the scan reads and writes of each array as its lines come lie together, and the array's own members
    // after them: a file of many arrays meets one that is not in the cache at each line.
    std::atomic<std::int64_t> count_{0};

public:
    /// The last batch of line-count notifications that took this index: while that batch waits to be delivered, the
    /// index gets no other. The scan's alone, under the write lock; the main thread writes it only when a file closes,
    /// so that the line that the scan writes a file's many arrays on is not taken from it.
    /// The low bits of it: the batches that wait are far fewer than they count.
    std::uint32_t countBatch = 0;

private:
    std::atomic<std::uint8_t> flags_;

protected:
    /// An array that holds its setup by the setup's count, rather than being one of the arrays that it holds.
    bool holdsSetup_ = false;
    /// An array's lines so far are its first and those at one step after it each (ArrayIndex::Stepped).
    bool stepped_ = false;
    /// An array's lines are kept as marks, the lines between them found in the file index (ArrayIndex::Marks).
    bool marked_ = false;

private:
    int arrayId_;

public:
    /// Its position in the arrays list, -1 once it has left it.
    std::atomic<int> listPosition{-1};
};

class FileIndex : public Index {
public:
    FileIndex() : Index(-1, DeclaredByLabels | SeenInData) {}

    FileLine FileLineOf(std::int64_t line) const override { return {line}; }
    bool IsFileIndex() const override { return true; }

    /// Under the write lock: `count` lines of one array, in file order. Returns the file line of the first.
    FileLine AddLines(const ScannedLine* lines, std::size_t count, int arrayId)
    {
        const FileLine first{starts_.Size()};
        if (count == 0)
            return first;
        if (lines[count - 1].start >= std::int64_t{1} << 48)
            TooBig();
        AddIds(static_cast<std::int64_t>(count), arrayId);
        starts_.Append(static_cast<std::int64_t>(count), [lines](std::int64_t i) { return lines[i].start; });
        count_.store(starts_.Size(), std::memory_order_release);
        return first;
    }
    /// The same for lines of any arrays, each with its own.
    FileLine AddLines(const ScannedLine* lines, std::size_t count)
    {
        const FileLine first{starts_.Size()};
        if (count == 0)
            return first;
        if (lines[count - 1].start >= std::int64_t{1} << 48)
            TooBig();
        for (std::size_t i = 0; i < count;) {
            const auto within = static_cast<std::size_t>(starts_.Size() % PackedList::BlockSize);
            const std::size_t n = std::min(count - i, PackedList::BlockSize - within);
            for (std::size_t k = 0; k < n; ++k)
                tailIds_[within + k] = lines[i + k].arrayId;
            if (within + n == PackedList::BlockSize)
                SealIds();
            starts_.Append(static_cast<std::int64_t>(n),
                           [lines, i](std::int64_t k) { return lines[i + static_cast<std::size_t>(k)].start; });
            i += n;
        }
        count_.store(starts_.Size(), std::memory_order_release);
        return first;
    }
    /// Whole blocks of lines, starts and IDs, packed apart from any index: the scan's threads pack the lines of
    /// their stretches of the file, and the index takes them with Splice.
    class PackedLines;
    /// Packs `blocks` blocks of PackedList::BlockSize lines, on any thread: `block(k)` gives the lines of the k-th,
    /// which it need keep only until it is asked for the next.
    static PackedLines PackApart(std::size_t blocks, const std::function<const ScannedLine*(std::size_t)>& block);
    /// Under the write lock, at a whole block (Count() a multiple of PackedList::BlockSize): lines packed apart,
    /// which follow all that it holds. Returns the file line of the first.
    FileLine Splice(PackedLines&& packed);
    FileLine AddLine(std::int64_t start, int arrayId)
    {
        const ScannedLine line{start, arrayId, arrayId != -1};
        return AddLines(&line, 1, arrayId);
    }
    void Clear();
    /// Just past the end of the last line added; the scan moves it on.
    void SetIndexedEnd(std::int64_t end) { indexedEnd_.store(end); }
    std::int64_t IndexedEnd() const { return indexedEnd_.load(); }

    /// -1 past the end.
    std::int64_t GetLineStart(FileLine line) const;
    /// The starts of `count` lines from `first` on, all of which are in the index.
    void GetLineStarts(FileLine first, std::int64_t count, std::int64_t* out) const
    {
        starts_.Copy(first.value, count, out);
    }
    /// Bytes, line end included; the last line runs to IndexedEnd. -1 past the end.
    std::int64_t GetLineLength(FileLine line) const;
    /// -1 past the end.
    int GetArrayId(FileLine line) const;
    /// The array IDs of the `count` lines from `first` on, all of which are in the index.
    void GetArrayIds(FileLine first, std::int64_t count, std::int32_t* out) const;
    /// Gives `take` each file line from `from` on, below `to`, whose array ID is `id`, in order, until it says false;
    /// says whether it went to the end. A block of lines that cannot hold the ID is passed over at once.
    template <typename Take>
    bool ForLinesOf(int id, std::int64_t from, std::int64_t to, Take&& take) const
    {
        constexpr std::int64_t Block = PackedList::BlockSize;
        to = std::min(to, starts_.Size());
        for (std::int64_t line = std::max<std::int64_t>(from, 0); line < to;) {
            const std::int64_t block = line / Block;
            const std::int64_t first = block * Block;
            const std::int64_t end = std::min(to, first + Block);
            if (block == blockIds_.Size()) {
                for (; line < end; ++line)
                    if (tailIds_[static_cast<std::size_t>(line - first)] == id && !take(line))
                        return false;
                continue;
            }
            const std::int64_t entry = blockIds_[block];
            if (entry < CountingBlock) {
                for (; entry == id && line < end; ++line)
                    if (!take(line))
                        return false;
            } else if (entry < MixedBlock) {
                const std::int64_t at = first + (std::int64_t{id} - static_cast<std::int32_t>(entry));
                if (at >= line && at < end && !take(at))
                    return false;
            } else if (const Mixed mixed = Mixed::Unpacked(entry); MayHold(mixed, id)) {
                for (; line < end; ++line)
                    if (MixedId(mixed, line - first) == id && !take(line))
                        return false;
            }
            line = end;
        }
        return true;
    }

    /// Bytes held, for the figures of memory use.
    std::int64_t BytesHeld() const
    {
        return starts_.BytesHeld() + blockIds_.Capacity() * 8 + idBytes_.BytesHeld() + sizeof tailIds_;
    }

private:
    [[noreturn]] static void TooBig();

    /// The array IDs go by blocks of the starts' size: one ID for a block whose lines are all of one array, else
    /// at least MixedBlock: a Mixed, packed.
    static constexpr std::int64_t MixedBlock = std::int64_t{1} << 62;
    /// Or at least CountingBlock and below MixedBlock: line k of the block has the ID in the low 32 bits, plus k.
    static constexpr std::int64_t CountingBlock = std::int64_t{1} << 61;
    /// The widest offset from a block's least ID; wider ones keep the IDs themselves.
    static constexpr std::uint32_t MaxOffsetBits = 24;
    /// Before the starts of the lines are added.
    void AddIds(std::int64_t count, int arrayId)
    {
        for (std::int64_t i = 0; i < count;) {
            const auto within = static_cast<std::size_t>((starts_.Size() + i) % PackedList::BlockSize);
            const std::int64_t n =
                std::min<std::int64_t>(count - i, PackedList::BlockSize - static_cast<std::int64_t>(within));
            std::fill_n(tailIds_.begin() + static_cast<std::ptrdiff_t>(within), n, arrayId);
            i += n;
            if (within + static_cast<std::size_t>(n) == PackedList::BlockSize)
                SealIds();
        }
    }
    void SealIds()
    {
        blockIds_.PushBack(PackIds(
            tailIds_, [this](std::size_t bytes, std::size_t slack) { return idBytes_.Take(bytes, slack); },
            recentTwoIds_));
    }
    /// The bytes of blocks of several IDs made before, which the blocks after them may share: arrays that take turns
    /// in a fixed order give blocks of a few patterns, as many at most as there are arrays in the round, so a round of
    /// a few hundred arrays costs no bytes a line once each pattern has been met. The patterns are found by a hash of
    /// their bytes, a slot each, the one met last.
    struct RecentPatterns {
        struct Known {
            const std::uint8_t* bytes = nullptr;
            std::size_t size = 0;
            std::size_t slack = 0;
        };
        static constexpr std::size_t Slots = 512;
        std::unique_ptr<std::array<Known, Slots>> known;

        static std::size_t Slot(const std::uint8_t* packed, std::size_t size)
        {
            std::uint64_t hash = size * 0x9E3779B97F4A7C15ull;
            std::size_t at = 0;
            for (; at + 8 <= size; at += 8) {
                std::uint64_t word;
                std::memcpy(&word, packed + at, 8);
                hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
            }
            for (; at < size; ++at)
                hash = (hash ^ packed[at]) * 0x100000001B3ull;
            return static_cast<std::size_t>((hash ^ hash >> 29) % Slots);
        }

        /// Bytes equal to the `size` of `packed`, with `slack` more that may be read: those of a block before, or
        /// new ones from `take`.
        template <typename TakeBytes>
        std::uint8_t* Share(const std::uint8_t* packed, std::size_t size, std::size_t slack, TakeBytes& take)
        {
            if (!known)
                known = std::make_unique<std::array<Known, Slots>>();
            Known& pattern = (*known)[Slot(packed, size)];
            if (pattern.bytes && pattern.size == size && pattern.slack >= slack &&
                std::memcmp(pattern.bytes, packed, size) == 0)
                return const_cast<std::uint8_t*>(pattern.bytes);
            std::uint8_t* bytes = take(size, slack);
            std::memcpy(bytes, packed, size);
            pattern = {bytes, size, slack};
            return bytes;
        }
    };
    /// The entry of a block of IDs, its bytes from `take(bytes, slack)`, zeroed, with `slack` more that may be read.
    template <typename TakeBytes>
    static std::int64_t PackIds(const std::array<std::int32_t, PackedList::BlockSize>& lineIds, TakeBytes take,
                                RecentPatterns& recent)
    {
        // A loop of the block's whole length, which the compiler does several lines at a time.
        std::int32_t least = lineIds[0];
        std::int32_t most = lineIds[0];
        for (const std::int32_t id : lineIds) {
            least = std::min(least, id);
            most = std::max(most, id);
        }
        if (least == most) {
            return least;
        }
        // IDs that count up a line at a time, as where the first field counts the lines, need no bytes at all.
        if (std::int64_t{most} - least == PackedList::BlockSize - 1) {
            bool counting = true;
            for (std::size_t line = 0; line < lineIds.size(); ++line)
                counting &= lineIds[line] == static_cast<std::int32_t>(least + static_cast<std::int32_t>(line));
            if (counting) {
                return CountingBlock | std::int64_t{static_cast<std::uint32_t>(least)};
            }
        }
        // Either the least ID, then each line's ID less it in as few bits as the largest needs: IDs that lie near
        // each other, as where a file's many arrays take turns, cost a byte or so a line. Or the block's IDs once,
        // then for each line the number of its ID among them in as few bits as hold it. Or the IDs themselves,
        // where neither is shorter.
        const auto width = static_cast<std::uint32_t>(
            std::bit_width(static_cast<std::uint64_t>(std::int64_t{most} - std::int64_t{least})));
        const std::size_t offsetBytes =
            width <= MaxOffsetBits ? sizeof(std::int32_t) + (PackedList::BlockSize * width + 7) / 8 : sizeof lineIds;
        // Offsets of a bit, as where two arrays with IDs next to each other take turns, are shorter than any two IDs
        // with their codes: the table is not needed, and each line's bit is whether its ID is the greater.
        constexpr std::size_t ShortestPalette = 2 * sizeof(std::int32_t) + PackedList::BlockSize / 8;
        static_assert(sizeof(std::int32_t) + 2 * PackedList::BlockSize / 8 >= ShortestPalette,
                      "only offsets of one bit are shorter");
        if (width == 1) {
            Mixed mixed{};
            mixed.bits = 1;
            std::array<std::uint8_t, TwoIdBytes> packed;
            std::memcpy(packed.data(), &least, sizeof least);
            for (std::size_t word = 0; word < PackedList::BlockSize / 64; ++word) {
                const std::int32_t* ids = lineIds.data() + word * 64;
                std::uint64_t bits = 0;
#ifdef __SSE2__
                const __m128i base = _mm_set1_epi32(least);
                for (std::size_t k = 0; k < 64; k += 4) {
                    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + k));
                    const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, base)));
                    bits |= static_cast<std::uint64_t>(~same & 0xF) << k;
                }
#else
                for (std::size_t k = 0; k < 64; ++k)
                    bits |= static_cast<std::uint64_t>(ids[k] != least) << k;
#endif
                // The bytes of the word in order, the first line in the lowest bit, as the loop below packs them.
                for (std::size_t byte = 0; byte < 8; ++byte)
                    packed[sizeof least + word * 8 + byte] = static_cast<std::uint8_t>(bits >> (8 * byte));
            }
            mixed.data = recent.Share(packed.data(), TwoIdBytes, sizeof(std::uint32_t), take);
            return mixed.Packed();
        }
        // More than 16 IDs take a byte a line and their own bytes: the IDs are not counted further once offsets are
        // shorter than that. A block has at most as many IDs as lines; a small table finds the number of each. Only
        // the IDs found and the codes of the lines looked at are read.
        constexpr std::size_t WidePalette = 17 * sizeof(std::int32_t) + PackedList::BlockSize;
        std::array<std::int32_t, PackedList::BlockSize> palette;
        std::array<std::uint8_t, PackedList::BlockSize> codes;
        std::array<std::uint8_t, 2 * PackedList::BlockSize> table;
        table.fill(0xFF);
        std::size_t distinct = 0;
        for (std::size_t line = 0; line < lineIds.size() && distinct < PackedList::BlockSize; ++line) {
            const std::int32_t id = lineIds[line];
            std::size_t slot = (static_cast<std::uint32_t>(id) * 2654435761u) >> 24;
            while (table[slot] != 0xFF && palette[table[slot]] != id)
                slot = (slot + 1) % table.size();
            if (table[slot] == 0xFF) {
                table[slot] = static_cast<std::uint8_t>(distinct);
                palette[distinct++] = id;
                if (distinct > 16 && offsetBytes < WidePalette) {
                    distinct = PackedList::BlockSize; // offsets win
                    break;
                }
            }
            codes[line] = table[slot];
        }
        Mixed mixed{};
        mixed.bits = distinct <= 2 ? 1 : distinct <= 4 ? 2 : distinct <= 16 ? 4 : 8;
        const std::size_t paletteBytes = distinct * sizeof(std::int32_t);
        const std::size_t codeBytes = PackedList::BlockSize * mixed.bits / 8;
        // Made here, and shared with a block before where one holds the same bytes.
        std::array<std::uint8_t, sizeof lineIds> made{};
        if (offsetBytes < paletteBytes + codeBytes && offsetBytes < sizeof lineIds) {
            mixed.bits = width;
            const std::int32_t base = least;
            std::memcpy(made.data(), &base, sizeof base);
            // Whole bytes at a time: words that overlap the one just written would wait for it.
            std::uint8_t* packed = made.data() + sizeof base;
            std::uint64_t pending = 0;
            std::uint32_t filled = 0;
            for (const std::int32_t id : lineIds) {
                pending |= static_cast<std::uint64_t>(std::int64_t{id} - base) << filled;
                for (filled += width; filled >= 8; filled -= 8) {
                    *packed++ = static_cast<std::uint8_t>(pending);
                    pending >>= 8;
                }
            }
            if (filled > 0)
                *packed = static_cast<std::uint8_t>(pending);
            mixed.data = recent.Share(made.data(), offsetBytes, sizeof(std::uint32_t), take);
        } else if (paletteBytes + codeBytes >= sizeof lineIds) {
            mixed.bits = 32;
            mixed.data = take(sizeof lineIds, 0);
            std::memcpy(mixed.data, lineIds.data(), sizeof lineIds);
        } else {
            mixed.palette = static_cast<std::uint32_t>(distinct);
            std::memcpy(made.data(), palette.data(), paletteBytes);
            std::uint8_t* packed = made.data() + paletteBytes;
            for (std::size_t line = 0; line < codes.size(); ++line) {
                const std::size_t bit = line * mixed.bits;
                packed[bit / 8] = static_cast<std::uint8_t>(packed[bit / 8] | codes[line] << (bit % 8));
            }
            mixed.data = recent.Share(made.data(), paletteBytes + codeBytes, 0, take);
        }
        return mixed.Packed();
    }
    /// The ID of line `within` of a block of several.
    struct Mixed {
        /// The block's IDs, then the code of each line; or the least ID, then each line's offset from it; or each
        /// line's ID.
        std::uint8_t* data = nullptr;
        std::uint32_t bits = 0;    ///< Of a code or an offset; 32 for the IDs themselves.
        std::uint32_t palette = 0; ///< IDs; 0 for offsets.

        // In the block's entry: the address in the low 48 bits, the IDs in the next 8, the bits above them.
        static constexpr std::uint64_t Address = (std::uint64_t{1} << 48) - 1;
        std::int64_t Packed() const
        {
            const auto address = reinterpret_cast<std::uintptr_t>(data);
            if ((address & ~Address) != 0)
                throw std::logic_error("An address beyond 48 bits");
            return MixedBlock | static_cast<std::int64_t>(address | std::uint64_t{palette} << 48 |
                                                          std::uint64_t{bits == 32 ? 0u : bits} << 56);
        }
        static Mixed Unpacked(std::int64_t packed)
        {
            const auto bits = static_cast<std::uint64_t>(packed);
            const auto codeBits = static_cast<std::uint32_t>((bits >> 56) & 0x3F);
            return {reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(bits & Address)),
                    codeBits == 0 ? 32u : codeBits, static_cast<std::uint32_t>((bits >> 48) & 0xFF)};
        }
    };
    /// Whether a block of several IDs may hold `id`: where it keeps offsets from its least, whether the offset fits.
    static bool MayHold(const Mixed& mixed, int id)
    {
        if (mixed.bits == 32 || mixed.palette != 0)
            return true;
        std::int32_t least = 0;
        std::memcpy(&least, mixed.data, sizeof least);
        const std::int64_t offset = std::int64_t{id} - least;
        return offset >= 0 && offset < (std::int64_t{1} << mixed.bits);
    }
    static int MixedId(const Mixed& mixed, std::int64_t within)
    {
        std::int32_t id = 0;
        if (mixed.bits == 32) {
            std::memcpy(&id, mixed.data + within * 4, 4);
            return id;
        }
        const std::size_t bit = static_cast<std::size_t>(within) * mixed.bits;
        if (mixed.palette == 0) {
            std::memcpy(&id, mixed.data, sizeof id);
            std::uint32_t word;
            std::memcpy(&word, mixed.data + sizeof id + bit / 8, sizeof word);
            return static_cast<int>(std::int64_t{id} + ((word >> (bit % 8)) & ((std::uint32_t{1} << mixed.bits) - 1)));
        }
        const std::uint8_t* packed = mixed.data + mixed.palette * sizeof(std::int32_t);
        const unsigned code = (packed[bit / 8] >> (bit % 8)) & ((1u << mixed.bits) - 1);
        std::memcpy(&id, mixed.data + code * sizeof(std::int32_t), 4);
        return id;
    }

    /// The bytes of a block of two IDs next to each other: the least, then a bit a line.
    static constexpr std::size_t TwoIdBytes = sizeof(std::int32_t) + PackedList::BlockSize / 8;
    PackedList starts_;
    ChunkedList<std::int64_t> blockIds_;
    RecentPatterns recentTwoIds_;
    ByteChunks idBytes_;
    std::array<std::int32_t, PackedList::BlockSize> tailIds_{};
    std::atomic<std::int64_t> indexedEnd_{0};
};

class FileIndex::PackedLines {
public:
    std::int64_t Size() const { return starts_.Size(); }

private:
    friend class FileIndex;
    PackedList::Blocks starts_;
    std::vector<std::int64_t> blockIds_;
    std::unique_ptr<std::uint8_t[]> idBytes_;
    std::size_t idByteCount_ = 0;
    std::int64_t lastStart_ = 0;
};

class ArrayIndex;

/// How the time check left an array's definitions, which nobody had asked for, to be made when asked for.
enum class DefinitionsLeft : std::uint8_t {
    /// It did not: the check tests its records itself, as far as it has come.
    No,
    /// Its first records settled it, while the file was not followed, before anybody asked: they are tested again
    /// as the check tested them, up to the one that settled it.
    Settled,
    /// At the check's last look: they are tested and settled as the check would have settled them.
    AtLastLook,
};

/// What the arrays of one file share: the lock, the header's field names as the arrays were made, how an array's time
/// definitions are tied to the file when they are first asked for, the chunks of the arrays' first lines, and the
/// arrays themselves.
class ArraySetup : public std::enable_shared_from_this<ArraySetup> {
    struct Made {};

public:
    /// The only way to make one: arrays of their own hold it by a count of its own, a plain pointer each, and the
    /// shared pointers that this returns count as one more of them.
    static std::shared_ptr<ArraySetup> Make()
    {
        auto* setup = new ArraySetup(Made{});
        setup->Retain();
        return {setup, [](ArraySetup* held) { held->Release(); }};
    }
    explicit ArraySetup(Made) {}
    ArraySetup(const ArraySetup&) = delete;
    ArraySetup& operator=(const ArraySetup&) = delete;

    void Retain() { holders_.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    IndexLock* lock = nullptr;
    std::vector<std::string> headerFieldNames;
    /// Sets the callbacks of an array's new time definitions.
    std::function<void(ArrayIndex& array, ArrayInfo& info)> connect;
    /// Takes into an array's new time definitions, which no other thread sees yet, what the time check would have
    /// made of its records by now, where the check left it to them (see ArrayIndex::LeaveToDefinitions and
    /// ArrayIndex::LeaveSettled); `left`: how it left them. Returns the records so tested, 0 where none were. It may
    /// read the file under the read side of the lock, and takes nothing more: whoever asks for the definitions may
    /// hold it.
    std::function<std::int64_t(const ArrayIndex& array, ArrayInfo& info, DefinitionsLeft left)> replay;
    /// The chains of the arrays' first lines; changed under the write lock, read under the read lock.
    WordArena chains;
    /// Where set, the file index of the arrays, whose lines all carry their array's ID: an array whose lines lie far
    /// apart keeps only marks, and finds the lines between them there. Held as long as the arrays are.
    std::shared_ptr<const FileIndex> fileIndex;

    /// A new array that this setup holds until it goes itself; the shared pointers to it share this setup's count
    /// (see Shared). A file of many arrays so pays for no allocation and no count of each array's own.
    ArrayIndex& MakeArray(int arrayId);
    /// A shared pointer to one of the arrays that this setup holds; the setup is held by a shared pointer.
    std::shared_ptr<ArrayIndex> Shared(ArrayIndex& array) { return {shared_from_this(), &array}; }

private:
    ~ArraySetup();
    std::atomic<std::int64_t> holders_{0};
    /// The arrays that it holds, in chunks of ArraysPerChunk that never move.
    static constexpr std::size_t ArraysPerChunk = 256;
    std::vector<std::unique_ptr<std::byte[]>> arrayChunks_;
    std::size_t arraysMade_ = 0;
};

class ArrayIndex : public Index {
public:
    /// An array of its own, with the header's field names.
    ArrayIndex(IndexLock& lock, int arrayId, std::vector<std::string> headerFieldNames);
    /// An array of its own that shares `setup` with others; it holds `setup` as long as it lives.
    ArrayIndex(int arrayId, const std::shared_ptr<ArraySetup>& setup);
    ~ArrayIndex() override;

    /// What it shares with the other arrays of its file.
    ArraySetup& Setup() const { return *setup_; }

    FileLine FileLineOf(std::int64_t line) const override;
    /// The file lines of `count` array lines from `from` on, all of which are in the index.
    void FileLinesOf(std::int64_t from, std::int64_t count, std::int64_t* out) const;
    /// Whether its lines are found in the file index by its ID, between marks (ArraySetup::fileIndex): ask for
    /// stretches of them, not a line at a time.
    bool Marked() const { return marked_; }
    FileLine GetFileLine(ArrayLine line) const { return FileLineOf(line.value); }
    /// The position of a file line within this array, or -1 when it is not one of its lines. Under the read lock.
    ArrayLine GetArrayLineOf(FileLine line) const;
    /// The first line of this array at or after `line`, or -1.
    ArrayLine FindFrom(FileLine line) const;

    /// Under the write lock: the `count` file lines from `first` on, which follow all that it holds.
    void AddRun(FileLine first, std::size_t count)
    {
        if (first.value + static_cast<std::int64_t>(count) - 1 > std::numeric_limits<std::uint32_t>::max())
            TooMany();
        const std::int64_t size = Count();
        if (marked_) {
            AddMarked(size, first, count);
            return;
        }
        // Lines at one step stay so however many they are; the first that breaks it moves them to the chain, or to
        // runs where the chain would not hold them.
        if (size == 0 || stepped_) {
            if (TakeStep(size, first, count))
                return;
            if (size + static_cast<std::int64_t>(count) > ChainLines) {
                MoveToRuns(first, count);
                return;
            }
            Unstep(size);
        }
        if (size + static_cast<std::int64_t>(count) <= ChainLines) {
            if (size < MarkedAt && size + static_cast<std::int64_t>(count) >= MarkedAt && MarkFarApart(first, count))
                return;
            for (std::size_t i = 0; i < count; ++i)
                ChainLine(size + static_cast<std::int64_t>(i),
                          static_cast<std::uint32_t>(first.value + static_cast<std::int64_t>(i)));
            count_.store(size + static_cast<std::int64_t>(count), std::memory_order_release);
            return;
        }
        if (size <= ChainLines) {
            MoveToRuns(first, count);
            return;
        }
        runs_->Append(first.value, static_cast<std::int64_t>(count));
        count_.store(runs_->Size(), std::memory_order_release);
    }
    void Add(FileLine line) { AddRun(line, 1); }
    /// The same for the runs runAt(0) to runAt(count - 1), each a pair of its first file line and how many, that
    /// follow each other: those of an array kept as runs go in a block at a time.
    template <typename RunAt>
    void AddRuns(std::size_t count, RunAt runAt)
    {
        std::size_t i = 0;
        for (; i < count && !HasRuns(); ++i) {
            if (ChainHolds(0)) {
                i = ChainRuns(i, count, runAt);
                if (i == count)
                    return;
            }
            const auto [first, n] = runAt(i);
            AddRun(FileLine{first}, static_cast<std::size_t>(n));
        }
        if (i == count)
            return;
        const auto [last, n] = runAt(count - 1);
        if (last + n - 1 > std::numeric_limits<std::uint32_t>::max())
            TooMany();
        runs_->AppendRuns(static_cast<std::int64_t>(count - i),
                          [&runAt, i](std::int64_t k) { return runAt(i + static_cast<std::size_t>(k)); });
        count_.store(runs_->Size(), std::memory_order_release);
    }

    /// Adds `runs` runs of `count` lines each, the first from `first` on and each `step` lines after the one before
    /// it, as AddRuns would.
    void AddRepeated(FileLine first, std::size_t count, std::size_t step, std::size_t runs)
    {
        const auto run = [&](std::size_t k) {
            return std::pair{first.value + static_cast<std::int64_t>(k * step), static_cast<std::int64_t>(count)};
        };
        // Lines that go on at the step of those before them, as the arrays of a file that take turns have in every
        // segment, go in at once.
        if (stepped_ && count == 1 && runs > 0 && step > 0) {
            const std::int64_t size = Count();
            const std::int64_t held = size == 1 ? first.value - steps_.first : steps_.step;
            if (size > 0 && held == static_cast<std::int64_t>(step) &&
                std::int64_t{steps_.first} + size * held == first.value &&
                run(runs - 1).first <= std::numeric_limits<std::uint32_t>::max()) {
                steps_.step = static_cast<std::uint32_t>(step);
                count_.store(size + static_cast<std::int64_t>(runs), std::memory_order_release);
                return;
            }
        }
        if (!HasRuns()) {
            AddRuns(runs, run);
            return;
        }
        const auto [last, n] = run(runs - 1);
        if (last + n - 1 > std::numeric_limits<std::uint32_t>::max())
            TooMany();
        runs_->AppendRepeated(first.value, static_cast<std::int64_t>(count), static_cast<std::int64_t>(step),
                              static_cast<std::int64_t>(runs));
        count_.store(runs_->Size(), std::memory_order_release);
    }

    /// Whether its lines are in the chain, neither at one step nor kept as runs, and it holds `more` lines more.
    bool ChainHolds(std::int64_t more) const
    {
        const std::int64_t size = Count();
        return !stepped_ && !marked_ && size > 0 && size + more <= ChainLines;
    }

    /// Under the write lock, of an array whose lines are marked: puts the `count` lines from file line `first` on
    /// after the `size` that it holds with those put before, and tells nobody yet; EndPut(size) then does. Thousands
    /// of arrays in no order take a few runs of a line or two each in every segment, all marked.
    void PutMarked(std::int64_t size, std::int64_t first, std::int64_t count)
    {
        if (first + count - 1 > std::numeric_limits<std::uint32_t>::max())
            TooMany();
        for (std::int64_t k = (size + MarkEvery - 1) / MarkEvery * MarkEvery; k < size + count; k += MarkEvery)
            marks_->marks.push_back(static_cast<std::uint32_t>(first + (k - size)));
    }
    void EndPut(std::int64_t size) noexcept { count_.store(size, std::memory_order_release); }
    /// Whether putting `count` lines after the `size` of a marked array puts a mark among them: where none does,
    /// they need not be found, only counted.
    static constexpr bool PutsMark(std::int64_t size, std::int64_t count)
    {
        return (size + MarkEvery - 1) / MarkEvery * MarkEvery < size + count;
    }

    /// Asks for the members that AddRun and the scan use, from the count to the setup of the file's arrays.
    void PrefetchMembers() const
    {
        __builtin_prefetch(&count_, 1);
        __builtin_prefetch(&listPosition, 1);
        __builtin_prefetch(&setup_, 1);
    }
    /// Of a marked array, once the array has come: asks for what holds its marks.
    void PrefetchMarks() const
    {
        if (marked_)
            __builtin_prefetch(marks_);
    }
    /// Of a marked array, once what holds its marks has come: asks for where the next mark goes.
    void PrefetchMarksEnd() const
    {
        if (marked_ && !marks_->marks.empty())
            __builtin_prefetch(marks_->marks.data() + marks_->marks.size(), 1);
    }
    /// Asks for the memory that the next AddRun writes: a file of many arrays meets a different one each line.
    void PrefetchEnd() const
    {
        if (HasRuns())
            runs_->PrefetchEnd();
        else if (!stepped_ && !marked_ && chain_.tail != WordArena::None)
            __builtin_prefetch(setup_->chains.At(chain_.tail) + 1 + Locate(Count()).within, 1);
    }
    /// Empties the lines and forgets the time definitions.
    void Clear();

    /// Made when first asked for: a file of many arrays is indexed without them.
    ArrayInfo& Info() { return MadeInfo(); }
    const ArrayInfo& Info() const { return MadeInfo(); }

    /// Whether its time definitions have been made: those of an array that nobody asked for are not.
    bool HasDefinitions() const;
    /// The time check leaves an array of a few records that nobody has asked for yet to the making of its time
    /// definitions, where they are tested in one go (ArraySetup::replay): a file of many short arrays keeps no guess
    /// of each. At the check's last look it marks such an array, so that its definitions are made as settled; false,
    /// with nothing marked, where they have been made already.
    bool LeaveToDefinitions();
    /// The time check leaves an array that its records settled, while the file is not followed, to the making of its
    /// definitions, where nobody has asked for them yet: a file of thousands of arrays keeps no definitions of those
    /// that nobody looks at. False, with nothing marked, where they have been made already.
    bool LeaveSettled();
    /// Whether the check left it so, and nobody has asked for its definitions since.
    bool LeftSettled() const;

    /// Lines already given to the test of date candidates.
    std::int64_t Checked() const;
    void SetChecked(std::int64_t checked);
    /// 0 the time is settled, 1 every line was tested, 2 lines wait.
    int CheckState() const;
    /// The test of one line, unless the time is settled.
    void CheckRecord(ArrayLine line);

    /// Bytes of lines held, for the figures of memory use.
    std::int64_t BytesHeld() const;

private:
    friend class ArraySetup;
    struct Held {};
    /// One of the arrays that `setup` holds.
    ArrayIndex(Held, int arrayId, ArraySetup& setup);

    [[noreturn]] static void TooMany();
    /// Up to this many lines an array keeps them one by one, in a chain of links in the file's arena: the lines of
    /// the many short arrays of a file cost four bytes each, and grow without moving. Past it they are kept as runs.
    static constexpr std::uint32_t FirstLink = 7;
    static constexpr int Links = 7;
    static constexpr std::int64_t ChainLines = FirstLink * ((std::int64_t{1} << Links) - 1);

    struct Place {
        int link;
        std::uint32_t within;
    };
    /// Where line `line` of the chain is: link k holds FirstLink << k lines.
    static Place Locate(std::int64_t line)
    {
        const int link = std::bit_width(static_cast<std::uint64_t>(line / FirstLink + 1)) - 1;
        return {link, static_cast<std::uint32_t>(line - FirstLink * ((std::int64_t{1} << link) - 1))};
    }

    /// The time definitions and how far the time check has come, made together when first asked for.
    struct Definitions;
    /// In place of the definitions of an array that the time check left to them at its last look.
    static Definitions* LeftAtLastLook();
    /// In place of the definitions of an array that the time check left to them as its records settled it.
    static Definitions* LeftAsSettled();
    static bool IsMade(const Definitions* definitions)
    {
        return definitions != nullptr && definitions != LeftAtLastLook() && definitions != LeftAsSettled();
    }
    Definitions& MadeDefinitions() const;
    ArrayInfo& MadeInfo() const;
    /// Moves the chain's lines to runs, or to marks where they lie far apart, followed by the `count` from `first` on.
    void MoveToRuns(FileLine first, std::size_t count);
    /// Gives the links of the chain that holds the lines back to the arena, where they are in one.
    void GiveChain();
    /// Puts file line `line` in the chain as its line `at`, the next.
    void ChainLine(std::int64_t at, std::uint32_t line)
    {
        WordArena& chains = setup_->chains;
        const Place place = Locate(at);
        if (place.within == 0) {
            // Each link holds twice the lines of the one before it, after the number of the next.
            const std::uint32_t made = chains.Take(1 + (FirstLink << place.link));
            *chains.At(made) = WordArena::None;
            if (chain_.tail == WordArena::None)
                chain_.head = made;
            else
                *chains.At(chain_.tail) = made;
            chain_.tail = made;
        }
        chains.At(chain_.tail)[1 + place.within] = line;
    }
    /// With `size` lines at one step after the first, or none: takes the `count` from `first` on where they go on at
    /// that step, or make it, and says so; else takes none and says false.
    bool TakeStep(std::int64_t size, FileLine first, std::size_t count)
    {
        const auto line = static_cast<std::uint32_t>(first.value);
        if (size == 0) {
            // One line, or lines in a row.
            stepped_ = true;
            steps_ = {line, count > 1 ? 1u : 0u};
        } else {
            const std::uint32_t step = size == 1 ? line - steps_.first : steps_.step;
            const std::int64_t next = std::int64_t{steps_.first} + size * std::int64_t{step};
            if (next != first.value || (count > 1 && step != 1))
                return false;
            steps_.step = step;
        }
        count_.store(size + static_cast<std::int64_t>(count), std::memory_order_release);
        return true;
    }
    /// In the chain, the lines of the runs runAt(i) on, as far as it holds them, link by link: the lines of
    /// thousands of arrays in no order come a few to each array in a segment, each a run of its own. Returns the
    /// first run that it did not take.
    template <typename RunAt>
    std::size_t ChainRuns(std::size_t i, std::size_t count, RunAt& runAt)
    {
        std::int64_t size = Count();
        Place place = Locate(size);
        std::uint32_t* words = place.within == 0 ? nullptr : setup_->chains.At(chain_.tail) + 1;
        for (; i < count; ++i) {
            const auto [first, n] = runAt(i);
            // A run that brings the lines to MarkedAt goes in by itself, where they may be marked.
            if (size + n > ChainLines || (size < MarkedAt && size + n >= MarkedAt && setup_->fileIndex))
                break;
            if (first + n - 1 > std::numeric_limits<std::uint32_t>::max())
                TooMany();
            for (std::int64_t k = 0; k < n; ++k) {
                const auto line = static_cast<std::uint32_t>(first + k);
                if (place.within == 0) {
                    ChainLine(size, line);
                    words = setup_->chains.At(chain_.tail) + 1;
                } else {
                    words[place.within] = line;
                }
                ++size;
                if (++place.within == FirstLink << place.link) {
                    ++place.link;
                    place.within = 0;
                }
            }
        }
        count_.store(size, std::memory_order_release);
        return i;
    }
    /// The `size` lines at one step, no more than a chain holds, move to the chain.
    void Unstep(std::int64_t size)
    {
        const Stepped held = steps_;
        stepped_ = false;
        chain_ = Chain{};
        for (std::int64_t k = 0; k < size; ++k)
            ChainLine(k, static_cast<std::uint32_t>(held.first + k * std::int64_t{held.step}));
    }
    /// The lines are kept as runs once there are more than a chain holds and they are neither at one step nor
    /// marked, and only then.
    bool HasRuns() const { return !stepped_ && !marked_ && Count() > ChainLines; }

    /// Lines further apart than this on average, as those of thousands of arrays in no order are, are marked once
    /// they outgrow the chain, where the file index keeps the arrays' IDs: their runs would keep each line's array a
    /// second time, two bytes and more a line.
    static constexpr std::int64_t MarkedApart = 256;
    /// The file line of every MarkEvery-th line is kept.
    static constexpr std::int64_t MarkEvery = 32;
    /// Lines far apart are marked from this many on, in place of the chain's four bytes a line.
    static constexpr std::int64_t MarkedAt = 128;
    /// Marks the lines, with the `count` from `first` on, where they lie far apart in a file whose index keeps their
    /// IDs, and says so; else changes nothing.
    bool MarkFarApart(FileLine first, std::size_t count);
    struct Marks {
        std::vector<std::uint32_t> marks;
        /// The last line looked up and its file line, 32 bits each: lines are mostly asked for in order.
        mutable std::atomic<std::uint64_t> hint{0};
    };
    /// Puts `count` lines from `first` on after the `size` marked.
    void AddMarked(std::int64_t size, FileLine first, std::size_t count)
    {
        for (std::int64_t k = (size + MarkEvery - 1) / MarkEvery * MarkEvery;
             k < size + static_cast<std::int64_t>(count); k += MarkEvery)
            marks_->marks.push_back(static_cast<std::uint32_t>(first.value + (k - size)));
        count_.store(size + static_cast<std::int64_t>(count), std::memory_order_release);
    }
    /// Where to walk from to line `line` of a marked array: a line at or before it and its file line.
    std::pair<std::int64_t, std::int64_t> MarkBefore(std::int64_t line) const;
    /// The file lines of the `count` lines from `from` on of a marked array, walked in the file index.
    void MarkedLines(std::int64_t from, std::int64_t count, std::int64_t* out) const;
    /// The first line of a marked array at or after file line `line`, or Count().
    std::int64_t MarkedFrom(std::int64_t line) const;

    struct Chain {
        std::uint32_t head = WordArena::None;
        std::uint32_t tail = WordArena::None;
    };
    /// The first line and the step from each to the next, while every line is at that step from the one before: as
    /// the arrays of a file take turns in their order, each array's lines cost nothing.
    struct Stepped {
        std::uint32_t first;
        std::uint32_t step;
    };
    union {
        /// The first and last links of the chain, while the lines are in one.
        Chain chain_{};
        /// While stepped_.
        Stepped steps_;
        /// Once the lines outgrow the chain; owned.
        RunList* runs_;
        /// Once the lines outgrow the chain, where they lie far apart; owned.
        Marks* marks_;
    };
    /// Its holder, or held by the count of its own (holdsSetup_).
    ArraySetup* setup_;
    /// Null, LeftAtLastLook, LeftAsSettled, or the definitions made.
    mutable std::atomic<Definitions*> definitions_{nullptr};
};

} // namespace engine
