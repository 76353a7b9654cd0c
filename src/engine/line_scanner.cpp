#include "engine/line_scanner.h"

#include "engine/final_storage.h"
#include "engine/table_header.h"

#include <array>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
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

/// The first CR, LF, blank or comma in [from, end), or `end`.
std::size_t FindFieldEnd(std::string_view block, std::size_t from, std::size_t end)
{
    const char* data = block.data();
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i comma = _mm_set1_epi8(',');
    for (; i + 16 <= end; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                          _mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, comma)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < end; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n' || c == ' ' || c == ',')
            return i;
    }
    return end;
}

/// Walks the CRs, LFs and double quotes of a block in order. It finds them 64 bytes at a time and keeps the
/// positions as bits, so that the many short steps between them cost a shift each.
class SpecialBytes {
public:
    explicit SpecialBytes(std::string_view block) : data_(block.data()), size_(block.size()) {}

    /// The first one at or after `from`, or the end of the block.
    std::size_t Next(std::size_t from)
    {
        if (from >= size_)
            return size_;
        if (from < start_ || from >= start_ + 64)
            Load(from & ~std::size_t{63});
        while (true) {
            const std::uint64_t ahead = mask_ & (~std::uint64_t{0} << (from - start_));
            if (ahead != 0)
                return start_ + static_cast<std::size_t>(std::countr_zero(ahead));
            if (start_ + 64 >= size_)
                return size_;
            Load(start_ + 64);
            from = start_;
        }
    }

private:
    void Load(std::size_t start)
    {
        start_ = start;
        mask_ = 0;
        std::size_t i = 0;
#ifdef __SSE2__
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i quote = _mm_set1_epi8('"');
        for (; i < 64 && start + i + 16 <= size_; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + start + i));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                              _mm_cmpeq_epi8(bytes, quote));
            mask_ |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << i;
        }
#endif
        for (; i < 64 && start + i < size_; ++i) {
            const char c = data_[start + i];
            if (c == '\r' || c == '\n' || c == '"')
                mask_ |= std::uint64_t{1} << i;
        }
    }

    const char* data_;
    std::size_t size_;
    std::size_t start_ = std::string_view::npos;
    std::uint64_t mask_ = 0;
};

} // namespace

LineScanner::LineScanner(IndexStyle style, bool ascii, bool headerValid, std::int64_t start)
    : style_(style), ascii_(ascii), headerValid_(headerValid), position_(start), indexedEnd_(start)
{}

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
        j = FindFieldEnd(block, j, end);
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
    if (style_ != IndexStyle::Simple) {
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
        } else if (field.size() == 2) {
            line.arrayId = FSFArrayID(static_cast<unsigned char>(field[0]), static_cast<unsigned char>(field[1]));
        }
        line.readable = line.arrayId != -1;
    }
    lines.push_back(line);
    lineStart_ = -1;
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
    SpecialBytes specials(block);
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
        std::size_t scanFrom = pos;
        if (collecting_) {
            // The first field holds no line end: its quotes are counted here, and the search goes on after it.
            scanFrom = CollectFirstField(block, pos);
            for (std::size_t at = specials.Next(pos); at < scanFrom; at = specials.Next(at + 1))
                NoteQuote(block, at);
        }

        std::size_t end = size;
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
                continue;
            }
            end = at;
            break;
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
            firstField_.clear();
            collecting_ = style_ != IndexStyle::Simple;
        }
        if (collecting_) {
            const std::size_t take = std::min<std::size_t>(2 - firstField_.size(), size - pos);
            firstField_.append(block.data() + pos, take);
            pos += take;
            if (firstField_.size() < 2)
                break;
            collecting_ = false;
        }
        const std::size_t marker = FindMarker(block, pos, position_, lineStart_);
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
