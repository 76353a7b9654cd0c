// The rows that the lines within one pixel column light, gathered as the bits of one word: the inner loop of a
// thin solid line of many points to a column.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chart {

struct ColumnRows {
    std::uint64_t lit = 0; ///< Bit i: row base + i.
    std::size_t steps = 0; ///< The lines that move.
};

/// The heights that a column may span from its lowest, for its rows to fit a word with a bit to spare.
inline constexpr int ColumnRowsSpan = 62;

/// The rows that the lines from `previous` through the `count` heights light, as PlotCanvas::ThinVerticalRows
/// gives them, all heights and `previous` within ColumnRowsSpan rows from `base` up. Four lines at a time where the
/// processor has the instructions for it; the rows are the same either way.
ColumnRows LightColumnRows(const int* heights, std::size_t count, int previous, int base);

/// The same, one line at a time.
ColumnRows LightColumnRowsOneByOne(const int* heights, std::size_t count, int previous, int base);

} // namespace chart
