#include "engine/line_fields.h"

#include "engine/final_storage.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace engine {

namespace {

/// A text line is scanned in one go, unless it is longer than this: then only as far as asked, and this much more.
constexpr std::int64_t AsciiWindow = 1 << 20;
constexpr std::size_t KeptPrefix = 48;

constexpr std::array<bool, 256> Separators = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'\t', '\n', '\r', ' ', ','})
        table[c] = true;
    return table;
}();

bool IsSeparator(char c)
{
    return Separators[static_cast<unsigned char>(c)];
}

bool IsPrintableForm(std::string_view text)
{
    return text.size() >= 3 && platform::IsDigit(text[0]) && platform::IsDigit(text[1]) &&
           (text[2] == '+' || text[2] == '-');
}

/// Sequential reads of one line through a buffer.
class LineReader {
public:
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): the buffer is filled before it is read
    LineReader(const platform::File& file, std::int64_t lineStart, std::int64_t from, std::int64_t end)
        : file_(file), lineStart_(lineStart), bufferStart_(from), end_(end)
    {}

    /// The byte at line position `at`, which must lie before the end; -1 when the file ended early.
    int At(std::int64_t at)
    {
        if (at < bufferStart_ || at >= bufferStart_ + static_cast<std::int64_t>(filled_)) {
            bufferStart_ = at;
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof buffer_, end_ - at));
            filled_ = file_.ReadAt(lineStart_ + at, buffer_, want);
            if (filled_ == 0)
                return -1;
        }
        return static_cast<unsigned char>(buffer_[at - bufferStart_]);
    }

    /// The bytes from line position `at` on that the buffer holds; empty when the file ended early.
    std::string_view From(std::int64_t at)
    {
        if (At(at) < 0)
            return {};
        const auto offset = static_cast<std::size_t>(at - bufferStart_);
        return {buffer_ + offset, filled_ - offset};
    }

private:
    const platform::File& file_;
    std::int64_t lineStart_;
    std::int64_t bufferStart_;
    std::int64_t end_;
    char buffer_[16384]; ///< Filled before it is read: clearing it would cost more than the read.
    std::size_t filled_ = 0;
};

std::optional<platform::DateTime> ReadTimeStamp(std::string_view text, bool& fractional)
{
    // "2024-01-02 03:04:05" with its quotes, maybe with a fraction of a second before the closing quote.
    const auto number = [&](std::size_t from, std::size_t count) {
        return platform::ParseInt(text.substr(from, count));
    };
    const auto year = number(1, 4);
    const auto month = number(6, 2);
    const auto day = number(9, 2);
    const auto hour = number(12, 2);
    const auto minute = number(15, 2);
    const auto second = number(18, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    const auto date = platform::TryEncodeDate(*year, *month, *day);
    const auto time = platform::TryEncodeTime(*hour, *minute, *second);
    if (!date || !time)
        return std::nullopt;
    platform::DateTime result = *date + *time;
    if (text.size() > 22) {
        const auto fraction = platform::ParseFloat(text.substr(20, text.size() - 21));
        if (!fraction)
            return std::nullopt;
        result += *fraction / platform::SecondsPerDay;
        fractional = true;
    }
    return result;
}

} // namespace

std::int64_t LineFields::Span(int field) const
{
    if (field + 1 < FieldCount())
        return starts_[field + 1] - starts_[field];
    return bytesScanned_ - starts_[field];
}

bool LineFields::Satisfied(std::int64_t n) const
{
    if (n > 0)
        return bytesScanned_ >= n;
    if (n < 0)
        return FieldCount() > -n;
    return true;
}

void LineFields::Scan(std::int64_t n, const LineContext& context)
{
    if (scannedLength_ != context.length) {
        // A line that grew is read again from its start: its last field may have been cut.
        starts_.clear();
        extra_.clear();
        bytesScanned_ = 0;
        timeStamp_.reset();
        scannedLength_ = context.length;
    }
    if (ascii_)
        ScanAscii(n, context);
    else
        ScanRecord(n, context);
}

