#include "engine/time_summary.h"

#include "engine/index_lock.h"
#include "engine/line_fields.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

/// Values beyond this end a stretch: its sums then stay far from overflowing, whatever its length.
constexpr std::int64_t Widest = std::int64_t{1} << 31;

constexpr std::array<bool, 256> Separators = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'\t', '\n', '\r', ' ', ','})
        table[c] = true;
    return table;
}();

constexpr std::int64_t Powers[] = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};

/// Eight bytes from `at`, the first lowest.
[[gnu::always_inline]] inline std::uint64_t Word(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

constexpr std::uint64_t Bytes(std::uint8_t byte)
{
    return 0x0101010101010101u * byte;
}

/// The value of the eight bytes of `word`, each a digit's value, the first most significant: added up in pairs,
/// fours and eights.
[[gnu::always_inline]] inline std::uint64_t DigitsValue(std::uint64_t word)
{
    std::uint64_t value = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
    value = (value * 100 + (value >> 16)) & 0x0000FFFF0000FFFFu;
    return (value * 10000 + (value >> 32)) & 0xFFFFFFFFu;
}

/// How many of the eight bytes of `word` are digits before the first that is not, and their value.
struct Digits {
    int count;
    std::uint64_t value;
};

[[gnu::always_inline]] inline Digits LeadingDigits(std::uint64_t word)
{
    // A byte is a digit when it and the byte 6 above it both lie in 0x30..0x3F. A carry of that sum runs only into
    // the bytes after the first that is no digit.
    const std::uint64_t high = 0xF0F0F0F0F0F0F0F0u;
    const std::uint64_t other = ((word & high) ^ Bytes(0x30)) | (((word + Bytes(6)) & high) ^ Bytes(0x30));
    const int count = other == 0 ? 8 : __builtin_ctzll(other) / 8;
    if (count == 0)
        return {0, 0};
    // The digits moved to the end, after zeros.
    return {count, DigitsValue((word - Bytes('0')) << (8 * (8 - count)))};
}

bool HasQuote(const char* pos, const char* end)
{
    const auto quoted = [](std::uint64_t word) {
        const std::uint64_t x = word ^ Bytes('"');
        return ((x - Bytes(1)) & ~x & Bytes(0x80)) != 0;
    };
    if (end - pos < 8) {
        for (; pos < end; ++pos)
            if (*pos == '"')
                return true;
        return false;
    }
    // A long rest goes to the library's search, which takes many bytes at a time.
    if (end - pos > 32)
        return std::memchr(pos, '"', static_cast<std::size_t>(end - pos)) != nullptr;
    // The last word overlaps the one before it, rather than a byte at a time.
    for (; end - pos > 8; pos += 8)
        if (quoted(Word(pos)))
            return true;
    return quoted(Word(end - 8));
}

/// 1 where `whole` and the fraction of `count` digits `fraction` round up to the next whole number: halves to even,
/// as the value reader's double of these digits rounds. Without a branch: the fractions come in no order.
[[gnu::always_inline]] inline std::int64_t RoundsUp(std::uint64_t fraction, unsigned count, std::int64_t whole)
{
    const auto power = static_cast<std::uint64_t>(Powers[count]);
    const std::uint64_t twice = 2 * fraction;
    return static_cast<std::int64_t>((twice > power) | ((twice == power) & (whole & 1)));
}

/// FoldedReader's table of the parts that each whole number fails.
using FailsTable = std::span<const std::uint8_t, 4097>;

/// The parts that a number of this value fails, one bit each; `exact`: it is whole.
[[gnu::always_inline]] inline std::uint32_t PartsFailed(FailsTable table, std::int64_t value, bool exact)
{
    // A number that is negative, not whole or beyond the table fails every part.
    const auto u = static_cast<std::uint64_t>(value);
    return exact && u < table.size() ? table[u] : 0xF;
}

/// Fields 1 to 4 of the usual line, as ReadUsualLine has them, a field read eight bytes at a time where the line holds
/// them: for a line whose numbers reach past its first bytes, and on a processor without AVX2.
template <bool QuoteFree>
bool ReadLongerLine(std::string_view line, TestedRecord& record, FailsTable table)
{
    const auto separator = [](char c) { return Separators[static_cast<unsigned char>(c)]; };
    const char* pos = line.data();
    const char* const end = pos + line.size();
    while (pos < end && separator(*pos))
        ++pos;
    while (pos < end && !separator(*pos)) {
        if (!QuoteFree && *pos == '"')
            return false;
        ++pos;
    }
    std::uint32_t fails = 0;
    for (int field = 1; field <= 4; ++field) {
        while (pos < end && separator(*pos))
            ++pos;
        if (end - pos < 8)
            return false;
        const bool negative = *pos == '-';
        pos += negative ? 1 : 0;
        if (end - pos < 8)
            return false;
        const Digits whole = LeadingDigits(Word(pos));
        if (whole.count == 0 || whole.count == 8)
            return false;
        pos += whole.count;
        std::int64_t rounded = static_cast<std::int64_t>(whole.value);
        bool exact = true;
        if (*pos == '.') {
            ++pos;
            if (end - pos < 8)
                return false;
            const Digits fraction = LeadingDigits(Word(pos));
            if (fraction.count == 0 || fraction.count == 8 || whole.count + fraction.count > 15)
                return false;
            pos += fraction.count;
            rounded += RoundsUp(fraction.value, static_cast<unsigned>(fraction.count), rounded);
            exact = fraction.value == 0;
        }
        if (pos < end && !separator(*pos))
            return false;
        const std::int64_t value = negative ? -rounded : rounded;
        record.rounded[field - 1] = value;
        fails |= PartBytes[PartsFailed(table, value, exact)] << field;
    }
    record.fails = fails;
    record.counted = 0xF;
    return QuoteFree || !HasQuote(pos, end);
}

/// Any line that the usual line's way does not take.
[[gnu::noinline]] bool ReadOtherLine(std::string_view line, TestedRecord& record, bool quoteFree, FailsTable table,
                                     int year)
{
    if (quoteFree ? ReadLongerLine<true>(line, record, table) : ReadLongerLine<false>(line, record, table))
        return true;
    const std::optional<TestedRecord> read = ReadTestedRecord(line, year);
    if (read)
        record = *read;
    return read.has_value();
}

#if defined(__x86_64__) && defined(__GNUC__)

/// The bytes at the start of a line in which the usual line's four numbers are looked for.
constexpr std::size_t UsualLineBytes = 32;

/// The kinds of the first UsualLineBytes bytes of a line, bit i for byte i.
struct ByteKinds {
    std::uint64_t separators;
    std::uint64_t digits;
    std::uint64_t points;
    std::uint64_t minus;
    std::uint64_t quotes;
};

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline std::uint64_t Bits(__m256i set)
{
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(set))};
}

