#include "engine/line_scanner.h"

#include "engine/final_storage.h"
#include "engine/table_header.h"

#include <array>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

constexpr std::size_t FirstFieldLimit = 255;

/// The first position at or after `from` that lies an even distance after `origin` and holds 0xFC or 0xFD.
std::size_t FindMarker(std::string_view block, std::size_t from, std::int64_t blockOffset, std::int64_t origin)
{
    std::size_t q = from;
    if (((blockOffset + static_cast<std::int64_t>(q)) - origin) & 1)
        ++q;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    const std::size_t size = block.size();
#ifdef __SSE2__
    // Sixteen bytes at a time; only the bytes at even distances from q count.
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xFE));
    const __m128i marker = _mm_set1_epi8(static_cast<char>(0xFC));
    for (; q + 16 <= size; q += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + q));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(chunk, high), marker)) & 0x5555;
        if (mask != 0)
            return q + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    for (; q + 1 <= size; q += 2)
        if ((bytes[q] & 0xFE) == 0xFC)
            return q;
    return std::string_view::npos;
}

} // namespace

/// The line ends (CR, LF), double quotes and first-field ends (CR, LF, blank, comma) of a block, as bits found in one
/// pass over it: the many short steps between them then cost a shift each.
class BlockMasks {
public:
    void Build(std::string_view block)
    {
        size_ = block.size();
        const std::size_t words = (size_ + 63) / 64;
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
    /// Whether [from, to) holds an odd number of double quotes.
    bool OddQuotes(std::size_t from, std::size_t to) const
    {
        if (from >= to)
            return false;
        const std::size_t first = from / 64;
        const std::size_t last = (to - 1) / 64;
        std::uint64_t parity = 0;
        for (std::size_t word = first; word <= last; ++word) {
            std::uint64_t bits = quotes_[word];
            if (word == first)
                bits &= ~std::uint64_t{0} << (from % 64);
            if (word == last && to % 64 != 0)
                bits &= ~std::uint64_t{0} >> (64 - to % 64);
            parity ^= bits;
        }
        return (std::popcount(parity) & 1) != 0;
    }

private:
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
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + word * 64 + part * 16));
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
                const __m256i bytes =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + word * 64 + part * 32));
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
    std::vector<std::uint64_t> ends_;
    std::vector<std::uint64_t> quotes_;
    std::vector<std::uint64_t> delimiters_;
};

LineScanner::LineScanner(IndexStyle style, bool ascii, bool headerValid, std::int64_t start)
    : style_(style),
      ascii_(ascii),
      headerValid_(headerValid),
      position_(start),
      indexedEnd_(start),
      masks_(std::make_unique<BlockMasks>())
{}

LineScanner::~LineScanner() = default;

void LineScanner::Feed(std::string_view block, std::vector<ScannedLine>& lines)
{
    if (block.empty())
        return;
    if (ascii_)
        FeedText(block, lines);
    else
        FeedRecords(block, lines);
    position_ += static_cast<std::int64_t>(block.size());
}

void LineScanner::Finish(std::vector<ScannedLine>& lines)
{
    // A line without its line end counts only when it holds a byte; an empty file has no line.
    if (!newLine_ && lineStart_ >= 0 && position_ > lineStart_) {
        indexedEnd_ = position_;
        EndLine(lines);
        newLine_ = true;
    }
}

std::size_t LineScanner::CollectFirstField(std::string_view block, std::size_t from)
{
    std::size_t i = from;
    if (!blanksSkipped_) {
        while (i < block.size() && block[i] == ' ')
            ++i;
        if (i == block.size())
            return i; // the blanks may go on in the next block
        blanksSkipped_ = true;
    }
    const std::size_t room = FirstFieldLimit - firstField_.size();
    const std::size_t end = std::min(block.size(), i + room);
    std::size_t j = i;
    while (true) {
        j = masks_->NextDelimiter(j, end);
        // A quoted time stamp of a table file holds a blank at position 12.
        if (j < end && block[j] == ' ' && headerValid_ && firstField_.size() + (j - i) == 11) {
            ++j;
            continue;
        }
        break;
    }
    const bool complete = j < end || firstField_.size() + (j - i) >= FirstFieldLimit;
    if (complete && firstField_.empty()) {
        // The usual case: the field lies within this block and is read where it stands.
        fieldView_ = block.substr(i, j - i);
        viewed_ = true;
    } else {
        firstField_.append(block.data() + i, j - i);
    }
    if (complete)
        collecting_ = false;
    return j;
}

void LineScanner::NoteQuote(std::string_view block, std::size_t at)
{
    ++quotes_;
    lastQuoteAfterComma_ = (at > 0 ? block[at - 1] : lastByte_) == ',';
    lastQuoteAt_ = position_ + static_cast<std::int64_t>(at) - lineStart_;
}

void LineScanner::EndLine(std::vector<ScannedLine>& lines)
{
    ScannedLine line{lineStart_, -1, false};
    if (style_ != IndexStyle::Simple && !ascii_) {
        if (headSize_ == 2)
            line.arrayId = FSFArrayID(static_cast<unsigned char>(head_[0]), static_cast<unsigned char>(head_[1]));
        line.readable = line.arrayId != -1;
    } else if (style_ != IndexStyle::Simple) {
        const std::string_view field = viewed_ ? fieldView_ : std::string_view(firstField_);
        if (ascii_ && headerValid_ && !field.empty() && field[0] == '"') {
            // Time stamps differ from line to line: no use keeping them.
            const FirstFieldId id = AsciiArrayId(field, headerValid_);
            if (!id.indexed) {
                lineStart_ = -1;
                return;
            }
            line.arrayId = id.arrayId;
        } else if (ascii_) {
            if (!cacheValid_ || field != std::string_view(cachedField_)) {
                const FirstFieldId id = AsciiArrayId(field, headerValid_);
                cachedField_.assign(field);
                cachedId_ = id.arrayId;
                cachedIndexed_ = id.indexed;
                cacheValid_ = true;
            }
            if (!cachedIndexed_) {
                lineStart_ = -1;
                return;
            }
            line.arrayId = cachedId_;
        }
        line.readable = line.arrayId != -1;
    }
    lines.push_back(line);
    lineStart_ = -1;
}

