// The decimal digits of a double: what the number formats are made from.
#pragma once

#include <string>

namespace platform {

/// The magnitude 0.<digits> * 10^exponent. The digits have no trailing zeros, so zero has none at all.
struct Decimal {
    std::string digits;
    int exponent = 0;

    /// The magnitude of a finite value, to that many significant digits.
    static Decimal Of(double value, int precision = 15);

    /// Keeps `count` digits; halves round away from zero.
    void RoundTo(int count);

    bool IsZero() const { return digits.empty(); }

    /// The digit that counts 10^power.
    char DigitAt(int power) const;
};

} // namespace platform
