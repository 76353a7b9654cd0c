// The chart engine's small shared routines: errors, the series palette, date-time steps and hit tests.
#pragma once

#include "chart/canvas/attributes.h"
#include "platform/errors.h"

#include <QCursor>
#include <QPoint>
#include <QPolygon>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace chart {

class Chart;
struct Rect;

class ChartException : public platform::Exception {
public:
    using platform::Exception::Exception;
};

class AxisException : public ChartException {
public:
    using ChartException::ChartException;
};

class LegendException : public ChartException {
public:
    using ChartException::ChartException;
};

/// Colour number Index mod 20 of the series palette.
TColor GetDefaultColor(int index);

/// The standard label steps in days, from 1 millisecond to a year; index 26 means none.
inline constexpr int NoDateTimeStep = 26;
extern const std::array<double, 26> DateTimeSteps;

/// The index of the step that lies strictly within 1 millisecond of `value`, from the largest down; else 26.
int FindDateTimeStep(double value);
/// The step after the largest one not above `value`; a year below 1 millisecond.
double NextDateTimeStep(double value);
/// The short date format for steps above a day, else the short time format.
const char* DateTimeDefaultFormat(double step);
/// Drops the time of day and snaps to the start of the step's calendar unit (after 1 January 1900 only).
double RoundDateToStep(double value, int stepIndex);
/// Moves a label value by one step; calendar steps land on whole days.
void StepDateTime(bool exact, bool up, double& value, int stepIndex, double amount);

/// Within about a pixel of the segment, and not beyond either end by more than `tolerance`.
bool PointInLine(QPoint p, int x0, int y0, int x1, int y1, int tolerance = 0);
bool PointInPolygon(QPoint p, const QPolygon& points);
bool PointInEllipse(QPoint p, const Rect& rect);

/// Stored number formats always use "," for thousands and "." for decimals. On screen they use the separators of
/// the program's Qt locale (QLocale(), which the program may set from the user's settings): these two convert
/// character by character between the stored and the shown form.
std::string FormatToLocalSeparators(std::string_view format);
std::string FormatFromLocalSeparators(std::string_view format);

/// Quick sort of the indexes lo..hi through callbacks: `compare`(a, b) is negative, zero or positive, `exchange`(a,
/// b) swaps two elements. The pivot is the middle index's element and is followed when it moves.
void SortIndexRange(int lo, int hi, const std::function<int(int, int)>& compare,
                    const std::function<void(int, int)>& exchange);

/// The chart's own hand cursor; every other cursor number is a Qt::CursorShape.
inline constexpr int crChartHand = 2020;
/// "crChartHand" and the names of the Qt cursor shapes ("crCross", "crIBeam" ...) to their numbers, and back.
std::optional<int> IdentToChartCursor(std::string_view ident);
std::optional<std::string> ChartCursorToIdent(int cursor);
/// Every name that IdentToChartCursor knows, the chart hand last.
std::vector<std::string> ChartCursorIdents();
/// The cursor that a cursor number shows: the chart hand is Qt's open hand.
QCursor ChartCursor(int cursor);

/// The mouse position in the widget's client coordinates.
QPoint GetCursorClientPos(const QWidget& widget);

/// `base` followed by the first number from 1 that names none of the chart's series and tools, as "Series3".
std::string GetNewComponentName(const Chart& chart, std::string_view base);

} // namespace chart