/// The kinds of byte that the usual line is read by, one bit each. The separators come in two, so that each kind is
/// one set of low halves of a byte with one set of high halves.
enum ByteKind : std::uint8_t { ControlSeparator = 1, Digit = 2, Point = 4, Minus = 8, Quote = 16, Separator = 32 };

constexpr std::uint8_t KindOf(unsigned char c)
{
    if (c == '\t' || c == '\n' || c == '\r')
        return ControlSeparator;
    if (c == ' ' || c == ',')
        return Separator;
    if (c >= '0' && c <= '9')
        return Digit;
    return c == '.' ? Point : c == '-' ? Minus : c == '"' ? Quote : 0;
}

/// The kinds that a byte's low half and its high half may be, each table twice, once for each half of a vector: a
/// byte is of the kinds both halves allow.
struct HalfKinds {
    alignas(32) std::array<std::uint8_t, 32> low{};
    alignas(32) std::array<std::uint8_t, 32> high{};
};

constexpr HalfKinds HalfKindTables = [] {
    HalfKinds tables;
    for (unsigned c = 0; c < 256; ++c)
        for (const unsigned half : {0u, 16u}) {
            tables.low[(c & 15) + half] |= KindOf(static_cast<unsigned char>(c));
            tables.high[(c >> 4) + half] |= KindOf(static_cast<unsigned char>(c));
        }
    return tables;
}();

static_assert([] {
    for (unsigned c = 0; c < 256; ++c)
        if ((HalfKindTables.low[c & 15] & HalfKindTables.high[c >> 4]) != KindOf(static_cast<unsigned char>(c)))
            return false;
    return true;
}());

template <bool Quotes>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline ByteKinds KindsOf(__m256i bytes)
{
    const __m256i halves = _mm256_set1_epi8(15);
    const __m256i kinds = _mm256_and_si256(
        _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(HalfKindTables.low.data())),
                            _mm256_and_si256(bytes, halves)),
        _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(HalfKindTables.high.data())),
                            _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halves)));
    // Each kind's bit moved to the top of its byte; no bit of the byte below reaches that far.
    return {Bits(_mm256_slli_epi16(kinds, 7)) | Bits(_mm256_slli_epi16(kinds, 2)), Bits(_mm256_slli_epi16(kinds, 6)),
            Bits(_mm256_slli_epi16(kinds, 5)), Bits(_mm256_slli_epi16(kinds, 4)),
            Quotes ? Bits(_mm256_slli_epi16(kinds, 3)) : 0};
}

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline __m256i Splat(char byte)
{
    return _mm256_set1_epi8(byte);
}

/// The constants that the usual line's way is read with. Where every line of a block is read in one loop, they are
/// made once before it and kept out of the compiler's sight, with Hide: else each was built again from a general
/// register at every line, three instructions for each.
struct UsualConstants {
    __m256i zero;
    __m256i nine;
    __m256i minus;
    __m256i point;
    __m128i half;
    __m128i one;
    __m128i beyond;
};

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline UsualConstants MakeUsualConstants(FailsTable table)
{
    return {Splat('0'),
            Splat(9),
            Splat('-' - '0'),
            Splat('.' - '0'),
            _mm_set1_epi32(5'000'000),
            _mm_set1_epi32(1),
            _mm_set1_epi32(static_cast<int>(table.size() - 1))};
}

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline void Hide(UsualConstants& constants)
{
    asm("" : "+x"(constants.zero), "+x"(constants.nine), "+x"(constants.minus), "+x"(constants.point));
    asm("" : "+x"(constants.half), "+x"(constants.one), "+x"(constants.beyond));
}

/// 0xFF for each byte that, with '0' taken away, is no digit.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline __m256i NotDigits(__m256i values, __m256i nine)
{
    return _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(values, nine), values), Splat(-1));
}

/// The eight bytes at each of four places, as one vector.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline __m256i Quads(const char* a, const char* b, const char* c,
                                                                          const char* d)
{
    const __m128i low =
        _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)), static_cast<long long>(Word(b)), 1);
    const __m128i high =
        _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)), static_cast<long long>(Word(d)), 1);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

