// An axis' mapping of values to pixels, taken once for a run over many points: a linear axis maps inline, by the
// axis' own formula, and any other kind asks the axis.
#pragma once

#include "chart/axes/axis.h"
#include "chart/canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chart {

/// Asks for the values 4 KiB past `at` while a loop works through a long series: the processor's own look-ahead
/// leaves such loops waiting for memory a good part of the time. The address is only a hint, never read.
inline void AskAhead(const double* at)
{
    constexpr std::ptrdiff_t ahead = 4096 / sizeof(double);
    __builtin_prefetch(at + ahead);
}

/// Pixels mapped from values: their lowest and highest (for no values the lowest is past the highest), and whether
/// every value was a finite number.
struct MappedRange {
    int low, high;
    bool numbers;
};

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
        form_ = {double(forward_ ? start_ : end_), forward_ ? 1.0 : -1.0, minimum_, pixelsPerUnit_};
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
    void Map(const double* values, int* pixels, std::size_t count) const { (void)MapRange(values, pixels, count); }

    /// Map, and the lowest and highest of the pixels; for no values the lowest is past the highest.
    std::pair<int, int> MapRange(const double* values, int* pixels, std::size_t count) const
    {
        int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
        std::size_t i = 0;
        if (!linear_) {
            for (; i < count; ++i) {
                pixels[i] = (*this)(values[i]);
                low = std::min(low, pixels[i]);
                high = std::max(high, pixels[i]);
            }
            return {low, high};
        }
        // end_ - p is end_ + (-p) exactly, and NaN gives 0 as PixelOf gives it. Every step is the call operator's,
        // in the same order, so that two at a time give the same pixels; the rounded values are whole numbers, and
        // their extremes are the extremes of the pixels.
        const double base = form_.base, sign = form_.sign;
        const double minimum = minimum_, perUnit = pixelsPerUnit_;
        if (count >= WideFrom && WideLinesAvailable()) {
            const MappedRange range = MapLinearWide(form_, values, pixels, count, false);
            return {range.low, range.high};
        }
        constexpr double shift = 6755399441055744.0, limit = AxisPixelLimit;
#if defined(__SSE2__)
        const __m128d vBase = _mm_set1_pd(base), vSign = _mm_set1_pd(sign), vMinimum = _mm_set1_pd(minimum);
        const __m128d vPerUnit = _mm_set1_pd(perUnit), vShift = _mm_set1_pd(shift);
        const __m128d vHigh = _mm_set1_pd(limit), vLow = _mm_set1_pd(-limit);
        __m128d lowest = vHigh, highest = vLow;
        for (; i + 2 <= count; i += 2) {
            AskAhead(values + i);
            __m128d pixel = _mm_add_pd(
                vBase, _mm_mul_pd(vSign, _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(values + i), vMinimum), vPerUnit)));
            pixel = _mm_and_pd(pixel, _mm_cmpord_pd(pixel, pixel));
            pixel = _mm_min_pd(_mm_max_pd(pixel, vLow), vHigh);
            pixel = _mm_sub_pd(_mm_add_pd(pixel, vShift), vShift);
            lowest = _mm_min_pd(lowest, pixel);
            highest = _mm_max_pd(highest, pixel);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i), _mm_cvttpd_epi32(pixel));
        }
        if (i > 0) {
            lowest = _mm_min_pd(lowest, _mm_unpackhi_pd(lowest, lowest));
            highest = _mm_max_pd(highest, _mm_unpackhi_pd(highest, highest));
            low = static_cast<int>(_mm_cvtsd_f64(lowest));
            high = static_cast<int>(_mm_cvtsd_f64(highest));
        }
#endif
        for (; i < count; ++i) {
            double pixel = base + sign * ((values[i] - minimum) * perUnit);
            pixel = pixel == pixel ? pixel : 0;
            pixel = pixel < -limit ? -limit : pixel > limit ? limit : pixel;
            pixels[i] = static_cast<int>((pixel + shift) - shift);
            low = std::min(low, pixels[i]);
            high = std::max(high, pixels[i]);
        }
        return {low, high};
    }

    /// MapRange, and whether every value is a finite number, in the same loop where it can.
    MappedRange MapNumbers(const double* values, int* pixels, std::size_t count) const
    {
        if (linear_ && count >= WideFrom && WideLinesAvailable())
            return MapLinearWide(form_, values, pixels, count, true);
        const auto [low, high] = MapRange(values, pixels, count);
        bool numbers = true;
        for (std::size_t i = 0; i < count; ++i)
            numbers &= std::isfinite(values[i]);
        return {low, high, numbers};
    }

    /// How many of `count` values, from the first on, InRun knows to map to the pixel that Along gave last.
    std::size_t RunLength(const double* values, std::size_t count) const
    {
        std::size_t i = 0;
#if defined(__SSE2__)
        // Four at a time while all four are in: NaN is in no run.
        const __m128d low = _mm_set1_pd(runLow_), high = _mm_set1_pd(runHigh_);
        for (; i + 4 <= count; i += 4) {
            AskAhead(values + i);
            const __m128d a = _mm_loadu_pd(values + i), b = _mm_loadu_pd(values + i + 2);
            const __m128d in = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(a, low), _mm_cmple_pd(a, high)),
                                          _mm_and_pd(_mm_cmpge_pd(b, low), _mm_cmple_pd(b, high)));
            if (_mm_movemask_pd(in) != 3)
                break;
        }
#endif
        while (i < count && InRun(values[i]))
            ++i;
        return i;
    }

    /// The values known to map to the pixel that Along gave last: those from RunLow to RunHigh.
    double RunLow() const { return runLow_; }
    double RunHigh() const { return runHigh_; }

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

    /// The linear formula: base + sign * ((value - minimum) * perUnit).
    struct Linear {
        double base, sign, minimum, perUnit;
    };
    /// The formula by which the call operator maps every value, before PixelOf; none for an axis that is not linear.
    const Linear* LinearForm() const { return linear_ ? &form_ : nullptr; }
    /// MapNumbers of a linear axis four values at a time, by the same steps in the same order, so the same pixels:
    /// only where WideLinesAvailable. Without `checkNumbers` the values are taken for numbers.
    static MappedRange MapLinearWide(const Linear& linear, const double* values, int* pixels, std::size_t count,
                                     bool checkNumbers);
    static bool WideLinesAvailable();
    /// Fewer values than this are not worth the call.
    static constexpr std::size_t WideFrom = 16;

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
    Linear form_{0, 1, 0, 0};
    int runPixel_ = 0;
    double runLow_ = 1, runHigh_ = 0; ///< Values known to map to runPixel_; none at first.
};

} // namespace chart