void LineFields::RescanIfGrown(const LineContext& context)
{
    if (scannedLength_ != context.length)
        Scan(-1, context);
}

void LineFields::ScanAscii(std::int64_t n, const LineContext& context)
{
    const std::int64_t length = context.length;
    if (Satisfied(n) || bytesScanned_ >= length)
        return;
    if (!context.file)
        throw EFileException("Cannot re-open data file to scan line");
    LineReader reader(*context.file, context.start, bytesScanned_, length);
    const std::int64_t scanStart = bytesScanned_;
    std::int64_t pos = bytesScanned_;
    const auto byteAt = [&](std::int64_t at) { return reader.At(at); };
    while (bytesScanned_ < length) {
        if (Satisfied(n) && bytesScanned_ - scanStart >= AsciiWindow)
            break;
        const std::int64_t fieldStart = bytesScanned_;
        pos = fieldStart;
        std::int64_t lead = 0;
        int c = 0;
        while (pos < length && (c = byteAt(pos)) >= 0 && IsSeparator(static_cast<char>(c))) {
            ++pos;
            ++lead;
        }
        if (c < 0)
            break; // the file is shorter now than its index says
        std::string prefix;
        std::int64_t textLength = 0;
        char last = 0;
        const auto append = [&](char ch) {
            if (prefix.size() < KeptPrefix)
                prefix.push_back(ch);
            last = ch;
            ++textLength;
        };
        const auto collect = [&] {
            while (pos < length) {
                const std::string_view bytes = reader.From(pos);
                if (bytes.empty())
                    return;
                std::size_t n = 0;
                const std::size_t most = static_cast<std::size_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), length - pos));
                while (n < most && !IsSeparator(bytes[n]))
                    ++n;
                for (std::size_t i = 0; i < n && prefix.size() < KeptPrefix; ++i)
                    prefix.push_back(bytes[i]);
                if (n > 0) {
                    last = bytes[n - 1];
                    textLength += static_cast<std::int64_t>(n);
                    pos += static_cast<std::int64_t>(n);
                }
                if (n < most)
                    return;
            }
        };
        bool continued = false;
        while (true) {
            collect();
            if (pos >= length || byteAt(pos) < 0)
                break;
            const bool quotedDate = textLength == 11 && prefix[0] == '"' && prefix[5] == '-' && prefix[8] == '-';
            const bool openQuote = textLength >= 1 && prefix[0] == '"' && !(textLength >= 2 && last == '"');
            if (!quotedDate && !openQuote)
                break;
            append(' ');
            ++pos;
            continued = true;
        }
        if (IsPrintableForm(prefix))
            lead += prefix[2] == '+' ? 3 : 2;
        starts_.push_back(fieldStart);
        extra_.push_back(lead);
        bytesScanned_ = pos;

        if (continued && textLength > 20 && last == '"' && textLength <= static_cast<std::int64_t>(KeptPrefix)) {
            const int field = FieldCount() - 1;
            if (field == 0) {
                hasTimeStampField_ = true;
                bool fractional = false;
                timeStamp_ = ReadTimeStamp(prefix, fractional);
                if (context.header) {
                    context.header->hasTimeStamp = true;
                    if (fractional)
                        context.header->fractionalSeconds = true;
                }
            } else if (context.extraTimeStampFields) {
                auto& extra = *context.extraTimeStampFields;
                if (std::find(extra.begin(), extra.end(), field) == extra.end())
                    extra.push_back(field);
            }
        }
        if (pos == fieldStart)
            break; // nothing more could be read
    }
}

