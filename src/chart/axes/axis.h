// One axis of a chart: its settings, the range that it shows, the mapping of values to pixels, the label step,
// and how it takes room in the chart and draws its title, labels, ticks and grid.
#pragma once

#include "chart/panel/shapes.h"

#include <QString>

#include <vector>

namespace chart {

class Chart;
class ChartSeries;

enum class AxisLabelAlign { alDefault, alOpposite };
enum class AxisLabelStyle { talAuto, talNone, talValue, talMark, talText };

class ChartAxisTitle : public PlotCustomShape {
public:
    explicit ChartAxisTitle(const ChangeHandler& onChange);
    int Angle() const { return angle_; }
    void SetAngle(int value) { ChangeValue(angle_, value % 360, onChange_); }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value) { ChangeValue(caption_, value, onChange_); }
    void SetDefaultAngle(int value) { defaultAngle_ = angle_ = value; }
    int DefaultAngle() const { return defaultAngle_; }
    void Assign(const ChartAxisTitle& source);

private:
    int angle_ = 0;
    int defaultAngle_ = 0;
    QString caption_;
};

// A few per chart: the members stay in the order of what they set.
class ChartAxis { // NOLINT(clang-analyzer-optin.performance.Padding)
public:
    ChartAxis(Chart& chart, bool horizontal, bool otherSide);
    virtual ~ChartAxis() = default;
    ChartAxis(const ChartAxis&) = delete;
    ChartAxis& operator=(const ChartAxis&) = delete;

    Chart& ParentChart() const { return chart_; }

