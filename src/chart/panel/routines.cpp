#include "chart/panel/routines.h"

#include "chart/canvas/canvas.h"
#include "chart/panel/chart.h"
#include "chart/panel/tools.h"
#include "chart/series/series.h"
#include "platform/date_time.h"
#include "platform/numbers.h"

#include <QLocale>
#include <QWidget>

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

struct CursorIdent {
    std::string_view name;
    int cursor;
};

constexpr CursorIdent CursorIdents[] = {
    {"crChartHand", crChartHand},        {"crDefault", Qt::ArrowCursor},
    {"crCross", Qt::CrossCursor},        {"crIBeam", Qt::IBeamCursor},
    {"crSizeNESW", Qt::SizeBDiagCursor}, {"crSizeNS", Qt::SizeVerCursor},
    {"crSizeNWSE", Qt::SizeFDiagCursor}, {"crSizeWE", Qt::SizeHorCursor},
    {"crUpArrow", Qt::UpArrowCursor},    {"crHourGlass", Qt::WaitCursor},
    {"crDrag", Qt::DragMoveCursor},      {"crNoDrop", Qt::ForbiddenCursor},
    {"crHSplit", Qt::SplitHCursor},      {"crVSplit", Qt::SplitVCursor},
    {"crSizeAll", Qt::SizeAllCursor},    {"crHandPoint", Qt::PointingHandCursor},
    {"crHelp", Qt::WhatsThisCursor},     {"crAppStart", Qt::BusyCursor},
    {"crNone", Qt::BlankCursor},
};

/// Replaces each `from` character by the matching `to` text; both pairs are applied in one pass.
std::string SwapSeparators(std::string_view format, const QString& thousandsFrom, const QString& thousandsTo,
                           const QString& decimalFrom, const QString& decimalTo)
{
    const QString text = QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size()));
    QString result;
    for (qsizetype i = 0; i < text.size();) {
        if (!thousandsFrom.isEmpty() && text.mid(i, thousandsFrom.size()) == thousandsFrom) {
            result += thousandsTo;
            i += thousandsFrom.size();
        } else if (!decimalFrom.isEmpty() && text.mid(i, decimalFrom.size()) == decimalFrom) {
            result += decimalTo;
            i += decimalFrom.size();
        } else {
            result += text[i++];
        }
    }
    return result.toStdString();
}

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

std::string FormatToLocalSeparators(std::string_view format)
{
    const QLocale locale;
    return SwapSeparators(format, ",", locale.groupSeparator(), ".", locale.decimalPoint());
}

std::string FormatFromLocalSeparators(std::string_view format)
{
    const QLocale locale;
    return SwapSeparators(format, locale.groupSeparator(), ",", locale.decimalPoint(), ".");
}

void SortIndexRange(int lo, int hi, const std::function<int(int, int)>& compare,
                    const std::function<void(int, int)>& exchange)
{
    while (lo < hi) {
        int i = lo, j = hi;
        int pivot = lo + (hi - lo) / 2;
        while (i <= j) {
            while (compare(i, pivot) < 0)
                ++i;
            while (compare(j, pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j) {
                    exchange(i, j);
                    // The pivot is an element, not a place: follow it.
                    if (pivot == i)
                        pivot = j;
                    else if (pivot == j)
                        pivot = i;
                }
                ++i;
                --j;
            }
        }
        // Recurse into the smaller part and loop on the larger, so that the depth stays logarithmic.
        if (j - lo < hi - i) {
            SortIndexRange(lo, j, compare, exchange);
            lo = i;
        } else {
            SortIndexRange(i, hi, compare, exchange);
            hi = j;
        }
    }
}

std::optional<int> IdentToChartCursor(std::string_view ident)
{
    for (const CursorIdent& entry : CursorIdents)
        if (entry.name == ident)
            return entry.cursor;
    return std::nullopt;
}

std::optional<std::string> ChartCursorToIdent(int cursor)
{
    for (const CursorIdent& entry : CursorIdents)
        if (entry.cursor == cursor)
            return std::string(entry.name);
    return std::nullopt;
}

std::vector<std::string> ChartCursorIdents()
{
    std::vector<std::string> idents;
    for (const CursorIdent& entry : CursorIdents)
        if (entry.cursor != crChartHand)
            idents.emplace_back(entry.name);
    idents.emplace_back("crChartHand");
    return idents;
}

QCursor ChartCursor(int cursor)
{
    if (cursor == crChartHand)
        return QCursor(Qt::OpenHandCursor);
    if (cursor < 0 || cursor > Qt::LastCursor)
        return QCursor(Qt::ArrowCursor);
    return QCursor(static_cast<Qt::CursorShape>(cursor));
}

QPoint GetCursorClientPos(const QWidget& widget)
{
    return widget.mapFromGlobal(QCursor::pos());
}

std::string GetNewComponentName(const Chart& chart, std::string_view base)
{
    std::unordered_set<std::string> used;
    for (const ChartSeries* s : chart.SeriesList())
        used.insert(s->name);
    for (int i = 0; i < chart.Tools().Count(); ++i)
        used.insert(chart.Tools().GetTool(i).name);
    // One more number than there are names is always free.
    for (std::size_t n = 1;; ++n) {
        std::string name = std::string(base) + std::to_string(n);
        if (!used.count(name))
            return name;
    }
}

} // namespace chart
