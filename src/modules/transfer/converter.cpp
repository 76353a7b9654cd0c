#include "modules/transfer/converter.h"

namespace modules {

namespace {

constexpr const char* LineEnd = "\r\n";

/// The first word of a 4-byte value, as opposed to a special word of the same group.
bool IsFirstHalf(std::uint16_t word)
{
    return (word & 0x3C00) == 0x1C00;
}

std::string DecimalText(std::uint32_t value, unsigned decimals)
{
    std::string digits = std::to_string(value);
    if (digits.size() < decimals)
        digits.insert(0, decimals - digits.size(), '0');
    digits.insert(digits.size() - decimals, ".");
    return digits;
}

} // namespace

void Converter::Reset(DataOutputFormat format)
{
    *this = Converter();
    format_ = format;
}

void Converter::ConvertWord(std::uint8_t first, std::uint8_t second, std::string& text)
{
    const std::uint16_t word = static_cast<std::uint16_t>(first << 8 | second);
    const std::uint16_t previous = previousWord_;
    const bool previousIsFirstHalf = previousIsFirstHalf_;
    previousWord_ = word;
    previousIsFirstHalf_ = false;

    if ((word & 0x1C00) != 0x1C00) {
        AppendNumber(word & 0x1FFF, (word >> 13) & 3, (word & 0x8000) != 0, "0.000", text);
    } else if ((word & 0xFC00) == 0x3C00) {
        // A second half whose first half lies before this file would make a number of a stale word.
        if (!previousIsFirstHalf)
            return;
        const std::uint32_t mantissa = (static_cast<std::uint32_t>(word & 0x100) << 8) |
                                       (static_cast<std::uint32_t>(previous & 0xFF) << 8) | (word & 0xFF);
        const unsigned decimals = 2 * ((previous >> 8) & 3) + (previous >> 15);
        AppendNumber(mantissa, decimals, (previous & 0x4000) != 0, "0.0000", text);
    } else if ((word & 0xFC00) == 0xFC00) {
        count_ = 1;
        std::string field = std::to_string(word & 0x3FF);
        if (format_ == DataOutputFormat::Printable)
            field = ("01+" + field + ".0000").substr(0, 8) + " ";
        if (lineOpen_)
            text += LineEnd;
        text += field;
        lineOpen_ = true;
    } else {
        previousIsFirstHalf_ = IsFirstHalf(word);
    }
}

void Converter::AppendNumber(std::uint32_t mantissa, unsigned decimals, bool negative, const char* zero,
                             std::string& text)
{
    ++count_;
    std::string field = mantissa == 0 ? std::string(zero) : DecimalText(mantissa, decimals);
    if (format_ == DataOutputFormat::Printable) {
        if (field.size() < 6)
            field.append(6 - field.size(), ' ');
        field = std::to_string(count_ % 100) + (negative ? "-" : "+") + field;
        if (field.size() < 9)
            field.insert(0, 9 - field.size(), '0');
        if ((count_ - 1) % 8 == 0 && count_ != 1)
            field = LineEnd + field;
        else if (count_ != 1)
            field = " " + field;
    } else {
        while (!field.empty() && field.back() == '0')
            field.pop_back();
        if (!field.empty() && field.back() == '.')
            field.pop_back();
        if (field.empty())
            field = "0";
        if (negative)
            field = "-" + field;
        if (count_ != 1)
            field = "," + field;
    }
    text += field;
    lineOpen_ = true;
}

void Converter::FlushLine(std::string& text)
{
    if (format_ != DataOutputFormat::Raw && lineOpen_)
        text += LineEnd;
    lineOpen_ = false;
}

} // namespace modules