    // Published settings.
    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool value);
    bool AutomaticMaximum() const { return automaticMaximum_; }
    void SetAutomaticMaximum(bool value) { SetAutomaticEnd(automaticMaximum_, value, automaticMinimum_); }
    bool AutomaticMinimum() const { return automaticMinimum_; }
    void SetAutomaticMinimum(bool value) { SetAutomaticEnd(automaticMinimum_, value, automaticMaximum_); }
    ChartPen& Axis() { return axis_; }
    const std::string& AxisValuesFormat() const { return axisValuesFormat_; }
    void SetAxisValuesFormat(const std::string& value) { Change(axisValuesFormat_, value); }
    const std::string& DateTimeFormat() const { return dateTimeFormat_; }
    void SetDateTimeFormat(const std::string& value) { Change(dateTimeFormat_, value); }
    bool ExactDateTime() const { return exactDateTime_; }
    void SetExactDateTime(bool value) { Change(exactDateTime_, value); }
    ChartPen& Grid() { return grid_; }
    bool GridCentered() const { return gridCentered_; }
    void SetGridCentered(bool value) { Change(gridCentered_, value); }
    double Increment() const { return increment_; }
    void SetIncrement(double value);
    bool Inverted() const { return inverted_; }
    void SetInverted(bool value) { Change(inverted_, value); }
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool value) { Change(horizontal_, value); }
    bool OtherSide() const { return otherSide_; }
    void SetOtherSide(bool value) { Change(otherSide_, value); }
    bool Labels() const { return labels_; }
    void SetLabels(bool value) { Change(labels_, value); }
    AxisLabelAlign LabelsAlign() const { return labelsAlign_; }
    void SetLabelsAlign(AxisLabelAlign value) { Change(labelsAlign_, value); }
    int LabelsAngle() const { return labelsAngle_; }
    void SetLabelsAngle(int value) { Change(labelsAngle_, value % 360); }
    bool LabelsExponent() const { return labelsExponent_; }
    void SetLabelsExponent(bool value) { Change(labelsExponent_, value); }
    PlotFont& LabelsFont() { return labelsFont_; }
    bool LabelsMultiLine() const { return labelsMultiLine_; }
    void SetLabelsMultiLine(bool value) { Change(labelsMultiLine_, value); }
    bool LabelsOnAxis() const { return labelsOnAxis_; }
    void SetLabelsOnAxis(bool value) { Change(labelsOnAxis_, value); }
    int LabelsSeparation() const { return labelsSeparation_; }
    void SetLabelsSeparation(int value);
    int LabelsSize() const { return labelsSize_; }
    void SetLabelsSize(int value) { Change(labelsSize_, value); }
    AxisLabelStyle LabelStyle() const { return labelStyle_; }
    void SetLabelStyle(AxisLabelStyle value) { Change(labelStyle_, value); }
    bool Logarithmic() const { return logarithmic_; }
    void SetLogarithmic(bool value);
    int LogarithmicBase() const { return logarithmicBase_; }
    void SetLogarithmicBase(int value);
    double Maximum() const { return maximum_; }
    void SetMaximum(double value);
    double Minimum() const { return minimum_; }
    void SetMinimum(double value);
    ChartPen& MinorGrid() { return minorGrid_; }
    int MinorTickCount() const { return minorTickCount_; }
    void SetMinorTickCount(int value) { Change(minorTickCount_, value); }
    int MinorTickLength() const { return minorTickLength_; }
    void SetMinorTickLength(int value) { Change(minorTickLength_, value); }
    ChartPen& MinorTicks() { return minorTicks_; }
    double StartPosition() const { return startPosition_; }
    void SetStartPosition(double value) { ChangeFinite(startPosition_, value); }
    double EndPosition() const { return endPosition_; }
    void SetEndPosition(double value) { ChangeFinite(endPosition_, value); }
    double PositionPercent() const { return positionPercent_; }
    void SetPositionPercent(double value) { ChangeFinite(positionPercent_, value); }
    bool RoundFirstLabel() const { return roundFirstLabel_; }
    void SetRoundFirstLabel(bool value) { Change(roundFirstLabel_, value); }
    int TickInnerLength() const { return tickInnerLength_; }
    void SetTickInnerLength(int value) { Change(tickInnerLength_, value); }
    int TickLength() const { return tickLength_; }
    void SetTickLength(int value) { Change(tickLength_, value); }
    ChartPen& Ticks() { return ticks_; }
    ChartPen& TicksInner() { return ticksInner_; }
    bool TickOnLabelsOnly() const { return tickOnLabelsOnly_; }
    void SetTickOnLabelsOnly(bool value) { Change(tickOnLabelsOnly_, value); }
    ChartAxisTitle& Title() { return title_; }
    const ChartAxisTitle& Title() const { return title_; }
    int TitleSize() const { return titleSize_; }
    void SetTitleSize(int value) { Change(titleSize_, value); }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { Change(visible_, value); }

    bool IsDepth() const { return isDepth_; }
    void SetIsDepth(bool value) { isDepth_ = value; }

    // Range.
    bool IsDateTime() const;
    void RecalcMinMax();
    void SetRange(double minimum, double maximum);
    void ShiftRange(double offset, bool checkLimits);
    void UpdatePixelRange();
    void FitPixelMargins(int startMargin, int endMargin);
    void UpdateScale();

    // Mapping.
    int ValueToPixel(double value) const { return horizontal_ ? ValueToPixelX(value) : ValueToPixelY(value); }
    int ValueToPixelX(double value) const;
    int ValueToPixelY(double value) const;
    int LogValueToPixel(double value, bool horizontal) const;
    /// As on a horizontal or a vertical axis.
    int ValueToPixelAlong(double value, bool horizontal) const;
    int DepthValueToPixel(double value) const;
    double PixelToValue(int pixel) const;
    int SizeToPixels(double span) const;

    // Increments.
    double AutoIncrement();
    double IncrementForLabelSize(int size) const;
    double IncrementForLabelCount(std::int64_t count) const;
    double DateTimeIncrement(std::int64_t count) const;
    double NumericIncrement(std::int64_t count) const;
    /// How many labels a numeric step puts on the working range.
    std::int64_t NumericLabelCount(double step) const;
    void StepLabelValue(bool up, double& value, int stepIndex, double step) const;
    /// Whether labels step over calendar months and years rather than by a fixed number of days.
    bool CalendarSteps(int stepIndex) const;

    // Layout and drawing.
    void ReserveSpace(Rect& rect, bool isStandard);
    void PaintAxis(bool calcPosAxis);
    virtual AxisLabelStyle AutoLabelStyle() const;
    AxisLabelStyle EffectiveLabelStyle() const;
    QString FormatLabel(double value) const;
    int WidestLabel();
    int LabelsExtent();
    int TextExtent(const PlotFont& font, int angle, int fixedSize, const QString& text);
    int LineAndTicksSize() const;
    int SideEdge(const Rect& rect) const;
    int ShiftByPositionPercent(int coordinate, const Rect& rect) const;
    void DrawLabelText(int x, int y, const QString& text, int angle);
    void DrawTitleText(int x, int y);
    bool IsAt(int x, int y) const;
    Rect HitRect() const;

    // Working state, valid from one layout to the next.
    double rangeMinimum = 0, rangeMaximum = 0, rangeWidth = 0;
    bool flatRange = true;
    double logRangeMinimum = 0, logRangeMaximum = 0, logRangeWidth = 0;
    double pixelsPerUnit = 0, pixelsPerLogUnit = 0;
    int pixelStart = 0, pixelEnd = 0, pixelSize = 0, pixelCenter = 0;
    int axisLinePos = 0, labelsPos = 0, titlePos = 0;
    bool labelsAreDateTime = false;
    bool skipBackGrid = false;

    void Assign(const ChartAxis& source);
    void Describe(PropertySink& sink) const;

