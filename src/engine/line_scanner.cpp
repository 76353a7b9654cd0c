#include "engine/line_scanner.h"

#include "engine/block_masks.h"
#include "engine/final_storage.h"
#include "engine/table_header.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

constexpr std::size_t FirstFieldLimit = 255;
/// What Identify gives for a line that is not indexed.
constexpr int NotIndexed = std::numeric_limits<int>::min();

/// The first `size` bytes of the eight at `at`, one to eight, the first the lowest; the rest zeros.
[[gnu::always_inline]] inline std::uint64_t FieldWord(const char* at, std::size_t size)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word & ~std::uint64_t{0} >> (64 - 8 * size);
}

/// The number that the field of `size` bytes in `word`, as FieldWord gives them, stands for, or -1 where one of
/// them is no digit.
[[gnu::always_inline]] inline int EightDigitsValue(std::uint64_t word, std::size_t size)
{
    const auto bits = static_cast<unsigned>(8 * size);
    const std::uint64_t field = ~std::uint64_t{0} >> (64 - bits);
    // Each byte of the field is 0x30 to 0x3F, and still below 0x40 with 6 added: '0' to '9'. A carry out of a byte
    // goes to those after it, which fail by themselves or lie past the field.
    constexpr std::uint64_t High = 0xF0F0F0F0F0F0F0F0;
    if ((((word & High) | ((word + 0x0606060606060606) & High) >> 4) ^ 0x3333333333333333) & field)
        return -1;
    // The digits at the word's top, behind zeros; then pairs, fours and the eight, the first the most significant.
    std::uint64_t value = ((word - 0x3030303030303030) & field) << (64 - bits);
    value = value * 10 + (value >> 8);
    value = ((value & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32)) +
             ((value >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32))) >>
            32;
    return static_cast<int>(value);
}

/// The last two IDs of digits alone, as their bytes and their number of bytes: arrays that take turns, or one array,
/// give the same few again and again.
class RecentDigits {
public:
    /// The ID of a field of one to eight bytes, with eight bytes from its start that may be read: that of one of the
    /// last two, or the number its digits stand for, which it keeps; -1 where they are not digits alone.
    [[gnu::always_inline]] int Of(std::string_view field)
    {
        const std::uint64_t word = FieldWord(field.data(), field.size());
        if (word == last_.word && field.size() == last_.size)
            return last_.id;
        if (word == other_.word && field.size() == other_.size) {
            std::swap(last_, other_);
            return last_.id;
        }
        const int id = EightDigitsValue(word, field.size());
        if (id >= 0) {
            other_ = last_;
            last_ = {word, field.size(), id};
        }
        return id;
    }

private:
    struct Digits {
        std::uint64_t word = 0;
        std::size_t size = 0;
        int id = 0;
    };
    Digits last_;
    Digits other_;
};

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

constexpr std::size_t ShortField = 8;

/// The bytes of a field of up to 8 bytes as one little-endian word. Two loads that overlap where the field is shorter
/// than twice their width: no byte past the field is read, and nothing is put together in memory, where the load
/// that follows would wait for the stores.
[[gnu::always_inline]] inline std::uint64_t ShortKey(std::string_view field)
{
    const auto* p = reinterpret_cast<const unsigned char*>(field.data());
    const std::size_t n = field.size();
    if (n >= 4) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return std::uint64_t{low} | std::uint64_t{high} << ((n - 4) * 8);
    }
    if (n == 0)
        return 0;
    return std::uint64_t{p[0]} | std::uint64_t{p[n / 2]} << (n / 2 * 8) | std::uint64_t{p[n - 1]} << ((n - 1) * 8);
}

/// Whether a field is the one cached: the short ones of array IDs are compared whole, as one word.
bool SameField(std::string_view field, std::uint64_t key, const std::string& known)
{
    if (field.size() != known.size())
        return false;
    if (field.size() <= ShortField)
        return ShortKey(field) == key;
    return std::memcmp(field.data(), known.data(), field.size()) == 0;
}

} // namespace

LineScanner::LineScanner(IndexStyle style, bool ascii, bool headerValid, std::int64_t start)
    : position_(start), indexedEnd_(start), style_(style), ascii_(ascii), headerValid_(headerValid)
{}

LineScanner::~LineScanner() = default;

void LineScanner::Feed(std::string_view block, std::vector<ScannedLine>& lines)
{
    Feed(block, nullptr, lines);
}

