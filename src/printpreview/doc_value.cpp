#include "printpreview/doc_value.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>

namespace printpreview {

namespace {

bool FitsInt32(double value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

std::atomic<int> screenPixelsPerInch = 0;

} // namespace

std::int32_t RoundChecked(double value)
{
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    if (!std::isfinite(rounded) || !FitsInt32(rounded))
        throw ERangeError();
    return static_cast<std::int32_t>(rounded);
}

std::int32_t TruncChecked(double value)
{
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || !FitsInt32(truncated))
        throw ERangeError();
    return static_cast<std::int32_t>(truncated);
}

int ScreenPixelsPerInch()
{
    if (const int known = screenPixelsPerInch.load(std::memory_order_relaxed); known != 0)
        return known;
    int figure = 96;
    const auto* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread())
        return figure;
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
        figure = std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchX())));
    screenPixelsPerInch.store(figure, std::memory_order_relaxed);
    return figure;
}

void DocValue::SetAsMM(double millimetres)
{
    value_ = RoundChecked(millimetres * 100);
    Changed();
}

void DocValue::SetAsCM(double centimetres)
{
    value_ = RoundChecked(centimetres * 100 * 10);
    Changed();
}

void DocValue::SetAsInch(double inches)
{
    value_ = RoundChecked(inches * 100 * 25.4);
    Changed();
}

int DocValue::AsPixels() const
{
    return AsPixels(ScreenPixelsPerInch());
}

int DocValue::AsPixels(int pixelsPerInch) const
{
    return RoundChecked(value_ / 2540.0 * pixelsPerInch);
}

void DocValue::Changed()
{
    if (OnChange)
        OnChange();
}

std::int32_t UnitsToValue(Units units, double x)
{
    return UnitsToValue(static_cast<std::uint8_t>(units), x);
}

std::int32_t UnitsToValue(std::uint8_t units, double x)
{
    // Rounding the raw figure first makes a coordinate that is out of range fail whatever its unit.
    DocValue value(RoundChecked(x));
    switch (static_cast<Units>(units)) {
    case Units::Millimetres: value.SetAsMM(x); break;
    case Units::Centimetres: value.SetAsCM(x); break;
    case Units::Inches: value.SetAsInch(x); break;
    case Units::Hundredths: break;
    }
    return value.Value();
}

} // namespace printpreview