protected:
    bool isDepthAxis_ = false;

private:
    void Repaint() const;
    template <typename T>
    void Change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Repaint();
    }
    void ChangeFinite(double& field, double value);
    void SetAutomaticEnd(bool& field, bool value, bool otherEnd);
    /// The range that scaling and labels use: a logarithmic axis never starts at or below zero.
    void LogSafeRange();
    int LabelWidthOf(double value);
    int LabelHeightOf(double value);
    void AddTick(int position);
    void DrawLabelAt(int p, const QString& text);
    void AddValueLabel(double value);
    void SteppedLabels(double step, int stepIndex);
    /// The values that SteppedLabels puts labels at, from the top down.
    std::vector<double> SteppedValues(double step, int stepIndex) const;
    /// The step index that painting uses with `step`: a calendar step on an exact date-time axis, else none.
    int StepIndexFor(double step) const;
    /// Whether each stepped label's text differs from its neighbour's.
    bool SteppedLabelsDiffer(double step, int stepIndex) const;
    /// The format of a label where the axis' own is automatic: as fine as the label step asks.
    std::string NumberFormat() const;
    std::string DateTimeFormatOfStep() const;
    /// The step for the labels as measured; `probeStep`, when not 0, is the step that their texts are made for.
    double MeasuredIncrement(double probeStep);
    void LogarithmicLabels();
    void EventLabels(double step, int stepIndex);
    void PointLabels(AxisLabelStyle style);
    void DepthTitles();
    void DrawTick(int p, int offset, int length, int wallSize);
    void DrawGridLine(int p, int wallSize);
    void DrawTicksAndGrid();

    Chart& chart_;
    bool automatic_ = true;
    bool automaticMaximum_ = true;
    bool automaticMinimum_ = true;
    ChartPen axis_;
    std::string axisValuesFormat_;
    std::string dateTimeFormat_;
    bool exactDateTime_ = true;
    ChartPen grid_;
    bool gridCentered_ = false;
    double increment_ = 0;
    bool inverted_ = false;
    bool horizontal_;
    bool otherSide_;
    bool labels_ = true;
    AxisLabelAlign labelsAlign_ = AxisLabelAlign::alDefault;
    int labelsAngle_ = 0;
    bool labelsExponent_ = false;
    PlotFont labelsFont_;
    bool labelsMultiLine_ = false;
    bool labelsOnAxis_ = true;
    int labelsSeparation_ = 10;
    int labelsSize_ = 0;
    AxisLabelStyle labelStyle_ = AxisLabelStyle::talAuto;
    bool logarithmic_ = false;
    int logarithmicBase_ = 10;
    double maximum_ = 0;
    double minimum_ = 0;
    ChartPen minorGrid_;
    int minorTickCount_ = 3;
    int minorTickLength_ = 2;
    ChartPen minorTicks_;
    double startPosition_ = 0;
    double endPosition_ = 100;
    double positionPercent_ = 0;
    bool roundFirstLabel_ = true;
    int tickInnerLength_ = 0;
    int tickLength_ = 4;
    ChartPen ticks_;
    ChartPen ticksInner_;
    bool tickOnLabelsOnly_ = true;
    ChartAxisTitle title_;
    int titleSize_ = 0;
    bool visible_ = true;
    bool isDepth_ = false;

    std::vector<int> ticksList_;
    bool eventsOff_ = false;
    /// The step that labels are made at, as last worked out; 0 before. Automatic formats follow it.
    double labelStep_ = 0;
};

class ChartDepthAxis : public ChartAxis {
public:
    explicit ChartDepthAxis(Chart& chart);
    AxisLabelStyle AutoLabelStyle() const override;
};

/// Each carriage return ends a line; a non-empty rest is one more.
int TextLineCount(const QString& text);

} // namespace chart