/// The first UsualLineBytes bytes of a line of 16 bytes or more, zeros past its end; nothing is read past its last
/// byte.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline __m256i FirstBytes(const char* data, std::size_t size)
{
    if (size >= 32)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16));
    // Byte 16 + k of the line is byte k + 32 - size of the last sixteen; an index of 16 or more, moved to 0x80 or more,
    // gives a zero.
    const __m128i at = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                    _mm_set1_epi8(static_cast<char>(32 - size)));
    const __m128i high = _mm_shuffle_epi8(last, _mm_adds_epu8(at, _mm_set1_epi8(0x70)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

/// Fields 1 to 4 of the usual line, found in its first UsualLineBytes bytes: an array ID, then four numbers of digits,
/// a sign and at most one decimal point, with no quote anywhere. False, with `record` of no use, for any other line.
/// Every line of a big file comes through here, so its bytes are sorted into separators, digits, points and signs all
/// at once, the fields are found and checked in those bits, all four together, and the digits of all four numbers
/// are added up together in one vector. `QuoteFree`: the line is known to hold none.
/// What the usual line's way made of a line.
enum class UsualRead { Read, Other, Declined };

/// `InPlace`: `bytes` are the line's first UsualLineBytes bytes as they lie, whatever follows its end, and a number's
/// eight bytes are read where they lie too, which needs eight bytes before the line and UsualLineBytes + 8 from its
/// start; a line whose fourth number runs to its very end is declined, as the bytes after it might carry its digits
/// on. Else `bytes` are zeros past the line's end, and they are read from a copy between zeros.
/// The four numbers of a usual line, rounded, and for each the entry of FoldedReader's table that holds the parts it
/// fails.
struct UsualNumbers {
    __m128i values;
    __m128i looked;
};

template <bool QuoteFree, bool InPlace = false>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline UsualRead
ReadUsualNumbers(std::string_view line, __m256i bytes, UsualNumbers& numbers, const UsualConstants& k)
{
    static_assert(UsualLineBytes == 32);
    const std::size_t size = line.size();
    const auto seen = static_cast<unsigned>(std::min<std::size_t>(size, UsualLineBytes));
    // The bytes seen, between eight zeros before and eight after: a number's eight bytes are read from there.
    [[maybe_unused]] char held[InPlace ? 1 : 8 + UsualLineBytes + 8];
    const char* seenBytes = line.data();
    if constexpr (!InPlace) {
        std::memset(held, 0, 8);
        std::memset(held + 8 + UsualLineBytes, 0, 8);
        seenBytes = held + 8;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(held + 8), bytes);
    }
    const ByteKinds kinds = KindsOf<!QuoteFree>(bytes);

    // Where the bytes seen end, a field ends too.
    const std::uint64_t separators = kinds.separators | ~std::uint64_t{0} << seen;
    const std::uint64_t starts = ~separators & (separators << 1 | 1);
    // The first separator after each field.
    std::uint64_t ends = separators & ~separators << 1;
    // Field 0 is the array ID, whatever its bytes.
    const std::uint64_t next = starts & (starts - 1);
    ends &= ends - 1;
    std::uint64_t fourth = ends & (ends - 1);
    fourth &= fourth - 1;
    fourth &= fourth - 1;
    const auto last = static_cast<unsigned>(std::countr_zero(fourth));
    // Field 4 must end in the bytes seen, before the first byte not seen: a line with fewer fields has none.
    if (last > seen || (last == seen && seen < size))
        return UsualRead::Other;
    if (InPlace && last == size)
        return UsualRead::Declined;
    // From the start of field 1 to the end of field 4.
    const std::uint64_t fields = (std::uint64_t{1} << last) - (next & -next);
    // In place, the bytes past the line's end are whatever follows it; none of them counts, as field 4 ends before.
    const std::uint64_t digits = kinds.digits;
    const std::uint64_t points = kinds.points & fields;
    const std::uint64_t minus = kinds.minus & fields;
    // Bit i: bytes i to i + 7 are digits.
    std::uint64_t eight = digits & digits >> 1;
    eight &= eight >> 2;
    eight &= eight >> 4;
    // Only digits, a sign that starts a field and is followed by a digit, and points between two digits; no more than
    // eight digits in a row, seven after a sign or a point, so that the eight bytes that end each group of digits
    // hold the byte before it; no second point: the carry that runs through the digits after a point comes out at the
    // next byte that is not a digit.
    std::uint64_t other = (fields & ~(separators | digits | points | minus)) | (minus & ~starts) |
                          (minus & ~(digits >> 1)) | (points & ~(digits << 1)) | (points & ~(digits >> 1)) |
                          (fields & eight & digits >> 8) | ((points | minus) & eight >> 1) |
                          ((digits + (points << 1)) & points);
    if (!QuoteFree)
        other |= kinds.quotes;
    if (other != 0)
        return UsualRead::Other;
    if (!QuoteFree && size > seen && HasQuote(line.data() + seen, line.data() + size))
        return UsualRead::Other;

    // Each number as two groups of digits: the eight bytes that end at its whole part's end, the digits at their end,
    // and the eight from its point, or from its end where it has none, the fraction's digits after the point; so the
    // fraction reads as seven decimals. The whole part ends at the field's point, or at its end where no carry
    // through the digits after a point comes out.
    const std::uint64_t fieldEnds = ends & ((std::uint64_t{2} << last) - 1);
    std::uint64_t wholeEnds = points | (fieldEnds & ~(digits + (points << 1)));
    std::array<const char*, 4> wholes{};
    std::array<const char*, 4> fractions{};
#pragma GCC unroll 4
    for (std::size_t field = 0; field < 4; ++field) {
        const auto wholeEnd = static_cast<unsigned>(std::countr_zero(wholeEnds));
        wholeEnds &= wholeEnds - 1;
        wholes[field] = seenBytes + wholeEnd - 8;
        fractions[field] = seenBytes + wholeEnd;
    }
    const __m256i wholeBytes = _mm256_sub_epi8(Quads(wholes[0], wholes[1], wholes[2], wholes[3]), k.zero);
    const __m256i fractionBytes =
        _mm256_sub_epi8(Quads(fractions[0], fractions[1], fractions[2], fractions[3]), k.zero);
    // The digits of each group are those that no other byte comes between them and its end, or its point.
    const __m256i firstByte = _mm256_set1_epi64x(0xFF);
    __m256i cut = NotDigits(wholeBytes, k.nine);
    cut = _mm256_or_si256(cut, _mm256_srli_epi64(cut, 8));
    cut = _mm256_or_si256(cut, _mm256_srli_epi64(cut, 16));
    cut = _mm256_or_si256(cut, _mm256_srli_epi64(cut, 32));
    const __m256i wholeDigits = _mm256_andnot_si256(cut, wholeBytes);
    // A number is negative where the byte before its digits is its sign.
    const __m256i signs = _mm256_cmpeq_epi64(
        _mm256_and_si256(_mm256_andnot_si256(_mm256_srli_epi64(cut, 8), cut), _mm256_cmpeq_epi8(wholeBytes, k.minus)),
        _mm256_setzero_si256());
    const __m128i positive =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(signs, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    cut = _mm256_andnot_si256(_mm256_and_si256(_mm256_cmpeq_epi8(fractionBytes, k.point), firstByte),
                              NotDigits(fractionBytes, k.nine));
    cut = _mm256_or_si256(cut, _mm256_slli_epi64(cut, 8));
    cut = _mm256_or_si256(cut, _mm256_slli_epi64(cut, 16));
    cut = _mm256_or_si256(cut, _mm256_slli_epi64(cut, 32));
    const __m256i fractionDigits = _mm256_andnot_si256(_mm256_or_si256(cut, firstByte), fractionBytes);
    // Digits to pairs, pairs to fours, fours to eights: [whole 0, 1, fraction 0, 1 | whole 2, 3, fraction 2, 3].
    const __m256i pairs = _mm256_set1_epi16(0x010A);
    const __m256i fours = _mm256_set1_epi32(0x00010064);
    const __m256i eights = _mm256_set1_epi32(0x00012710);
    const __m256i sums =
        _mm256_madd_epi16(_mm256_packus_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(wholeDigits, pairs), fours),
                                              _mm256_madd_epi16(_mm256_maddubs_epi16(fractionDigits, pairs), fours)),
                          eights);
    const __m128i low = _mm256_castsi256_si128(sums);
    const __m128i high = _mm256_extracti128_si256(sums, 1);
    const __m128i whole = _mm_unpacklo_epi64(low, high);
    const __m128i fraction = _mm_unpackhi_epi64(low, high);
    // Halves to even, as the value reader's double of these digits rounds.
    const __m128i half = k.half;
    const __m128i one = k.one;
    const __m128i up =
        _mm_or_si128(_mm_cmpgt_epi32(fraction, half),
                     _mm_and_si128(_mm_cmpeq_epi32(fraction, half), _mm_cmpeq_epi32(_mm_and_si128(whole, one), one)));
    const __m128i sign = _mm_xor_si128(positive, _mm_set1_epi32(-1));
    const __m128i values = _mm_sub_epi32(_mm_xor_si128(_mm_sub_epi32(whole, up), sign), sign);
    numbers.values = values;
    // A number that is negative, not whole or beyond the table looks up the entry past it, which fails every part.
    const __m128i beyond = k.beyond;
    numbers.looked =
        _mm_blendv_epi8(beyond, _mm_min_epu32(values, beyond), _mm_cmpeq_epi32(fraction, _mm_setzero_si128()));
    return UsualRead::Read;
}

