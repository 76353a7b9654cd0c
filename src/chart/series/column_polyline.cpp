#include "chart/series/column_polyline.h"

#include <bit>
#include <cstdint>
#include <tuple>

namespace chart {

void ColumnPolyline::Start(bool merge, const Rect& bounds)
{
    merge_ = merge;
    bounds_ = bounds;
    count_ = 0;
    open_ = false;
    points_.clear();
    lines_.clear();
    spans_.clear();
    if (merge)
        starts_.assign(static_cast<std::size_t>(std::max(0, bounds.Height()) + 2), 0);
}

void ColumnPolyline::AddElsewhere(QPoint point)
{
    ++count_;
    const QPoint previous = last_;
    last_ = point;
    if (!merge_) {
        points_.push_back(point);
        return;
    }
    const int y = point.y();
    if (open_ && point.x() == x_) {
        // Past the bounds: what the column has lit so far stays, and its lines from here on are drawn as lines,
        // so that those cut at the bounds keep their far ends.
        if (inside_) {
            heights_ = 0;
            PushHeight(previous.y());
            inside_ = false;
        }
        PushHeight(y);
        return;
    }
    CloseColumn();
    if (count_ > 1)
        lines_.emplace_back(previous, point);
    open_ = true;
    x_ = point.x();
    inside_ = x_ >= bounds_.left && x_ <= bounds_.right && y >= bounds_.top && y <= bounds_.bottom;
    low_ = bounds_.bottom + 1;
    high_ = bounds_.top - 1;
    heights_ = 0;
    if (!inside_)
        PushHeight(y);
}

void ColumnPolyline::LightInMask(const int* heights, std::size_t count, int previous, int base)
{
    CountRows(LightColumnRows(heights, count, previous, base).lit, base);
}

void ColumnPolyline::CountRows(std::uint64_t lit, int base)
{
    int* counts = starts_.data() + static_cast<std::ptrdiff_t>(base - bounds_.top);
    while (lit != 0) {
        const int first = std::countr_zero(lit);
        const int end = std::countr_one(lit | ((std::uint64_t{1} << first) - 1));
        ++counts[first];
        --counts[end];
        low_ = std::min(low_, base + first);
        high_ = std::max(high_, base + end - 1);
        lit &= ~((std::uint64_t{1} << end) - 1);
    }
}

std::size_t ColumnPolyline::LightAlong(const double* xs, const double* ys, std::size_t count, double xLow, double xHigh,
                                       const AxisPixels::Linear& y, int& previous)
{
    // Rows about the last height, as far as the bounds allow; where a group leaves them, rows about the height
    // before it, until a group fits none (noise) or leaves the column.
    const int top = bounds_.top, bottom = bounds_.bottom;
    std::size_t taken = 0;
    for (;;) {
        int base = std::max(top, std::min(previous - AlongRunSpan / 2, bottom - AlongRunSpan));
        const AlongRun run = LightAlongRun(xs + taken, ys + taken, count - taken, xLow, xHigh, y, base,
                                           std::min(bottom, base + AlongRunSpan), previous, base);
        if (run.taken == 0)
            break;
        CountRows(run.lit, base);
        taken += run.taken;
        previous = run.last;
    }
    count_ += taken;
    return taken;
}

void ColumnPolyline::LightAsOneSpan(const int* heights, std::size_t count, int previous)
{
    // Noise lights one run of rows many times over: while each line's rows touch the run so far, the run is the
    // union of them all, and grows in registers. Only a line that lies apart from it is counted on its own.
    const int top = bounds_.top;
    int* counts = starts_.data() - top;
    int low = low_, high = high_;
    std::size_t k = 0;
    int from = 0, to = -1;
    for (; k < count && to < from; ++k) {
        const int y = heights[k];
        std::tie(from, to) = PlotCanvas::ThinVerticalRows(previous, y);
        previous = y;
    }
    // One line to `y`: it grows the run when it touches it, and is counted on its own when not.
    auto next = [&](int y) {
        auto [first, last] = PlotCanvas::ThinVerticalRows(previous, y);
        // A line that lights nothing leaves the run as it is.
        const bool none = last < first;
        first = none ? from : first;
        last = none ? to : last;
        previous = y;
        if (first > to + 1 || last < from - 1) [[unlikely]] {
            ++counts[first];
            --counts[(last + 1)];
            low = std::min(low, first);
            high = std::max(high, last);
            return;
        }
        from = std::min(from, first);
        to = std::max(to, last);
    };
    while (k < count) {
        if (k > 0) {
            // The lines from heights[k - 1] on, many at a time, while they touch the run.
            const RowRun run = GrowRowRun(heights + k - 1, count - k + 1, from, to);
            k += run.lines;
            from = run.from;
            to = run.to;
            previous = heights[k - 1];
        }
        // Then a few one by one, the first of them apart from the run or past the last whole group.
        for (const std::size_t end = std::min(count, k + 8); k < end; ++k)
            next(heights[k]);
    }
    if (from <= to) {
        ++counts[from];
        --counts[(to + 1)];
        low = std::min(low, from);
        high = std::max(high, to);
    }
    low_ = low;
    high_ = high;
}

void ColumnPolyline::CloseColumn()
{
    if (!open_)
        return;
    open_ = false;
    // The rows that the lines within the bounds light, as spans; the counts are left at zero for the next column.
    int depth = 0, from = 0;
    for (int row = low_; row <= high_ + 1; ++row) {
        int& start = starts_[static_cast<std::size_t>(row - bounds_.top)];
        const int before = depth;
        depth += start;
        start = 0;
        if (before == 0 && depth > 0)
            from = row;
        else if (before > 0 && depth == 0)
            spans_.emplace_back(x_, from, x_, row - 1);
    }
    if (!inside_) {
        for (std::size_t i = 1; i < heights_; ++i) {
            if (column_[i] != column_[i - 1])
                lines_.emplace_back(x_, column_[i - 1], x_, column_[i]);
        }
    }
}

void ColumnPolyline::Draw(PlotCanvas& canvas)
{
    if (count_ == 0)
        return;
    if (!merge_) {
        canvas.Lines(points_.data(), points_.size());
        return;
    }
    CloseColumn();
    canvas.Segments(lines_.data(), lines_.size());
    canvas.ColumnSpans(spans_.data(), spans_.size());
    canvas.MoveTo(last_.x(), last_.y());
}

} // namespace chart
