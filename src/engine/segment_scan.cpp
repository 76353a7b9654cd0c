#include "engine/segment_scan.h"

#include "engine/time_summary.h"
#include "platform/files.h"
#include "platform/scope.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace engine {

IdSet::IdSet(std::span<const int> ids)
    : slots_(std::bit_ceil(std::max<std::size_t>(2 * ids.size(), 16)), Empty), mask_(slots_.size() - 1)
{
    for (const int id : ids) {
        std::size_t at = Place(id);
        while (slots_[at] != Empty && slots_[at] != id)
            at = (at + 1) & mask_;
        slots_[at] = id;
    }
}

namespace {

/// The runs of `pack`, cut from its `lines` as `counting` says, and the third and later of each array as its later
/// ones, all of those of an array that `known` holds.
class StreamedLines;
void GroupLaterRuns(const StreamedLines& lines, bool counting, SegmentPack& pack, const IdSet* known);

constexpr std::int64_t SegmentSize = std::int64_t{1} << 20;
/// A read of a segment: its lines, the masks of its bytes and the bytes themselves are a thread's own while it scans,
/// and a smaller read costs no more time.
constexpr std::size_t ReadSize = std::size_t{16} << 10;
/// Segments scanned ahead of the one being handed on, besides one for each thread: what they hold is all the memory
/// they take.
constexpr int AheadBeyondThreads = 2;
/// Each thread costs the lines of the segment that it scans and what it keeps to scan one: about 220 KB where lines
/// are of 20 to 300 bytes, whose index takes 1.5 bytes a line (1 GiB of them 1.78 bytes a line on ten threads and
/// 1.94 on sixteen), so that more than fourteen would take such a file near two bytes a line.
constexpr unsigned MostThreads = 14;

/// The scan's threads on `processors` (0 where that is not known): the window's thread and the time check's keep one
/// each, but two scan wherever two processors can. The segments are handed on in order, so that a scanning thread
/// that has to wait for a processor holds up all the others: a fourteenth on fifteen processors took 6 to 13 % less
/// time on 1 GiB files of a quiet machine, but 5 to 17 % more than thirteen wherever one other processor was busy.
unsigned ScanThreads(unsigned processors)
{
    if (processors <= 2)
        return std::max(processors, 1u);
    return std::clamp(processors - 2, 2u, MostThreads);
}

/// Pages of memory of its own, outside the allocator: those not written to take no memory, and what it holds goes
/// back to the system when it goes. The lines of the segments in hand are most of the scan's passing memory; in the
/// allocator, what one thread had given back stayed in that thread's arena, which a file of short lines paid for on
/// each thread.
class Pages {
public:
    Pages() = default;
    ~Pages()
    {
        if (data_ != nullptr)
            munmap(data_, size_);
    }
    Pages(Pages&& other) noexcept : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    Pages& operator=(Pages&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    /// At least `bytes`, keeping the first `kept` that it holds. The lines of a segment reach their room in a few
    /// doublings, and the room goes from segment to segment: copying them is seldom, and keeps the mapping one that
    /// the thread sanitizer follows.
    void Grow(std::size_t bytes, std::size_t kept)
    {
        static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        bytes = (bytes + page - 1) / page * page;
        if (bytes <= size_)
            return;
        void* const grown = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        Pages bigger;
        bigger.data_ = grown;
        bigger.size_ = bytes;
        if (kept > 0)
            std::memcpy(grown, data_, kept);
        *this = std::move(bigger);
    }

    void* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

/// Room for `T`s in pages of their own, kept as it grows.
template <typename T>
class PagedArray {
public:
    /// Room for `count`, keeping the first `kept`. The first room is for as many as a segment of short lines has:
    /// pages not written to take no memory, and each mapping let go of interrupts every thread of the scan.
    void Reserve(std::size_t count, std::size_t kept)
    {
        constexpr std::size_t First = SegmentSize / 8;
        if (count * sizeof(T) > pages_.Size())
            pages_.Grow(std::max({count * sizeof(T), 2 * pages_.Size(), First * sizeof(T)}), kept * sizeof(T));
    }
    T* Data() const { return static_cast<T*>(pages_.Data()); }

private:
    Pages pages_;
};

/// The lines of a segment while it is scanned and until they are packed. Most segments hold lines shorter than a few
/// kilobytes of a few hundred arrays at most, or lines whose IDs count up: a line then takes two bytes and three
/// sixteenths, its start from that of the line before in one (a step of 255 bytes or more takes two more, in a list
/// of their own), and in one its ID and whether that was read, as a place in the segment's table of those or, once
/// the table is half full, as one more than the line before's with the same readability; while the segment has met
/// no more than two, as a file of one or two arrays has, in a bit. Each group of 64 lines keeps the start, the ID and
/// the readability of its first line, and where its long steps begin. Other segments go over to eight bytes a line,
/// where they meet the first line that does not fit: the start from that of the segment, with whether the ID was
/// read in its lowest bit, and the ID. The lines of the segments in hand are most of what each scanning thread
/// costs: they were sixteen bytes a line, then eight, then three and three eighths, their starts kept from their
/// group's in two.
class StreamedLines {
public:
    /// `base`: the file offset that the starts of the lines to come are kept from.
    void Clear(std::int64_t base = 0)
    {
        size_ = 0;
        twoKinds_ = true;
        longSteps_ = 0;
        lastOffset_ = 0;
        base_ = base;
        wide_ = false;
        kinds_ = 0;
        lastCode_ = 0;
        otherCode_ = 0;
        kindSlots_.fill(0);
        last_ = {};
        countsUp_ = false;
        decodedAt_ = NoneDecoded;
    }

    void Append(const std::vector<ScannedLine>& lines)
    {
        if (lines.empty())
            return; // nothing to copy, perhaps into no memory yet
        std::size_t k = 0;
        if (!wide_) {
            const std::size_t size = size_ + lines.size();
            steps_.Reserve(size, size_);
            groups_.Reserve(size / Group + 1, size_ == 0 ? 0 : (size_ - 1) / Group + 1);
            if (twoKinds_) {
                bits_.Reserve(size / 64 + 1, size_ == 0 ? 0 : (size_ - 1) / 64 + 1);
                k = AppendShort<true>(lines, k, size);
            }
            if (!twoKinds_ && k < lines.size()) {
                codes_.Reserve(size, size_);
                k = AppendShort<false>(lines, k, size);
            }
            if (k == lines.size())
                return;
            Widen(lines.size() - k);
        }
        wideLines_.Reserve(size_ + lines.size() - k, size_);
        Kept* to = wideLines_.Data() + size_;
        for (; k < lines.size(); ++k) {
            const ScannedLine& line = lines[k];
            *to++ = {OffsetOf(line) << 1 | (line.readable ? 1u : 0u), line.arrayId};
            ++size_;
        }
    }

    /// Appends lines from `k` on in the short form, the codes in bits or in bytes, up to the first that does not fit,
    /// or where the bits meet a third kind, after which the codes are bytes; the first line not appended. `size`:
    /// the lines held once all are appended.
    template <bool TwoKinds>
    std::size_t AppendShort(const std::vector<ScannedLine>& lines, std::size_t k, std::size_t size)
    {
        std::uint8_t* const steps = steps_.Data();
        std::uint8_t* const codes = TwoKinds ? nullptr : codes_.Data();
        std::uint64_t* const bits = bits_.Data();
        GroupHead* const groups = groups_.Data();
        // Kept in locals while the lines go in: a store of a byte might change any member, which would be read
        // again for each line.
        Kind last = last_;
        std::size_t at = size_;
        bool countingUp = countsUp_;
        bool halfFull = kinds_ >= Kinds / 2;
        std::uint32_t lastOffset = lastOffset_;
        std::size_t longSteps = longSteps_;
        // The bits of the word that the next line's falls in, gathered here: a store to the word for each line
        // would wait for the one before.
        std::uint64_t word = !TwoKinds || at % 64 == 0 ? 0 : bits[at / 64] & ((std::uint64_t{1} << (at % 64)) - 1);
        bool third = false;
        const ScannedLine* const from = lines.data();
        const std::size_t count = lines.size();
        // The start of a line that fits, at its step from the line before, and its code.
        const auto put = [&](const ScannedLine& line, auto offset, auto step, int code) __attribute__((always_inline)) {
            if (at % Group == 0)
                groups[at / Group] = {offset | (line.readable ? Readable : 0u), line.arrayId,
                                      static_cast<std::uint32_t>(longSteps)};
            if (step >= LongStep) {
                longs_.Reserve(longSteps + 1, longSteps);
                longs_.Data()[longSteps++] = static_cast<std::uint16_t>(step);
            }
            steps[at] = static_cast<std::uint8_t>(std::min(step, LongStep));
            if constexpr (TwoKinds) {
                word |= std::uint64_t{code != 0} << (at % 64);
                if (at % 64 == 63) {
                    bits[at / 64] = word;
                    word = 0;
                }
            } else {
                codes[at] = static_cast<std::uint8_t>(code);
            }
            lastOffset = offset;
            ++at;
        };
        if (TwoKinds && kinds_ == 2 && !halfFull) {
            // Both kinds known, as two arrays take turns: the lines of either go in with the two held here, as
            // CodeOf would find them; the first of any other kind, or that does not fit, goes on below.
            const Kind zero = kindTable_[0];
            const Kind one = kindTable_[1];
            int code = lastCode_;
            const std::size_t taken = k;
            for (; k < count; ++k) {
                const ScannedLine& line = from[k];
                const std::uint32_t offset = OffsetOf(line);
                const std::uint32_t step = at % Group == 0 ? 0 : offset - lastOffset;
                const bool isOne = line.arrayId == one.id && line.readable == one.readable;
                if ((!isOne && (line.arrayId != zero.id || line.readable != zero.readable)) ||
                    step > std::numeric_limits<std::uint16_t>::max())
                    break;
                code = isOne ? 1 : 0;
                put(line, offset, step, code);
            }
            if (k > taken) {
                last = code == 1 ? one : zero;
                lastCode_ = code;
                otherCode_ = 1 - code;
            }
        }
        for (; k < count; ++k) {
            const ScannedLine& line = from[k];
            const std::uint32_t offset = OffsetOf(line);
            const std::uint32_t step = at % Group == 0 ? 0 : offset - lastOffset;
            // Once the table is half full, lines that count up keep its other places for the lines that do
            // not, as where a counter comes round. Whether one does is asked only then, as two arrays that take
            // turns count up at every other turn, which no branch foretells.
            const auto countsUp = [&] {
                return at > 0 && std::int64_t{line.arrayId} == std::int64_t{last.id} + 1 &&
                       line.readable == last.readable;
            };
            int code = CountsUp;
            if (!halfFull || !countsUp()) {
                code = CodeOf(line);
                halfFull = kinds_ >= Kinds / 2;
                if (code < 0 && countsUp())
                    code = CountsUp;
            }
            if (step > std::numeric_limits<std::uint16_t>::max() || code < 0)
                break;
            if (TwoKinds && code > 1) {
                third = true;
                break;
            }
            countingUp = countingUp || code == CountsUp;
            put(line, offset, step, code);
            last = {line.arrayId, line.readable};
        }
        if (TwoKinds && at % 64 != 0)
            bits[at / 64] = word;
        size_ = at;
        countsUp_ = countingUp;
        last_ = last;
        lastOffset_ = lastOffset;
        longSteps_ = longSteps;
        if (third) {
            codes_.Reserve(size, 0);
            std::uint8_t* const bytes = codes_.Data();
            for (std::size_t i = 0; i < size_; ++i)
                bytes[i] = static_cast<std::uint8_t>(bits[i / 64] >> (i % 64) & 1);
            twoKinds_ = false;
        }
        return k;
    }

    std::size_t Size() const { return size_; }
    /// NextLineRunIn of these lines, read in order where IDs are kept as one more than the line before's: a counter
    /// through thousands of IDs comes in runs of thousands of lines, each of which would be read by its own look.
    [[gnu::always_inline]] LineRun RunAt(std::size_t at, bool counting) const
    {
        if (!wide_ && twoKinds_) {
            const std::uint64_t* const bits = bits_.Data();
            const unsigned code = bits[at / 64] >> (at % 64) & 1;
            const Kind& first = kindTable_[code];
            // Where the other kind is another array and the run is not one of IDs that count up, as where two arrays
            // take turns, the run goes on as far as the bits stay the same, found a word at a time. Every run of
            // such a segment comes this way, twice as its later runs are grouped: it is taken where it is asked.
            const Kind& other = kindTable_[1 - code];
            if (kinds_ < 2 || other.id != first.id) {
                const std::uint64_t flip = code != 0 ? ~std::uint64_t{0} : 0;
                std::size_t to = at + 1;
                while (to < size_) {
                    const std::uint64_t differ = (bits[to / 64] ^ flip) >> (to % 64);
                    if (differ != 0) {
                        to += static_cast<std::size_t>(std::countr_zero(differ));
                        break;
                    }
                    to += 64 - to % 64;
                }
                to = std::min(to, size_);
                // Only a run of one line that the other array follows, whose ID is one more, counts up.
                if (!(counting && to == at + 1 && to < size_ && std::int64_t{other.id} == std::int64_t{first.id} + 1))
                    return {first.id, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(to - at),
                            first.readable, false};
            }
        }
        return RunAtOther(at, counting);
    }

    /// The same for the runs that the bits of two kinds do not give at once.
    [[gnu::noinline]] LineRun RunAtOther(std::size_t at, bool counting) const
    {
        if (wide_) {
            struct Wide {
                const Kept* lines;
                std::size_t size;
                std::size_t Size() const { return size; }
                int IdAt(std::size_t i) const { return lines[i].arrayId; }
                bool ReadableAt(std::size_t i) const { return (lines[i].bits & 1) != 0; }
            };
            return NextLineRunIn(Wide{wideLines_.Data(), size_}, at, counting);
        }
        if (twoKinds_) {
            struct TwoKinds {
                const std::uint64_t* bits;
                const Kind* kinds;
                std::size_t size;
                std::size_t Size() const { return size; }
                const Kind& KindAt(std::size_t i) const { return kinds[bits[i / 64] >> (i % 64) & 1]; }
                int IdAt(std::size_t i) const { return KindAt(i).id; }
                bool ReadableAt(std::size_t i) const { return KindAt(i).readable; }
            };
            return NextLineRunIn(TwoKinds{bits_.Data(), kindTable_.data(), size_}, at, counting);
        }
        if (!countsUp_) {
            struct Coded {
                const std::uint8_t* codes;
                const Kind* kinds;
                std::size_t size;
                std::size_t Size() const { return size; }
                int IdAt(std::size_t i) const { return kinds[codes[i]].id; }
                bool ReadableAt(std::size_t i) const { return kinds[codes[i]].readable; }
            };
            return NextLineRunIn(Coded{codes_.Data(), kindTable_.data(), size_}, at, counting);
        }
        const Kind first = Decoded(at);
        LineRun run{first.id, static_cast<std::uint32_t>(at), 1, first.readable, false};
        std::size_t to = at + 1;
        Kind kind = first;
        Kind next;
        if (counting && to < size_ && std::int64_t{(next = Next(to, kind)).id} == std::int64_t{first.id} + 1) {
            run.counting = true;
            const std::uint8_t* const codes = codes_.Data();
            while (to < size_) {
                // Lines kept as one more than the one before go on with the run as it stands, eight at a time.
                const std::size_t from = to;
                while (to + 8 <= size_) {
                    std::uint64_t eight;
                    std::memcpy(&eight, codes + to, sizeof eight);
                    if (eight != ~std::uint64_t{0})
                        break;
                    to += 8;
                }
                while (to < size_ && codes[to] == CountsUp)
                    ++to;
                kind.id = static_cast<int>(static_cast<std::uint32_t>(kind.id) + static_cast<std::uint32_t>(to - from));
                if (to == size_)
                    break;
                next = Next(to, kind);
                if (std::int64_t{next.id} != std::int64_t{first.id} + static_cast<std::int64_t>(to - at) ||
                    next.readable != run.readable)
                    break;
                kind = next;
                ++to;
            }
        } else {
            for (; to < size_ && (next = Next(to, kind)).id == first.id; ++to) {
                kind = next;
                run.readable = run.readable || next.readable;
            }
        }
        run.count = static_cast<std::uint32_t>(to - at);
        // The next run is read from the last line of this one.
        decodedAt_ = to - 1;
        decoded_ = kind;
        return run;
    }
    /// Lines `from` to `from + count` as they were appended.
    void Expand(std::size_t from, std::size_t count, ScannedLine* to) const
    {
        if (count == 0)
            return;
        if (wide_) {
            const Kept* kept = wideLines_.Data() + from;
            for (std::size_t k = 0; k < count; ++k)
                to[k] = {base_ + static_cast<std::int64_t>(kept[k].bits >> 1), kept[k].arrayId,
                         (kept[k].bits & 1) != 0};
            return;
        }
        Starts starts(*this, from);
        if (twoKinds_) {
            const std::uint64_t* const bits = bits_.Data();
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t i = from + k;
                const Kind& kind = kindTable_[bits[i / 64] >> (i % 64) & 1];
                to[k] = {base_ + starts.Next(), kind.id, kind.readable};
            }
            return;
        }
        if (!countsUp_) {
            const std::uint8_t* const codes = codes_.Data();
            for (std::size_t k = 0; k < count; ++k) {
                const Kind& kind = kindTable_[codes[from + k]];
                to[k] = {base_ + starts.Next(), kind.id, kind.readable};
            }
            return;
        }
        Kind kind = Decoded(from);
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0)
                kind = Next(from + k, kind);
            to[k] = {base_ + starts.Next(), kind.id, kind.readable};
        }
    }

private:
    struct Kept {
        std::uint32_t bits;
        std::int32_t arrayId;
    };
    struct Kind {
        int id = 0;
        bool readable = false;
    };
    /// The start of a group's first line, from that of the segment, with whether its ID was read in the highest
    /// bit; its ID; and the place of its first long step.
    struct GroupHead {
        std::uint32_t offset;
        std::int32_t arrayId;
        std::uint32_t longAt;
        std::uint32_t Offset() const { return offset & ~Readable; }
        bool IsReadable() const { return (offset & Readable) != 0; }
    };
    static constexpr std::uint32_t Readable = std::uint32_t{1} << 31;
    /// A step of this or more is kept in the list of long ones.
    static constexpr std::uint32_t LongStep = 0xFF;
    /// The starts of the lines in the short form from one on, from that of the segment, in order.
    class Starts {
    public:
        Starts(const StreamedLines& lines, std::size_t from)
            : steps_(lines.steps_.Data()),
              longs_(lines.longs_.Data()),
              groups_(lines.groups_.Data()),
              next_(from / Group * Group)
        {
            while (next_ < from)
                Next();
        }
        /// The start of the next line.
        std::int64_t Next()
        {
            const std::size_t i = next_++;
            if (i % Group == 0) {
                const GroupHead& head = groups_[i / Group];
                offset_ = head.Offset();
                longAt_ = head.longAt;
            } else {
                const std::uint8_t step = steps_[i];
                offset_ += step == LongStep ? longs_[longAt_++] : step;
            }
            return offset_;
        }

