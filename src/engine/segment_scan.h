// The first scan of a text file that is already there, on several threads: the file is cut into segments at line
// ends, each is scanned from its start as if a line began there, and the segments are handed on in file order. Where a
// segment did not in fact begin a line (a quoted field that holds line ends runs across the cut), it is scanned again
// after the one before it, so the lines are always those that one scan from the start would find.
#pragma once

#include "engine/line_scanner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

namespace platform {
class File;
}

namespace engine {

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

} // namespace engine