void LineFields::ScanRecord(std::int64_t n, const LineContext& context)
{
    const std::int64_t length = context.length;
    if (Satisfied(n) || bytesScanned_ >= length)
        return;
    if (!context.file)
        throw EFileException("Cannot re-open FSF data file to scan line");
    LineReader reader(*context.file, context.start, bytesScanned_, length);
    std::int64_t pos = bytesScanned_;
    while (pos < length && !Satisfied(n)) {
        const std::int64_t start = pos;
        if (reader.At(pos) < 0)
            break;
        if (pos + 1 >= length) {
            pos = length; // an odd last byte is a field of its own
        } else {
            // A field is its first word and the words of class 2 or 6 after it, whatever class the first one has,
            // so that the scan always moves on.
            pos += 2;
            while (pos + 1 < length) {
                const int b = reader.At(pos);
                if (b < 0)
                    break;
                const WordClass kind = FSFByteClass(static_cast<unsigned char>(b));
                if (kind != WordClass::SecondOfFour && kind != WordClass::SpecialOld)
                    break;
                pos += 2;
            }
        }
        starts_.push_back(start);
        extra_.push_back(pos - start);
        bytesScanned_ = pos;
    }
}

namespace {

/// The number of a field, as platform::ParseFloat reads it, or 0. Digits with at most one decimal point, 15 digits in
/// all, the most common, are read here: such a number divided by a power of ten of at most 15 is one correctly
/// rounded division of two exact doubles, just what the full parse gives.
double ReadNumber(std::string_view text)
{
    static constexpr double Tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = text.front() == '-';
    const char* const first = text.data() + (negative ? 1 : 0);
    const char* const end = text.data() + text.size();
    if (first < end && end - first <= 16) {
        std::int64_t mantissa = 0;
        const char* point = nullptr;
        const char* at = first;
        for (; at < end; ++at) {
            const char c = *at;
            if (platform::IsDigit(c))
                mantissa = mantissa * 10 + (c - '0');
            else if (c == '.' && !point && at > first)
                point = at;
            else
                break;
        }
        const std::ptrdiff_t decimals = point ? end - point - 1 : 0;
        if (at == end && (end - first) - (point ? 1 : 0) <= 15 && (!point || decimals > 0)) {
            const double value = static_cast<double>(mantissa) / Tens[decimals];
            return negative ? -value : value;
        }
    }
    return platform::ParseFloat(text).value_or(0);
}

} // namespace

namespace {

/// Walks fields 1 to 4 of a line without a quote, as a scan of it finds them: `number` for the common field, digits
/// with at most one decimal point and 15 digits in all (with its sign, the digits as one integer, and the number of
/// decimals), `other` for the rest.
template <typename Number, typename Other>
void WalkTimeFields(std::string_view line, Number&& number, Other&& other)
{
    // Every record of a file to be checked comes through here: pointers, not checked positions, and the common
    // field read as it is walked.
    const char* pos = line.data();
    const char* const end = pos + line.size();
    for (int field = 0; field <= 4 && pos < end; ++field) {
        while (pos < end && IsSeparator(*pos))
            ++pos;
        if (pos == end)
            break;
        const char* const start = pos;
        if (field > 0) {
            const bool negative = *pos == '-';
            pos += negative ? 1 : 0;
            const char* const first = pos;
            // Unsigned, so that a long run of digits wraps harmlessly before it is turned down.
            std::uint64_t mantissa = 0;
            while (pos < end && platform::IsDigit(*pos))
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(*pos++ - '0');
            std::ptrdiff_t digits = pos - first;
            std::ptrdiff_t decimals = 0;
            bool point = false;
            if (pos < end && *pos == '.' && digits > 0) {
                point = true;
                const char* const fraction = ++pos;
                while (pos < end && platform::IsDigit(*pos))
                    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*pos++ - '0');
                decimals = pos - fraction;
                digits += decimals;
            }
            if ((pos == end || IsSeparator(*pos)) && digits > 0 && digits <= 15 && (!point || decimals > 0)) {
                number(field, negative, static_cast<std::int64_t>(mantissa), static_cast<int>(decimals));
                continue;
            }
            pos = start;
        }
        while (pos < end && !IsSeparator(*pos))
            ++pos;
        if (field == 0)
            continue;
        std::string_view text(start, static_cast<std::size_t>(pos - start));
        if (IsPrintableForm(text))
            text.remove_prefix(text[2] == '+' ? 3 : 2);
        // The value reader takes at most 255 bytes of a field.
        text = text.substr(0, 255);
        other(field, text.empty() ? 0.0 : ReadNumber(text));
    }
}

