#include "chart/series/column_rows.h"

#include <algorithm>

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
        rows.steps += b != a;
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
    __m128i still = _mm_setzero_si128(); // Per lane, minus the lines that stay.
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
        still = _mm_add_epi32(still, _mm_cmpeq_epi32(d, _mm_setzero_si128()));
    }
    alignas(32) std::uint64_t words[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(words), lit);
    alignas(16) int stays[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(stays), still);
    const ColumnRows rest = LightColumnRowsOneByOne(heights + k, count - k, heights[k - 1], base);
    ColumnRows rows;
    rows.lit = first.lit | rest.lit | words[0] | words[1] | words[2] | words[3];
    rows.steps = first.steps + rest.steps + (k - 1) +
                 static_cast<std::size_t>(static_cast<std::ptrdiff_t>(stays[0]) + stays[1] + stays[2] + stays[3]);
    return rows;
}

// Every line of a block is checked against the run as it stood before the block: a line that touches it touches the
// grown run too, so the union of all stays one run.
__attribute__((target("avx2"))) RowRun GrowInEights(const int* heights, std::size_t count, int from, int to)
{
    RowRun run{0, from, to, 0};
    const __m256i one = _mm256_set1_epi32(1), minusOne = _mm256_set1_epi32(-1), zero = _mm256_setzero_si256();
    __m256i lowest = _mm256_set1_epi32(from), highest = _mm256_set1_epi32(to);
    __m256i still = zero; // Per lane, minus the lines that stay.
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
        still = _mm256_add_epi32(still, stays);
    }
    alignas(32) int low[8], high[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(low), lowest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(high), highest);
    run.from = *std::min_element(low, low + 8);
    run.to = *std::max_element(high, high + 8);
    run.lines = j;
    alignas(32) int stays[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(stays), still);
    std::ptrdiff_t staying = 0;
    for (const int s : stays)
        staying -= s;
    run.steps = run.lines - static_cast<std::size_t>(staying);
    return run;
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
    return {0, from, to, 0};
}

} // namespace chart
