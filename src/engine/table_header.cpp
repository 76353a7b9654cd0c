#include "engine/table_header.h"

#include "platform/numbers.h"
#include "platform/text.h"

#include <climits>
#include <cmath>

namespace engine {

namespace {

struct HeaderLine {
    std::string text;
    std::size_t next = 0; ///< Just past its line end.
};

/// The next line of the block, if its line end is there.
std::optional<HeaderLine> NextLine(std::string_view block, std::size_t from)
{
    const auto end = block.find_first_of("\r\n", from);
    if (end == std::string_view::npos)
        return std::nullopt;
    std::size_t next = end + 1;
    if (next < block.size() && (block[next] == '\r' || block[next] == '\n') && block[next] != block[end])
        ++next;
    else if (next == block.size() && block[end] == '\r')
        return std::nullopt; // its LF may still come
    return HeaderLine{std::string(block.substr(from, end - from)), next};
}

} // namespace

bool IsDateTimeText(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"')
        text = text.substr(1);
    if (text.size() < 19)
        return false;
    static constexpr std::string_view Pattern = "dddd-dd-dd dd:dd:dd";
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        if (Pattern[i] == 'd' ? !platform::IsDigit(text[i]) : text[i] != Pattern[i])
            return false;
    }
    return true;
}

void SplitQuotedFields(std::vector<std::string>& list, std::string line, std::size_t from)
{
    std::size_t a = from;
    if (a < 2 || a - 1 > line.size())
        return;
    line[a - 2] = ' ';
    while (line.size() >= a) {
        const auto q = line.find('"', a - 1);
        if (q == std::string::npos)
            return;
        std::string field = line.substr(a - 1, q - (a - 1));
        if (IsDateTimeText(field))
            return;
        list.push_back(std::move(field));
        line[q] = ' ';
        a = q + 1 + 3;
    }
}

HeaderResult DetectHeader(std::string_view block)
{
    HeaderResult result;
    if (block.empty() || block.front() != '"')
        return result;
    const auto marker = block.find("\",");
    if (marker == std::string_view::npos || marker + 1 > 9)
        return result;
    const auto token = block.substr(0, marker + 1);
    if (token.size() < 4 || token[3] != 'A')
        return result;
    int type = -1;
    for (std::size_t i = 0; i < FileTypeMarkers.size() && type < 0; ++i)
        if (token == FileTypeMarkers[i])
            type = static_cast<int>(i);
    if (type < 0 || type >= static_cast<int>(HeaderLineCounts.size()))
        return result;

    HeaderInfo& header = result.header;
    header.fileType = type;
    std::size_t at = 0;
    for (int line = 0; line < HeaderLineCounts[type]; ++line) {
        auto next = NextLine(block, at);
        if (!next || (line < 2 && next->text.empty())) {
            result.verdict = HeaderVerdict::Incomplete;
            return result;
        }
        header.headerLines.push_back(std::move(next->text));
        at = next->next;
    }
    header.dataStart = static_cast<std::int64_t>(at);
    SplitQuotedFields(header.environment, header.headerLines[0], 2);
    SplitQuotedFields(header.fieldNames, header.headerLines[1], 2);
    if (!header.fieldNames.empty()) {
        const std::string first = platform::UpperCase(header.fieldNames.front());
        header.hasTimeStamp = first == TimeStampFieldNames[0] || first == TimeStampFieldNames[1];
    }
    if (HeaderLineCounts[type] > 2)
        SplitQuotedFields(header.units, header.headerLines[2], 2);
    if (HeaderLineCounts[type] > 3)
        SplitQuotedFields(header.processing, header.headerLines[3], 2);
    header.valid = true;
    result.verdict = HeaderVerdict::Valid;
    return result;
}

namespace {

int RoundedId(double value)
{
    if (!(value > static_cast<double>(INT_MIN) - 0.5 && value < static_cast<double>(INT_MAX) + 0.5))
        return -1;
    return platform::Round(value);
}

/// The usual first field, "101", without the general parser.
std::optional<int> PlainInteger(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
        if (text.size() == 1)
            return std::nullopt;
    }
    int value = 0;
    for (; i < text.size(); ++i) {
        if (!platform::IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace

FirstFieldId AsciiArrayId(std::string_view field, bool headerValid)
{
    if (const auto plain = PlainInteger(field))
        return {true, *plain};
    if (field.size() >= 3 && platform::IsDigit(field[0]) && platform::IsDigit(field[1]) &&
        (field[2] == '+' || field[2] == '-')) {
        const int element = (field[0] - '0') * 10 + (field[1] - '0');
        if (element != 1)
            return {false, -1};
        const auto value = platform::ParseFloat(field.substr(2));
        return {true, value ? RoundedId(*value) : -1};
    }
    if (headerValid && field.size() >= 21 && field[0] == '"' && field[5] == '-' && field[14] == ':' &&
        field.back() == '"')
        return {true, 0};
    const auto value = platform::ParseFloat(field);
    return {true, value ? RoundedId(*value) : -1};
}

} // namespace engine
