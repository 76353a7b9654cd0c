// Small routines on byte strings. Case means ASCII case, whatever the locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr char UpperCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char LowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

/// Comparisons that ignore case.
bool SameText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view text, std::string_view start);

/// Without the blanks and control characters at both ends.
std::string_view Trim(std::string_view text);

/// The pieces between separators; an empty text is one empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator);
/// The lines, ended by CR LF, LF or CR; the last line end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text);

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// "ANSI" is Windows-1252, in which file and wire data are shown. Each byte is one character, and the five bytes
/// that it leaves undefined map to the code points of the same number. A character that it lacks becomes '?'.
char16_t AnsiToUnicode(char byte);
char UnicodeToAnsi(char32_t character);
std::string AnsiToUtf8(std::string_view bytes);
/// A UTF-8 text, such as a path, among ANSI bytes; what Windows-1252 lacks, or is no UTF-8, becomes '?'.
std::string Utf8ToAnsi(std::string_view text);

} // namespace platform
