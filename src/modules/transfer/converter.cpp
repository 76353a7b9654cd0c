#include "modules/transfer/converter.h"

#include <algorithm>
#include <string_view>

namespace modules {

namespace {

constexpr const char* LineEnd = "\r\n";

/// The first word of a 4-byte value, as opposed to a special word of the same group.
bool IsFirstHalf(std::uint16_t word)
{
    return (word & 0x3C00) == 0x1C00;
}

/// The digits of `number` in decimal.
std::size_t DigitCount(std::uint32_t number)
{
    std::size_t count = 1;
    for (; number >= 10; number /= 10)
        ++count;
    return count;
}

/// How wide the value of `Converter::AddValue` is.
std::size_t ValueSize(std::uint32_t mantissa, unsigned decimals, std::string_view zero)
{
    return mantissa == 0 ? zero.size() : std::max<std::size_t>(DigitCount(mantissa), decimals) + 1;
}

} // namespace

void Converter::Reset(DataOutputFormat format)
{
    *this = Converter();
    format_ = format;
}

void Converter::Field::Add(std::string_view text)
{
    std::copy(text.begin(), text.end(), text_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += text.size();
}

void Converter::Field::Repeat(char c, std::size_t count)
{
    std::fill_n(text_.begin() + static_cast<std::ptrdiff_t>(size_), count, c);
    size_ += count;
}

void Converter::Field::AddNumber(std::uint32_t number)
{
    const std::size_t count = DigitCount(number);
    for (std::size_t index = count; index-- > 0; number /= 10)
        text_[size_ + index] = static_cast<char>('0' + number % 10);
    size_ += count;
}

void Converter::Field::InsertBeforeLast(std::size_t count, char c)
{
    const auto at = text_.begin() + static_cast<std::ptrdiff_t>(size_ - count);
    std::copy_backward(at, at + static_cast<std::ptrdiff_t>(count), at + static_cast<std::ptrdiff_t>(count) + 1);
    *at = c;
    ++size_;
}

void Converter::ConvertWord(std::uint8_t first, std::uint8_t second, std::string& text)
{
    const std::uint16_t word = static_cast<std::uint16_t>(first << 8 | second);
    const std::uint16_t previous = previousWord_;
    const bool previousIsFirstHalf = previousIsFirstHalf_;
    previousWord_ = word;
    previousIsFirstHalf_ = false;
    field_.Clear();

    if ((word & 0x1C00) != 0x1C00) {
        AppendNumber(word & 0x1FFF, (word >> 13) & 3, (word & 0x8000) != 0, "0.000");
    } else if ((word & 0xFC00) == 0x3C00) {
        // A second half whose first half lies before this file would make a number of a stale word.
        if (!previousIsFirstHalf)
            return;
        const std::uint32_t mantissa = (static_cast<std::uint32_t>(word & 0x100) << 8) |
                                       (static_cast<std::uint32_t>(previous & 0xFF) << 8) | (word & 0xFF);
        const unsigned decimals = 2 * ((previous >> 8) & 3) + (previous >> 15);
        AppendNumber(mantissa, decimals, (previous & 0x4000) != 0, "0.0000");
    } else if ((word & 0xFC00) == 0xFC00) {
        count_ = 1;
        if (lineOpen_)
            field_.Add(LineEnd);
        const std::uint32_t id = word & 0x3FF;
        if (format_ == DataOutputFormat::Printable) {
            // "01+", the ID and ".0000", cut to eight, then a space.
            const std::size_t start = field_.Size();
            field_.Add("01+");
            field_.AddNumber(id);
            field_.Add(".0000");
            field_.Truncate(start + 8);
            field_.Add(' ');
        } else {
            field_.AddNumber(id);
        }
        lineOpen_ = true;
    } else {
        previousIsFirstHalf_ = IsFirstHalf(word);
    }
    text.append(field_.View());
}

void Converter::AddValue(std::uint32_t mantissa, unsigned decimals, std::string_view zero)
{
    if (mantissa == 0) {
        field_.Add(zero);
        return;
    }
    const std::size_t digits = DigitCount(mantissa);
    if (decimals > digits)
        field_.Repeat('0', decimals - digits);
    field_.AddNumber(mantissa);
    if (decimals == 0)
        field_.Add('.');
    else
        field_.InsertBeforeLast(decimals, '.');
}

void Converter::AppendNumber(std::uint32_t mantissa, unsigned decimals, bool negative, std::string_view zero)
{
    ++count_;
    if (format_ == DataOutputFormat::Printable) {
        if (count_ != 1)
            field_.Add((count_ - 1) % 8 == 0 ? LineEnd : " ");
        // The element number, the sign and the value padded to six, together at least nine wide with leading zeros.
        const auto element = static_cast<std::uint32_t>(count_ % 100);
        const std::size_t value = ValueSize(mantissa, decimals, zero);
        const std::size_t width = DigitCount(element) + 1 + std::max<std::size_t>(value, 6);
        if (width < 9)
            field_.Repeat('0', 9 - width);
        field_.AddNumber(element);
        field_.Add(negative ? '-' : '+');
        AddValue(mantissa, decimals, zero);
        if (value < 6)
            field_.Repeat(' ', 6 - value);
    } else {
        if (count_ != 1)
            field_.Add(',');
        if (negative)
            field_.Add('-');
        // No trailing zeros after the point, and no point without decimals.
        const std::size_t start = field_.Size();
        AddValue(mantissa, decimals, zero);
        std::string_view value = field_.View().substr(start);
        while (!value.empty() && value.back() == '0')
            value.remove_suffix(1);
        if (!value.empty() && value.back() == '.')
            value.remove_suffix(1);
        field_.Truncate(start + value.size());
        if (value.empty())
            field_.Add('0');
    }
    lineOpen_ = true;
}

void Converter::FlushLine(std::string& text)
{
    if (format_ != DataOutputFormat::Raw && lineOpen_)
        text += LineEnd;
    lineOpen_ = false;
}

} // namespace modules