constexpr std::int64_t Powers[] = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};

} // namespace

std::optional<TestedRecord> ReadTestedRecord(std::string_view line, int year)
{
    if (line.find('"') != std::string_view::npos)
        return std::nullopt;
    TestedRecord record;
    unsigned seen = 0;
    WalkTimeFields(
        line,
        [&](int field, bool negative, std::int64_t mantissa, int decimals) {
            // In decimals, what the double of these digits rounds to: with at most 15 digits the double lies far
            // closer to them than to any other whole number or half.
            std::int64_t whole = mantissa;
            std::int64_t rest = 0;
            // No division for a whole number, the most common.
            if (decimals > 0) {
                const std::int64_t power = Powers[decimals];
                whole = mantissa / power;
                rest = mantissa % power;
                if (2 * rest > power || (2 * rest == power && (whole & 1) != 0))
                    ++whole;
            }
            TestField(record, field, negative ? -whole : whole, rest == 0, year);
            seen |= 1u << field;
        },
        [&](int field, double value) {
            TestValue(record, field, value, year);
            seen |= 1u << field;
        });
    // A field left out counts 0.
    for (int field = 1; field <= 4; ++field)
        if (!(seen & (1u << field)))
            TestField(record, field, 0, true, year);
    return record;
}

// ---- LineCache

std::shared_ptr<LineFields> LineCache::Get(FileLine line, bool ascii)
{
    if (const auto found = places_.find(line.value); found != places_.end()) {
        int place = found->second;
        if (place > 0 && order_.size() > 1) {
            std::swap(order_[place], order_[place - 1]);
            places_[order_[place]->Line().value] = place;
            places_[line.value] = place - 1;
            --place;
        }
        return order_[place];
    }
    auto fields = std::make_shared<LineFields>(line, ascii);
    if (static_cast<int>(order_.size()) < Capacity) {
        places_[line.value] = static_cast<int>(order_.size());
        order_.push_back(fields);
    } else {
        victim_ = (victim_ + 1) % Capacity;
        places_.erase(order_[victim_]->Line().value);
        order_[victim_] = fields;
        places_[line.value] = victim_;
    }
    return fields;
}

void LineCache::Clear()
{
    order_.clear();
    places_.clear();
    victim_ = 0;
}

int LineCache::PlaceOf(FileLine line) const
{
    const auto found = places_.find(line.value);
    return found == places_.end() ? -1 : found->second;
}

// ---- Line texts

