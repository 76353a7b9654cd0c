#include "chart/series/column_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TARVEX_COLUMN_ROWS_AVX2 1
#endif

namespace chart {

ColumnRows LightColumnRowsOneByOne(const int* heights, std::size_t count, int previous, int base)
{
    // The rows of a line from a to b as the bits from `from` up to, not with, `to`: two or more down, rows a to
    // b - 2; one down or up, row a; two or more up, rows b + 1 to a - 1. No bit lies past 62, so that every shift
    // stays within the word.
    ColumnRows rows;
    int a = previous - base;
    for (std::size_t k = 0; k < count; ++k) {
        const int b = heights[k] - base;
        const int from = std::min(a, b + 1);
        const int to = std::max(a + ((b == a - 1) | (b == a + 1)), b - 1);
        rows.lit |= (std::uint64_t{1} << to) - (std::uint64_t{1} << from);
        a = b;
    }
    return rows;
}

#if TARVEX_COLUMN_ROWS_AVX2
namespace {

// The same steps on four lines at a time: each line's two ends are two heights in a row, loaded twice.
__attribute__((target("avx2"))) ColumnRows LightInFours(const int* heights, std::size_t count, int previous, int base)
{
    if (count < 5)
        return LightColumnRowsOneByOne(heights, count, previous, base);
    ColumnRows first = LightColumnRowsOneByOne(heights, 1, previous, base);
    const __m128i vBase = _mm_set1_epi32(base), one = _mm_set1_epi32(1), minusOne = _mm_set1_epi32(-1);
    const __m256i bit = _mm256_set1_epi64x(1);
    __m256i lit = _mm256_setzero_si256();
    std::size_t k = 1;
    for (; k + 4 <= count; k += 4) {
        const __m128i a = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(heights + k - 1)), vBase);
        const __m128i b = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(heights + k)), vBase);
        const __m128i d = _mm_sub_epi32(b, a);
        const __m128i from = _mm_min_epi32(a, _mm_add_epi32(b, one));
        const __m128i unit = _mm_or_si128(_mm_cmpeq_epi32(d, one), _mm_cmpeq_epi32(d, minusOne));
        const __m128i to = _mm_max_epi32(_mm_sub_epi32(a, unit), _mm_sub_epi32(b, one));
        const __m256i rows = _mm256_sub_epi64(_mm256_sllv_epi64(bit, _mm256_cvtepi32_epi64(to)),
                                              _mm256_sllv_epi64(bit, _mm256_cvtepi32_epi64(from)));
        lit = _mm256_or_si256(lit, rows);
    }
    alignas(32) std::uint64_t words[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(words), lit);
    const ColumnRows rest = LightColumnRowsOneByOne(heights + k, count - k, heights[k - 1], base);
    return {first.lit | rest.lit | words[0] | words[1] | words[2] | words[3]};
}

// Every line of a block is checked against the run as it stood before the block: a line that touches it touches the
// grown run too, so the union of all stays one run.
__attribute__((target("avx2"))) RowRun GrowInEights(const int* heights, std::size_t count, int from, int to)
{
    RowRun run{0, from, to};
    const __m256i one = _mm256_set1_epi32(1), minusOne = _mm256_set1_epi32(-1), zero = _mm256_setzero_si256();
    __m256i lowest = _mm256_set1_epi32(from), highest = _mm256_set1_epi32(to);
    const __m256i reachFrom = _mm256_set1_epi32(from - 1), reachTo = _mm256_set1_epi32(to + 1);
    const __m256i runFrom = _mm256_set1_epi32(from), runTo = _mm256_set1_epi32(to);
    std::size_t j = 0;
    for (; j + 9 <= count; j += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(heights + j));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(heights + j + 1));
        const __m256i d = _mm256_sub_epi32(b, a);
        const __m256i unit = _mm256_or_si256(_mm256_cmpeq_epi32(d, one), _mm256_cmpeq_epi32(d, minusOne));
        const __m256i stays = _mm256_cmpeq_epi32(d, zero);
        // The rows of ThinVerticalRows: from the nearer of a and b + 1 to the further of a (a + 1 for a step of one)
        // and b - 1, less one.
        __m256i first = _mm256_min_epi32(a, _mm256_add_epi32(b, one));
        __m256i last = _mm256_sub_epi32(_mm256_max_epi32(_mm256_sub_epi32(a, unit), _mm256_sub_epi32(b, one)), one);
        first = _mm256_blendv_epi8(first, runFrom, stays);
        last = _mm256_blendv_epi8(last, runTo, stays);
        const __m256i apart = _mm256_or_si256(_mm256_cmpgt_epi32(first, reachTo), _mm256_cmpgt_epi32(reachFrom, last));
        if (!_mm256_testz_si256(apart, apart))
            break;
        lowest = _mm256_min_epi32(lowest, first);
        highest = _mm256_max_epi32(highest, last);
    }
    alignas(32) int low[8], high[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(low), lowest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(high), highest);
    run.from = *std::min_element(low, low + 8);
    run.to = *std::max_element(high, high + 8);
    run.lines = j;
    return run;
}

