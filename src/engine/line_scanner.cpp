#include "engine/line_scanner.h"

#include "engine/final_storage.h"
#include "engine/table_header.h"

#include <bit>
#include <cstring>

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
    // Four words at a time: a lane of the even bytes that is 0xFC or 0xFD becomes zero.
    constexpr std::uint64_t Even = 0x00FE00FE00FE00FEull;
    constexpr std::uint64_t Marker = 0x00FC00FC00FC00FCull;
    constexpr std::uint64_t Ones = 0x0001000100010001ull;
    constexpr std::uint64_t Highs = 0x8000800080008000ull;
    while (q + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, bytes + q, 8);
        const std::uint64_t lanes = (word & Even) ^ Marker;
        const std::uint64_t zero = (lanes - Ones) & ~lanes & Highs;
        if (zero != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return q + static_cast<std::size_t>(std::countr_zero(zero) / 16) * 2;
            break;
        }
        q += 8;
    }
    for (; q + 1 <= size; q += 2)
        if ((bytes[q] & 0xFE) == 0xFC)
            return q;
    return std::string_view::npos;
}

bool IsFieldEnd(char c)
{
    return c == '\r' || c == '\n' || c == ' ' || c == ',';
}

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

void LineScanner::CollectFirstField(std::string_view block, std::size_t from)
{
    std::size_t i = from;
    if (!blanksSkipped_) {
        while (i < block.size() && block[i] == ' ')
            ++i;
        if (i == block.size())
            return; // the blanks may go on in the next block
        blanksSkipped_ = true;
    }
    for (; i < block.size() && firstField_.size() < FirstFieldLimit; ++i) {
        const char c = block[i];
        // A quoted time stamp of a table file holds a blank at position 12.
        if (IsFieldEnd(c) && !(c == ' ' && headerValid_ && firstField_.size() == 11)) {
            collecting_ = false;
            return;
        }
        firstField_.push_back(c);
    }
    if (firstField_.size() >= FirstFieldLimit)
        collecting_ = false;
}

void LineScanner::NoteQuotes(std::string_view segment)
{
    const char* const begin = segment.data();
    const char* const end = begin + segment.size();
    for (const char* at = begin; at < end;) {
        const void* found = std::memchr(at, '"', static_cast<std::size_t>(end - at));
        if (!found)
            break;
        const char* quote = static_cast<const char*>(found);
        ++quotes_;
        lastQuoteAfterComma_ = (quote > begin ? quote[-1] : lastByte_) == ',';
        at = quote + 1;
    }
    if (!segment.empty())
        lastByte_ = segment.back();
}

bool LineScanner::InsideOpenQuote(std::string_view block, std::size_t lineFrom, std::size_t end) const
{
    // A line end after `,"` belongs to a quoted field that is still open, when the line's quotes do not pair up.
    const std::string_view text = block.substr(lineFrom, end - lineFrom);
    const void* found = text.empty() ? nullptr : memrchr(text.data(), '"', text.size());
    bool afterComma;
    std::int64_t position;
    if (found) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        afterComma = (at > 0 ? text[at - 1] : lastByte_) == ',';
        position = static_cast<std::int64_t>(at) + (lineStart_ < position_ ? 2 : 0);
    } else if (quotes_ > 0) {
        afterComma = lastQuoteAfterComma_;
        position = 2;
    } else {
        return false;
    }
    if (!afterComma || position < 2)
        return false;
    int count = quotes_;
    for (const char c : text)
        count += c == '"' ? 1 : 0;
    return (count & 1) != 0;
}

void LineScanner::EndLine(std::vector<ScannedLine>& lines)
{
    ScannedLine line{lineStart_, -1, false};
    if (style_ != IndexStyle::Simple) {
        if (ascii_) {
            if (!cacheValid_ || firstField_ != cachedField_) {
                const FirstFieldId id = AsciiArrayId(firstField_, headerValid_);
                cachedField_ = firstField_;
                cachedId_ = id.arrayId;
                cachedIndexed_ = id.indexed;
                cacheValid_ = true;
            }
            if (!cachedIndexed_) {
                lineStart_ = -1;
                return;
            }
            line.arrayId = cachedId_;
        } else if (firstField_.size() == 2) {
            line.arrayId =
                FSFArrayID(static_cast<unsigned char>(firstField_[0]), static_cast<unsigned char>(firstField_[1]));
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
    std::size_t nextCr = 0;
    std::size_t nextLf = 0;
    bool crKnown = false;
    bool lfKnown = false;
    const auto find = [&](char c, std::size_t from) {
        const void* at = std::memchr(block.data() + from, c, size - from);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - block.data()) : size;
    };
    while (pos < size) {
        std::size_t lineFrom = pos;
        if (newLine_) {
            newLine_ = false;
            lineStart_ = position_ + static_cast<std::int64_t>(pos);
            firstField_.clear();
            collecting_ = style_ != IndexStyle::Simple;
            blanksSkipped_ = false;
            quotes_ = 0;
            lastQuoteAfterComma_ = false;
            lastByte_ = 0;
        } else {
            lineFrom = pos;
        }
        if (collecting_)
            CollectFirstField(block, pos);

        std::size_t searchFrom = pos;
        std::size_t end = size;
        while (true) {
            if (!crKnown || nextCr < searchFrom) {
                nextCr = find('\r', searchFrom);
                crKnown = true;
            }
            if (!lfKnown || nextLf < searchFrom) {
                nextLf = find('\n', searchFrom);
                lfKnown = true;
            }
            end = std::min(nextCr, nextLf);
            if (end == size || block[end] != primary_ || !InsideOpenQuote(block, lineFrom, end))
                break;
            // The line end lies inside a quoted field: it and the line ends right after it are data.
            searchFrom = end;
            while (searchFrom < size && (block[searchFrom] == '\r' || block[searchFrom] == '\n'))
                ++searchFrom;
        }
        if (end == size) {
            NoteQuotes(block.substr(lineFrom));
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
            while (pos < size && firstField_.size() < 2)
                firstField_.push_back(block[pos++]);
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
