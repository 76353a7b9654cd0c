#include "chart/panel/routines.h"

#include "chart/canvas/canvas.h"
#include "chart/panel/chart.h"
#include "chart/series/series.h"
#include "platform/date_time.h"
#include "platform/numbers.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace chart {

namespace {

constexpr double Millisecond = 1.0 / 86'400'000;
constexpr double Second = 1.0 / 86'400;
constexpr double Minute = 1.0 / 1'440;
constexpr double Hour = 1.0 / 24;

constexpr std::array<TColor, 20> Palette = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF, 0x808080, 0xFF00FF,
                                            0x808000, 0x800000, 0x000080, 0x00FF00, 0x008080, 0x800080, 0xC0C0C0,
                                            0xFFFF00, 0x000000, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};

/// 1 January 1900: dates before it are not rounded to steps.
constexpr double FirstRoundedDate = 2;

} // namespace

const std::array<double, 26> DateTimeSteps = {
    Millisecond, Second,      5 * Second, 10 * Second, 15 * Second, 30 * Second, Minute, 5 * Minute, 10 * Minute,
    15 * Minute, 30 * Minute, Hour,       2 * Hour,    6 * Hour,    12 * Hour,   1,      2,          3,
    7,           15,          30,         60,          90,          120,         182,    365};

TColor GetDefaultColor(int index)
{
    return Palette[static_cast<std::size_t>(std::abs(index) % 20)];
}

int FindDateTimeStep(double value)
{
    for (int i = 25; i >= 0; --i) {
        if (std::abs(DateTimeSteps[i] - value) < Millisecond)
            return i;
    }
    return NoDateTimeStep;
}

double NextDateTimeStep(double value)
{
    for (int i = 24; i >= 0; --i) {
        if (value >= DateTimeSteps[i])
            return DateTimeSteps[i + 1];
    }
    return DateTimeSteps[25];
}

const char* DateTimeDefaultFormat(double step)
{
    return step > 1 ? platform::ShortDateFormat : platform::ShortTimeFormat;
}

double RoundDateToStep(double value, int stepIndex)
{
    if (!(value > FirstRoundedDate) || !platform::IsValidDateTime(value))
        return value;
    platform::Date d = platform::DecodeDate(value);
    if (stepIndex == 19)
        d.day = d.day < 15 ? 1 : 15;
    else if (stepIndex >= 20 && stepIndex <= 24)
        d.day = 1;
    else if (stepIndex == 25)
        d.day = d.month = 1;
    return platform::EncodeDate(d.year, d.month, d.day);
}

void StepDateTime(bool exact, bool up, double& value, int stepIndex, double amount)
{
    if (!exact || stepIndex < 19 || !platform::IsValidDateTime(value)) {
        value += up ? amount : -amount;
        return;
    }
    platform::Date d = platform::DecodeDate(value);
    auto addMonths = [&](int months) {
        int m = d.year * 12 + (d.month - 1) + months;
        d.year = m / 12;
        d.month = m % 12 + 1;
    };
    if (stepIndex == 19) {
        if (up) {
            // Upward, the first half of a month goes to its 15th and the second half to the next 1st.
            if (d.day < 15) {
                d.day = 15;
            } else {
                addMonths(1);
                d.day = 1;
            }
        } else if (d.day >= 2 && d.day <= 15) {
            d.day = 1;
        } else if (d.day == 1) {
            addMonths(-1);
            d.day = 15;
        } else {
            d.day = 15;
        }
    } else if (stepIndex <= 24) {
        static constexpr int Months[] = {1, 2, 3, 4, 6};
        addMonths(up ? Months[stepIndex - 20] : -Months[stepIndex - 20]);
        d.day = 1;
    } else {
        d.year += up ? 1 : -1;
    }
    if (d.year < 1 || d.year > 9999) {
        value += up ? amount : -amount;
        return;
    }
    d.day = std::min(d.day, platform::DaysInMonth(d.year, d.month));
    value = platform::EncodeDate(d.year, d.month, d.day);
}

bool PointInLine(QPoint p, int x0, int y0, int x1, int y1, int tolerance)
{
    // 64 bits: a zoomed chart has coordinates up to 67,108,863.
    const std::int64_t px = p.x(), py = p.y();
    const std::int64_t cross = (px - x0) * (std::int64_t(y1) - y0) - (py - y0) * (std::int64_t(x1) - x0);
    const std::int64_t span = std::max(std::llabs(std::int64_t(x1) - x0), std::llabs(std::int64_t(y1) - y0));
    if (std::llabs(cross) >= span)
        return false;
    auto beyond = [&](std::int64_t other, std::int64_t end, std::int64_t value) {
        return (other + tolerance < end && end + tolerance < value) ||
               (value + tolerance < end && end + tolerance < other);
    };
    if (beyond(x1, x0, px) || beyond(y1, y0, py))
        return false;
    if (beyond(x0, x1, px) || beyond(y0, y1, py))
        return false;
    return true;
}

bool PointInPolygon(QPoint p, const QPolygon& points)
{
    bool inside = false;
    const qsizetype n = points.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const std::int64_t yi = points[i].y(), yj = points[j].y();
        const std::int64_t xi = points[i].x(), xj = points[j].x();
        if ((yi <= p.y() && p.y() < yj) || (yj <= p.y() && p.y() < yi)) {
            const double x = double(xi) + double(p.y() - yi) * double(xj - xi) / double(yj - yi);
            if (p.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

bool PointInEllipse(QPoint p, const Rect& rect)
{
    // Half sizes and centre in whole pixels, as the ellipse was drawn.
    const int rx = rect.Width() / 2;
    const int ry = rect.Height() / 2;
    if (rx == 0 || ry == 0)
        return false;
    const std::int64_t cx = (std::int64_t(rect.left) + rect.right) / 2;
    const std::int64_t cy = (std::int64_t(rect.top) + rect.bottom) / 2;
    const double dx = static_cast<double>(p.x() - cx) / rx, dy = static_cast<double>(p.y() - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

std::string GetNewComponentName(const Chart& chart, std::string_view base)
{
    std::unordered_set<std::string> used;
    for (const ChartSeries* s : chart.SeriesList())
        used.insert(s->name);
    // One more number than there are names is always free.
    for (std::size_t n = 1;; ++n) {
        std::string name = std::string(base) + std::to_string(n);
        if (!used.count(name))
            return name;
    }
}

} // namespace chart