    private:
        const std::uint8_t* steps_;
        const std::uint16_t* longs_;
        const GroupHead* groups_;
        std::size_t next_;
        std::uint32_t offset_ = 0;
        std::uint32_t longAt_ = 0;
    };
    static constexpr std::uint64_t MostOffset = (std::uint64_t{1} << 31) - 1;
    static constexpr std::size_t Group = 64;
    /// The places of the table; the code after them marks a line whose ID is one more than the line before's.
    static constexpr int Kinds = 255;
    static constexpr int CountsUp = Kinds;
    static_assert(CountsUp == 0xFF, "eight lines kept as counting up are read as a word of ones");
    static constexpr std::size_t NoneDecoded = std::numeric_limits<std::size_t>::max();

    /// The ID and readability of line `i`, given those of the line before it.
    Kind Next(std::size_t i, Kind before) const
    {
        const std::uint8_t code =
            twoKinds_ ? static_cast<std::uint8_t>(bits_.Data()[i / 64] >> (i % 64) & 1) : codes_.Data()[i];
        if (code == CountsUp)
            return {static_cast<int>(static_cast<std::uint32_t>(before.id) + 1), before.readable};
        return kindTable_[code];
    }

    /// Those of line `i`, from the first of its group or from the last line decoded, where that is the line before:
    /// the lines are read in order, from anywhere.
    [[gnu::noinline]] Kind Decoded(std::size_t i) const
    {
        if (i == decodedAt_)
            return decoded_;
        Kind kind;
        if (decodedAt_ != NoneDecoded && i == decodedAt_ + 1) {
            kind = Next(i, decoded_);
        } else {
            // The first line of the group is known by itself.
            std::size_t at = i / Group * Group;
            const GroupHead& head = groups_.Data()[at / Group];
            kind = {head.arrayId, head.IsReadable()};
            while (at < i)
                kind = Next(++at, kind);
        }
        decodedAt_ = i;
        decoded_ = kind;
        return kind;
    }

