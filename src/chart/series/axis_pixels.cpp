#include "chart/series/axis_pixels.h"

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
// AVX without FMA: a fused multiply and add would round once where the call operator rounds twice.
__attribute__((target("avx2"))) std::pair<int, int>
AxisPixels::MapLinearWide(const Linear& linear, const double* values, int* pixels, std::size_t count)
{
    constexpr double shift = 6755399441055744.0, limit = AxisPixelLimit;
    const __m256d base = _mm256_set1_pd(linear.base), sign = _mm256_set1_pd(linear.sign);
    const __m256d minimum = _mm256_set1_pd(linear.minimum), perUnit = _mm256_set1_pd(linear.perUnit);
    const __m256d vShift = _mm256_set1_pd(shift), high = _mm256_set1_pd(limit), low = _mm256_set1_pd(-limit);
    __m256d lowest = high, highest = low;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        AskAhead(values + i);
        __m256d pixel = _mm256_add_pd(
            base, _mm256_mul_pd(sign, _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(values + i), minimum), perUnit)));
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
    for (; i < count; ++i) {
        double pixel = linear.base + linear.sign * ((values[i] - linear.minimum) * linear.perUnit);
        pixel = pixel == pixel ? pixel : 0;
        pixel = pixel < -limit ? -limit : pixel > limit ? limit : pixel;
        pixels[i] = static_cast<int>((pixel + shift) - shift);
        lowPixel = std::min(lowPixel, pixels[i]);
        highPixel = std::max(highPixel, pixels[i]);
    }
    return {lowPixel, highPixel};
}
#else
std::pair<int, int> AxisPixels::MapLinearWide(const Linear&, const double*, int*, std::size_t)
{
    return {0, -1};
}
#endif

} // namespace chart
