#include "modules/transfer/converter.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

namespace modules {

namespace {

constexpr const char* LineEnd = "\r\n";

/// The first word of a 4-byte value, as opposed to a special word of the same group.
bool IsFirstHalf(std::uint16_t word)
{
    return (word & 0x3C00) == 0x1C00;
}

/// Up to 7 decimals and 6 digits, as a 4-byte value has at most, with room to spare.
class FieldText {
public:
    /// The mantissa with `decimals` digits after the point, which always stands: 5 and 3 give ".005", 5 and 0 "5.".
    FieldText(std::uint32_t mantissa, unsigned decimals)
    {
        char digits[10];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), mantissa).ptr;
        const auto count = static_cast<std::size_t>(end - digits);
        const std::size_t padded = std::max<std::size_t>(count, decimals);
        for (std::size_t i = 0; i < padded; ++i) {
            if (i == padded - decimals)
                text_[size_++] = '.';
            text_[size_++] = i < padded - count ? '0' : digits[i - (padded - count)];
        }
        if (decimals == 0)
            text_[size_++] = '.';
    }
    explicit FieldText(std::string_view zero) : size_(zero.size()) { std::copy(zero.begin(), zero.end(), text_); }

    std::string_view View() const { return {text_, size_}; }
    /// The comma format's value: no trailing zeros after the point, and no point without decimals.
    std::string_view Trimmed() const
    {
        std::string_view view = View();
        while (!view.empty() && view.back() == '0')
            view.remove_suffix(1);
        if (!view.empty() && view.back() == '.')
            view.remove_suffix(1);
        return view.empty() ? std::string_view("0") : view;
    }

private:
    char text_[24] = {};
    std::size_t size_ = 0;
};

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
    // Made in place: every word of a module passes through here, and a string or two for each would cost more than
    // the rest of the collection.
    ++count_;
    const FieldText field = mantissa == 0 ? FieldText(zero) : FieldText(mantissa, decimals);
    if (format_ == DataOutputFormat::Printable) {
        if (count_ != 1)
            text += (count_ - 1) % 8 == 0 ? LineEnd : " ";
        // The element number, the sign and the value padded to six, together at least nine wide with leading zeros.
        char number[4];
        const auto end = std::to_chars(std::begin(number), std::end(number), count_ % 100).ptr;
        const std::string_view value = field.View();
        const std::size_t width = static_cast<std::size_t>(end - number) + 1 + std::max<std::size_t>(value.size(), 6);
        if (width < 9)
            text.append(9 - width, '0');
        text.append(number, end);
        text += negative ? '-' : '+';
        text += value;
        if (value.size() < 6)
            text.append(6 - value.size(), ' ');
    } else {
        if (count_ != 1)
            text += ',';
        if (negative)
            text += '-';
        text += field.Trimmed();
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
