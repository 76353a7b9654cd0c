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

/// A run of rows lit by lines within one column, grown by lines that touch it.
struct RowRun {
    std::size_t lines = 0; ///< Taken.
    int from = 0, to = -1; ///< The run's first and last rows.
    std::size_t steps = 0; ///< Of the lines taken, those that move.
};

/// Grows the run from `from` to `to` by the lines between the `count` heights in a row, as ThinVerticalRows gives
/// their rows, for as long as every line lights rows that touch the run or lights none, eight lines at a time where
/// the processor has AVX2 and none at all elsewhere. The run stays the union of the rows of every line taken.
RowRun GrowRowRun(const int* heights, std::size_t count, int from, int to);

} // namespace chart
