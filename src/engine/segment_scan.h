// The first scan of a text file that is already there, on several threads: the file is cut into segments at line
// ends, each is scanned from its start as if a line began there, and the segments are handed on in file order. Where a
// segment did not in fact begin a line (a quoted field that holds line ends runs across the cut), it is scanned again
// after the one before it, so the lines are always those that one scan from the start would find.
#pragma once

#include "engine/indexes.h"
#include "engine/line_scanner.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace platform {
class File;
}

namespace engine {

/// Lines that the index takes together: lines of one array, or lines whose IDs count up by one, a line each.
struct LineRun {
    int arrayId = -1;     ///< Of the first line.
    std::uint32_t at = 0; ///< The first line, from the first of those cut.
    std::uint32_t count = 0;
    /// Of one array: the ID of one of the lines was read from it. Counting: the ID of each.
    bool readable = false;
    bool counting = false;
    bool operator==(const LineRun&) const = default;
};

/// Cuts lines into runs as they come, block by block, as the index takes them: where `counting` and the ID of the
/// line after a run's first is one more than its own, the lines from the first whose IDs go on counting up by one
/// with its readability (at least the first); else the lines of one array. The runs are those that one pass over
/// all the lines would make.
class LineRunCutter {
public:
    /// `at`: the number of the first line to come.
    explicit LineRunCutter(bool counting, std::uint32_t at = 0) : counting_(counting), at_(at) {}
    void Add(std::span<const ScannedLine> lines, std::vector<LineRun>& runs);
    /// Ends the run that the last line is in.
    void Finish(std::vector<LineRun>& runs);

private:
    enum class Kind : std::uint8_t { None, Open, OneArray, Counting };
    void Close(std::vector<LineRun>& runs);

