#include "modules/helpers.h"

#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/wait.h"

#include <algorithm>

namespace modules {

void ProcessAppMessages()
{
    platform::ProcessMessages();
}

void FlushAppMessages()
{
    for (int pass = 0; pass < 7; ++pass)
        ProcessAppMessages();
}

bool IsAllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return platform::IsDigit(c); });
}

int BlanklessStrToInt(std::string_view text)
{
    std::string digits(text.substr(0, 255));
    std::erase(digits, ' ');
    return digits.empty() ? 0 : platform::StrToInt(digits);
}

int HexDigitValue(char c)
{
    if (platform::IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string BcdToVersionText(std::uint16_t word)
{
    const auto nibble = [&](int index) { return static_cast<char>('0' + ((word >> (4 * index)) & 0xF)); };
    return {nibble(3), nibble(2), '.', nibble(1), nibble(0)};
}

std::string StripExtension(std::string_view name)
{
    const std::size_t extension = std::min<std::size_t>(platform::ExtractFileExt(name).size(), 4);
    return std::string(name.substr(0, name.size() - extension));
}

} // namespace modules