/// The same into `record`.
template <bool QuoteFree, bool InPlace = false>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline UsualRead
ReadUsualBytes(std::string_view line, __m256i bytes, TestedRecord& record, FailsTable table)
{
    UsualNumbers numbers;
    const UsualRead read = ReadUsualNumbers<QuoteFree, InPlace>(line, bytes, numbers, MakeUsualConstants(table));
    if (read != UsualRead::Read)
        return read;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(record.rounded.data()), _mm256_cvtepi32_epi64(numbers.values));
    const __m128i looked = numbers.looked;
    const std::uint32_t fails = PartBytes[table[static_cast<std::uint32_t>(_mm_cvtsi128_si32(looked))]] << 1 |
                                PartBytes[table[static_cast<std::uint32_t>(_mm_extract_epi32(looked, 1))]] << 2 |
                                PartBytes[table[static_cast<std::uint32_t>(_mm_extract_epi32(looked, 2))]] << 3 |
                                PartBytes[table[static_cast<std::uint32_t>(_mm_extract_epi32(looked, 3))]] << 4;
    record.fails = fails;
    record.counted = 0xF;
    return UsualRead::Read;
}

/// A line shorter than 16 bytes, from a copy.
template <bool QuoteFree>
[[gnu::target("avx2,bmi,bmi2"), gnu::noinline]] bool ReadShortLine(std::string_view line, TestedRecord& record,
                                                                   FailsTable table)
{
    alignas(32) char copy[32] = {};
    std::memcpy(copy, line.data(), line.size());
    return ReadUsualBytes<QuoteFree>(line, _mm256_load_si256(reinterpret_cast<const __m256i*>(copy)), record, table) ==
           UsualRead::Read;
}

template <bool QuoteFree>
[[gnu::target("avx2,bmi,bmi2")]] bool ReadUsualLine(std::string_view line, TestedRecord& record, FailsTable table,
                                                    int year)
{
    if (line.size() >= 16
            ? ReadUsualBytes<QuoteFree>(line, FirstBytes(line.data(), line.size()), record, table) == UsualRead::Read
            : !line.empty() && ReadShortLine<QuoteFree>(line, record, table))
        return true;
    return ReadOtherLine(line, record, QuoteFree, table, year);
}

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline __m256i Tenfold(__m256i x)
{
    return _mm256_add_epi64(_mm256_slli_epi64(x, 3), _mm256_slli_epi64(x, 1));
}

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline __m256i Max64(__m256i a, __m256i b)
{
    return _mm256_blendv_epi8(b, a, _mm256_cmpgt_epi64(a, b));
}

/// The parts failed by two fields, four bits each, the first lowest, as TestedRecord::fails has them: fields 1 and 2
/// in the first table, 3 and 4 in the second.
constexpr auto SpreadParts = [] {
    std::array<std::array<std::uint32_t, 256>, 2> tables{};
    for (std::size_t half = 0; half < 2; ++half)
        for (std::uint32_t parts = 0; parts < 256; ++parts)
            tables[half][parts] = PartBytes[parts & 0xF] << (2 * half + 1) | PartBytes[parts >> 4] << (2 * half + 2);
    return tables;
}();

/// What became of a line that the usual line's way does not take, given to the folding's other ways.
enum class UsualTaken { Not, Taken, Stop };

/// What FoldUsualRuns keeps of the stretch it folds, between its lines.
struct UsualFold {
    /// Fields 1 to 4 of the last record and their changes; the peaks of pairs 0 to 3, and of pairs 3 to 6, as they
    /// were and as they are.
    __m256i last;
    __m256i changes;
    __m256i lowPeaksBefore;
    __m256i highPeaksBefore;
    __m256i lowPeaks;
    __m256i highPeaks;
    /// The parts failed, four bits for each field, the first lowest.
    std::uint32_t parts;
    std::int64_t count;
    std::int64_t lastStart;
    std::int64_t lastEnd;
};

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline __m256i* Lanes(std::int64_t* values)
{
    return reinterpret_cast<__m256i*>(values);
}

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline void LoadFold(UsualFold& fold, TimeStretch& stretch)
{
    fold.last = _mm256_loadu_si256(Lanes(&stretch.last[1]));
    fold.changes = _mm256_loadu_si256(Lanes(&stretch.changes[1]));
    fold.lowPeaksBefore = _mm256_loadu_si256(Lanes(&stretch.peaks[0]));
    fold.highPeaksBefore = _mm256_loadu_si256(Lanes(&stretch.peaks[3]));
    fold.lowPeaks = fold.lowPeaksBefore;
    fold.highPeaks = fold.highPeaksBefore;
    fold.parts = 0;
    fold.count = stretch.count;
    fold.lastStart = stretch.lastStart;
    fold.lastEnd = stretch.lastEnd;
}

