// What the time check needs to know of a stretch of one array's lines, folded by the threads that scan the file while
// they hold its bytes: the check can then pass over a stretch that changes nothing but the count and the changes
// without reading it again. Only the usual record is folded; any other ends the stretch, and the check reads it.
#pragma once

#include "engine/array_info.h"
#include "engine/line_scanner.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

/// The (M, N) pairs of fields whose changes the resolution compares, Diff[M] > 10 x Diff[N]: M = N + 1 for Day,
/// M = N + 2 for Year. Field 0, the array ID, never changes.
inline constexpr std::array<std::array<int, 2>, 7> ComparedFields = {
    {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {2, 0}, {3, 1}, {4, 2}}};

/// The index in ComparedFields of (m, n), or -1.
constexpr int ComparedPair(int m, int n)
{
    for (std::size_t i = 0; i < ComparedFields.size(); ++i)
        if (ComparedFields[i][0] == m && ComparedFields[i][1] == n)
            return static_cast<int>(i);
    return -1;
}

struct TimeStretch;

/// Reads what ReadTestedRecord finds in a line, the usual line on a shorter way: the tests of a whole number below
/// 4096 against the parts are looked up.
class FoldedReader {
public:
    /// `wide`: reads the usual line with AVX2 where the processor has it; else eight bytes at a time, as a processor
    /// without it does.
    explicit FoldedReader(int year, bool wide = true);
    int Year() const { return year_; }
    std::optional<TestedRecord> Read(std::string_view line) const;
    /// The same into `record`; false, with `record` of no use, where the line is none. `quoteFree`: the line is
    /// known to hold no quote.
    bool Read(std::string_view line, TestedRecord& record, bool quoteFree = false) const;
    /// The same for a line that lies inside `around`, all of whose bytes may be read: the usual line is then read
    /// from where it lies, with no copy.
    bool Read(std::string_view line, std::string_view around, TestedRecord& record, bool quoteFree) const;
    /// The same for a line that the usual line's way has turned down already: only the other ways read it.
    bool ReadUnusual(std::string_view line, TestedRecord& record, bool quoteFree) const;
    /// Folds into `stretch` the lines of `run` from `from` on, of which the one after the last begins at `end`, as
    /// long as each is a usual line that lies in `block`, which begins at file offset `blockStart` and holds no
    /// quote, and may be read from where it lies; the index of the first line not folded. The stretch comes to what
    /// reading each line and folding its record would make of it.
    std::size_t FoldUsual(std::span<const ScannedLine> run, std::size_t from, std::int64_t end, std::string_view block,
                          std::int64_t blockStart, TimeStretch& stretch) const;

private:
    /// It folds the runs of several arrays at once with the reader's own ways.
    friend class StretchBuilder;
    int year_;
    /// The processor has AVX2 and BMI2.
    bool wide_ = false;
    /// The parts that a whole number fails, one bit each, as TestField has them; the last, one past the numbers that
    /// may pass, stands for any that fails them all.
    std::array<std::uint8_t, 4097> fails_{};
};

/// Consecutive lines of one array, all read as ReadTestedRecord reads them, with every field counted.
struct TimeStretch {
    int arrayId = 0;
    /// Of the year the records were tested against.
    int year = 0;
    std::int64_t count = 0;
    std::int64_t firstStart = 0;
    std::int64_t lastStart = 0;
    /// Just past the bytes read as the last line: up to the start of the next line of the file.
    std::int64_t lastEnd = 0;
    /// The parts' test failures of all records together (TestedRecord::fails).
    std::uint32_t fails = 0;
    /// Of fields 1 to 4 (element 0 unused): the rounded value of the first and last record, and the sum of the
    /// changes from each record to the next within the stretch.
    std::array<std::int64_t, 5> first{};
    std::array<std::int64_t, 5> last{};
    std::array<std::int64_t, 5> changes{};
    /// For each pair of ComparedFields, the most that changes[M] - 10 x changes[N] comes to at any record, counted
    /// from the first (where it is 0): whether the comparison turns true inside follows from the Diffs at the start.
    std::array<std::int64_t, ComparedFields.size()> peaks{};
};

class TimeSummaries;

/// Folds the lines of one segment of the file, on the thread that scans it. Only the first arrays found in a segment
/// are followed, up to Slots: memory stays a few stretches a segment. Where no stretch can come of a segment's lines
/// (they keep missing the slots, or come too seldom for any array to make one), they are not folded until a block
/// of them is mostly of one array or two again: the check reads those records itself.
class StretchBuilder {
public:
    /// Stretches shorter than this are dropped: the check reads them as quickly as it would look them up, and
    /// keeping them would cost more than their lines. Thirty arrays taking turns a line each have over 700 lines of
    /// each in a segment.
    static constexpr std::int64_t ShortestStretch = 512;

    /// With `shared`, the first segment tells it which arrays its records settle, and no segment folds those.
    explicit StretchBuilder(int year, TimeSummaries* shared = nullptr);
    ~StretchBuilder();
    StretchBuilder(const StretchBuilder&) = delete;
    StretchBuilder& operator=(const StretchBuilder&) = delete;

