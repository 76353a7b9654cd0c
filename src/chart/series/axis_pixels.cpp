#include "chart/series/axis_pixels.h"

#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace chart {

bool AxisPixels::WideLinesAvailable()
{
#if defined(__x86_64__)
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
#else
    return false;
#endif
}

#if defined(__x86_64__)
namespace {

// AVX without FMA: a fused multiply and add would round once where the call operator rounds twice. The check for
// numbers only where it is asked for: a fast line draws its values whatever they are.
template <bool Check>
__attribute__((target("avx2"))) MappedRange MapInFours(const AxisPixels::Linear& linear, const double* values,
                                                       int* pixels, std::size_t count)
{
    constexpr double shift = 6755399441055744.0, limit = AxisPixelLimit;
    const __m256d base = _mm256_set1_pd(linear.base), sign = _mm256_set1_pd(linear.sign);
    const __m256d minimum = _mm256_set1_pd(linear.minimum), perUnit = _mm256_set1_pd(linear.perUnit);
    const __m256d vShift = _mm256_set1_pd(shift), high = _mm256_set1_pd(limit), low = _mm256_set1_pd(-limit);
    // A value is a finite number when its size is at most the largest double, which NaN's is not.
    const __m256d sizeMask = _mm256_set1_pd(-0.0), largest = _mm256_set1_pd(std::numeric_limits<double>::max());
    __m256d lowest = high, highest = low, finite = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        AskAhead(values + i);
        const __m256d value = _mm256_loadu_pd(values + i);
        if constexpr (Check)
            finite = _mm256_and_pd(finite, _mm256_cmp_pd(_mm256_andnot_pd(sizeMask, value), largest, _CMP_LE_OQ));
        __m256d pixel = _mm256_add_pd(base, _mm256_mul_pd(sign, _mm256_mul_pd(_mm256_sub_pd(value, minimum), perUnit)));
        pixel = _mm256_and_pd(pixel, _mm256_cmp_pd(pixel, pixel, _CMP_ORD_Q));
        pixel = _mm256_min_pd(_mm256_max_pd(pixel, low), high);
        pixel = _mm256_sub_pd(_mm256_add_pd(pixel, vShift), vShift);
        lowest = _mm256_min_pd(lowest, pixel);
        highest = _mm256_max_pd(highest, pixel);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm256_cvttpd_epi32(pixel));
    }
    const __m128d lowPair = _mm_min_pd(_mm256_castpd256_pd128(lowest), _mm256_extractf128_pd(lowest, 1));
    const __m128d highPair = _mm_max_pd(_mm256_castpd256_pd128(highest), _mm256_extractf128_pd(highest, 1));
    int lowPixel = static_cast<int>(_mm_cvtsd_f64(_mm_min_pd(lowPair, _mm_unpackhi_pd(lowPair, lowPair))));
    int highPixel = static_cast<int>(_mm_cvtsd_f64(_mm_max_pd(highPair, _mm_unpackhi_pd(highPair, highPair))));
    bool numbers = _mm256_movemask_pd(finite) == 15;
    for (; i < count; ++i) {
        if constexpr (Check)
            numbers &= std::isfinite(values[i]);
        double pixel = linear.base + linear.sign * ((values[i] - linear.minimum) * linear.perUnit);
        pixel = pixel == pixel ? pixel : 0;
        pixel = pixel < -limit ? -limit : pixel > limit ? limit : pixel;
        pixels[i] = static_cast<int>((pixel + shift) - shift);
        lowPixel = std::min(lowPixel, pixels[i]);
        highPixel = std::max(highPixel, pixels[i]);
    }
    return {lowPixel, highPixel, numbers};
}

} // namespace

MappedRange AxisPixels::MapLinearWide(const Linear& linear, const double* values, int* pixels, std::size_t count,
                                      bool checkNumbers)
{
    return checkNumbers ? MapInFours<true>(linear, values, pixels, count)
                        : MapInFours<false>(linear, values, pixels, count);
}
#else
MappedRange AxisPixels::MapLinearWide(const Linear&, const double*, int*, std::size_t, bool)
{
    return {0, -1, false};
}
#endif

} // namespace chart