void LineScanner::Feed(std::string_view block, const BlockMasks* masks, std::vector<ScannedLine>& lines)
{
    if (block.empty())
        return;
    if (!masks && ascii_) {
        if (!ownMasks_)
            ownMasks_ = std::make_unique<BlockMasks>();
        ownMasks_->Build(block);
        masks = ownMasks_.get();
    }
    masks_ = masks;
    if (ascii_)
        FeedText(block, lines);
    else
        FeedRecords(block, lines);
    position_ += static_cast<std::int64_t>(block.size());
}

void LineScanner::ReleaseMasks()
{
    ownMasks_.reset();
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

inline int LineScanner::Identify(std::string_view field)
{
    if (style_ == IndexStyle::Simple)
        return -1;
    if (!ascii_)
        return headSize_ == 2 ? FSFArrayID(static_cast<unsigned char>(head_[0]), static_cast<unsigned char>(head_[1]))
                              : -1;
    if (headerValid_ && !field.empty() && field[0] == '"') {
        // The time stamp of a table line: array 0, as AsciiArrayId would say.
        if (field.size() >= 21 && field[5] == '-' && field[14] == ':' && field.back() == '"')
            return 0;
        // Time stamps differ from line to line: no use keeping them.
        const FirstFieldId id = AsciiArrayId(field, headerValid_);
        return id.indexed ? id.arrayId : NotIndexed;
    }
    // Most lines repeat the first field of the line before, or of the line before that.
    for (Cached& cached : cache_)
        if (cached.valid && SameField(field, cached.key, cached.field))
            return cached.id;
    // A counter gives every line a new field, which is read at once and kept nowhere.
    if (!field.empty() && field.size() <= 9) {
        int value = 0;
        std::size_t i = 0;
        for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
            value = value * 10 + (field[i] - '0');
        if (i == field.size())
            return value;
    }
    return IdentifyNew(field);
}

int LineScanner::IdentifyNew(std::string_view field)
{
    std::swap(cache_[0], cache_[1]);
    const FirstFieldId id = AsciiArrayId(field, headerValid_);
    cache_[0].field.assign(field);
    cache_[0].key = field.size() <= ShortField ? ShortKey(field) : 0;
    cache_[0].id = id.indexed ? id.arrayId : NotIndexed;
    cache_[0].valid = true;
    return cache_[0].id;
}

void LineScanner::EndLine(std::vector<ScannedLine>& lines)
{
    const int id = Identify(viewed_ ? fieldView_ : std::string_view(firstField_));
    if (id != NotIndexed)
        lines.push_back({lineStart_, id, id != -1});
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

std::size_t LineScanner::FastLines(std::string_view block, std::size_t pos, std::vector<ScannedLine>& lines)
{
    // The lines that lie wholly within the block, whose quotes pair up and whose first field is found at once: the
    // usual line, taken with what the masks tell alone. Any other goes back to the caller, from its start.
    const BlockMasks& masks = *masks_;
    const std::size_t size = block.size();
    const bool collect = style_ != IndexStyle::Simple;
    if (collect && ascii_ && !headerValid_ && masks.QuoteFree())
        return PlainLines(block, pos, lines);
    RecentDigits recent;
    while (pos < size) {
        const std::size_t lineEnd = masks.NextLineEnd(pos);
        if (lineEnd + 1 >= size || masks.OddQuotes(pos, lineEnd))
            break;
        std::string_view field;
        if (collect) {
            if (block[pos] == ' ')
                break;
            const std::size_t limit = std::min(size, pos + FirstFieldLimit);
            // A quoted time stamp of a table file holds a blank at position 12, which one search passes over.
            const bool stampBlank = headerValid_ && pos + 11 < limit && block[pos + 11] == ' ';
            const std::size_t j =
                stampBlank ? masks.NextDelimiterSkipping(pos, limit, pos + 11) : masks.NextDelimiter(pos, limit);
            field = block.substr(pos, j - pos);
        }
        const char found = block[lineEnd];
        std::size_t next = lineEnd + 1;
        if (block[next] == (found == '\r' ? '\n' : '\r')) {
            if (found == secondary_)
                std::swap(primary_, secondary_);
            ++next;
        }
        // Built in place from registers: a copy of a line put together in memory would wait for its parts.
        // The usual ID, and a counter's, is a few digits, read all at once where the bytes after them may be read
        // too, as Identify would read them: no field of nine digits or fewer is in its cache, so none could say
        // otherwise. The digits of the last two are kept here.
        const int digits = collect && ascii_ && field.size() - 1 < 8 && pos + 8 <= size ? recent.Of(field) : -1;
        const int id = digits >= 0 ? digits : Identify(field);
        if (id != NotIndexed)
            lines.push_back({position_ + static_cast<std::int64_t>(pos), id, id != -1});
        pos = next;
    }
    indexedEnd_ = position_ + static_cast<std::int64_t>(pos);
    return pos;
}

std::size_t LineScanner::PlainLines(std::string_view block, std::size_t pos, std::vector<ScannedLine>& lines)
{
    // FastLines' way with nothing to ask at each line but its bytes: the members it keeps are held here, as a store
    // of a line might change any of them.
    const BlockMasks& masks = *masks_;
    const std::size_t size = block.size();
    const std::int64_t offset = position_;
    char primary = primary_;
    char secondary = secondary_;
    RecentDigits recent;
    while (pos < size) {
        const std::size_t lineEnd = masks.LineEndFrom(pos);
        if (lineEnd + 1 >= size || block[pos] == ' ')
            break;
        // The line's end is a delimiter too: the field ends at it at the latest, within the block.
        const std::size_t j = std::min(masks.DelimiterFrom(pos), pos + FirstFieldLimit);
        const std::string_view field(block.data() + pos, j - pos);
        const char found = block[lineEnd];
        std::size_t next = lineEnd + 1;
        // CR and LF differ in three bits: the byte after a CR that pairs with it is an LF, and the other way round.
        if (block[next] == (found ^ ('\r' ^ '\n'))) {
            if (found == secondary)
                std::swap(primary, secondary);
            ++next;
        }
        const int digits = field.size() - 1 < 8 && pos + 8 <= size ? recent.Of(field) : -1;
        const int id = digits >= 0 ? digits : Identify(field);
        if (id != NotIndexed)
            lines.push_back({offset + static_cast<std::int64_t>(pos), id, id != -1});
        pos = next;
    }
    primary_ = primary;
    secondary_ = secondary;
    indexedEnd_ = position_ + static_cast<std::int64_t>(pos);
    return pos;
}

void LineScanner::FeedText(std::string_view block, std::vector<ScannedLine>& lines)
{
    const std::size_t size = block.size();
    std::size_t pos = 0;
    // The second byte of a CR LF pair that the former block split.
    if (lastEnd_ != 0 && (block[0] == '\r' || block[0] == '\n') && block[0] != lastEnd_) {
        // As for a pair within a block: the line ends that come first are the file's from here on.
        if (lastEnd_ == secondary_)
            std::swap(primary_, secondary_);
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
    const BlockMasks& specials = *masks_;
    while (pos < size) {
        if (newLine_) {
            pos = FastLines(block, pos, lines);
            if (pos == size)
                break;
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
        // The usual case: the next line end closes the line, for the line's quotes pair up before it.
        std::size_t end = specials.NextLineEnd(pos);
        if (end < size && ((quotes_ & 1) != 0) == specials.OddQuotes(pos, end)) {
            if (collecting_)
                CollectFirstField(block, pos);
        } else {
            end = FindLineEnd(block, pos, specials);
        }
        if (end == size) {
            // The line goes on in the next block, and its first field must outlive this one.
            if (viewed_) {
                firstField_.assign(fieldView_);
                viewed_ = false;
            }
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

std::size_t LineScanner::FastRecords(std::string_view block, std::size_t pos, std::vector<ScannedLine>& lines)
{
    // The records whose head and the next record's marker both lie in the block.
    const std::size_t size = block.size();
    const bool identify = style_ != IndexStyle::Simple;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    while (pos + 2 <= size) {
        const std::int64_t start = position_ + static_cast<std::int64_t>(pos);
        const std::size_t marker = FindMarker(block, pos + 2, position_, start);
        if (marker == std::string_view::npos)
            break;
        const int id = identify ? FSFArrayID(bytes[pos], bytes[pos + 1]) : -1;
        lines.push_back({start, id, id != -1});
        pos = marker;
    }
    indexedEnd_ = position_ + static_cast<std::int64_t>(pos);
    return pos;
}

void LineScanner::FeedRecords(std::string_view block, std::vector<ScannedLine>& lines)
{
    const std::size_t size = block.size();
    std::size_t pos = 0;
    while (pos < size) {
        if (newLine_) {
            pos = FastRecords(block, pos, lines);
            if (pos == size)
                break;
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
        if (marker == std::string_view::npos)
            break;
        pos = marker;
        indexedEnd_ = position_ + static_cast<std::int64_t>(pos);
        EndLine(lines);
        newLine_ = true;
    }
}

} // namespace engine
