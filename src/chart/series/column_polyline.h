// The points of one polyline in device pixels. Where the canvas allows it, the lines within each pixel column are
// drawn as the spans of pixels that they light together: a million points on a screen a thousand pixels wide become
// a few thousand lines and spans.
#pragma once

#include "chart/canvas/canvas.h"

#include <QLine>
#include <QPoint>

#include <vector>

namespace chart {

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
        column_.push_back(y);
        steps_ += y != previous;
        Light(previous, y);
    }
    bool Empty() const { return count_ == 0; }
    QPoint Last() const { return last_; }
    /// Draws the line as Lines would draw its points, and leaves the canvas' position at its last point.
    void Draw(PlotCanvas& canvas);

private:
    void AddElsewhere(QPoint point);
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

    void CloseColumn();

    bool merge_ = false;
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
    std::size_t steps_ = 0;   ///< Its lines that move.
    std::vector<int> column_; ///< Its heights.
    std::vector<int>
        starts_; ///< Per row from the top of the bounds: the lit spans that start there less those that end.
};

} // namespace chart
