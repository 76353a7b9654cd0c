#include "platform/numbers.h"

#include "platform/decimal.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

/// Takes a leading sign off the text. True for a minus.
bool TakeSign(std::string_view& text)
{
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    return negative;
}

struct IntegerText {
    std::uint64_t magnitude = 0;
    bool negative = false;
    bool hexadecimal = false;
};

std::optional<IntegerText> ScanInteger(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    IntegerText result;
    result.negative = TakeSign(text);
    for (const std::string_view prefix : {"$", "0x"}) {
        if (StartsWithText(text, prefix)) {
            text.remove_prefix(prefix.size());
            result.hexadecimal = true;
            break;
        }
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, result.magnitude, result.hexadecimal ? 16 : 10);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return result;
}

template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view text)
{
    using Unsigned = std::make_unsigned_t<Integer>;
    const auto scanned = ScanInteger(text);
    if (!scanned)
        return std::nullopt;
    const Unsigned signedLimit = Unsigned{std::numeric_limits<Integer>::max()} + (scanned->negative ? 1 : 0);
    if (scanned->magnitude > (scanned->hexadecimal ? std::numeric_limits<Unsigned>::max() : signedLimit))
        return std::nullopt;
    return static_cast<Integer>(scanned->negative ? 0 - scanned->magnitude : scanned->magnitude);
}

template <typename Integer>
Integer Saturate(double value)
{
    using Limits = std::numeric_limits<Integer>;
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(Limits::max()))
        return Limits::max();
    if (value <= static_cast<double>(Limits::min()))
        return Limits::min();
    return static_cast<Integer>(value);
}

/// The digits from the highest down to 10^-decimals, with at least one before the point.
std::string PlainDigits(const Decimal& number, int decimals)
{
    std::string text;
    for (int power = std::max(number.exponent - 1, 0); power >= -decimals; --power) {
        if (power == -1)
            text += '.';
        text += number.DigitAt(power);
    }
    return text;
}

} // namespace

Decimal Decimal::Of(double value, int precision)
{
    char buffer[32];
    char* end = std::to_chars(buffer, std::end(buffer), std::abs(value), std::chars_format::scientific,
                              std::clamp(precision, 1, 17) - 1)
                    .ptr;
    char* mark = std::find(buffer, end, 'e');
    Decimal result;
    std::copy_if(buffer, mark, std::back_inserter(result.digits), IsDigit);
    result.digits.erase(result.digits.find_last_not_of('0') + 1);
    if (!result.IsZero())
        result.exponent = StrToInt(std::string_view(mark + 1, end)) + 1;
    return result;
}

void Decimal::RoundTo(int count)
{
    if (count >= std::ssize(digits))
        return;
    const bool up = count >= 0 && digits[count] >= '5';
    digits.resize(std::max(count, 0));
    digits.erase(digits.find_last_not_of(up ? '9' : '0') + 1);
    if (!up) {
        exponent = IsZero() ? 0 : exponent;
    } else if (digits.empty()) {
        digits = "1";
        ++exponent;
    } else {
        ++digits.back();
    }
}

char Decimal::DigitAt(int power) const
{
    const int index = exponent - 1 - power;
    return index >= 0 && index < std::ssize(digits) ? digits[index] : '0';
}

std::optional<double> ParseFloat(std::string_view text)
{
    text = Trim(text);
    const bool negative = TakeSign(text);
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '.'))
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    const bool underflow = error == std::errc::result_out_of_range && text.find('-') != std::string_view::npos;
    if (stop != end || (error != std::errc() && !underflow))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::int64_t> ParseInt64(std::string_view text)
{
    return ParseInteger<std::int64_t>(text);
}

std::optional<int> ParseInt(std::string_view text)
{
    return ParseInteger<int>(text);
}

double StrToFloat(std::string_view text)
{
    if (const auto value = ParseFloat(text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

int StrToInt(std::string_view text)
{
    if (const auto value = ParseInt(text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::string FloatToStr(double value, int precision)
{
    if (std::isnan(value))
        return "NAN";
    const std::string sign = value < 0 ? "-" : "";
    if (std::isinf(value))
        return sign + "INF";

    Decimal number = Decimal::Of(value, precision);
    std::string suffix;
    if (number.exponent > precision || number.exponent < -4) {
        suffix = "E" + std::to_string(number.exponent - 1);
        number.exponent = 1;
    }
    return sign + PlainDigits(number, std::max(static_cast<int>(number.digits.size()) - number.exponent, 0)) + suffix;
}

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return FloatToStr(value);
    decimals = std::max(decimals, 0);
    Decimal number = Decimal::Of(value);
    number.RoundTo(number.exponent + decimals);
    return (value < 0 && !number.IsZero() ? "-" : "") + PlainDigits(number, decimals);
}

std::string IntToHex(std::uint64_t value, int digits)
{
    char buffer[16];
    const std::string_view text(buffer, std::to_chars(buffer, std::end(buffer), value, 16).ptr);
    return std::string(std::max(digits - static_cast<int>(text.size()), 0), '0') + UpperCase(text);
}

int Round(double value)
{
    return Saturate<int>(std::rint(value));
}

std::int64_t Round64(double value)
{
    return Saturate<std::int64_t>(std::rint(value));
}

int Trunc(double value)
{
    return Saturate<int>(value);
}

std::int64_t Trunc64(double value)
{
    return Saturate<std::int64_t>(value);
}

int MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t{value} * numerator;
    const std::int64_t half = std::abs(std::int64_t{denominator}) / 2;
    const std::int64_t quotient = (product + (product < 0 ? -half : half)) / denominator;
    return Saturate<int>(static_cast<double>(quotient));
}

} // namespace platform