[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline void StoreFold(const UsualFold& fold, TimeStretch& stretch)
{
    _mm256_storeu_si256(Lanes(&stretch.last[1]), fold.last);
    _mm256_storeu_si256(Lanes(&stretch.changes[1]), fold.changes);
    // Only the pairs followed here are written, the high ones first: pair 3 is in both.
    _mm256_storeu_si256(Lanes(&stretch.peaks[3]), _mm256_blend_epi32(fold.highPeaksBefore, fold.highPeaks, 0xF0));
    _mm256_storeu_si256(Lanes(&stretch.peaks[0]), _mm256_blend_epi32(fold.lowPeaksBefore, fold.lowPeaks, 0xFC));
    stretch.count = fold.count;
    stretch.lastStart = fold.lastStart;
    stretch.lastEnd = fold.lastEnd;
    stretch.fails |= SpreadParts[0][fold.parts & 0xFF] | SpreadParts[1][fold.parts >> 8];
}

/// Folds the lines from `line` on, up to `last`, after which the next line begins at `end`, as long as each is a
/// usual line that lies in `block`, which begins at file offset `blockStart` and holds no quote, far enough from its
/// ends to be read in place; returns the first line not folded. `arrays` gives the stretch of a line's array as a
/// new array's line comes, with `Enter(line)`, or null where it is not to be folded here; `Passes(line)` says whether
/// the lines of that array that come now are passed over then, which it is told with `Passed(count)`, false where
/// no more lines are to be folded; and it is told with `Leave(count)` how many lines were folded of an array. A line
/// that the usual line's way does not take goes to `Unusual(line, next)`, which may take it the other ways. Where
/// `Arrays::EndFollows()`, `end` is the start of `*last`, which is read as the line after those before it.
template <typename Arrays>
[[gnu::target("avx2,bmi,bmi2")]] const ScannedLine*
FoldUsualRuns(const ScannedLine* line, const ScannedLine* last, std::int64_t end, std::string_view block,
              std::int64_t blockStart, FailsTable table, Arrays& arrays)
{
    // The lines with eight bytes before them in the block, and UsualLineBytes + 8 from their start.
    const std::int64_t lowest = blockStart + 8;
    const std::int64_t highest =
        blockStart + static_cast<std::int64_t>(block.size()) - static_cast<std::int64_t>(UsualLineBytes + 8);
    TimeStretch* stretch = nullptr;
    int arrayId = 0;
    UsualFold fold{};
    std::int64_t entered = 0;
    UsualConstants constants = MakeUsualConstants(table);
    Hide(constants);
    for (; line < last; ++line) {
        if (!stretch || line->arrayId != arrayId) {
            if (stretch) {
                StoreFold(fold, *stretch);
                arrays.Leave(fold.count - entered);
            }
            stretch = arrays.Enter(*line);
            if (!stretch) {
                if (!arrays.Passes(*line))
                    return line;
                const ScannedLine* to = line + 1;
                while (to < last && to->arrayId == line->arrayId)
                    ++to;
                if (!arrays.Passed(to - line))
                    return to;
                line = to - 1;
                continue;
            }
            arrayId = line->arrayId;
            LoadFold(fold, *stretch);
            entered = fold.count;
        }
        const std::int64_t start = line->start;
        const std::int64_t next = Arrays::EndFollows() || line + 1 < last ? line[1].start : end;
        if (start < lowest || start > highest)
            break;
        const char* const bytes = block.data() + (start - blockStart);
        UsualNumbers numbers;
        const UsualRead read = ReadUsualNumbers<true, true>(
            std::string_view(bytes, static_cast<std::size_t>(next - start)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)), numbers, constants);
        if (read != UsualRead::Read) {
            if (read != UsualRead::Other)
                break;
            // The stretch as it stands, for the other ways to end or go on with.
            StoreFold(fold, *stretch);
            arrays.Leave(fold.count - entered);
            const UsualTaken taken = arrays.Unusual(*line, next);
            // Stored already: nothing is left to store.
            if (taken == UsualTaken::Not)
                return line;
            stretch = nullptr;
            if (taken == UsualTaken::Stop)
                return line + 1;
            continue;
        }
        // Below the table's size, each fits in 16 bits.
        const auto looked =
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi32(numbers.looked, numbers.looked)));
        fold.parts |= std::uint32_t{table[looked & 0xFFFF]} | std::uint32_t{table[looked >> 16 & 0xFFFF]} << 4 |
                      std::uint32_t{table[looked >> 32 & 0xFFFF]} << 8 | std::uint32_t{table[looked >> 48]} << 12;
        const __m256i values = _mm256_cvtepi32_epi64(numbers.values);
        if (fold.count == 0) {
            stretch->firstStart = start;
            stretch->fails = 0;
            _mm256_storeu_si256(Lanes(&stretch->first[1]), values);
            fold.changes = _mm256_setzero_si256();
            fold.lowPeaks = _mm256_setzero_si256();
            fold.highPeaks = _mm256_setzero_si256();
        } else {
            const __m256i change = _mm256_sub_epi64(values, fold.last);
            const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), change);
            const __m256i changes =
                _mm256_add_epi64(fold.changes, _mm256_sub_epi64(_mm256_xor_si256(change, negative), negative));
            fold.changes = changes;
            // Lanes 1 to 3: pairs (2, 1), (3, 2) and (4, 3); lanes 2 and 3: pairs (3, 1) and (4, 2).
            fold.lowPeaks =
                Max64(fold.lowPeaks, _mm256_sub_epi64(changes, Tenfold(_mm256_permute4x64_epi64(changes, 0x90))));
            fold.highPeaks =
                Max64(fold.highPeaks, _mm256_sub_epi64(changes, Tenfold(_mm256_permute4x64_epi64(changes, 0x40))));
        }
        fold.last = values;
        fold.lastStart = start;
        fold.lastEnd = next;
        ++fold.count;
    }
    if (stretch) {
        StoreFold(fold, *stretch);
        arrays.Leave(fold.count - entered);
    }
    return line;
}

/// The one stretch that FoldedReader::FoldUsual folds into.
struct OneStretch {
    static constexpr bool EndFollows() { return false; }
    TimeStretch* Enter(const ScannedLine&) { return &stretch; }
    bool Passes(const ScannedLine&) { return false; }
    bool Passed(std::int64_t) { return true; }
    UsualTaken Unusual(const ScannedLine&, std::int64_t) { return UsualTaken::Not; }

    void Leave(std::int64_t) {}
    TimeStretch& stretch;
};

/// The same for a line known to hold no quote, with eight bytes before it and UsualLineBytes + 8 from its start
/// that may be read: they are read where they lie, rather than from a copy.
[[gnu::target("avx2,bmi,bmi2")]] bool ReadUsualLineInPlace(std::string_view line, TestedRecord& record,
                                                           FailsTable table, int year)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line.data()));
    switch (ReadUsualBytes<true, true>(line, bytes, record, table)) {
    case UsualRead::Read: return true;
    case UsualRead::Other: return ReadOtherLine(line, record, true, table, year);
    case UsualRead::Declined: break;
    }
    return ReadUsualLine<true>(line, record, table, year);
}
#endif

} // namespace

FoldedReader::FoldedReader(int year, bool wide) : year_(year)
{
#if defined(__x86_64__) && defined(__GNUC__)
    wide_ = wide && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
    (void)wide;
#endif
    for (std::size_t v = 0; v < fails_.size(); ++v) {
        TestedRecord record;
        TestField(record, 1, static_cast<std::int64_t>(v), true, year);
        // Bit 8 x part + 1 of the record, bit part of the table.
        std::uint8_t parts = 0;
        for (int part = 0; part < 4; ++part)
            parts |= static_cast<std::uint8_t>((record.fails >> (8 * part + 1) & 1) << part);
        fails_[v] = parts;
    }
    // The entry past the whole numbers the tests may pass, which the usual line's way looks up for any other.
    fails_.back() = 0xF;
}

std::optional<TestedRecord> FoldedReader::Read(std::string_view line) const
{
    TestedRecord record;
    if (Read(line, record))
        return record;
    return std::nullopt;
}

bool FoldedReader::Read(std::string_view line, TestedRecord& record, bool quoteFree) const
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide_)
        return quoteFree ? ReadUsualLine<true>(line, record, fails_, year_)
                         : ReadUsualLine<false>(line, record, fails_, year_);
#endif
    return ReadOtherLine(line, record, quoteFree, fails_, year_);
}

std::size_t FoldedReader::FoldUsual(std::span<const ScannedLine> run, std::size_t from, std::int64_t end,
                                    std::string_view block, std::int64_t blockStart, TimeStretch& stretch) const
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide_) {
        OneStretch one{stretch};
        return static_cast<std::size_t>(
            FoldUsualRuns(run.data() + from, run.data() + run.size(), end, block, blockStart, fails_, one) -
            run.data());
    }