// The lines of eight points at a time: each X checked against the run, each height mapped as AxisPixels maps it
// and checked against the rows, and the rows that the eight lines light, from the one before the first, gathered in
// 32-bit lanes. A far end at bit 32 shifts the lane's one out to nothing, and nothing less the near end's bit is
// every bit from there up: the lane still holds the line's rows.
__attribute__((target("avx2"))) AlongRun LightAlongInEights(const double* xs, const double* ys, std::size_t count,
                                                            double xLow, double xHigh, const AxisPixels::Linear& y,
                                                            int low, int high, int previous, int base)
{
    const __m256d fromX = _mm256_set1_pd(xLow), toX = _mm256_set1_pd(xHigh);
    // sign * (d * perUnit) is d * (sign * perUnit) to the bit, as sign is one or minus one; and a conversion with
    // the processor's rounding rounds halves to even, as PixelOf does. Past the clamp, or no number, a value
    // converts to the least integer, which lies in no rows.
    const __m256d minimum = _mm256_set1_pd(y.minimum), perUnit = _mm256_set1_pd(y.sign * y.perUnit);
    const __m256d origin = _mm256_set1_pd(y.base);
    const __m256i first = _mm256_set1_epi32(low), room = _mm256_set1_epi32(high - low);
    const __m256i toBase = _mm256_set1_epi32(low - base), one = _mm256_set1_epi32(1), minusOne = _mm256_set1_epi32(-1);
    const __m256i before = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6), lastLane = _mm256_set1_epi32(7);
    __m256i a0 = _mm256_set1_epi32(previous - base); // Lane 0: the height before the group, from the base.
    __m256i lit = _mm256_setzero_si256();
    std::size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        AskAhead(xs + k);
        AskAhead(ys + k);
        const __m256d x0 = _mm256_loadu_pd(xs + k), x1 = _mm256_loadu_pd(xs + k + 4);
        const __m256d inX =
            _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(x0, fromX, _CMP_GE_OQ), _mm256_cmp_pd(x0, toX, _CMP_LE_OQ)),
                          _mm256_and_pd(_mm256_cmp_pd(x1, fromX, _CMP_GE_OQ), _mm256_cmp_pd(x1, toX, _CMP_LE_OQ)));
        const __m128i h0 = _mm256_cvtpd_epi32(
            _mm256_add_pd(origin, _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(ys + k), minimum), perUnit)));
        const __m128i h1 = _mm256_cvtpd_epi32(
            _mm256_add_pd(origin, _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(ys + k + 4), minimum), perUnit)));
        // Heights from `low`, taken as unsigned: those below it wrap round past the room.
        const __m256i h = _mm256_sub_epi32(_mm256_set_m128i(h1, h0), first);
        const __m256i inRows = _mm256_cmpeq_epi32(_mm256_max_epu32(h, room), room);
        if (_mm256_movemask_pd(inX) != 15 || !_mm256_testc_si256(inRows, minusOne))
            break;
        const __m256i b = _mm256_add_epi32(h, toBase);
        const __m256i a = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(b, before), a0, 1);
        const __m256i d = _mm256_sub_epi32(b, a);
        const __m256i unit = _mm256_or_si256(_mm256_cmpeq_epi32(d, one), _mm256_cmpeq_epi32(d, minusOne));
        const __m256i from = _mm256_min_epi32(a, _mm256_add_epi32(b, one));
        const __m256i to = _mm256_max_epi32(_mm256_sub_epi32(a, unit), _mm256_sub_epi32(b, one));
        lit = _mm256_or_si256(lit, _mm256_sub_epi32(_mm256_sllv_epi32(one, to), _mm256_sllv_epi32(one, from)));
        a0 = _mm256_permutevar8x32_epi32(b, lastLane);
    }
    const __m128i pair = _mm_or_si128(_mm256_castsi256_si128(lit), _mm256_extracti128_si256(lit, 1));
    const __m128i word = _mm_or_si128(pair, _mm_unpackhi_epi64(pair, pair));
    AlongRun run;
    run.taken = k;
    run.lit = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(word, _mm_srli_epi64(word, 32))));
    run.last = _mm256_cvtsi256_si32(a0) + base;
    return run;
}

// Four at a time while all four are finite: a value is when its size is at most the largest double, which NaN's
// is not.
__attribute__((target("avx2"))) std::size_t LeadingNumbersInFours(const double* values, std::size_t count)
{
    const __m256d sign = _mm256_set1_pd(-0.0), largest = _mm256_set1_pd(std::numeric_limits<double>::max());
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        AskAhead(values + i);
        const __m256d size = _mm256_andnot_pd(sign, _mm256_loadu_pd(values + i));
        if (_mm256_movemask_pd(_mm256_cmp_pd(size, largest, _CMP_LE_OQ)) != 15)
            break;
    }
    while (i < count && std::isfinite(values[i]))
        ++i;
    return i;
}

bool HasAvx2()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}

} // namespace
#endif

ColumnRows LightColumnRows(const int* heights, std::size_t count, int previous, int base)
{
#if TARVEX_COLUMN_ROWS_AVX2
    if (HasAvx2())
        return LightInFours(heights, count, previous, base);
#endif
    return LightColumnRowsOneByOne(heights, count, previous, base);
}

RowRun GrowRowRun(const int* heights, std::size_t count, int from, int to)
{
#if TARVEX_COLUMN_ROWS_AVX2
    if (HasAvx2())
        return GrowInEights(heights, count, from, to);
#endif
    return {0, from, to};
}

AlongRun LightAlongRun(const double* xs, const double* ys, std::size_t count, double xLow, double xHigh,
                       const AxisPixels::Linear& y, int low, int high, int previous, int base)
{
#if TARVEX_COLUMN_ROWS_AVX2
    if (HasAvx2())
        return LightAlongInEights(xs, ys, count, xLow, xHigh, y, low, high, previous, base);
#endif
    return {0, 0, previous};
}

std::size_t LeadingNumbers(const double* values, std::size_t count)
{
#if TARVEX_COLUMN_ROWS_AVX2
    if (HasAvx2())
        return LeadingNumbersInFours(values, count);
#endif
    std::size_t i = 0;
    while (i < count && std::isfinite(values[i]))
        ++i;
    return i;
}

bool AlongRunAvailable()
{
#if TARVEX_COLUMN_ROWS_AVX2
    return HasAvx2();
#else
    return false;
#endif
}

} // namespace chart