    std::uint32_t OffsetOf(const ScannedLine& line) const
    {
        const auto offset = static_cast<std::uint64_t>(line.start - base_);
        if (offset > MostOffset)
            throw std::length_error("A segment is too long for the starts of its lines");
        return static_cast<std::uint32_t>(offset);
    }

    /// The place of the line's ID and readability in the table, taken for them where they have none; -1 where the
    /// table is full.
    [[gnu::always_inline]] int CodeOf(const ScannedLine& line)
    {
        const auto same = [&line](const Kind& kind) {
            return kind.id == line.arrayId && kind.readable == line.readable;
        };
        // The last two, as two arrays take turns.
        if (kinds_ > 0) {
            if (same(kindTable_[static_cast<std::size_t>(lastCode_)]))
                return lastCode_;
            if (same(kindTable_[static_cast<std::size_t>(otherCode_)])) {
                std::swap(lastCode_, otherCode_);
                return lastCode_;
            }
        }
        // Open addressing in twice as many slots as the table has places, each slot the place + 1.
        const std::uint32_t key = static_cast<std::uint32_t>(line.arrayId) << 1 | (line.readable ? 1u : 0u);
        std::size_t at = (key * 2654435761u) >> (32 - SlotBits);
        while (kindSlots_[at] != 0) {
            const int code = kindSlots_[at] - 1;
            if (same(kindTable_[static_cast<std::size_t>(code)])) {
                otherCode_ = std::exchange(lastCode_, code);
                return code;
            }
            at = (at + 1) & (kindSlots_.size() - 1);
        }
        if (kinds_ == Kinds)
            return -1;
        kindTable_[static_cast<std::size_t>(kinds_)] = {line.arrayId, line.readable};
        kindSlots_[at] = static_cast<std::uint16_t>(kinds_ + 1);
        otherCode_ = std::exchange(lastCode_, kinds_);
        return kinds_++;
    }