#endif
    (void)run;
    (void)end;
    (void)block;
    (void)blockStart;
    (void)stretch;
    return from;
}

bool FoldedReader::ReadUnusual(std::string_view line, TestedRecord& record, bool quoteFree) const
{
    return ReadOtherLine(line, record, quoteFree, fails_, year_);
}

bool FoldedReader::Read(std::string_view line, std::string_view around, TestedRecord& record, bool quoteFree) const
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Compared as addresses: `around` may be empty, with no bytes at all.
    const auto at = reinterpret_cast<std::uintptr_t>(line.data());
    const auto from = reinterpret_cast<std::uintptr_t>(around.data());
    if (wide_ && quoteFree && at >= from + 8 && at + UsualLineBytes + 8 <= from + around.size())
        return ReadUsualLineInPlace(line, record, fails_, year_);
#endif
    (void)around;
    return Read(line, record, quoteFree);
}

namespace {

/// The bytes of a line as the folding finds them: `known` is false where they were too many to keep.
struct LineBytes {
    std::string_view bytes;
    bool known;
    /// They are known to hold no quote.
    bool quoteFree;
    /// Bytes around them that may be read too, or none.
    std::string_view around = {};
    /// They are known not to be the usual line.
    bool unusual = false;
};

} // namespace

struct StretchBuilder::Guess {
    /// The records that the first segment holds of an array, that are tested at most.
    static constexpr std::size_t MostRecords = 2048;

    explicit Guess(int arrayId) : info(lock, arrayId) {}
    IndexLock lock;
    ArrayInfo info;
    /// The record being tested: the guess takes them one at a time, and keeps none.
    TestedRecords record;
    std::size_t tested = 0;
};

StretchBuilder::StretchBuilder(int year, TimeSummaries* shared) : reader_(year), shared_(shared) {}

StretchBuilder::~StretchBuilder() = default;

void StretchBuilder::Begin(bool first)
{
    guessing_ = first && shared_;
    folding_ = true;
    end_ = -1;
    misses_ = 0;
    freeings_ = 0;
    for (Slot& slot : slots_)
        slot.guess.reset();
    used_ = 0;
    lastSlot_ = 0;
    otherSlot_ = 0;
    pending_.reset();
    carry_.clear();
    // Nothing before the segment is kept.
    carryLost_ = true;
    carryFrom_ = 0;
    done_.clear();
}

void StretchBuilder::SetEnd(std::int64_t end)
{
    end_ = end;
}

void StretchBuilder::Add(std::string_view block, std::int64_t blockStart, std::span<const ScannedLine> lines)
{
    if (!folding_) {
        if (!Resumes(lines))
            return;
        // A long run of one array or a few after the many: they are folded again from this block.
        folding_ = true;
        misses_ = 0;
        freeings_ = 0;
        carryLost_ = true;
    }
    const std::int64_t blockEnd = blockStart + static_cast<std::int64_t>(block.size());
    // The bytes [from, to) of the file, from this block or from what was kept of those before it.
    const auto carried = [&](std::int64_t from, std::int64_t to) -> std::optional<std::string_view> {
        if (from >= blockStart)
            return block.substr(static_cast<std::size_t>(from - blockStart), static_cast<std::size_t>(to - from));
        if (carryLost_ || from < carryFrom_)
            return std::nullopt;
        const std::int64_t have = carryFrom_ + static_cast<std::int64_t>(carry_.size());
        if (to > have) {
            if (to - carryFrom_ > static_cast<std::int64_t>(LongestCarried))
                return std::nullopt;
            carry_.append(
                block.substr(static_cast<std::size_t>(have - blockStart), static_cast<std::size_t>(to - have)));
        }
        return std::string_view(carry_).substr(static_cast<std::size_t>(from - carryFrom_),
                                               static_cast<std::size_t>(to - from));
    };
    const std::size_t size = lines.size();
    std::size_t i = 0;
    if (!pending_ && size > 0)
        pending_ = lines[i++];
    // Lines begun in a block before hold bytes that were carried, and that were not searched for a quote.
    while (folding_ && pending_ && pending_->start < blockStart && i < size) {
        Take(&*pending_, 1, lines[i].start, [&](std::int64_t from, std::int64_t to) {
            const std::optional<std::string_view> bytes = carried(from, to);
            return LineBytes{bytes.value_or(std::string_view()), bytes.has_value(), false};
        });
        // A stop leaves no line pending: the one it came at is not taken up with the folding.
        if (!folding_)
            break;
        pending_ = lines[i++];
    }
    if (folding_ && i < size) {
        // From here on every line lies in the block, which is searched for a quote once, in place of each line: the
        // usual file holds none. The lines are taken a run of one array at a time.
        const bool quoteFree = std::memchr(block.data(), '"', block.size()) == nullptr;
        const auto inBlock = [&](std::int64_t from, std::int64_t to) {
            return LineBytes{
                block.substr(static_cast<std::size_t>(from - blockStart), static_cast<std::size_t>(to - from)), true,
                quoteFree, block};
        };
        const QuoteFreeBlock bytes{block, blockStart};
        const QuoteFreeBlock* const free = quoteFree ? &bytes : nullptr;
        Take(&*pending_, 1, lines[i].start, inBlock, free);
        const ScannedLine* const last = lines.data() + size - 1;
#if defined(__x86_64__) && defined(__GNUC__)
        // The usual lines of the arrays being folded go at once, whichever array each is of; a run of another array,
        // and a line of another shape, go the way of each run.
        struct Followed {
            // The line after those folded: `last`, which the folding is given.
            static constexpr bool EndFollows() { return true; }
            StretchBuilder& builder;
            const decltype(inBlock)& bytesOf;
            Slot* slot = nullptr;
            TimeStretch* Enter(const ScannedLine& line)
            {
                slot = builder.SlotOf(line);
                if (!slot || slot->guess)
                    return nullptr;
                builder.misses_ = 0;
                return slot->settled || slot->idle ? nullptr : &slot->stretch;
            }
            // The lines of an array that is settled, or given up for the segment, are passed over: what they count
            // to matters no more. Those of an array that finds no slot are missed, as in Take.
            bool Passes(const ScannedLine&) const { return !slot || (!slot->guess && (slot->settled || slot->idle)); }
            bool Passed(std::int64_t count)
            {
                if (!slot)
                    builder.Missed(static_cast<std::size_t>(count));
                return builder.folding_;
            }
            // A line that the usual way has turned down goes on its own to the other ways, not to it again.
            UsualTaken Unusual(const ScannedLine& line, std::int64_t next)
            {
                builder.Take(&line, 1, next, [&](std::int64_t from, std::int64_t to) {
                    LineBytes bytes = bytesOf(from, to);
                    bytes.unusual = true;
                    return bytes;
                });
                return builder.folding_ ? UsualTaken::Taken : UsualTaken::Stop;
            }
            void Leave(std::int64_t count)
            {
                slot->seen += count;
                if (count > 0)
                    slot->failures = 0;
            }
        };
        Followed followed{*this, inBlock};
        const bool together = quoteFree && reader_.wide_;
#endif
        for (const ScannedLine* run = lines.data() + i; folding_ && run < last;) {
#if defined(__x86_64__) && defined(__GNUC__)
            if (together) {
                run = FoldUsualRuns(run, last, last->start, block, blockStart, reader_.fails_, followed);
                // A run missed, or a line taken the other ways, may have stopped the folding of the segment.
                if (!folding_ || run == last)
                    break;
            }
#endif
            const ScannedLine* to = run + 1;
            while (to < last && to->arrayId == run->arrayId)
                ++to;
            Take(run, static_cast<std::size_t>(to - run), to->start, inBlock, free);
            run = to;
        }
        if (folding_)
            pending_ = *last;
    }
    if (!folding_)
        return;
    if (end_ >= 0)
        LookOver(blockEnd);
    if (!folding_ || !pending_)
        return;
    // What the last line holds of this block and those before it, kept for when its end is known.
    const std::int64_t from = pending_->start;
    if (from >= blockStart) {
        carry_.assign(block.substr(static_cast<std::size_t>(from - blockStart)));
        carryLost_ = false;
    } else if (!carryLost_ && from >= carryFrom_) {
        // Kept from the blocks before, up to this one's start at least.
        carry_.erase(0, static_cast<std::size_t>(from - carryFrom_));
        const std::int64_t have = from + static_cast<std::int64_t>(carry_.size());
        if (have < blockEnd)
            carry_.append(block.substr(static_cast<std::size_t>(have - blockStart)));
    } else {
        carryLost_ = true;
    }
    carryFrom_ = from;
    if (carry_.size() > LongestCarried) {
        carry_.clear();
        carryLost_ = true;
    }
}