    /// Starts a segment; `first`: the one that holds the first records of the file.
    void Begin(bool first = false);
    /// The file offset at which the bytes of the segment begun end, where it is known: an array whose lines come
    /// too seldom to make a stretch before it is then given up early.
    void SetEnd(std::int64_t end);
    /// The lines that ended in `block`, which begins at file offset `blockStart`, as the scanner gave them out.
    void Add(std::string_view block, std::int64_t blockStart, std::span<const ScannedLine> lines);
    /// At the end of the segment, where the bytes fed end: the stretches in the order of their first lines.
    std::vector<TimeStretch> Finish();
    /// Whether the lines of the segment are folded as they come: not where no stretch could come of them.
    bool Folding() const { return folding_; }

private:
    /// Arrays followed at once: as many as a logger's outputs that take turns a line each, up to 32.
    static constexpr std::size_t Slots = 32;
    static constexpr unsigned AllSlots = ~0u;
    static_assert(Slots == 32 && sizeof(unsigned) * 8 == Slots);
    /// The longest line kept across blocks; a longer one ends its stretch.
    static constexpr std::size_t LongestCarried = 1 << 16;
    /// Lines in a row that find no slot, after which the slots are freed for the arrays that come now.
    static constexpr std::int64_t MissesInARow = 512;
    /// How often the slots of a segment are freed so, before its folding stops.
    static constexpr int MostFreeings = 3;
    /// Lines of an array in a row that cannot be folded, after which the rest of the segment is not read for it.
    static constexpr int FailuresInARow = 32;
    /// The guess as far as the first segment's records take it.
    struct Guess;
    struct Slot {
        TimeStretch stretch;
        /// The array is settled by the first records already: its lines are not folded.
        bool settled = false;
        /// Its lines are not read for the rest of the segment: they cannot be folded, or come too seldom.
        bool idle = false;
        /// Lines of its array in a row that could not be folded.
        int failures = 0;
        /// The lines of its array since it took the slot, and the file offset of the first.
        std::int64_t seen = 0;
        std::int64_t since = 0;
        std::unique_ptr<Guess> guess;
    };
    /// Takes a record of the first segment into the guess of its array; null for a line that is none.
    void Guessed(Slot& slot, const TestedRecord* record);

    /// A block of the file known to hold no quote.
    struct QuoteFreeBlock {
        std::string_view bytes;
        /// Its file offset.
        std::int64_t start;
    };
    /// The slot of `line`'s array, taken for it where it has none and one is free; else null. The last two arrays'
    /// are found at once.
    Slot* SlotOf(const ScannedLine& line)
    {
        if (Used(lastSlot_) && ids_[lastSlot_] == line.arrayId)
            return &slots_[lastSlot_];
        if (Used(otherSlot_) && ids_[otherSlot_] == line.arrayId) {
            std::swap(lastSlot_, otherSlot_);
            return &slots_[lastSlot_];
        }
        return SearchSlot(line);
    }
    /// The same for an array other than the last two.
    Slot* SearchSlot(const ScannedLine& line);
    /// Folds `count` consecutive lines of one array, of which the one after the last begins at `end`; `bytesOf`
    /// gives a line's bytes (its line end included) from its start and end, and whether they were kept at all.
    /// `block`: the lines lie in it, which holds no quote.
    template <typename BytesOf>
    void Take(const ScannedLine* run, std::size_t count, std::int64_t end, BytesOf bytesOf,
              const QuoteFreeBlock* block = nullptr);
    /// `count` lines that found no slot.
    void Missed(std::size_t count);
    /// At `at`, past the last line taken: gives up the arrays that cannot make a stretch before the segment ends.
    void LookOver(std::int64_t at);
    /// The lines of the segment are not folded from here on, until a block of them shows a stretch may come of
    /// them again; the stretches open are closed.
    void Stop();
    /// Whether the folding that stopped takes up again at a block of these lines.
    static bool Resumes(std::span<const ScannedLine> lines);
    void Close(Slot& slot);
    bool Used(std::size_t i) const { return (used_ >> i & 1) != 0; }
    /// Closes the stretch of slot `i` and frees it for another array.
    void Free(std::size_t i);

    FoldedReader reader_;
    TimeSummaries* shared_;
    /// New slots take a guess: no line of the first segment has been missed yet.
    bool guessing_ = false;
    bool folding_ = true;
    std::int64_t end_ = -1;
    std::int64_t misses_ = 0;
    int freeings_ = 0;
    std::array<Slot, Slots> slots_;
    /// The slots taken, a bit each, and the arrays that took them.
    unsigned used_ = 0;
    std::array<int, Slots> ids_{};
    /// The slots of the last two arrays looked up, the last first: arrays that take turns switch between two.
    std::size_t lastSlot_ = 0;
    std::size_t otherSlot_ = 0;
    /// The last line given out, whose end is not known yet, and its bytes so far.
    std::optional<ScannedLine> pending_;
    std::string carry_;
    /// The file offset of the first byte of `carry_`.
    std::int64_t carryFrom_ = 0;
    bool carryLost_ = false;
    std::vector<TimeStretch> done_;
};

/// The stretches of a file, by array, in file order. Filled by the index, read by the time check.
class TimeSummaries {
public:
    void Clear();
    /// Stretches of one segment, which follows all those added before.
    void Add(std::vector<TimeStretch> stretches);
    bool Empty() const;
    /// Arrays that their first records settle: the check reads no more of them.
    void MarkSettled(int arrayId);
    bool Settled(int arrayId) const;

    struct Found {
        /// The stretch of the array that begins at the offset asked for.
        std::optional<TimeStretch> stretch;
        /// Else the first offset after it at which one begins, or -1.
        std::int64_t next = -1;
    };
    Found Find(int arrayId, std::int64_t start) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<int, std::vector<TimeStretch>> byArray_;
    std::unordered_set<int> settled_;
};

} // namespace engine