    /// Goes over to eight bytes a line, with room for `more`.
    void Widen(std::size_t more)
    {
        wideLines_.Reserve(size_ + more, 0);
        Kept* const to = wideLines_.Data();
        Starts starts(*this, 0);
        Kind kind;
        for (std::size_t i = 0; i < size_; ++i) {
            kind = Next(i, kind);
            to[i] = {static_cast<std::uint32_t>(starts.Next()) << 1 | (kind.readable ? 1u : 0u), kind.id};
        }
        wide_ = true;
        decodedAt_ = NoneDecoded;
    }

    static constexpr int SlotBits = 9;
    PagedArray<std::uint8_t> steps_;
    PagedArray<std::uint16_t> longs_;
    PagedArray<std::uint8_t> codes_;
    /// The codes while they are 0 and 1 alone, a bit each.
    PagedArray<std::uint64_t> bits_;
    bool twoKinds_ = true;
    PagedArray<GroupHead> groups_;
    PagedArray<Kept> wideLines_;
    std::array<Kind, Kinds> kindTable_{};
    std::array<std::uint16_t, std::size_t{1} << SlotBits> kindSlots_{};
    int kinds_ = 0;
    int lastCode_ = 0;
    int otherCode_ = 0;
    std::size_t size_ = 0;
    /// Those kept in `longs_`, and the start of the last line in the short form.
    std::size_t longSteps_ = 0;
    std::uint32_t lastOffset_ = 0;
    std::int64_t base_ = 0;
    bool wide_ = false;
    /// The ID and readability of the last line appended in the short form, and whether any line's ID is kept as one
    /// more than the line before's: only once the table is half full, as each such line is read from the one before.
    Kind last_;
    bool countsUp_ = false;
    /// The last line decoded, on whichever thread holds the lines.
    mutable std::size_t decodedAt_ = NoneDecoded;
    mutable Kind decoded_;
};

/// Where a line may begin in [nominal, to): just past an LF or a CR that no other line end follows, so that a file
/// of CR line ends alone is cut as well. Empty when there is none.
std::optional<std::int64_t> FindCut(const platform::File& file, std::int64_t nominal, std::int64_t to,
                                    std::vector<char>& window)
{
    // A cut usually lies a line on: the first look reads little, and each after it more. The window is the
    // thread's own room for its reads.
    window.resize(ReadSize);
    std::size_t look = 1024;
    for (std::int64_t at = nominal; at < to; look = std::min(window.size(), 4 * look)) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to - at, static_cast<std::int64_t>(look)));
        const std::size_t got = file.ReadAt(at, window.data(), want);
        if (got == 0)
            return {};
        // The byte after each line end is looked at, so the last of the window is read again with the next. The
        // line ends are searched for by the library, as a segment may hold none for megabytes.
        const char* const first = window.data();
        const char* const last = first + (got > 0 ? got - 1 : 0);
        const char* lf = nullptr;
        bool lfKnown = false;
        for (const char* from = first; from < last;) {
            if (!lfKnown || (lf != nullptr && lf < from)) {
                lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(last - from)));
                lfKnown = true;
            }
            const char* const before = lf != nullptr ? lf : last;
            const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(before - from)));
            const char* const end = cr != nullptr ? cr : lf;
            if (end == nullptr)
                break;
            if (end[1] != '\r' && end[1] != '\n')
                return at + (end - first) + 1;
            from = end + 1;
        }
        at += static_cast<std::int64_t>(got > 1 ? got - 1 : got);
    }
    return {};
}

/// Hands [from, to) of the file to `take`, a read at a time.
template <typename Take>
void ReadPieces(const platform::File& file, std::int64_t from, std::int64_t to, std::vector<char>& buffer,
                const std::stop_token& stop, Take take)
{
    buffer.resize(ReadSize);
    for (std::int64_t at = from; at < to && !stop.stop_requested();) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to - at, ReadSize));
        const std::size_t got = file.ReadAt(at, buffer.data(), want);
        if (got == 0)
            break; // cut short since it was measured: the scan after this one finds the end
        take(std::string_view(buffer.data(), got), at);
        at += static_cast<std::int64_t>(got);
    }
}

/// Feeds [from, to) of the file to the scanner, a read at a time.
void Feed(const platform::File& file, LineScanner& scanner, std::int64_t from, std::int64_t to,
          std::vector<char>& buffer, std::vector<ScannedLine>& lines, const std::stop_token& stop)
{
    ReadPieces(file, from, to, buffer, stop, [&](std::string_view piece, std::int64_t) { scanner.Feed(piece, lines); });
}

/// The same on a worker: the lines of each read go through `local`, which stays in the thread's cache, into `lines`,
/// and go through `stretches`, if any, while their bytes are in the cache too.
void FeedStreamed(const platform::File& file, LineScanner& scanner, std::int64_t from, std::int64_t to,
                  std::vector<char>& buffer, std::vector<ScannedLine>& local, StreamedLines& lines,
                  StretchBuilder* stretches, const std::stop_token& stop)
{
    if (stretches)
        stretches->SetEnd(to);
    ReadPieces(file, from, to, buffer, stop, [&](std::string_view piece, std::int64_t at) {
        local.clear();
        scanner.Feed(piece, local);
        lines.Append(local);
        if (stretches)
            stretches->Add(piece, at, local);
    });
}

struct Segment {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::unique_ptr<LineScanner> scanner;
    StreamedLines lines;
    SegmentPack pack;
    /// Once its lines are packed: those before and after the packed ones, which alone it still hands on. The room of
    /// all its lines goes to the next segment to be scanned, so that a segment that waits for the index to take it
    /// keeps what it hands on and no more: sixteen bytes a line were most of what the scan held.
    std::vector<ScannedLine> unpacked;
    bool slim = false;

    /// What the time check may pass over, when it is asked for.
    std::vector<TimeStretch> stretches;
    std::exception_ptr error;
    bool cut = false; ///< It begins just past a line end, so that a line may begin there.
    bool done = false;
    /// Its lines are packed, or will not be.
    bool packed = false;

    /// As a segment newly made, but for the room its lists hold.
    void Reset()
    {
        from = 0;
        to = 0;
        scanner.reset();
        lines.Clear();
        pack.firstLine = -1;
        pack.head = 0;
        pack.lines.clear();
        pack.runs.clear();
        pack.runLater.clear();
        pack.counting = false;
        pack.later.clear();
        pack.pieces.clear();
        unpacked.clear();
        slim = false;
        stretches.clear();
        error = nullptr;
        cut = false;
        done = false;
        packed = false;
    }
};

/// What the packing of the segments after one needs of it once it is scanned: where its scanner stopped and how,
/// and how many lines it found.
struct Scanned {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t end = 0; ///< Where its scanner stopped.
    std::int64_t lines = 0;
    bool cut = false;
    bool clean = false; ///< Its scanner ends at a clean line start.
    bool failed = false;
};