std::size_t LineScanner::FindLineEnd(std::string_view block, std::size_t pos, const BlockMasks& specials)
{
    const std::size_t size = block.size();
    std::size_t scanFrom = pos;
    if (collecting_) {
        // The first field holds no line end: its quotes are counted here, and the search goes on after it.
        scanFrom = CollectFirstField(block, pos);
        for (std::size_t at = specials.Next(pos); at < scanFrom; at = specials.Next(at + 1))
            NoteQuote(block, at);
    }
    for (std::size_t from = scanFrom; from < size;) {
        const std::size_t at = specials.Next(from);
        if (at == size)
            break;
        const char c = block[at];
        if (c == '"') {
            NoteQuote(block, at);
            from = at + 1;
            continue;
        }
        // A line end after `,"` belongs to a quoted field that is still open, when the line's quotes do not
        // pair up.
        if (c == primary_ && (quotes_ & 1) && lastQuoteAfterComma_ && lastQuoteAt_ >= 2) {
            from = at;
            while (from < size && (block[from] == '\r' || block[from] == '\n'))
                ++from;
            // The run of line ends may go on in the next block.
            skippingEnds_ = from == size;
            continue;
        }
        return at;
    }
    return size;
}

void LineScanner::FeedText(std::string_view block, std::vector<ScannedLine>& lines)
{
    const std::size_t size = block.size();
    std::size_t pos = 0;
    // The second byte of a CR LF pair that the former block split.
    if (lastEnd_ != 0 && (block[0] == '\r' || block[0] == '\n') && block[0] != lastEnd_) {
        pos = 1;
        indexedEnd_ = position_ + 1;
    }
    lastEnd_ = 0;
    if (skippingEnds_) {
        // Line ends inside a quoted field that is still open, split by the former block.
        while (pos < size && (block[pos] == '\r' || block[pos] == '\n'))
            ++pos;
        skippingEnds_ = pos == size;
    }
    masks_->Build(block);
    const BlockMasks& specials = *masks_;
    while (pos < size) {
        if (newLine_) {
            newLine_ = false;
            lineStart_ = position_ + static_cast<std::int64_t>(pos);
            firstField_.clear();
            viewed_ = false;
            collecting_ = style_ != IndexStyle::Simple;
            blanksSkipped_ = false;
            quotes_ = 0;
            lastQuoteAfterComma_ = false;
            lastQuoteAt_ = -1;
        }
        std::size_t end = size;
        // The usual case: the next line end closes the line, for the line's quotes pair up before it.
        if (const std::size_t lineEnd = specials.NextLineEnd(pos);
            lineEnd < size && ((quotes_ & 1) != 0) == specials.OddQuotes(pos, lineEnd)) {
            if (collecting_)
                CollectFirstField(block, pos);
            end = lineEnd;
        } else {
            end = FindLineEnd(block, pos, specials);
        }
        if (end == size) {
            // The line goes on in the next block, and its first field must outlive this one.
            if (viewed_) {
                firstField_.assign(fieldView_);
                viewed_ = false;
            }
            pos = size;
            break;
        }
        const char found = block[end];
        const char other = found == '\r' ? '\n' : '\r';
        std::size_t next = end + 1;
        if (next < size && block[next] == other) {
            if (found == secondary_)
                std::swap(primary_, secondary_);
            ++next;
        } else if (next == size) {
            lastEnd_ = found;
        }
        pos = next;
        indexedEnd_ = position_ + static_cast<std::int64_t>(pos);
        EndLine(lines);
        newLine_ = true;
    }
    lastByte_ = block.back();
}

void LineScanner::FeedRecords(std::string_view block, std::vector<ScannedLine>& lines)
{
    const std::size_t size = block.size();
    std::size_t pos = 0;
    while (pos < size) {
        if (newLine_) {
            newLine_ = false;
            lineStart_ = position_ + static_cast<std::int64_t>(pos);
            headSize_ = 0;
            collecting_ = style_ != IndexStyle::Simple;
        }
        if (collecting_) {
            while (headSize_ < 2 && pos < size)
                head_[headSize_++] = block[pos++];
            if (headSize_ < 2)
                break;
            collecting_ = false;
        }
        // A record's own marker stands at its start, so the next one lies a word further on at the soonest; without
        // the head read above, the search would find the same marker again and never move.
        const std::int64_t earliest = lineStart_ + 2 - position_;
        const std::size_t from = earliest > static_cast<std::int64_t>(pos) ? static_cast<std::size_t>(earliest) : pos;
        const std::size_t marker =
            from < size ? FindMarker(block, from, position_, lineStart_) : std::string_view::npos;
        if (marker == std::string_view::npos) {
            pos = size;
            break;
        }
        pos = marker;
        indexedEnd_ = position_ + static_cast<std::int64_t>(pos);
        EndLine(lines);
        newLine_ = true;
    }
}

} // namespace engine
