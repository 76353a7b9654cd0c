// The chart engine's small shared routines: errors, the series palette, date-time steps and hit tests.
#pragma once

#include "chart/canvas/attributes.h"
#include "platform/errors.h"

#include <QPoint>
#include <QPolygon>

#include <array>
#include <string>
#include <string_view>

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

/// `base` followed by the first number from 1 that names none of the chart's series, as "Series3".
std::string GetNewComponentName(const Chart& chart, std::string_view base);

} // namespace chart
