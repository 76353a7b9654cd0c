// The points of one polyline in device pixels. Where the canvas allows it, the lines within each pixel column are
// drawn as the spans of pixels that they light together: a million points on a screen a thousand pixels wide become
// a few thousand lines and spans.
#pragma once

#include "chart/canvas/canvas.h"
#include "chart/series/column_rows.h"

#include <QLine>
#include <QPoint>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace chart {

/// Mappings that tell the X values of their last pixel and their linear formula of Y, as AxisPixels does.
template <typename MapX, typename MapY>
concept KnowsItsRunAndForm = requires(const MapX& x, const MapY& y) {
    x.RunLow();
    x.RunHigh();
    y.LinearForm();
};

class ColumnPolyline {
public:
    /// Empties the line. With `merge`, columns that lie within `bounds` are merged.
    void Start(bool merge, const Rect& bounds);
    void Add(QPoint point)
    {
        // The common case inline and without branches on the data: one more point of an open column within the
        // bounds. A point where the line already is lights nothing.
        const int y = point.y();
        if (!merge_ || !open_ || point.x() != x_ || !inside_ || y < bounds_.top || y > bounds_.bottom) {
            AddElsewhere(point);
            return;
        }
        ++count_;
        const int previous = last_.y();
        last_ = point;
        Light(previous, y);
    }
    /// Adds the points (xs[i], ys[i]) as Add would, their pixels given by `mapX.Along` and `mapY`. The points of
    /// one column run in a loop of their own that keeps the column in registers. With `NumbersOnly` it stops before
    /// the first point whose X or Y is no finite number; gives the number of points added.
    template <bool NumbersOnly = false, typename MapX, typename MapY>
    std::size_t AddAll(const double* xs, const double* ys, std::size_t n, MapX& mapX, const MapY& mapY)
    {
        const int top = bounds_.top, bottom = bounds_.bottom;
        auto isNumber = [&](std::size_t k) { return std::isfinite(xs[k]) && std::isfinite(ys[k]); };
        std::size_t i = 0;
        while (i < n) {
            if (NumbersOnly && !isNumber(i))
                return i;
            QPoint point(mapX.Along(xs[i]), mapY(ys[i]));
            ++i;
            if (!merge_ || !open_ || point.x() != x_ || !inside_ || point.y() < top || point.y() > bottom) {
                AddElsewhere(point);
                continue;
            }
            // The rest of the column: its heights first, in a loop of their own, then the rows that they light.
            // Inside the bounds the heights are kept only until they are lit.
            int previous = last_.y();
            std::size_t added = 0;
            std::size_t from = 0;
            int* heights = column_.data();
            std::size_t room = column_.size();
            bool elsewhere = false, stop = false;
            int lowest = std::min(previous, point.y()), highest = std::max(previous, point.y());
            for (;;) {
                if (added == room) {
                    column_.resize(std::max<std::size_t>(64, 2 * room));
                    heights = column_.data();
                    room = column_.size();
                }
                heights[added++] = point.y();
                if constexpr (KnowsItsRunAndForm<MapX, MapY>) {
                    // Where the Y axis is linear, the points of the column are mapped and lit together, eight at
                    // a time, while they stay within a few rows; the heights so far are lit first.
                    if (mapY.LinearForm() && alongRuns_ && n - i >= 8) {
                        count_ += added - from;
                        LightHeights(heights + from, added - from, previous, lowest, highest);
                        previous = heights[added - 1];
                        from = added;
                        i += LightAlong(xs + i, ys + i, n - i, mapX.RunLow(), mapX.RunHigh(), *mapY.LinearForm(),
                                        previous);
                        lowest = highest = previous;
                    }
                }
                // The points whose X is known to lie in this column, their heights in a loop of their own. An X
                // within the column is a number.
                std::size_t run = mapX.RunLength(xs + i, n - i);
                if (run > 0) {
                    if (added + run > room) {
                        column_.resize(std::max(added + run, 2 * room));
                        heights = column_.data();
                        room = column_.size();
                    }
                    int* mapped = heights + added;
                    const auto [low, high] = MapHeights<NumbersOnly>(mapY, ys + i, mapped, run);
                    if (low < top || high > bottom) {
                        // One leaves the bounds: the column ends before it.
                        std::size_t k = 0;
                        while (mapped[k] >= top && mapped[k] <= bottom) {
                            lowest = std::min(lowest, mapped[k]);
                            highest = std::max(highest, mapped[k]);
                            ++k;
                        }
                        added += k;
                        point = QPoint(x_, mapped[k]);
                        i += k + 1;
                        elsewhere = true;
                        break;
                    }
                    lowest = std::min(lowest, low);
                    highest = std::max(highest, high);
                    added += run;
                    i += run;
                }
                if (i == n)
                    break;
                if (NumbersOnly && !isNumber(i)) {
                    stop = true;
                    break;
                }
                point = QPoint(mapX.Along(xs[i]), mapY(ys[i]));
                ++i;
                if (point.x() != x_ || point.y() < top || point.y() > bottom) {
                    elsewhere = true;
                    break;
                }
                lowest = std::min(lowest, point.y());
                highest = std::max(highest, point.y());
            }
            count_ += added - from;
            LightHeights(heights + from, added - from, previous, lowest, highest);
            if (added > from)
                previous = heights[added - 1];
            last_ = QPoint(x_, previous);
            if (elsewhere)
                AddElsewhere(point);
            if (stop)
                return i;
        }
        return n;
    }
    bool Empty() const { return count_ == 0; }
    QPoint Last() const { return last_; }
    /// Draws the line as Lines would draw its points, and leaves the canvas' position at its last point.
    void Draw(PlotCanvas& canvas);

private:
    void AddElsewhere(QPoint point);
    /// The heights of `run` values by MapRange, with their lowest and highest; with NumbersOnly, of those before the
    /// first that is no finite number, and `run` cut there.
    template <bool NumbersOnly, typename MapY>
    static std::pair<int, int> MapHeights(const MapY& mapY, const double* ys, int* mapped, std::size_t& run)
    {
        if constexpr (NumbersOnly) {
            MappedRange range = mapY.MapNumbers(ys, mapped, run);
            if (!range.numbers) {
                run = LeadingNumbers(ys, run);
                range = mapY.MapNumbers(ys, mapped, run);
            }
            return {range.low, range.high};
        } else {
            return mapY.MapRange(ys, mapped, run);
        }
    }
    /// Counts in the rows that the line from `from` to `to` lights; a line that lights none changes no count.
    void Light(int from, int to)
    {
        auto [first, last] = PlotCanvas::ThinVerticalRows(from, to);
        first = std::min(first, last + 1);
        low_ = std::min(low_, first);
        high_ = std::max(high_, last);
        // Both places are worked out before either count changes: a count may share memory with nothing here, but
        // the compiler cannot know it, and would read them again in between.
        int* counts = starts_.data();
        const int top = bounds_.top;
        int* start = counts + (first - top);
        int* end = counts + (last - top + 1);
        ++*start;
        --*end;
    }

