// Parsing, formatting and rounding of numbers. Nothing here looks at the locale: the decimal separator is always "."
// and the thousands separator ",".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// A decimal number with optional sign, fraction, exponent and blanks around it. "NAN", "INF" and overflow are none.
std::optional<double> ParseFloat(std::string_view text);

/// Optional leading blanks and sign, then decimal digits, or hexadecimal ones after "$" or "0x".
std::optional<std::int64_t> ParseInt64(std::string_view text);
/// The same within 32 bits, where hexadecimal may use the sign bit: "$FFFFFFFF" is -1.
std::optional<int> ParseInt(std::string_view text);

/// As ParseFloat and ParseInt, but raise EConvertError.
double StrToFloat(std::string_view text);
int StrToInt(std::string_view text);

/// The general format: the shortest text with at most `precision` significant digits, as 12.5, 0.00001, 1E-7 or
/// 1E15, and never "-0". What is not finite reads "NAN", "INF" or "-INF".
std::string FloatToStr(double value, int precision = 15);

/// Formats by a picture such as "#,##0.###". It knows "0", "#", ".", "," (group thousands), exponents ("E+0", "e-00",
/// "E-#") and up to three sections "positive;negative;zero". Quoted text and all other characters, "%" too, stand for
/// themselves. Halves round away from zero. An empty picture gives the general format.
std::string FormatFloat(std::string_view picture, double value);

/// Exactly `decimals` digits after the point.
std::string FormatFixed(double value, int decimals);

/// Upper-case hexadecimal, filled with zeros to at least `digits`.
std::string IntToHex(std::uint64_t value, int digits);

/// The nearest integer, halves to even. Values out of range saturate, and NaN gives 0.
int Round(double value);
std::int64_t Round64(double value);

/// The integer towards zero, saturating in the same way.
int Trunc(double value);
std::int64_t Trunc64(double value);

/// value * numerator / denominator without overflow, halves away from zero, saturating; -1 for a denominator of 0.
int MulDiv(int value, int numerator, int denominator);

} // namespace platform
