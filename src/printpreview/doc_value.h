// Lengths on a printed page. Every position, paper size, margin and text measure is a whole number of hundredths of a
// millimetre, so that a page looks the same at any resolution; it is turned into other units only when asked.
#pragma once

#include "platform/errors.h"

#include <cstdint>
#include <functional>

namespace printpreview {

/// A length that leaves the 32-bit range. Raised instead of wrapping, since a wrapped length would put things
/// anywhere.
class ERangeError : public platform::Exception {
public:
    ERangeError() : Exception("Range check error") {}
};

/// The nearest integer, halves to even; raises ERangeError when it is not a 32-bit integer.
std::int32_t RoundChecked(double value);
/// The integer towards zero, with the same check.
std::int32_t TruncChecked(double value);

/// How the drawing calls' coordinates are meant. Codes beyond these count as hundredths.
enum class Units : std::uint8_t { Hundredths = 0, Millimetres = 1, Centimetres = 2, Inches = 3 };

/// The screen's pixels per inch, read once on the main thread (96 where there is no screen). Other threads get the
/// figure that the main thread read, so that pages measured on a worker match the pages shown.
int ScreenPixelsPerInch();

class DocValue {
public:
    DocValue() = default;
    explicit DocValue(std::int32_t value) : value_(value) {}
    /// A copy has the value, not the listener.
    DocValue(const DocValue& other) : value_(other.value_) {}
    DocValue& operator=(const DocValue& other)
    {
        value_ = other.value_;
        return *this;
    }

    /// Hundredths of a millimetre. Writing it tells nobody.
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t value) { value_ = value; }

    /// The unit writers tell OnChange.
    double AsMM() const { return value_ / 100.0; }
    void SetAsMM(double millimetres);
    void SetAsCM(double centimetres);
    double AsInch() const { return value_ / 100.0 / 25.4; }
    void SetAsInch(double inches);
    /// At the screen's resolution.
    int AsPixels() const;
    /// At any resolution.
    int AsPixels(int pixelsPerInch) const;

    std::function<void()> OnChange;

private:
    void Changed();

    std::int32_t value_ = 0;
};

/// A coordinate of a drawing call in hundredths of a millimetre.
std::int32_t UnitsToValue(Units units, double x);
std::int32_t UnitsToValue(std::uint8_t units, double x);

} // namespace printpreview