class Segments {
public:
    /// `packing`: the lines are packed, where `startClean` the scanner that stands at `from` is at a clean line
    /// start.
    Segments(const platform::File& file, std::int64_t from, std::int64_t to, IndexStyle style, bool headerValid,
             TimeSummaries* summaries, int year, const std::stop_token& stop,
             const std::optional<SegmentPacking>& packing = {}, bool startClean = false)
        : file_(file),
          from_(from),
          to_(to),
          style_(style),
          headerValid_(headerValid),
          summaries_(summaries),
          year_(year),
          count_((to - from + SegmentSize - 1) / SegmentSize),
          packing_(packing),
          stopping_(stop, [this] { Stop(); })
    {
        if (packing_) {
            chainLine_ = packing_->firstLine;
            chainEnd_ = from;
            chainClean_ = startClean;
        } else {
            chainBroken_ = true;
        }
        const unsigned threads = ScanThreads(std::thread::hardware_concurrency());
        ahead_ = static_cast<std::int64_t>(threads) + AheadBeyondThreads;
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { Work(); });
    }
    ~Segments()
    {
        Stop();
        for (auto& thread : threads_)
            thread.join();
    }
    Segments(const Segments&) = delete;
    Segments& operator=(const Segments&) = delete;

    std::int64_t Count() const { return count_; }

    /// The lines of a segment handed on, for another segment to fill: memory that is touched already.
    void GiveBack(StreamedLines&& lines)
    {
        lines.Clear();
        const std::lock_guard lock(mutex_);
        spare_.push_back(std::move(lines));
    }

    /// A segment handed on, for another to be made of: the lists of a segment are made on a scanning thread and let
    /// go on the thread that hands it on, and so went back to the memory that the allocator keeps for the thread
    /// that made them, on every thread.
    void GiveBack(std::unique_ptr<Segment> segment)
    {
        segment->Reset();
        const std::lock_guard lock(mutex_);
        if (spareSegments_.size() < threads_.size() + static_cast<std::size_t>(ahead_))
            spareSegments_.push_back(std::move(segment));
    }

    /// Segment `k` once it is scanned, and its slot free for another; null after a stop request.
    std::unique_ptr<Segment> Take(std::int64_t k)
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stop_ || (slots_.contains(k) && slots_[k]->done && slots_[k]->packed); });
        if (stop_)
            return nullptr;
        auto segment = std::move(slots_[k]);
        slots_.erase(k);
        handed_ = k + 1;
        // Room for one more segment, for one thread to scan.
        if (next_ < count_)
            work_.notify_one();
        return segment;
    }

private:
    void Stop()
    {
        own_.request_stop();
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        ready_.notify_all();
    }

    std::int64_t Nominal(std::int64_t k) const { return std::min(to_, from_ + k * SegmentSize); }

    void Work()
    {
        std::vector<char> buffer;
        std::vector<ScannedLine> local;
        std::optional<StretchBuilder> stretches;
        if (summaries_)
            stretches.emplace(year_, summaries_);
        while (true) {
            std::int64_t k = 0;
            Segment* segment = nullptr;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock,
                           [&] { return stop_ || !toPack_.empty() || next_ >= count_ || next_ < handed_ + ahead_; });
                if (stop_)
                    return;
                // Packing first: the segment that waits for it is handed on sooner.
                if (!toPack_.empty()) {
                    k = toPack_.front();
                    toPack_.pop_front();
                    segment = slots_[k].get();
                    lock.unlock();
                    Pack(*segment);
                    lock.lock();
                    if (segment->slim) {
                        segment->lines.Clear();
                        spare_.push_back(std::move(segment->lines));
                    }
                    segment->packed = true;
                    lock.unlock();
                    ready_.notify_one();
                    continue;
                }
                if (next_ >= count_)
                    return;
                k = next_++;
                std::unique_ptr<Segment> made;
                if (spareSegments_.empty()) {
                    made = std::make_unique<Segment>();
                } else {
                    made = std::move(spareSegments_.back());
                    spareSegments_.pop_back();
                }
                if (!spare_.empty()) {
                    made->lines = std::move(spare_.back());
                    spare_.pop_back();
                }
                made->packed = chainBroken_;
                segment = made.get();
                slots_[k] = std::move(made);
            }
            try {
                // The cuts are found alike by the two segments that share them. A stretch without one begins
                // where the next starts; it can only be scanned on from the segment before.
                const auto cut =
                    k == 0 ? std::optional<std::int64_t>(from_) : FindCut(file_, Nominal(k), Nominal(k + 1), buffer);
                segment->cut = cut.has_value();
                segment->from = cut.value_or(Nominal(k + 1));
                segment->to = k + 1 == count_
                                  ? to_
                                  : FindCut(file_, Nominal(k + 1), Nominal(k + 2), buffer).value_or(Nominal(k + 2));
                segment->scanner = std::make_unique<LineScanner>(style_, true, headerValid_, segment->from);
                if (packing_)
                    segment->pack.counting = packing_->counting;
                if (stretches)
                    stretches->Begin(k == 0);
                segment->lines.Clear(segment->from);
                FeedStreamed(file_, *segment->scanner, segment->from, segment->to, buffer, local, segment->lines,
                             stretches ? &*stretches : nullptr, Token());
                // The scanner waits with the lines, to go on from where it stopped if it must, and builds its masks
                // again then: a segment in hand keeps no more than it hands on.
                segment->scanner->ReleaseMasks();
                // The runs are cut from the lines where they lie, rather than kept as they are cut: a file of short
                // lines of a few arrays taking turns has nearly as many runs as lines, which each thread kept.
                if (packing_)
                    GroupLaterRuns(segment->lines, packing_->counting, segment->pack,
                                   packing_->known ? packing_->known->Get().get() : nullptr);
                if (stretches)
                    segment->stretches = stretches->Finish();
            } catch (...) {
                segment->error = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                segment->done = true;
                scanned_[k] = {segment->from,
                               segment->to,
                               segment->scanner ? segment->scanner->Position() : -1,
                               static_cast<std::int64_t>(segment->lines.Size()),
                               segment->cut,
                               segment->scanner && segment->scanner->AtCleanLineStart(),
                               segment->error != nullptr};
                const std::size_t waiting = toPack_.size();
                Chain();
                for (std::size_t more = toPack_.size() - waiting; more > 0; --more)
                    work_.notify_one();
            }
            ready_.notify_one();
        }
    }

    /// Under the lock: the segments whose first file line is known from those before them are given it and are
    /// packed, as long as each begins where the scan of the one before stopped cleanly, as the lines that it hands
    /// on are then its own. From the first that does not on, none is packed.
    void Chain()
    {
        while (!chainBroken_) {
            const auto found = scanned_.find(chainAt_);
            if (found == scanned_.end())
                return;
            const Scanned scanned = found->second;
            scanned_.erase(found);
            Segment& segment = *slots_[chainAt_];
            if (scanned.from == scanned.to) {
                // Handed on as nothing: the next goes on from the one before.
                segment.packed = true;
                ++chainAt_;
                continue;
            }
            if (scanned.failed || !scanned.cut || !chainClean_ || chainEnd_ != scanned.from ||
                scanned.end != scanned.to) {
                chainBroken_ = true;
                break;
            }
            segment.pack.firstLine = chainLine_;
            toPack_.push_back(chainAt_);
            chainLine_ += scanned.lines;
            chainEnd_ = scanned.end;
            chainClean_ = scanned.clean;
            ++chainAt_;
        }
        // Those that are scanned and all to come are handed on as they are.
        for (auto& [k, segment] : slots_)
            if (k >= chainAt_)
                segment->packed = true;
        scanned_.clear();
    }

    /// The whole blocks of the file index in a segment's lines, by the file line of its first, a block at a time:
    /// only those are ever a thread's sixteen bytes a line.
    static void Pack(Segment& segment)
    {
        const StreamedLines& lines = segment.lines;
        const std::size_t size = lines.Size();
        SegmentPack& pack = segment.pack;
        const auto within = static_cast<std::size_t>(pack.firstLine % PackedList::BlockSize);
        pack.head = std::min(size, within == 0 ? 0 : PackedList::BlockSize - within);
        const std::size_t whole = (size - pack.head) / PackedList::BlockSize * PackedList::BlockSize;
        pack.lines.clear();
        if (whole == 0)
            return;
        std::array<ScannedLine, PackedList::BlockSize> block;
        pack.lines.push_back(FileIndex::PackApart(whole / PackedList::BlockSize, [&](std::size_t k) {
            lines.Expand(pack.head + k * PackedList::BlockSize, PackedList::BlockSize, block.data());
            return block.data();
        }));
        segment.unpacked.resize(size - whole);
        lines.Expand(0, pack.head, segment.unpacked.data());
        lines.Expand(pack.head + whole, size - pack.head - whole, segment.unpacked.data() + pack.head);
        segment.slim = true;
    }

    /// Stops the reads of a segment when everything stops.
    std::stop_token Token() const { return own_.get_token(); }

    const platform::File& file_;
    std::int64_t from_;
    std::int64_t to_;
    IndexStyle style_;
    bool headerValid_;
    TimeSummaries* summaries_;
    int year_;
    std::int64_t count_;
    std::int64_t ahead_ = 1;
    std::optional<SegmentPacking> packing_;

    std::mutex mutex_;
    /// Each time the segment that is handed on next may be ready: only the calling thread waits for it.
    std::condition_variable ready_;
    /// Each time there is one more segment to scan or to pack, for one of the threads: waking them all for each
    /// segment handed on cost the handing thread more than the segment's lines did, where segments are small.
    std::condition_variable work_;
    std::map<std::int64_t, std::unique_ptr<Segment>> slots_;
    std::vector<StreamedLines> spare_;
    std::vector<std::unique_ptr<Segment>> spareSegments_;
    std::int64_t next_ = 0;
    std::int64_t handed_ = 0;
    /// The segments scanned that the packing has not come to.
    std::map<std::int64_t, Scanned> scanned_;
    std::deque<std::int64_t> toPack_;
    /// The first segment whose first file line the packing has not settled, that line, and where the scan of the
    /// one before it stopped and how.
    std::int64_t chainAt_ = 0;
    std::int64_t chainLine_ = 0;
    std::int64_t chainEnd_ = 0;
    bool chainClean_ = false;
    bool chainBroken_ = false;
    bool stop_ = false;
    std::stop_source own_;
    std::stop_callback<std::function<void()>> stopping_;
    std::vector<std::thread> threads_;
};

} // namespace