RenderedLine RenderAsciiLine(LineFields& fields, const LineContext& context, std::int64_t startPos, std::int64_t size)
{
    RenderedLine result;
    size = std::min<std::int64_t>(size, 255);
    if (size == 0)
        return result;
    const std::int64_t length = context.length;
    if (startPos >= 0) {
        fields.Scan(size >= 0 ? startPos + size : startPos + 20 * -size, context);
    } else if (size < 0) {
        fields.Scan(startPos - 1 + size, context);
    } else {
        fields.Scan(startPos - 1, context);
        if (fields.FieldCount() >= -startPos)
            fields.Scan(
                fields.FieldStart(static_cast<int>(std::min<std::int64_t>(-startPos, fields.FieldCount() - 1))) + size,
                context);
        else
            fields.Scan(fields.BytesScanned() + size, context);
    }
    const int count = fields.FieldCount();
    result.fullSize = length;
    result.status = {fields.BytesScanned(), count, length,
                     fields.BytesScanned() ? count * length / fields.BytesScanned() : std::max(1, count)};

    int first = 0;
    if (startPos < 0) {
        if (-startPos >= count) {
            result.itemMap.push_back(count);
            return result;
        }
        first = static_cast<int>(-startPos);
        startPos = fields.FieldStart(first);
    } else {
        if (startPos >= length || count == 0)
            return result;
        first = count - 1;
        for (int i = 0; i < count; ++i) {
            if (fields.FieldStart(i) > startPos) {
                first = std::max(0, i - 1);
                break;
            }
        }
    }
    if (size < 0) {
        const int k = static_cast<int>(std::min<std::int64_t>(first + -size, count - 1));
        size = fields.FieldStart(k) + fields.Span(k) - startPos;
    }
    size = std::max<std::int64_t>(0, std::min(size, length - startPos));
    result.leftSize = startPos;
    result.itemMap.push_back(first);

    if (!context.file)
        throw EFileException("Cannot open file " + context.filename);
    result.text = context.file->ReadAt(context.start + startPos, static_cast<std::size_t>(size));
    const auto textSize = static_cast<std::int64_t>(result.text.size());
    for (int i = first; i < count; ++i) {
        result.itemMap.push_back(fields.FieldStart(i) - startPos);
        result.itemMap.push_back(fields.FieldLead(i) - (i == first ? startPos - fields.FieldStart(first) : 0));
        if (fields.FieldStart(i) + fields.FieldLead(i) - startPos >= textSize)
            break;
    }
    return result;
}

RenderedLine RenderRecord(LineFields& fields, const LineContext& context, std::int64_t startPos, std::int64_t size)
{
    RenderedLine result;
    const std::int64_t width = std::abs(size);
    if (startPos >= 0) {
        fields.Scan(startPos + 2 * width, context);
    } else {
        fields.Scan(startPos, context);
        fields.Scan(fields.BytesScanned() + 2 * width, context);
    }
    const std::int64_t length = context.length;
    result.status = {fields.BytesScanned(), fields.FieldCount(), length,
                     fields.BytesScanned() ? fields.FieldCount() * length / fields.BytesScanned() : 0};

    std::int64_t rem = 0;
    std::int64_t first = 0;
    if (startPos >= 0) {
        rem = startPos % 10;
        result.leftSize = startPos;
        first = startPos / 10;
    } else {
        first = -startPos;
    }
    if (first >= fields.FieldCount())
        return result;
    result.leftSize = first * 10 + rem;
    result.itemMap.push_back(first);
    if (!context.file)
        throw EFileException("Cannot open file " + context.filename);

    std::string text;
    std::int64_t shown = 0;
    for (auto i = static_cast<int>(first); i < fields.FieldCount(); ++i) {
        const std::int64_t fieldLength = fields.FieldLength(i);
        FieldText field{"      #Err", 6};
        // A field longer than a value and its special words, or one that the file no longer holds, shows as an error.
        if (fieldLength <= 13) {
            const std::string bytes =
                context.file->ReadAt(context.start + fields.FieldStart(i), static_cast<std::size_t>(fieldLength));
            if (static_cast<std::int64_t>(bytes.size()) == fieldLength)
                field = FormatFSFField(bytes);
        }
        result.itemMap.push_back(i == first ? 0 : static_cast<std::int64_t>(text.size()) - rem);
        result.itemMap.push_back(field.pad - rem);
        text += field.text;
        ++shown;
        if (size >= 0 && static_cast<std::int64_t>(text.size()) > size)
            break;
        if (size < 0 && shown >= width)
            break;
    }
    result.text = text.substr(static_cast<std::size_t>(std::min<std::int64_t>(rem, text.size())));
    fields.Scan(-10, context);
    const std::int64_t scanned = fields.BytesScanned();
    result.fullSize = 10 * (scanned ? fields.FieldCount() * length / scanned : std::max(1, fields.FieldCount()));
    return result;
}

} // namespace engine
