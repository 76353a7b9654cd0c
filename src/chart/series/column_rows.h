// The rows that the lines within one pixel column light, gathered as the bits of one word: the inner loop of a
// thin solid line of many points to a column.
#pragma once

#include "chart/series/axis_pixels.h"

#include <cstddef>
#include <cstdint>

namespace chart {

struct ColumnRows {
    std::uint64_t lit = 0; ///< Bit i: row base + i.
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
};

/// Grows the run from `from` to `to` by the lines between the `count` heights in a row, as ThinVerticalRows gives
/// their rows, for as long as every line lights rows that touch the run or lights none, eight lines at a time where
/// the processor has AVX2 and none at all elsewhere. The run stays the union of the rows of every line taken.
RowRun GrowRowRun(const int* heights, std::size_t count, int from, int to);

/// What LightAlongRun took of a column's points.
struct AlongRun {
    std::size_t taken = 0; ///< Points, a multiple of eight.
    std::uint32_t lit = 0; ///< Bit i: row base + i, as LightColumnRows gives it.
    int last = 0;          ///< The height of the last point taken.
};

/// The heights that LightAlongRun keeps within, from its base: its rows fit 32 bits.
inline constexpr int AlongRunSpan = 31;

/// Maps and lights the points of one column together, eight at a time, without keeping their heights: for as long
/// as every X lies within [xLow, xHigh] and every height, `y`'s pixel of the Y value as AxisPixels gives it, lies
/// within [low, high], a range of at most AlongRunSpan + 1 rows from `base` up that holds `previous`. A value that is
/// no number, or any other that maps elsewhere, ends the run before its group of eight. Only where
/// AlongRunAvailable; elsewhere it takes nothing.
AlongRun LightAlongRun(const double* xs, const double* ys, std::size_t count, double xLow, double xHigh,
                       const AxisPixels::Linear& y, int low, int high, int previous, int base);
bool AlongRunAvailable();

/// How many of the `count` values, from the first on, are finite numbers.
std::size_t LeadingNumbers(const double* values, std::size_t count);

} // namespace chart