std::vector<TimeStretch> StretchBuilder::Finish()
{
    if (folding_ && pending_) {
        const ScannedLine line = *pending_;
        const bool kept = !carryLost_ && carryFrom_ == line.start;
        Take(&line, 1, line.start + static_cast<std::int64_t>(carry_.size()),
             [&](std::int64_t, std::int64_t) { return LineBytes{carry_, kept, false}; });
    }
    pending_.reset();
    for (std::size_t i = 0; i < Slots; ++i)
        if (Used(i))
            Close(slots_[i]);
    std::sort(done_.begin(), done_.end(),
              [](const TimeStretch& a, const TimeStretch& b) { return a.firstStart < b.firstStart; });
    return std::move(done_);
}

StretchBuilder::Slot* StretchBuilder::SearchSlot(const ScannedLine& line)
{
    // All the IDs at once, where a line that finds none costs no more than one that does.
    unsigned same = 0;
#ifdef __SSE2__
    const __m128i id = _mm_set1_epi32(line.arrayId);
    for (std::size_t group = 0; group < Slots; group += 4) {
        __m128i four;
        std::memcpy(&four, ids_.data() + group, sizeof four);
        same |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, id)))) << group;
    }
#else
    for (std::size_t i = 0; i < Slots; ++i)
        same |= static_cast<unsigned>(ids_[i] == line.arrayId) << i;
#endif
    same &= used_;
    otherSlot_ = lastSlot_;
    if (same != 0) {
        lastSlot_ = static_cast<std::size_t>(std::countr_zero(same));
        return &slots_[lastSlot_];
    }
    const unsigned free = ~used_ & AllSlots;
    if (free == 0)
        return nullptr;
    lastSlot_ = static_cast<std::size_t>(std::countr_zero(free));
    used_ |= 1u << lastSlot_;
    ids_[lastSlot_] = line.arrayId;
    Slot& slot = slots_[lastSlot_];
    slot.stretch = TimeStretch{};
    slot.stretch.arrayId = line.arrayId;
    slot.stretch.year = reader_.Year();
    slot.settled = shared_ && shared_->Settled(line.arrayId);
    slot.idle = false;
    slot.failures = 0;
    slot.seen = 0;
    slot.since = line.start;
    slot.guess.reset();
    if (guessing_ && !slot.settled)
        slot.guess = std::make_unique<Guess>(line.arrayId);
    return &slot;
}

template <typename BytesOf>
void StretchBuilder::Take(const ScannedLine* run, std::size_t count, std::int64_t end, BytesOf bytesOf,
                          const QuoteFreeBlock* block)
{
    Slot* const found = SlotOf(*run);
    if (!found) {
        Missed(count);
        return;
    }
    misses_ = 0;
    Slot& slot = *found;
    slot.seen += static_cast<std::int64_t>(count);
    // Most arrays settle on their 101st record, and the check reads no stretch of them: what they cost here is a
    // look-up a run.
    if (slot.settled || slot.idle)
        return;
    // |value| < Widest, in one comparison.
    const auto narrow = [](std::int64_t value) {
        return static_cast<std::uint64_t>(value) + (Widest - 1) < static_cast<std::uint64_t>(2 * Widest - 1);
    };
    TimeStretch& stretch = slot.stretch;
    for (std::size_t k = 0; k < count; ++k) {
        // The usual lines all at once, where no guess needs their records; the others one at a time.
        if (block && !slot.guess) {
            const std::size_t folded = reader_.FoldUsual({run, count}, k, end, block->bytes, block->start, stretch);
            if (folded != k) {
                slot.failures = 0;
                k = folded;
                if (k == count)
                    break;
            }
        }
        const ScannedLine& line = run[k];
        const std::int64_t next = k + 1 < count ? run[k + 1].start : end;
        const LineBytes bytes = bytesOf(line.start, next);
        TestedRecord read;
        const TestedRecord* record =
            bytes.known && (bytes.unusual ? reader_.ReadUnusual(bytes.bytes, read, bytes.quoteFree)
                                          : reader_.Read(bytes.bytes, bytes.around, read, bytes.quoteFree))
                ? &read
                : nullptr;
        if (slot.guess) {
            Guessed(slot, record);
            if (slot.settled)
                return;
            // The check tests an array's first records one by one whatever a stretch holds, and the one after them,
            // which may settle it: its first stretch begins after those, and the check reads no more of the segment.
            if (slot.guess && slot.guess->tested <= static_cast<std::size_t>(ArrayInfo::TestedOneByOne + 1))
                continue;
        }
        if (!record || record->counted != 0xF ||
            !(narrow(record->rounded[0]) & narrow(record->rounded[1]) & narrow(record->rounded[2]) &
              narrow(record->rounded[3]))) {
            Close(slot);
            // An array whose lines keep failing is left to the check for the rest of the segment.
            if (++slot.failures >= FailuresInARow && !slot.guess) {
                slot.idle = true;
                return;
            }
            continue;
        }
        slot.failures = 0;
        if (stretch.count == 0) {
            stretch.firstStart = line.start;
            stretch.fails = 0;
            stretch.changes.fill(0);
            stretch.peaks.fill(0);
            for (int n = 1; n <= 4; ++n)
                stretch.first[n] = record->rounded[n - 1];
        } else {
            for (int n = 1; n <= 4; ++n)
                stretch.changes[n] += std::abs(record->rounded[n - 1] - stretch.last[n]);
            // Each pair written out, with its fields known. A pair with field 0, which never changes, peaks where
            // the stretch ends, as the changes only grow: it is written when the stretch is closed.
            const auto peak = [&]<std::size_t P>() {
                constexpr int m = ComparedFields[P][0];
                constexpr int n = ComparedFields[P][1];
                if constexpr (n != 0)
                    stretch.peaks[P] = std::max(stretch.peaks[P], stretch.changes[m] - 10 * stretch.changes[n]);
            };
            [&]<std::size_t... P>(std::index_sequence<P...>) {
                (peak.template operator()<P>(), ...);
            }(std::make_index_sequence<ComparedFields.size()>{});
        }
        for (int n = 1; n <= 4; ++n)
            stretch.last[n] = record->rounded[n - 1];
        stretch.lastStart = line.start;
        stretch.lastEnd = next;
        stretch.fails |= record->fails;
        ++stretch.count;
    }
}

