// An axis' mapping of values to pixels, taken once for a run over many points: a linear axis maps inline, by the
// axis' own formula, and any other kind asks the axis.
#pragma once

#include "chart/axes/axis.h"
#include "chart/canvas/canvas.h"

#include <algorithm>
#include <cmath>

namespace chart {

class AxisPixels {
public:
    AxisPixels(const ChartAxis* axis, bool horizontal) : axis_(axis), horizontal_(horizontal)
    {
        if (!axis || axis->IsDepth() || axis->Logarithmic() || axis->flatRange)
            return;
        linear_ = true;
        minimum_ = axis->rangeMinimum;
        pixelsPerUnit_ = axis->pixelsPerUnit;
        forward_ = horizontal != axis->Inverted();
        start_ = axis->pixelStart;
        end_ = axis->pixelEnd;
    }

    int operator()(double value) const
    {
        if (linear_) {
            const double p = (value - minimum_) * pixelsPerUnit_;
            return PixelOf(forward_ ? start_ + p : end_ - p);
        }
        if (!axis_)
            return 0;
        return horizontal_ ? axis_->ValueToPixelX(value) : axis_->ValueToPixelY(value);
    }

    /// The pixels of `count` values, as the call operator gives them, in a loop without branches where it can.
    void Map(const double* values, int* pixels, std::size_t count) const
    {
        if (!linear_) {
            for (std::size_t i = 0; i < count; ++i)
                pixels[i] = (*this)(values[i]);
            return;
        }
        // end_ - p is end_ + (-p) exactly, and NaN gives 0 as PixelOf gives it.
        const double base = forward_ ? start_ : end_, sign = forward_ ? 1 : -1;
        const double minimum = minimum_, perUnit = pixelsPerUnit_;
        constexpr double shift = 6755399441055744.0, limit = AxisPixelLimit;
        for (std::size_t i = 0; i < count; ++i) {
            double pixel = base + sign * ((values[i] - minimum) * perUnit);
            pixel = pixel == pixel ? pixel : 0;
            pixel = pixel < -limit ? -limit : pixel > limit ? limit : pixel;
            pixels[i] = static_cast<int>((pixel + shift) - shift);
        }
    }

    /// Whether `value` is known to map to the pixel that Along gave last.
    bool InRun(double value) const { return value >= runLow_ && value <= runHigh_; }

    /// The same pixel, quicker along values that stay in one pixel for many points: once two values in a row share a
    /// pixel, every value between the pixel's edges maps to it without the formula. The edges are checked through
    /// the formula itself, and the mapping never turns back, so that every value between them has that pixel.
    int Along(double value)
    {
        if (value >= runLow_ && value <= runHigh_)
            return runPixel_;
        const int pixel = (*this)(value);
        if (pixel == runPixel_ && linear_ && pixelsPerUnit_ > 0) {
            Widen(pixel, std::min(value, runLow_), std::max(value, runHigh_));
        } else {
            runPixel_ = pixel;
            runLow_ = runHigh_ = value;
        }
        return pixel;
    }

private:
    void Widen(int pixel, double low, double high)
    {
        // The values at the pixel's edges, by the formula turned round, pulled in a little from each edge.
        const double a = forward_ ? (pixel - 0.5 - start_) / pixelsPerUnit_ : (end_ - pixel - 0.5) / pixelsPerUnit_;
        const double b = forward_ ? (pixel + 0.5 - start_) / pixelsPerUnit_ : (end_ - pixel + 0.5) / pixelsPerUnit_;
        const double margin = (std::abs(b - a)) * 1e-6;
        const double from = minimum_ + std::min(a, b) + margin, to = minimum_ + std::max(a, b) - margin;
        runLow_ = from < low && (*this)(from) == pixel ? from : low;
        runHigh_ = to > high && (*this)(to) == pixel ? to : high;
    }

    const ChartAxis* axis_;
    bool horizontal_;
    bool linear_ = false;
    bool forward_ = true;
    double minimum_ = 0, pixelsPerUnit_ = 0;
    int start_ = 0, end_ = 0;
    int runPixel_ = 0;
    double runLow_ = 1, runHigh_ = 0; ///< Values known to map to runPixel_; none at first.
};

} // namespace chart
