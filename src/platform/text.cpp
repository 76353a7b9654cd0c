#include "platform/text.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

/// Bytes $80 to $9F; all others are their own code points.
constexpr std::array<char16_t, 32> AnsiSpecials = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr bool IsSpecial(char32_t code)
{
    return code >= 0x80 && code < 0xA0;
}

} // namespace

std::string UpperCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = UpperCase(c);
    return result;
}

std::string LowerCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = LowerCase(c);
    return result;
}

bool SameText(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return LowerCase(x) == LowerCase(y); });
}

bool StartsWithText(std::string_view text, std::string_view start)
{
    return SameText(text.substr(0, start.size()), start);
}

std::string_view Trim(std::string_view text)
{
    const auto isBlank = [](unsigned char c) { return c <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (auto end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
        pieces.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        lines.emplace_back(text.begin(), std::ranges::find_if(text, [](char c) { return c == '\r' || c == '\n'; }));
        text.remove_prefix(lines.back().size());
        text.remove_prefix(text.starts_with("\r\n") ? 2 : std::min<std::size_t>(text.size(), 1));
    }
    return lines;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    for (auto found = text.find(from); found != std::string_view::npos && !from.empty(); found = text.find(from)) {
        result.append(text.substr(0, found)).append(to);
        text.remove_prefix(found + from.size());
    }
    return result.append(text);
}

char16_t AnsiToUnicode(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    return IsSpecial(code) ? AnsiSpecials[code - 0x80] : code;
}

char UnicodeToAnsi(char32_t character)
{
    if (character <= 0xFF && !IsSpecial(character))
        return static_cast<char>(character);
    const auto* found = std::ranges::find(AnsiSpecials, character);
    return found == AnsiSpecials.end() ? '?' : static_cast<char>(0x80 + (found - AnsiSpecials.begin()));
}

std::string Utf8ToAnsi(std::string_view text)
{
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        char32_t code = length <= 1 ? lead : lead & (0x7F >> length);
        bool whole = length != 0 && at + static_cast<std::size_t>(length) <= text.size();
        for (int next = 1; whole && next < length; ++next) {
            const auto byte = static_cast<unsigned char>(text[at + static_cast<std::size_t>(next)]);
            whole = (byte & 0xC0) == 0x80;
            code = code << 6 | (byte & 0x3F);
        }
        bytes += whole ? UnicodeToAnsi(code) : '?';
        at += whole ? static_cast<std::size_t>(length) : 1;
    }
    return bytes;
}

std::string AnsiToUtf8(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes) {
        const char16_t code = AnsiToUnicode(byte);
        if (code < 0x80) {
            text += byte;
            continue;
        }
        if (code < 0x800) {
            text += static_cast<char>(0xC0 | code >> 6);
        } else {
            text += static_cast<char>(0xE0 | code >> 12);
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        }
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

} // namespace platform