void LineRunCutter::Add(std::span<const ScannedLine> lines, std::vector<LineRun>& runs)
{
    const std::size_t size = lines.size();
    for (std::size_t i = 0; i < size;) {
        const ScannedLine& line = lines[i];
        if (kind_ == Kind::Open) {
            if (counting_ && std::int64_t{line.arrayId} == std::int64_t{run_.arrayId} + 1) {
                run_.counting = true;
                kind_ = Kind::Counting;
                if (line.readable != run_.readable)
                    Close(runs); // a counting run of one line
            } else if (line.arrayId == run_.arrayId) {
                kind_ = Kind::OneArray;
            } else {
                Close(runs);
            }
        }
        // Each kind goes on as far as its lines do, in a loop of its own.
        if (kind_ == Kind::OneArray) {
            bool readable = run_.readable;
            std::size_t k = i;
            for (; k < size && lines[k].arrayId == run_.arrayId; ++k)
                readable = readable || lines[k].readable;
            run_.readable = readable;
            run_.count += static_cast<std::uint32_t>(k - i);
            i = k;
            if (i < size)
                Close(runs);
            continue;
        }
        if (kind_ == Kind::Counting) {
            std::size_t k = i;
            const std::int64_t next = std::int64_t{run_.arrayId} + run_.count - static_cast<std::int64_t>(i);
            while (k < size && std::int64_t{lines[k].arrayId} == next + static_cast<std::int64_t>(k) &&
                   lines[k].readable == run_.readable)
                ++k;
            run_.count += static_cast<std::uint32_t>(k - i);
            i = k;
            if (i < size)
                Close(runs);
            continue;
        }
        run_ = {lines[i].arrayId, at_ + static_cast<std::uint32_t>(i), 1, lines[i].readable, false};
        kind_ = Kind::Open;
        ++i;
    }
    at_ += static_cast<std::uint32_t>(size);
}

LineRun NextLineRun(std::span<const ScannedLine> lines, std::size_t at, bool counting)
{
    struct Of {
        std::span<const ScannedLine> lines;
        std::size_t Size() const { return lines.size(); }
        int IdAt(std::size_t i) const { return lines[i].arrayId; }
        bool ReadableAt(std::size_t i) const { return lines[i].readable; }
    };
    return NextLineRunIn(Of{lines}, at, counting);
}

void LineRunCutter::Finish(std::vector<LineRun>& runs)
{
    Close(runs);
}

void LineRunCutter::Close(std::vector<LineRun>& runs)
{
    if (kind_ != Kind::None)
        runs.push_back(run_);
    kind_ = Kind::None;
}

namespace {

/// Calls `each` with the runs of `lines`, cut as `counting` says, as the index takes them, and whether the run is
/// a line of a counting run that was cut up. A run whose IDs count up and all lie among those that three such runs
/// before it in the segment each held is of arrays that are known three times by then, as where arrays 101 to 120
/// take turns a line each: its lines are runs of their own arrays, which go in with the other later runs. They are
/// handed out one by one rather than kept, as there are as many as the segment has lines. The first three counting
/// runs over the same IDs go in whole: a counter that comes round through ten thousand IDs comes round two or three
/// times in a segment, and each line of its second round, and later of its third, was a run of its own, which the
/// index took one array at a time and the segment kept until then, two words a line.
template <typename Each>
void ForEachRunTaken(const StreamedLines& lines, bool counting, Each&& each,
                     std::size_t until = std::numeric_limits<std::size_t>::max())
{
    // IDs from `low` to before `high`, each of which the counting runs that went in whole held at least once, twice
    // or three times. Only a run among those held three times is cut. The IDs between two runs that do not meet are
    // held by neither: of two such stretches the longer is kept.
    struct Ids {
        std::int64_t low = 0;
        std::int64_t high = 0;
        std::int64_t Size() const { return std::max<std::int64_t>(high - low, 0); }
    };
    const auto join = [](Ids& into, const Ids& ids) {
        if (ids.Size() == 0)
            return;
        if (into.Size() > 0 && ids.low <= into.high && into.low <= ids.high)
            into = {std::min(into.low, ids.low), std::max(into.high, ids.high)};
        else if (ids.Size() > into.Size())
            into = ids;
    };
    Ids once;
    Ids twice;
    Ids thrice;
    for (std::size_t at = 0; at < std::min(lines.Size(), until);) {
        const LineRun run = lines.RunAt(at, counting);
        at += run.count;
        const std::int64_t first = run.arrayId;
        const std::int64_t end = first + run.count;
        if (!run.counting) {
            each(run, false);
            continue;
        }
        if (first < thrice.low || end > thrice.high) {
            join(thrice, {std::max(first, twice.low), std::min(end, twice.high)});
            join(twice, {std::max(first, once.low), std::min(end, once.high)});
            join(once, {first, end});
            each(run, false);
            continue;
        }
        for (std::uint32_t k = 0; k < run.count; ++k)
            each(LineRun{static_cast<int>(first + k), run.at + k, 1, run.readable, false}, true);
    }
}

/// Rooms that the scan's threads take in turn, each for as long as one short step of a segment takes, rather than
/// one that each thread keeps: a few rooms serve all the threads. Each thread that kept a room of its own held it,
/// and the tables it had grown from, in a heap of its own to the end of the scan, which a file of a few megabytes of
/// lines paid for many times over.
template <typename Room>
class SharedRooms {
public:
    /// A room taken, which goes back as this goes.
    class Taken {
    public:
        explicit Taken(SharedRooms& rooms) : rooms_(rooms), room_(rooms.Take()) {}
        ~Taken() { rooms_.GiveBack(std::move(room_)); }
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;
        Room& operator*() const { return *room_; }