    bool counting_;
    Kind kind_ = Kind::None;
    std::uint32_t at_;
    LineRun run_;
};

/// The run that begins at line `at` of `lines`, as LineRunCutter cuts it where one begins there.
LineRun NextLineRun(std::span<const ScannedLine> lines, std::size_t at, bool counting);

/// The same of lines kept in another form, which tell their number by `Size()` and the ID of each and whether it was
/// read by `IdAt(i)` and `ReadableAt(i)`.
template <typename Lines>
LineRun NextLineRunIn(const Lines& lines, std::size_t at, bool counting)
{
    const std::size_t size = lines.Size();
    const int id = lines.IdAt(at);
    LineRun run{id, static_cast<std::uint32_t>(at), 1, lines.ReadableAt(at), false};
    std::size_t to = at + 1;
    if (counting && to < size && lines.IdAt(to) == std::int64_t{id} + 1) {
        run.counting = true;
        while (to < size && lines.IdAt(to) == std::int64_t{id} + static_cast<std::int64_t>(to - at) &&
               lines.ReadableAt(to) == run.readable)
            ++to;
    } else {
        for (; to < size && lines.IdAt(to) == id; ++to)
            run.readable = run.readable || lines.ReadableAt(to);
    }
    run.count = static_cast<std::uint32_t>(to - at);
    return run;
}

/// What the scan's threads make of a segment's lines besides the lines themselves, so that the index takes them
/// in a few steps.
struct SegmentPack {
    /// The file line of its first line; -1 where its lines were not packed, as after a segment that was scanned
    /// again.
    std::int64_t firstLine = -1;
    /// The lines before the first whole block of the file index, which go in one by one; then `lines`, packed a
    /// few blocks each, in order; then the rest, one by one. Where `lines` holds any, the lines handed on with the
    /// pack are only the others: the first `head` of them, then the rest.
    std::size_t head = 0;
    std::vector<FileIndex::PackedLines> lines;
    std::size_t PackedCount() const
    {
        std::size_t count = 0;
        for (const FileIndex::PackedLines& packed : lines)
            count += static_cast<std::size_t>(packed.Size());
        return count;
    }
    /// Its runs in order, but for the third and later of one array, which are in `later`: the index takes them
    /// after the others, each array's at once. By then the array has an index of its own, as its second run gives it
    /// one.
    std::vector<LineRun> runs;
    /// For each of `runs`, the place in `later` of its array's later runs, or NoLater where it has none: the index
    /// knows at once which runs wait for those of their array, where thousands of arrays come in no order.
    std::vector<std::uint32_t> runLater;
    static constexpr std::uint32_t NoLater = ~std::uint32_t{0};
    bool counting = false; ///< The runs were cut with counting ones.
    struct LaterRuns {
        int arrayId;
        bool readable;       ///< The ID of one of their lines was read from it.
        std::uint32_t from;  ///< In `pieces`.
        std::uint32_t count; ///< Of the words in `pieces`.
        std::uint32_t lines; ///< In all of them.
    };
    std::vector<LaterRuns> later;
    /// The later runs of each array, in order, as pieces of words: the first line of a run and its count; or, where
    /// runs of that count follow it each a step of lines after the one before, its first line | Repeated, its
    /// count, the step and how many runs follow.
    std::vector<std::uint32_t> pieces;
    static constexpr std::uint32_t Repeated = std::uint32_t{1} << 31;
};

/// A set of array IDs, made once and then only read.
class IdSet {
public:
    explicit IdSet(std::span<const int> ids);
    bool Holds(int id) const
    {
        for (std::size_t at = Place(id);; at = (at + 1) & mask_) {
            if (slots_[at] == id)
                return true;
            if (slots_[at] == Empty)
                return false;
        }
    }

private:
    static constexpr std::int64_t Empty = std::numeric_limits<std::int64_t>::min();
    std::size_t Place(int id) const { return (static_cast<std::uint32_t>(id) * 2654435761u) & mask_; }
    std::vector<std::int64_t> slots_;
    std::size_t mask_ = 0;
};

/// The IDs of arrays that have an index and lines, as the index last told the scan's threads: such an array stays
/// while the file is scanned, so that its runs in a segment need not go in in their place among the others, as the
/// runs that make arrays must. Where thousands of arrays come in no order, the index then meets each of them once a
/// segment, all its runs at once.
class KnownIds {
public:
    /// Any thread: the IDs told last, or null.
    std::shared_ptr<const IdSet> Get() const
    {
        const std::lock_guard guard(mutex_);
        return ids_;
    }
    /// The index: null, where the arrays may have gone.
    void Tell(std::shared_ptr<const IdSet> ids)
    {
        const std::lock_guard guard(mutex_);
        ids_ = std::move(ids);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const IdSet> ids_;
};

/// How the lines of the segments are packed: the file line of the first, and whether runs count up; and where to
/// find the arrays known to stay, if anywhere.
struct SegmentPacking {
    std::int64_t firstLine = 0;
    bool counting = false;
    const KnownIds* known = nullptr;
};

/// The lines of a stretch, and what was packed of them where they are a segment's as it was scanned (else null),
/// the end of the last of them, and the end of the stretch.
using PackedSegmentLines = std::function<void(std::span<const ScannedLine> lines, SegmentPack* pack,
                                              std::int64_t indexedEnd, std::int64_t position)>;

/// The lines that ended in a stretch of the file, the end of the last of them, and the end of the stretch.
using SegmentLines =
    std::function<void(std::span<const ScannedLine> lines, std::int64_t indexedEnd, std::int64_t position)>;

class TimeSummaries;

/// Scans [from, to) of `file` with `scanner`, which stands at `from`, and gives the lines to `take`, on the calling
/// thread, stretch by stretch. With `summaries`, the records of the segments are folded there as well, tested against
/// `year`. Returns the scanner that stands at `to` (or where the stop request found it). Raises what reading the file
/// raises.
std::unique_ptr<LineScanner> ScanInSegments(const platform::File& file, std::unique_ptr<LineScanner> scanner,
                                            std::int64_t to, IndexStyle style, bool headerValid,
                                            const std::stop_token& stop, const SegmentLines& take,
                                            TimeSummaries* summaries = nullptr, int year = 0);

/// The same, the lines packed on the scan's threads as `packing` says.
std::unique_ptr<LineScanner> ScanInSegments(const platform::File& file, std::unique_ptr<LineScanner> scanner,
                                            std::int64_t to, IndexStyle style, bool headerValid,
                                            const std::stop_token& stop, const SegmentPacking& packing,
                                            const PackedSegmentLines& take, TimeSummaries* summaries = nullptr,
                                            int year = 0);

} // namespace engine