    /// Lights the lines from `previous` through the `count` heights, as Light would one by one, for lines that mostly
    /// light rows next to or among each other's, as noise does.
    void LightAsOneSpan(const int* heights, std::size_t count, int previous);
    /// LightAsOneSpan for heights at most ColumnRowsSpan above `base`: the rows that the lines light gathered as bits
    /// of a word in registers, from `base` on, and counted once a run of rows.
    void LightInMask(const int* heights, std::size_t count, int previous, int base);
    /// The lines from `previous` through the `count` heights, which lie from `lowest` to `highest` with it.
    void LightHeights(const int* heights, std::size_t count, int previous, int lowest, int highest)
    {
        if (count == 1)
            Light(previous, heights[0]);
        else if (highest - lowest <= ColumnRowsSpan)
            LightInMask(heights, count, previous, lowest);
        else if (count > 0)
            LightAsOneSpan(heights, count, previous);
    }
    /// Lights the points of the open column from `previous` on by LightAlongRun, for as long as it takes them, and
    /// leaves `previous` at the last of them; gives the number taken.
    std::size_t LightAlong(const double* xs, const double* ys, std::size_t count, double xLow, double xHigh,
                           const AxisPixels::Linear& y, int& previous);
    /// Counts in the rows of the bits of `lit`, bit i row base + i.
    void CountRows(std::uint64_t lit, int base);

    void CloseColumn();
    void PushHeight(int y)
    {
        if (heights_ == column_.size())
            column_.resize(std::max<std::size_t>(64, 2 * column_.size()));
        column_[heights_++] = y;
    }

    bool merge_ = false;
    bool alongRuns_ = AlongRunAvailable();
    Rect bounds_;
    std::size_t count_ = 0;
    QPoint last_;
    std::vector<QPoint> points_; ///< Unmerged.
    std::vector<QLine> lines_;   ///< Merged: the lines between columns and within columns past the bounds.
    std::vector<QLine> spans_;   ///< Merged: what the lines within a column light.
    // The open column.
    bool open_ = false;
    bool inside_ = true;
    int x_ = 0, low_ = 0, high_ = 0;
    /// Past the bounds: its heights from the last within them, the first heights_ of them, drawn as lines. Else
    /// room for heights on their way to being lit.
    std::vector<int> column_;
    std::size_t heights_ = 0;
    std::vector<int>
        starts_; ///< Per row from the top of the bounds: the lit spans that start there less those that end.
};

} // namespace chart
