// The line ends (CR, LF), double quotes and first-field ends (CR, LF, blank, comma) of a block of a text file, as
// bits found in one pass over it: the many short steps of the line scan between them then cost a shift each.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace engine {

class BlockMasks {
public:
    void Build(std::string_view block)
    {
        size_ = block.size();
        const std::size_t words = (size_ + 63) / 64;
        words_ = words;
        if (ends_.size() < words) {
            ends_.resize(words);
            quotes_.resize(words);
            delimiters_.resize(words);
        }
        std::size_t word = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            word = BuildWide(block.data(), size_ / 64);
#endif
#ifdef __SSE2__
        for (; (word + 1) * 64 <= size_; ++word)
            BuildWord(block.data(), word);
#endif
        for (; word < words; ++word) {
            std::uint64_t ends = 0;
            std::uint64_t quotes = 0;
            std::uint64_t delimiters = 0;
            for (std::size_t i = word * 64; i < std::min(size_, word * 64 + 64); ++i) {
                const char c = block[i];
                const std::uint64_t bit = std::uint64_t{1} << (i - word * 64);
                if (c == '\r' || c == '\n')
                    ends |= bit;
                if (c == '"')
                    quotes |= bit;
                if (c == '\r' || c == '\n' || c == ' ' || c == ',')
                    delimiters |= bit;
            }
            ends_[word] = ends;
            quotes_[word] = quotes;
            delimiters_[word] = delimiters;
        }
        BuildParity(words);
    }

    /// The first CR, LF or double quote at or after `from`, or the end of the block.
    std::size_t Next(std::size_t from) const
    {
        return Find(from, size_, [this](std::size_t word) { return ends_[word] | quotes_[word]; });
    }
    /// The first CR or LF at or after `from`, or the end of the block.
    std::size_t NextLineEnd(std::size_t from) const
    {
        return Find(from, size_, [this](std::size_t word) { return ends_[word]; });
    }
    /// The first CR, LF, blank or comma in [from, end), or `end`.
    std::size_t NextDelimiter(std::size_t from, std::size_t end) const
    {
        return Find(from, end, [this](std::size_t word) { return delimiters_[word]; });
    }
    /// The same, passing over the byte at `skip`.
    std::size_t NextDelimiterSkipping(std::size_t from, std::size_t end, std::size_t skip) const
    {
        const std::size_t skipWord = skip / 64;
        const std::uint64_t keep = ~(std::uint64_t{1} << (skip % 64));
        return Find(from, end, [&](std::size_t word) { return delimiters_[word] & (word == skipWord ? keep : ~0ULL); });
    }
    /// Whether the block holds no double quote.
    bool QuoteFree() const { return quoteFree_; }
    /// For a scan that steps from line to line of a block without a quote, with `from` in the block: the first CR or
    /// LF at or after it, or the first CR, LF, blank or comma, as NextLineEnd and NextDelimiter find them where there
    /// is one; else a place at or past the block's end.
    std::size_t LineEndFrom(std::size_t from) const { return FindFrom(from, ends_); }
    std::size_t DelimiterFrom(std::size_t from) const { return FindFrom(from, delimiters_); }
    /// Whether [from, to) holds an odd number of double quotes.
    bool OddQuotes(std::size_t from, std::size_t to) const
    {
        if (quoteFree_ || from >= to)
            return false;
        return OddBefore(to) != OddBefore(from);
    }

private:
    /// Whether [0, at) holds an odd number of double quotes.
    bool OddBefore(std::size_t at) const
    {
        if (at == 0)
            return false;
        return ((parity_[(at - 1) / 64] >> ((at - 1) % 64)) & 1) != 0;
    }