    private:
        SharedRooms& rooms_;
        std::unique_ptr<Room> room_;
    };

private:
    std::unique_ptr<Room> Take()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<Room> room = std::move(free_.back());
                free_.pop_back();
                return room;
            }
            // The list holds every room made once they are all back, without growing then.
            free_.reserve(++made_);
        }
        return std::make_unique<Room>();
    }
    void GiveBack(std::unique_ptr<Room> room) noexcept
    {
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(room));
    }

public:
    /// Calls `trim` with each room that is not taken.
    template <typename Trim>
    void TrimFree(Trim trim)
    {
        const std::lock_guard lock(mutex_);
        for (const std::unique_ptr<Room>& room : free_)
            trim(*room);
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Room>> free_;
    std::size_t made_ = 0;
};

/// The room that GroupLaterRuns groups a segment's runs in, kept from segment to segment: a counter through thousands
/// of IDs fills thousands of slots in every segment, and a table that grew anew each time kept each thread's heap at
/// the most that all its steps had held together.
struct LaterRunsRoom {
    /// The runs met of an ID.
    struct Slot {
        int id;
        std::int32_t later; ///< Its place in pack.later, -1 while it has none.
        std::uint32_t runs : 31;
        std::uint32_t used : 1;
        std::uint32_t placed; ///< Its runs put in their places.
    };
    /// The piece of later runs that an array has open, where `count` is not 0.
    struct Open {
        std::uint32_t at = 0;
        std::uint32_t count = 0;
        std::uint32_t step = 0;
        std::uint32_t more = 0; ///< Runs after the first.
    };
    /// Slots kept from one segment to the next, and once a scan has ended; a table that grew past them goes after
    /// its segment, or as the scan ends. Each of a counter's segments through ten thousand IDs grew a table of 32,768
    /// anew, each time in the heap of the thread that scanned it, which every thread's heap then kept: 3 MB more.
    static constexpr std::size_t MostKeptInScan = std::size_t{1} << 17;
    static constexpr std::size_t MostKept = std::size_t{1} << 14;
    std::vector<Slot> table;
    std::vector<Open> open;
    /// The pieces closed as the runs are counted, each with its place in pack.later, while they are few.
    std::vector<std::pair<std::uint32_t, Open>> closed;

    /// What it keeps once a scan has ended.
    void Trim()
    {
        if (table.size() > MostKept)
            std::vector<Slot>().swap(table);
    }
};

/// The rooms of GroupLaterRuns, shared by every scan.
SharedRooms<LaterRunsRoom>& LaterRooms()
{
    static SharedRooms<LaterRunsRoom> rooms;
    return rooms;
}