void StretchBuilder::Missed(std::size_t count)
{
    // The slots are all taken: an array that takes one from now on may have had lines before, and its guess would
    // not begin at its first record.
    guessing_ = false;
    misses_ += static_cast<std::int64_t>(count);
    if (misses_ < MissesInARow)
        return;
    // None of the arrays followed has come for many lines: the slots go to those that come now, a few times.
    misses_ = 0;
    if (++freeings_ > MostFreeings) {
        Stop();
        return;
    }
    for (std::size_t i = 0; i < Slots; ++i)
        Free(i);
}

void StretchBuilder::LookOver(std::int64_t at)
{
    if (at >= end_)
        return;
    bool hopeful = false;
    bool full = true;
    for (std::size_t i = 0; i < Slots; ++i) {
        Slot& slot = slots_[i];
        if (!Used(i)) {
            full = false;
            continue;
        }
        if (slot.settled || slot.idle)
            continue;
        // The guess of an array goes on however seldom it comes.
        if (slot.guess) {
            hopeful = true;
            continue;
        }
        const std::int64_t wanted = ShortestStretch - slot.stretch.count;
        // As many lines again as the array had of the bytes since it took the slot, for each as many bytes to come.
        const double coming =
            double(slot.seen) * double(end_ - at) / double(std::max<std::int64_t>(1, at - slot.since));
        if (wanted <= 0 || coming >= double(wanted)) {
            hopeful = true;
            continue;
        }
        Close(slot);
        slot.idle = true;
    }
    // No array followed can make a stretch, and none other can take a slot.
    if (full && !hopeful)
        Stop();
}

bool StretchBuilder::Resumes(std::span<const ScannedLine> lines)
{
    // The first lines of the block tell: where most of them are of the array of one of the two lines before, a
    // stretch may come of them. A line of an array of its own costs this look at a few lines a block.
    const std::size_t looked = std::min<std::size_t>(lines.size(), 64);
    if (looked < 2)
        return false;
    int last = lines[0].arrayId;
    int before = last;
    std::size_t again = 0;
    for (std::size_t i = 1; i < looked; ++i) {
        const int id = lines[i].arrayId;
        again += id == last || id == before ? 1 : 0;
        if (id != last) {
            before = last;
            last = id;
        }
    }
    return 2 * again >= looked;
}

void StretchBuilder::Stop()
{
    for (std::size_t i = 0; i < Slots; ++i)
        Free(i);
    folding_ = false;
    pending_.reset();
    carry_.clear();
    carryLost_ = true;
}

void StretchBuilder::Free(std::size_t i)
{
    if (!Used(i))
        return;
    Close(slots_[i]);
    used_ &= ~(1u << i);
    slots_[i].guess.reset();
}

void StretchBuilder::Guessed(Slot& slot, const TestedRecord* record)
{
    Guess& guess = *slot.guess;
    // A line that the value reader must read ends the guess: it only says where folding is of no use.
    if (!record || guess.tested == Guess::MostRecords) {
        slot.guess.reset();
        return;
    }
    guess.record.Clear();
    guess.record.Add(*record);
    ++guess.tested;
    guess.info.UpdateCandidates(guess.record, 0, 1);
    if (guess.info.Resolved()) {
        shared_->MarkSettled(slot.stretch.arrayId);
        slot.settled = true;
        slot.stretch.count = 0;
        slot.guess.reset();
    }
}

void StretchBuilder::Close(Slot& slot)
{
    if (slot.stretch.count >= ShortestStretch) {
        for (std::size_t p = 0; p < ComparedFields.size(); ++p)
            if (ComparedFields[p][1] == 0)
                slot.stretch.peaks[p] = slot.stretch.changes[ComparedFields[p][0]];
        done_.push_back(slot.stretch);
    }
    slot.stretch.count = 0;
}

// ---- TimeSummaries

void TimeSummaries::Clear()
{
    const std::lock_guard guard(mutex_);
    byArray_.clear();
    settled_.clear();
}

void TimeSummaries::MarkSettled(int arrayId)
{
    const std::lock_guard guard(mutex_);
    settled_.insert(arrayId);
}

bool TimeSummaries::Settled(int arrayId) const
{
    const std::lock_guard guard(mutex_);
    return settled_.contains(arrayId);
}

void TimeSummaries::Add(std::vector<TimeStretch> stretches)
{
    if (stretches.empty())
        return;
    const std::lock_guard guard(mutex_);
    for (const TimeStretch& stretch : stretches)
        byArray_[stretch.arrayId].push_back(stretch);
}

bool TimeSummaries::Empty() const
{
    const std::lock_guard guard(mutex_);
    return byArray_.empty();
}

TimeSummaries::Found TimeSummaries::Find(int arrayId, std::int64_t start) const
{
    const std::lock_guard guard(mutex_);
    const auto array = byArray_.find(arrayId);
    if (array == byArray_.end())
        return {};
    const std::vector<TimeStretch>& stretches = array->second;
    const auto at = std::lower_bound(stretches.begin(), stretches.end(), start,
                                     [](const TimeStretch& stretch, std::int64_t s) { return stretch.firstStart < s; });
    if (at == stretches.end())
        return {};
    if (at->firstStart == start)
        return {*at, -1};
    return {std::nullopt, at->firstStart};
}

} // namespace engine