    /// Each bit of `parity_` tells whether the quotes up to and including its byte are odd in number.
    void BuildParity(std::size_t words)
    {
        if (parity_.size() < words)
            parity_.resize(words);
        std::uint64_t carry = 0;
        quoteFree_ = true;
        for (std::size_t word = 0; word < words; ++word) {
            std::uint64_t bits = quotes_[word];
            if (bits == 0) {
                // Most words hold no quote, and many files none at all.
                parity_[word] = carry;
                continue;
            }
            quoteFree_ = false;
            bits ^= bits << 1;
            bits ^= bits << 2;
            bits ^= bits << 4;
            bits ^= bits << 8;
            bits ^= bits << 16;
            bits ^= bits << 32;
            bits ^= carry;
            parity_[word] = bits;
            carry = (bits >> 63) != 0 ? ~std::uint64_t{0} : 0;
        }
    }

    /// The bits of the words past the block's are those of an earlier block; those past its end in its last word are
    /// zeros.
    std::size_t FindFrom(std::size_t from, const std::vector<std::uint64_t>& words) const
    {
        std::size_t word = from / 64;
        std::uint64_t bits = words[word] & (~std::uint64_t{0} << (from % 64));
        while (bits == 0) {
            if (++word == words_)
                return word * 64;
            bits = words[word];
        }
        return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    }

    template <typename Mask>
    std::size_t Find(std::size_t from, std::size_t end, Mask mask) const
    {
        if (from >= end)
            return end;
        std::size_t word = from / 64;
        std::uint64_t bits = mask(word) & (~std::uint64_t{0} << (from % 64));
        const std::size_t last = (end - 1) / 64;
        while (bits == 0) {
            if (word == last)
                return end;
            bits = mask(++word);
        }
        return std::min(end, word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }

#ifdef __SSE2__
    void BuildWord(const char* data, std::size_t word)
    {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i blank = _mm_set1_epi8(' ');
        const __m128i comma = _mm_set1_epi8(',');
        std::uint64_t ends = 0;
        std::uint64_t quotes = 0;
        std::uint64_t delimiters = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(data + word * 64 + static_cast<std::size_t>(part) * 16));
            const __m128i end = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
            const __m128i delimiter =
                _mm_or_si128(end, _mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, comma)));
            const int shift = part * 16;
            ends |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(end))} << shift;
            quotes |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)))} << shift;
            delimiters |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(delimiter))} << shift;
        }
        ends_[word] = ends;
        quotes_[word] = quotes;
        delimiters_[word] = delimiters;
    }
#endif

#if defined(__x86_64__) && defined(__GNUC__)
    /// The whole words, 32 bytes at a time; returns how many.
    [[gnu::target("avx2")]] std::size_t BuildWide(const char* data, std::size_t words)
    {
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i lf = _mm256_set1_epi8('\n');
        const __m256i quote = _mm256_set1_epi8('"');
        const __m256i blank = _mm256_set1_epi8(' ');
        const __m256i comma = _mm256_set1_epi8(',');
        for (std::size_t word = 0; word < words; ++word) {
            std::uint64_t ends = 0;
            std::uint64_t quotes = 0;
            std::uint64_t delimiters = 0;
            for (int part = 0; part < 2; ++part) {
                const __m256i bytes = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(data + word * 64 + static_cast<std::size_t>(part) * 32));
                const __m256i end = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf));
                const __m256i delimiter = _mm256_or_si256(
                    end, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, blank), _mm256_cmpeq_epi8(bytes, comma)));
                const int shift = part * 32;
                ends |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(end))} << shift;
                quotes |=
                    std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, quote)))}
                    << shift;
                delimiters |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(delimiter))} << shift;
            }
            ends_[word] = ends;
            quotes_[word] = quotes;
            delimiters_[word] = delimiters;
        }
        return words;
    }
#endif

    std::size_t size_ = 0;
    /// The words of this block's bits.
    std::size_t words_ = 0;
    std::vector<std::uint64_t> ends_;
    std::vector<std::uint64_t> quotes_;
    std::vector<std::uint64_t> delimiters_;
    std::vector<std::uint64_t> parity_;
    /// The block holds no double quote.
    bool quoteFree_ = true;
};

} // namespace engine