void GroupLaterRuns(const StreamedLines& lines, bool counting, SegmentPack& pack, const IdSet* known)
{
    using Slot = LaterRunsRoom::Slot;
    using Open = LaterRunsRoom::Open;
    // Taken for as long as a segment is grouped, by whichever thread scanned it.
    const SharedRooms<LaterRunsRoom>::Taken taken(LaterRooms());
    LaterRunsRoom& room = *taken;
    // The runs met of each ID, in a table that grows as IDs come.
    std::vector<Slot>& table = room.table;
    if (table.size() < 64)
        table.resize(64);
    std::fill(table.begin(), table.end(), Slot{});
    std::size_t filled = 0;
    const auto find = [&](int id) __attribute__((noinline)) -> Slot& {
        if (2 * (filled + 1) > table.size()) {
            std::vector<Slot> grown(2 * table.size());
            for (const Slot& slot : table) {
                if (!slot.used)
                    continue;
                std::size_t at = (static_cast<std::uint32_t>(slot.id) * 2654435761u) & (grown.size() - 1);
                while (grown[at].used)
                    at = (at + 1) & (grown.size() - 1);
                grown[at] = slot;
            }
            table = std::move(grown);
        }
        std::size_t at = (static_cast<std::uint32_t>(id) * 2654435761u) & (table.size() - 1);
        while (table[at].used && table[at].id != id)
            at = (at + 1) & (table.size() - 1);
        if (!table[at].used) {
            // The runs of an array known to stay are all later ones: none of them makes the array.
            const std::uint32_t before = known && known->Holds(id) ? 2 : 0;
            table[at] = {id, -1, before, 1, before};
            ++filled;
        }
        return table[at];
    };
    // Whatever way it leaves, the room keeps no more than the next segment is likely to want.
    std::vector<Open>& openRoom = room.open;
    const platform::ScopeExit keep([&table, &openRoom]() noexcept {
        if (table.size() > LaterRunsRoom::MostKeptInScan)
            std::vector<Slot>().swap(table);
        if (openRoom.capacity() > LaterRunsRoom::MostKept)
            std::vector<Open>().swap(openRoom);
    });
    // The slots of the IDs met, each in the place of its last bits: arrays taking turns meet the same few again and
    // again, and twenty that take turns a line each are twenty places; a counter that comes round through a thousand
    // IDs, a thousand, which 64 places sent to the table at each of its lines, a tenth of the scan's time. Only a
    // look-up grows the table, and it forgets them.
    std::array<std::pair<int, Slot*>, 1024> recent{};
    const auto slotOf = [&](int id) __attribute__((always_inline)) {
        std::pair<int, Slot*>& seen = recent[static_cast<std::uint32_t>(id) % recent.size()];
        if (seen.second && seen.first == id)
            return seen.second;
        const std::size_t size = table.size();
        Slot* const slot = &find(id);
        if (table.size() != size)
            recent = {};
        recent[static_cast<std::uint32_t>(id) % recent.size()] = {id, slot};
        return slot;
    };
    // The later runs of each array are counted first and then put in their places, so that they take as much memory
    // as they need. Runs of one count that follow each other at one step go as one piece: arrays that take turns
    // in a fixed order give each array a piece or a few a segment.
    pack.runs.clear();
    pack.runLater.clear();
    pack.later.clear();
    std::vector<Open>& open = openRoom;
    open.clear();
    // Takes `run` into the piece that its array has open, or opens another, telling `close` of the one before.
    const auto piece = [&open](std::size_t later, const LineRun& run,
                               const auto& close) __attribute__((always_inline)) {
        Open& current = open[later];
        if (current.count != 0 && run.count == current.count &&
            (current.more == 0 || run.at - (current.at + current.more * current.step) == current.step)) {
            if (current.more == 0)
                current.step = run.at - current.at;
            ++current.more;
            return;
        }
        if (current.count != 0)
            close(later, current);
        current = {run.at, run.count, 0, 0};
    };
    const auto words = [](const Open& piece) { return piece.more > 0 ? 4u : 2u; };
    // The pieces closed as the runs are counted are kept while they are few, as where a few arrays take turns in a
    // fixed order: they are then written where they go without a second pass over the runs, which goes only as far
    // as the last run that is not a later one. Where they are more, they are made again in that pass.
    std::vector<std::pair<std::uint32_t, Open>>& closed = room.closed;
    closed.clear();
    const std::size_t mostClosed = std::max<std::size_t>(lines.Size() / 64, 16);
    bool keepClosed = true;
    const auto count = [&](std::size_t later, const Open& piece) {
        pack.later[later].count += words(piece);
        if (!keepClosed)
            return;
        if (closed.size() == mostClosed) {
            keepClosed = false;
            closed.clear();
            return;
        }
        closed.emplace_back(static_cast<std::uint32_t>(later), piece);
    };
    std::size_t kept = 0;
    std::size_t keptEnd = 0; // the line after the last run that is not a later one
    // A line of a counting run that was cut up is of an array that two runs before it held: it is a later run.
    ForEachRunTaken(lines, counting, [&](const LineRun& run, bool cut) __attribute__((always_inline)) {
        if (!run.counting) {
            Slot* const slot = slotOf(run.arrayId);
            if (cut)
                slot->runs = std::max<std::uint32_t>(slot->runs, 2);
            if (++slot->runs > 2) {
                if (slot->later < 0) {
                    slot->later = static_cast<std::int32_t>(pack.later.size());
                    pack.later.push_back({run.arrayId, false, 0, 0, 0});
                    open.emplace_back();
                }
                SegmentPack::LaterRuns& later = pack.later[static_cast<std::size_t>(slot->later)];
                later.readable = later.readable || run.readable;
                later.lines += run.count;
                piece(static_cast<std::size_t>(slot->later), run, count);
                return;
            }
        }
        ++kept;
        keptEnd = run.at + run.count;
    });
    pack.runs.reserve(kept);
    pack.runLater.reserve(kept);
    std::uint32_t from = 0;
    for (std::size_t later = 0; later < pack.later.size(); ++later) {
        // The last piece of each array, which closes here, is written after the others.
        pack.later[later].count += words(open[later]);
        if (!keepClosed)
            open[later] = {};
        pack.later[later].from = from;
        from += pack.later[later].count;
        pack.later[later].count = 0;
    }
    pack.pieces.resize(from);
    const auto write = [&pack, &words](std::size_t later, const Open& piece) {
        SegmentPack::LaterRuns& runs = pack.later[later];
        std::uint32_t* const at = pack.pieces.data() + runs.from + runs.count;
        at[0] = piece.at | (piece.more > 0 ? SegmentPack::Repeated : 0);
        at[1] = piece.count;
        if (piece.more > 0) {
            at[2] = piece.step;
            at[3] = piece.more;
        }
        runs.count += words(piece);
    };
    // Every ID has its slot by now: the table does not grow again.
    ForEachRunTaken(
        lines, counting,
        [&](const LineRun& run, bool cut) __attribute__((always_inline)) {
            Slot* const slot = run.counting ? nullptr : slotOf(run.arrayId);
            if (slot && cut)
                slot->placed = std::max<std::uint32_t>(slot->placed, 2);
            if (!slot || ++slot->placed <= 2) {
                pack.runs.push_back(run);
                pack.runLater.push_back(slot && slot->later >= 0 ? static_cast<std::uint32_t>(slot->later)
                                                                 : SegmentPack::NoLater);
                return;
            }
            if (!keepClosed)
                piece(static_cast<std::size_t>(slot->later), run, write);
        },
        keepClosed ? keptEnd : lines.Size());
    for (const auto& [later, closedPiece] : closed)
        write(later, closedPiece);
    for (std::size_t later = 0; later < pack.later.size(); ++later)
        write(later, open[later]);
}

std::unique_ptr<LineScanner> Scan(const platform::File& file, std::unique_ptr<LineScanner> scanner, std::int64_t to,
                                  IndexStyle style, bool headerValid, const std::stop_token& stop,
                                  const std::optional<SegmentPacking>& packing, const PackedSegmentLines& take,
                                  TimeSummaries* summaries, int year)
{
    const std::int64_t from = scanner->Position();
    if (to <= from)
        return scanner;
    // Once the segments' threads are done, the rooms keep only what is worth keeping between scans.
    const platform::ScopeExit trim([]() noexcept { LaterRooms().TrimFree([](LaterRunsRoom& room) { room.Trim(); }); });
    Segments segments(file, from, to, style, headerValid, summaries, year, stop, packing, scanner->AtCleanLineStart());
    std::vector<char> buffer;
    std::vector<ScannedLine> lines;
    for (std::int64_t k = 0; k < segments.Count() && !stop.stop_requested(); ++k) {
        std::unique_ptr<Segment> segment = segments.Take(k);
        if (!segment)
            break;
        if (segment->error)
            std::rethrow_exception(segment->error);
        if (segment->from == segment->to) {
            segments.GiveBack(std::move(segment));
            continue;
        }
        if (segment->cut && scanner->Position() == segment->from && scanner->AtCleanLineStart() &&
            segment->scanner->Position() == segment->to) {
            // The usual case: a line began at the cut, and the segment's lines are the file's. Their stretches come
            // first, so that the check finds them with the lines.
            if (summaries)
                summaries->Add(std::move(segment->stretches));
            if (!segment->slim) {
                lines.resize(segment->lines.Size());
                segment->lines.Expand(0, lines.size(), lines.data());
            }
            take(segment->slim ? std::span<const ScannedLine>(segment->unpacked) : std::span<const ScannedLine>(lines),
                 packing ? &segment->pack : nullptr, segment->scanner->IndexedEnd(), segment->to);
            scanner = std::move(segment->scanner);
            if (!segment->slim)
                segments.GiveBack(std::move(segment->lines));
            segments.GiveBack(std::move(segment));
            continue;
        }
        // The scan before ran on past the cut inside a line: this segment is its to go on with.
        lines.clear();
        Feed(file, *scanner, scanner->Position(), segment->to, buffer, lines, stop);
        take(lines, nullptr, scanner->IndexedEnd(), scanner->Position());
        segments.GiveBack(std::move(segment));
    }
    return scanner;
}

} // namespace

std::unique_ptr<LineScanner> ScanInSegments(const platform::File& file, std::unique_ptr<LineScanner> scanner,
                                            std::int64_t to, IndexStyle style, bool headerValid,
                                            const std::stop_token& stop, const SegmentLines& take,
                                            TimeSummaries* summaries, int year)
{
    return Scan(
        file, std::move(scanner), to, style, headerValid, stop, std::nullopt,
        [&take](std::span<const ScannedLine> lines, SegmentPack*, std::int64_t indexedEnd, std::int64_t position) {
            take(lines, indexedEnd, position);
        },
        summaries, year);
}

std::unique_ptr<LineScanner> ScanInSegments(const platform::File& file, std::unique_ptr<LineScanner> scanner,
                                            std::int64_t to, IndexStyle style, bool headerValid,
                                            const std::stop_token& stop, const SegmentPacking& packing,
                                            const PackedSegmentLines& take, TimeSummaries* summaries, int year)
{
    return Scan(file, std::move(scanner), to, style, headerValid, stop, packing, take, summaries, year);
}

} // namespace engine
