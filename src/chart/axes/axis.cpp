#include "chart/axes/axis.h"

#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "chart/series/series.h"
#include "platform/date_time.h"
#include "platform/numbers.h"

#include <cmath>

namespace chart {

namespace {

/// Every label, tick and title loop gives up after this many rounds.
constexpr int MaxRounds = 10'000;
constexpr std::size_t MaxTicks = 2000;

double NextNiceStep(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return x;
    int up = 0, down = 0;
    while (x >= 10) {
        x *= 0.1;
        ++up;
    }
    while (x < 1) {
        x *= 10;
        ++down;
    }
    double result = x < 2 ? 2 : x < 5 ? 5 : 10;
    for (int i = 0; i < up; ++i)
        result *= 10;
    for (int i = 0; i < down; ++i)
        result *= 0.1;
    return result;
}

/// The step of the 1-2-5 series below x: 1 -> 0.5 -> 0.2 -> 0.1.
double PreviousNiceStep(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return x;
    const double decade = std::pow(10.0, std::floor(std::log10(x)));
    const double m = x / decade;
    constexpr double slack = 1 + 1e-9; // x is itself a step of the series, give or take its last bit
    return m > 5 * slack ? 5 * decade : m > 2 * slack ? 2 * decade : m > slack ? decade : 0.5 * decade;
}

int NormalAngle(int angle)
{
    return ((angle % 360) + 360) % 360;
}

QString Shown(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

int TextLineCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const int breaks = static_cast<int>(text.count(LineSeparator));
    return breaks + (text.endsWith(LineSeparator) ? 0 : 1);
}

ChartAxisTitle::ChartAxisTitle(const ChangeHandler& onChange) : PlotCustomShape(onChange) {}

void ChartAxisTitle::Assign(const ChartAxisTitle& source)
{
    angle_ = source.angle_;
    caption_ = source.caption_;
    PlotCustomShape::Assign(source);
}

ChartAxis::ChartAxis(Chart& chart, bool horizontal, bool otherSide)
    : chart_(chart),
      axis_(AxisPen()),
      axisValuesFormat_(texts::DefaultValueFormat),
      grid_(DottedGrayPen()),
      horizontal_(horizontal),
      otherSide_(otherSide),
      minorGrid_(HiddenPen()),
      minorTicks_(DarkGrayPen()),
      ticks_(DarkGrayPen()),
      ticksInner_(DarkGrayPen()),
      title_({})
{
    const ChangeHandler repaint = [this] { Repaint(); };
    for (ChartPen* pen : {&axis_, &grid_, &minorGrid_, &minorTicks_, &ticks_, &ticksInner_})
        pen->SetOnChange(repaint);
    labelsFont_.SetOnChange(repaint);
    title_.SetOnChange(repaint);
    title_.Font().SetOnChange(repaint);
    title_.Gradient() = PlotGradient(repaint);
}

void ChartAxis::Repaint() const
{
    chart_.Invalidate();
}

void ChartAxis::ChangeFinite(double& field, double value)
{
    if (std::isfinite(value))
        Change(field, value);
}

void ChartAxis::SetAutomatic(bool value)
{
    automatic_ = value;
    automaticMinimum_ = value;
    automaticMaximum_ = value;
    Repaint();
}

void ChartAxis::SetAutomaticEnd(bool& field, bool value, bool otherEnd)
{
    field = value;
    if (!value)
        automatic_ = false;
    else if (otherEnd)
        automatic_ = true;
    Repaint();
}

void ChartAxis::SetMinimum(double value)
{
    if (!std::isfinite(value))
        return;
    if (value > maximum_)
        throw AxisException(texts::AxisMinMax);
    Change(minimum_, value);
}

void ChartAxis::SetMaximum(double value)
{
    if (!std::isfinite(value))
        return;
    if (value < minimum_)
        throw AxisException(texts::AxisMaxMin);
    Change(maximum_, value);
}

void ChartAxis::SetIncrement(double value)
{
    if (!std::isfinite(value))
        return;
    if (value < 0)
        throw AxisException(texts::AxisIncrementNeg);
    Change(increment_, value);
}

void ChartAxis::SetLogarithmic(bool value)
{
    if (value) {
        if (IsDateTime())
            throw AxisException(texts::AxisDateTimeLog);
        RecalcMinMax();
        if (rangeMinimum < 0 || rangeMaximum < 0)
            throw AxisException(texts::AxisLogNotPositive);
    }
    Change(logarithmic_, value);
}

void ChartAxis::SetLogarithmicBase(int value)
{
    if (value < 2)
        throw AxisException(texts::AxisLogBase);
    Change(logarithmicBase_, value);
}

void ChartAxis::SetLabelsSeparation(int value)
{
    if (value < 0)
        throw AxisException(texts::AxisLabelSep);
    Change(labelsSeparation_, value);
}

bool ChartAxis::IsDateTime() const
{
    for (ChartSeries* series : chart_.SeriesList()) {
        if (series->Active() && series->IsOnAxis(*this))
            return horizontal_ ? series->XValues().DateTime() : series->YValues().DateTime();
    }
    return false;
}

void ChartAxis::RecalcMinMax()
{
    if (automatic_ || automaticMaximum_) {
        const double value = chart_.AxisValueLimit(*this, false, horizontal_);
        if (std::isfinite(value))
            maximum_ = value;
    }
    if (automatic_ || automaticMinimum_) {
        const double value = chart_.AxisValueLimit(*this, true, horizontal_);
        if (std::isfinite(value))
            minimum_ = value;
    }
    rangeMaximum = maximum_;
    rangeMinimum = minimum_;
    UpdateScale();
}

void ChartAxis::SetRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    automatic_ = automaticMinimum_ = automaticMaximum_ = false;
    if (minimum > maximum)
        std::swap(minimum, maximum);
    minimum_ = minimum;
    maximum_ = maximum;
    if (maximum_ - minimum_ < 1e-10)
        maximum_ = minimum_ + 1e-10;
    Repaint();
}

void ChartAxis::ShiftRange(double offset, bool checkLimits)
{
    if (!std::isfinite(offset) || !std::isfinite(minimum_ + offset) || !std::isfinite(maximum_ + offset))
        return;
    if (checkLimits) {
        if (offset > 0 && !(chart_.AxisValueLimit(*this, false, horizontal_) > maximum_))
            return;
        if (offset < 0 && !(chart_.AxisValueLimit(*this, true, horizontal_) < minimum_))
            return;
        if (offset == 0)
            return;
    }
    automatic_ = automaticMaximum_ = automaticMinimum_ = false;
    maximum_ += offset;
    minimum_ += offset;
    Repaint();
}

void ChartAxis::LogSafeRange()
{
    if (rangeMinimum == 0)
        rangeMinimum = rangeMaximum <= 0.1 ? 1e-10 : 0.1;
    else if (rangeMinimum < 0)
        rangeMinimum = 1e-10;
}

void ChartAxis::UpdateScale()
{
    if (logarithmic_)
        LogSafeRange();
    rangeWidth = rangeMaximum - rangeMinimum;
    // A width that is no number (a file holding -1e308 and 1e308) leaves the axis flat.
    if (!std::isfinite(rangeWidth)) {
        rangeWidth = 0;
        if (!std::isfinite(rangeMinimum))
            rangeMinimum = 0;
        rangeMaximum = rangeMinimum;
    }
    flatRange = rangeWidth == 0;
    pixelsPerUnit = flatRange ? 0 : pixelSize / rangeWidth;
    logRangeMinimum = rangeMinimum > 0 ? std::log(rangeMinimum) : 0;
    logRangeMaximum = rangeMaximum > 0 ? std::log(rangeMaximum) : 0;
    logRangeWidth = logRangeMaximum - logRangeMinimum;
    if (logarithmic_ && rangeMaximum <= 1e-10)
        logRangeWidth = 0;
    pixelsPerLogUnit = logRangeWidth == 0 ? 0 : pixelSize / logRangeWidth;
}

void ChartAxis::UpdatePixelRange()
{
    int origin = 0;
    int extent = 0;
    if (isDepth_) {
        extent = chart_.width3D;
    } else if (horizontal_) {
        origin = chart_.chartRect.left;
        extent = chart_.chartRect.Width();
    } else {
        origin = chart_.chartRect.top;
        extent = chart_.chartRect.Height();
    }
    pixelStart = PixelOf(origin + extent * 0.01 * startPosition_);
    pixelEnd = PixelOf(origin + extent * 0.01 * endPosition_);
    pixelSize = pixelEnd - pixelStart;
    pixelCenter = static_cast<int>((std::int64_t(pixelStart) + pixelEnd) / 2);
    UpdateScale();
}

void ChartAxis::FitPixelMargins(int startMargin, int endMargin)
{
    const int oldStart = pixelStart;
    const int oldEnd = pixelEnd;
    pixelStart += startMargin;
    pixelEnd -= endMargin;
    pixelSize = pixelEnd - pixelStart;
    // Margins that use up the axis would divide by nothing: the range stays as it is.
    if (pixelSize < 1) {
        UpdatePixelRange();
        return;
    }
    const double xs = PixelToValue(oldStart);
    const double xe = PixelToValue(oldEnd);
    UpdatePixelRange();
    if (!std::isfinite(xs) || !std::isfinite(xe))
        return;
    rangeMaximum = xs;
    rangeMinimum = xe;
    if (rangeMinimum > rangeMaximum)
        std::swap(rangeMinimum, rangeMaximum);
    UpdateScale();
}

int ChartAxis::ValueToPixelX(double value) const
{
    return ValueToPixelAlong(value, true);
}

int ChartAxis::ValueToPixelY(double value) const
{
    return ValueToPixelAlong(value, false);
}

int ChartAxis::ValueToPixelAlong(double value, bool horizontal) const
{
    if (isDepth_)
        return DepthValueToPixel(value);
    if (logarithmic_)
        return LogValueToPixel(value, horizontal);
    if (flatRange)
        return pixelCenter;
    // Values grow to the right and upward; inverting turns either round.
    const double p = (value - rangeMinimum) * pixelsPerUnit;
    return PixelOf(horizontal != inverted_ ? pixelStart + p : pixelEnd - p);
}

int ChartAxis::DepthValueToPixel(double value) const
{
    if (flatRange)
        return pixelCenter;
    return PixelOf(inverted_ ? pixelsPerUnit * (rangeMaximum - value) : pixelsPerUnit * (value - rangeMinimum));
}

int ChartAxis::LogValueToPixel(double value, bool horizontal) const
{
    if (logRangeWidth == 0)
        return pixelCenter;
    if (!(value > 0))
        return (horizontal && !inverted_) || (!horizontal && inverted_) ? pixelStart : pixelEnd;
    const double d = inverted_ ? logRangeMaximum - std::log(value) : std::log(value) - logRangeMinimum;
    const double a = pixelsPerLogUnit * d;
    return PixelOf(horizontal ? pixelStart + a : pixelEnd - a);
}

double ChartAxis::PixelToValue(int pixel) const
{
    if (logarithmic_) {
        const bool lowAtStart = (horizontal_ && !inverted_) || (!horizontal_ && inverted_);
        if (pixel == pixelStart)
            return lowAtStart ? rangeMinimum : rangeMaximum;
        if (pixel == pixelEnd)
            return lowAtStart ? rangeMaximum : rangeMinimum;
        if (logRangeWidth == 0 || pixelSize < 1)
            return rangeMinimum;
        const double d = double(inverted_ ? pixelEnd - pixel : pixel - pixelStart) * logRangeWidth / pixelSize;
        return horizontal_ ? std::exp(logRangeMinimum + d) : std::exp(logRangeMaximum - d);
    }
    if (pixelSize < 1)
        return 0;
    const double d = double(inverted_ ? pixelEnd - pixel : pixel - pixelStart) * rangeWidth / pixelSize;
    return horizontal_ ? rangeMinimum + d : rangeMaximum - d;
}

int ChartAxis::SizeToPixels(double span) const
{
    if (!(span > 0))
        return 0;
    if (logarithmic_)
        return logRangeWidth == 0 ? 0 : PixelOf(std::log(span) * pixelsPerLogUnit);
    return rangeWidth == 0 ? 0 : PixelOf(span * pixelsPerUnit);
}

int ChartAxis::LabelWidthOf(double value)
{
    int lines = 0;
    const int width = chart_.MultiLineTextWidth(FormatLabel(value), lines);
    const int angle = NormalAngle(labelsAngle_);
    if (angle == 90 || angle == 270)
        return chart_.Canvas().FontHeight() * lines;
    return width;
}

int ChartAxis::LabelHeightOf(double value)
{
    int lines = 0;
    const int width = chart_.MultiLineTextWidth(FormatLabel(value), lines);
    const int angle = NormalAngle(labelsAngle_);
    if (angle == 0 || angle == 180)
        return chart_.Canvas().FontHeight() * lines;
    return width;
}

double ChartAxis::MeasuredIncrement(double probeStep)
{
    chart_.Canvas().AssignFont(labelsFont_);
    const auto extent = [this](double value) { return horizontal_ ? LabelWidthOf(value) : LabelHeightOf(value); };
    int size = std::max(extent(rangeMaximum), extent(rangeMinimum));
    // The ends may be round ("0" and "1") where the labels between them are not ("0.98"): one label a step
    // below the top says as much as any.
    if (probeStep > 0 && std::isfinite(probeStep) && !labelsAreDateTime) {
        const double inner = std::trunc(rangeMaximum / probeStep) * probeStep - probeStep;
        if (inner > rangeMinimum && inner < rangeMaximum)
            size = std::max(size, extent(inner));
    }
    return IncrementForLabelSize(size);
}

double ChartAxis::AutoIncrement()
{
    // An automatic format says as much as the step needs, so the labels are measured as the step found makes them;
    // a wider text may need a wider step, whose labels say no more than these, and so on until the step stays.
    labelStep_ = 0;
    double step = MeasuredIncrement(0);
    for (int round = 0; round < 8; ++round) {
        labelStep_ = step;
        const double wider = MeasuredIncrement(step);
        if (!(wider > step))
            break;
        step = wider;
    }
    labelStep_ = step;
    return step;
}

double ChartAxis::IncrementForLabelSize(int size) const
{
    std::int64_t count = 1;
    if (size > 0) {
        if (labelsSeparation_ > 0)
            size += platform::Round(labelsSeparation_ * 0.01 * size);
        count = platform::Round64(pixelSize * 1.0 / size);
    }
    return IncrementForLabelCount(count);
}

double ChartAxis::IncrementForLabelCount(std::int64_t count) const
{
    if (count <= 0)
        return labelsAreDateTime ? DateTimeSteps[0] : 1e-12;
    return labelsAreDateTime ? DateTimeIncrement(count) : NumericIncrement(count);
}

double ChartAxis::DateTimeIncrement(std::int64_t count) const
{
    double step = std::max(DateTimeSteps[0], increment_);
    if (count > 0 && rangeWidth / step > 1'000'000)
        step = rangeWidth / 1'000'000;
    for (int round = 0; round < MaxRounds; ++round) {
        const double n = std::round(rangeWidth / step);
        if (!(n > double(count)))
            break;
        step = step >= 365 ? step * 2 : NextDateTimeStep(step);
    }
    return std::max(DateTimeSteps[0], step);
}

double ChartAxis::NumericIncrement(std::int64_t count) const
{
    double step = increment_ > 0 ? increment_ : std::abs(rangeWidth) >= 1 ? 1 : 1e-12;
    double n = double(count) + 1;
    if (labelsSeparation_ >= 0) {
        for (int round = 0; round < MaxRounds && n > double(count); ++round) {
            const double q = rangeWidth / step;
            if (std::abs(q) < 2'147'483'647) {
                n = std::round(q);
                if (n > double(count))
                    step = NextNiceStep(step);
            } else {
                step = NextNiceStep(step);
            }
        }
    }
    // The rule starts at 1 for any range of 1 or more, so a range of a few units (a battery from 12.1 to 13.3 V)
    // would get a label or two where there is room for ten. Without an increment of the user's, the step goes down
    // the series while the labels still fit, and further while fewer than two would be drawn.
    if (increment_ <= 0 && count >= 2 && std::isfinite(rangeWidth) && rangeWidth > 0) {
        for (int round = 0; round < MaxRounds && step > 1e-12; ++round) {
            const double smaller = PreviousNiceStep(step);
            if (!(smaller >= 1e-12) || std::round(rangeWidth / smaller) > double(count))
                break;
            step = smaller;
        }
        for (int round = 0; round < MaxRounds && step > 1e-12 && NumericLabelCount(step) < 2; ++round)
            step = PreviousNiceStep(step);
    }
    return std::max(1e-12, step);
}

std::int64_t ChartAxis::NumericLabelCount(double step) const
{
    // As SteppedLabels places them: from the top, at a multiple of the step when the first label is rounded.
    double first = roundFirstLabel_ ? std::trunc(rangeMaximum / step) * step : rangeMaximum;
    if (first > rangeMaximum)
        first -= step;
    const double limit = (rangeMinimum - 1e-12) / (1 + 1e-12);
    if (first < limit)
        return 0;
    const double n = std::floor((first - limit) / step) + 1;
    return n < 1e9 ? static_cast<std::int64_t>(n) : std::int64_t{1'000'000'000};
}

bool ChartAxis::CalendarSteps(int stepIndex) const
{
    return exactDateTime_ && labelsAreDateTime && stepIndex > 18 && stepIndex < NoDateTimeStep;
}

void ChartAxis::StepLabelValue(bool up, double& value, int stepIndex, double step) const
{
    const bool exact = CalendarSteps(stepIndex);
    StepDateTime(exact, up, value, stepIndex, step);
}

int ChartAxis::SideEdge(const Rect& r) const
{
    if (horizontal_)
        return otherSide_ ? r.top : r.bottom;
    return otherSide_ ? r.right : r.left;
}

int ChartAxis::ShiftByPositionPercent(int coordinate, const Rect& r) const
{
    if (positionPercent_ == 0)
        return coordinate;
    int d = PixelOf(positionPercent_ * 0.01 * (horizontal_ ? r.Height() : r.Width()));
    if (otherSide_)
        d = -d;
    if (horizontal_)
        d = -d;
    return coordinate + d;
}

int ChartAxis::LineAndTicksSize() const
{
    int size = (axis_.Visible() ? axis_.Width() + 1 : 0) + (ticks_.Visible() ? tickLength_ : 0);
    if (minorTicks_.Visible())
        size = std::max(size, minorTickLength_);
    return size;
}

int ChartAxis::TextExtent(const PlotFont& font, int angle, int fixedSize, const QString& text)
{
    if (fixedSize != 0)
        return fixedSize;
    PlotCanvas& canvas = chart_.Canvas();
    canvas.AssignFont(font);
    angle = NormalAngle(angle);
    if ((!horizontal_ && (angle == 90 || angle == 270)) || (horizontal_ && (angle == 0 || angle == 180)))
        return canvas.FontHeight();
    if (text.isEmpty())
        return WidestLabel();
    int lines = 0;
    return chart_.MultiLineTextWidth(text, lines);
}

int ChartAxis::LabelsExtent()
{
    return TextExtent(labelsFont_, labelsAngle_, labelsSize_, {});
}

int ChartAxis::WidestLabel()
{
    switch (EffectiveLabelStyle()) {
    case AxisLabelStyle::talValue: {
        double high = rangeMaximum, low = rangeMinimum;
        if (roundFirstLabel_ || (IsDateTime() && exactDateTime_)) {
            const double step = AutoIncrement();
            if (step > 0) {
                high = std::trunc(high / step) * step;
                low = std::trunc(low / step) * step;
            }
        }
        eventsOff_ = true;
        int lines = 0;
        const int width = std::max(chart_.MultiLineTextWidth(FormatLabel(high), lines),
                                   chart_.MultiLineTextWidth(FormatLabel(low), lines));
        eventsOff_ = false;
        return width + chart_.Canvas().TextWidth(QStringLiteral(" "));
    }
    case AxisLabelStyle::talMark: return chart_.MaxMarkWidth();
    case AxisLabelStyle::talText: return chart_.MaxLabelsWidth();
    default: return 0;
    }
}

void ChartAxis::ReserveSpace(Rect& r, bool isStandard)
{
    labelsAreDateTime = IsDateTime();
    auto shrink = [&](int amount) {
        if (horizontal_) {
            if (otherSide_)
                r.top += amount;
            else
                r.bottom -= amount;
        } else if (otherSide_) {
            r.right -= amount;
        } else {
            r.left += amount;
        }
    };
    auto outward = [&](int from, int amount) {
        return (horizontal_ && !otherSide_) || (!horizontal_ && otherSide_) ? from + amount : from - amount;
    };
    if (!isStandard) {
        axisLinePos = ShiftByPositionPercent(SideEdge(r), r);
        labelsPos = outward(axisLinePos, LineAndTicksSize());
        titlePos = outward(labelsPos, LabelsExtent());
        return;
    }
    if (isDepthAxis_) {
        titlePos = r.right;
    } else if (title_.Visible() && !title_.Caption().isEmpty()) {
        shrink(TextExtent(title_.Font(), title_.Angle(), titleSize_, title_.Caption()));
        titlePos = SideEdge(r);
    }
    if (labels_) {
        shrink(LabelsExtent());
        labelsPos = SideEdge(r);
    }
    const int lineAndTicks = LineAndTicksSize() + chart_.WallSizeForAxis(*this);
    if (lineAndTicks > 0)
        shrink(lineAndTicks);
    titlePos = ShiftByPositionPercent(titlePos, r);
    labelsPos = ShiftByPositionPercent(labelsPos, r);
}

AxisLabelStyle ChartAxis::AutoLabelStyle() const
{
    bool any = false;
    for (ChartSeries* series : chart_.SeriesList()) {
        if (!series->Active() || !series->IsOnAxis(*this))
            continue;
        any = true;
        const bool alongThis = horizontal_ ? series->YMandatory() : !series->YMandatory();
        if (alongThis && series->HasLabels()) {
            for (int i = 0; i < series->Count(); ++i) {
                if (!series->PointLabel(i).isEmpty())
                    return AxisLabelStyle::talText;
            }
        }
    }
    return any ? AxisLabelStyle::talValue : AxisLabelStyle::talNone;
}

AxisLabelStyle ChartAxis::EffectiveLabelStyle() const
{
    return labelStyle_ == AxisLabelStyle::talAuto ? AutoLabelStyle() : labelStyle_;
}

std::string ChartAxis::NumberFormat() const
{
    // The default format shows three decimals; a finer step shows as many as it has, so that a range of 1e-9
    // does not read "1" at every label.
    if (axisValuesFormat_ != texts::DefaultValueFormat || !(labelStep_ > 0) || !std::isfinite(labelStep_))
        return axisValuesFormat_;
    const int decimals = static_cast<int>(std::ceil(-std::log10(labelStep_) - 1e-9));
    if (decimals <= 3)
        return axisValuesFormat_;
    return "#,##0." + std::string(static_cast<std::size_t>(std::min(decimals, 18)), '#');
}

std::string ChartAxis::DateTimeFormatOfStep() const
{
    // Dates over a range of more than a day, times within one, as far as the parts go that the step changes.
    constexpr double slack = 1 - 1e-9;
    const double step = labelStep_;
    const char* const time = !(step > 0)                              ? platform::ShortTimeFormat
                             : step < slack / platform::SecondsPerDay ? "hh:nn:ss.zzz"
                             : step < slack / (24 * 60)               ? platform::LongTimeFormat
                                                                      : platform::ShortTimeFormat;
    if (!(rangeWidth > 1))
        return time;
    if (!(step > 0) || step >= slack)
        return platform::ShortDateFormat;
    return std::string(platform::ShortDateFormat) + " " + time;
}

QString ChartAxis::FormatLabel(double value) const
{
    QString text;
    if (!labelsAreDateTime) {
        text = Shown(platform::FormatFloat(NumberFormat(), value));
    } else if (value >= 0) {
        const std::string format = dateTimeFormat_.empty() ? DateTimeFormatOfStep() : dateTimeFormat_;
        text = Shown(platform::FormatDateTime(format, value));
    }
    if (!eventsOff_ && chart_.OnGetAxisLabel)
        chart_.OnGetAxisLabel(const_cast<ChartAxis&>(*this), nullptr, -1, text);
    if (labelsMultiLine_)
        text.replace(QChar(' '), LineSeparator);
    return text;
}

void ChartAxis::AddTick(int position)
{
    // Ticks beyond the list's room are left out rather than failing in mid-paint.
    if (ticksList_.size() < MaxTicks)
        ticksList_.push_back(position);
}

void ChartAxis::DrawLabelAt(int p, const QString& text)
{
    if (tickOnLabelsOnly_)
        AddTick(p);
    PlotCanvas& canvas = chart_.Canvas();
    canvas.AssignFont(labelsFont_);
    canvas.SetBrushStyle(BrushStyle::bsClear);
    if (isDepthAxis_) {
        const bool shift = chart_.View3DOptions().Orthogonal() || chart_.View3DOptions().Rotation() == 360;
        if (shift)
            p += canvas.FontHeight() / 2;
        canvas.SetTextAlign(taLeft);
        canvas.TextOut3D(labelsPos, chart_.chartRect.bottom, p, text);
        return;
    }
    if (horizontal_)
        DrawLabelText(p, labelsPos, text, labelsAngle_);
    else
        DrawLabelText(labelsPos, p, text, labelsAngle_);
}

void ChartAxis::AddValueLabel(double value)
{
    const int p = ValueToPixel(value);
    if (labelsOnAxis_ || (pixelStart < p && p < pixelEnd)) {
        if (!tickOnLabelsOnly_)
            AddTick(p);
        if (labels_)
            DrawLabelAt(p, FormatLabel(value));
    }
}

std::vector<double> ChartAxis::SteppedValues(double step, int stepIndex) const
{
    std::vector<double> values;
    if (!(step > 0) || std::abs(rangeWidth / step) >= MaxRounds)
        return values;
    double value = 0;
    if (labelsAreDateTime && exactDateTime_ && stepIndex >= 15 && stepIndex <= 25) {
        value = RoundDateToStep(rangeMaximum, stepIndex);
    } else if (platform::FloatToStr(rangeMinimum) == platform::FloatToStr(rangeMaximum) || !roundFirstLabel_) {
        value = rangeMaximum;
    } else {
        // In double: a recent date over a one-second step does not fit 32 bits, a tiny step not even 64.
        value = std::trunc(rangeMaximum / step) * step;
    }
    for (int round = 0; value > rangeMaximum && round < MaxRounds; ++round) {
        const double before = value;
        StepLabelValue(false, value, stepIndex, step);
        if (!(value < before))
            return values;
    }
    double below = value;
    StepLabelValue(false, below, stepIndex, step);
    if (flatRange || std::abs(rangeMaximum - rangeMinimum) < 1e-10 ||
        platform::FloatToStr(value) == platform::FloatToStr(below)) {
        values.push_back(value);
        return values;
    }
    const double limit = (rangeMinimum - 1e-12) / (1 + 1e-12);
    // Plain steps are counted from the first label rather than added up, which would gather rounding errors
    // ("6.50000000000001E294"), and a label a hair from zero is zero.
    const double first = value;
    const bool plain = !CalendarSteps(stepIndex);
    for (int round = 0; value >= limit && round < MaxRounds; ++round) {
        values.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
        const double before = value;
        if (plain)
            value = first - (round + 1) * step;
        else
            StepLabelValue(false, value, stepIndex, step);
        if (!(value < before))
            break;
    }
    return values;
}

void ChartAxis::SteppedLabels(double step, int stepIndex)
{
    for (const double value : SteppedValues(step, stepIndex))
        AddValueLabel(value);
}

bool ChartAxis::SteppedLabelsDiffer(double step, int stepIndex) const
{
    QString last;
    for (const double value : SteppedValues(step, stepIndex)) {
        QString text = FormatLabel(value);
        // A blank label (a date before the first day) stands beside any other.
        if (!text.isEmpty() && text == last)
            return false;
        last = std::move(text);
    }
    return true;
}

int ChartAxis::StepIndexFor(double step) const
{
    if (!labelsAreDateTime || !exactDateTime_ || increment_ == 0)
        return NoDateTimeStep;
    int stepIndex = FindDateTimeStep(increment_);
    if (stepIndex != NoDateTimeStep) {
        while (step > DateTimeSteps[static_cast<std::size_t>(stepIndex)] && stepIndex < 25)
            ++stepIndex;
    }
    return stepIndex;
}

void ChartAxis::LogarithmicLabels()
{
    if (rangeMinimum == rangeMaximum || !(rangeMinimum > 0))
        return;
    const double base = logarithmicBase_;
    const double exponent = std::round(std::log(rangeMinimum) / std::log(base));
    double value = std::pow(base, exponent);
    if (minorGrid_.Visible()) {
        const double extra = value < rangeMinimum ? value : std::pow(base, exponent - 1);
        if (extra < rangeMinimum)
            AddTick(ValueToPixel(extra));
    }
    for (int round = 0; value <= rangeMaximum && round < MaxRounds; ++round) {
        if (value >= rangeMinimum)
            AddValueLabel(value);
        const double next = value * base;
        if (!std::isfinite(next) || !(next > value))
            return;
        value = next;
    }
    if (minorGrid_.Visible() && value > rangeMaximum)
        AddTick(ValueToPixel(value));
}

void ChartAxis::EventLabels(double step, int stepIndex)
{
    double value = rangeMinimum;
    for (int index = 0; index <= 2000; ++index) {
        bool stop = true;
        chart_.OnGetNextAxisLabel(*this, index, value, stop);
        if (stop) {
            if (index == 0) {
                if (logarithmic_ && increment_ == 0)
                    LogarithmicLabels();
                else
                    SteppedLabels(step, stepIndex);
            }
            return;
        }
        if (!(value >= rangeMinimum - 1e-7 && value <= rangeMaximum + 1e-7))
            return;
        AddValueLabel(value);
    }
}

void ChartAxis::PointLabels(AxisLabelStyle style)
{
    std::vector<ChartSeries*> labelSeries;
    int first = -1, last = -1;
    for (ChartSeries* series : chart_.SeriesList()) {
        if (!series->Active() || !series->IsOnAxis(*this))
            continue;
        series->CalcVisibleRange();
        labelSeries.push_back(series);
        if (series->FirstVisibleIndex() >= 0 && (first < 0 || series->FirstVisibleIndex() < first))
            first = series->FirstVisibleIndex();
        last = std::max(last, series->LastVisibleIndex());
    }
    if (labelSeries.empty() || first < 0)
        return;
    PlotCanvas& canvas = chart_.Canvas();
    canvas.AssignFont(labelsFont_);
    const int angle = NormalAngle(labelsAngle_);
    const bool across =
        (!horizontal_ && (angle == 0 || angle == 180)) || (horizontal_ && (angle == 90 || angle == 270));
    bool firstDrawn = true;
    int lastP = 0, lastHalf = 0;
    for (int i = first; i <= last; ++i) {
        QString text;
        double value = 0;
        bool found = false;
        for (ChartSeries* series : labelSeries) {
            if (i < series->FirstVisibleIndex() || i > series->LastVisibleIndex() || i >= series->Count())
                continue;
            text = style == AxisLabelStyle::talMark ? series->MarkText(i) : series->PointLabel(i);
            if (chart_.OnGetAxisLabel)
                chart_.OnGetAxisLabel(*this, series, i, text);
            if (!text.isEmpty()) {
                value = horizontal_ ? series->XValueAt(i) : series->YValueAt(i);
                found = true;
                break;
            }
        }
        if (!found || value < rangeMinimum || value > rangeMaximum)
            continue;
        const int p = ValueToPixel(value);
        if (!tickOnLabelsOnly_)
            AddTick(p);
        if (!labels_)
            continue;
        int lines = 0;
        const int width = chart_.MultiLineTextWidth(text, lines);
        const int extent = across ? canvas.FontHeight() * lines : width;
        if (firstDrawn) {
            DrawLabelAt(p, text);
            firstDrawn = false;
            lastP = p;
            lastHalf = extent / 2;
            continue;
        }
        const int half =
            labelsSeparation_ == 0 ? 0 : (extent + static_cast<int>(extent * 0.02 * labelsSeparation_)) / 2;
        const bool clear =
            labelsSeparation_ == 0 || (p < lastP ? lastP - lastHalf >= p + half : p - half >= lastP + lastHalf);
        if (clear) {
            DrawLabelAt(p, text);
            lastP = p;
            lastHalf = half;
        }
    }
}

void ChartAxis::DepthTitles()
{
    if (chart_.ActiveSeriesCount() == 0)
        return;
    const double from = std::trunc(rangeMinimum), to = std::trunc(rangeMaximum);
    int rounds = 0;
    for (double i = from; i <= to && rounds < MaxRounds; i += 1, ++rounds) {
        const int p = DepthValueToPixel(rangeMaximum - i - 0.5);
        if (!tickOnLabelsOnly_)
            AddTick(p);
        if (!labels_)
            continue;
        QString text = chart_.SeriesTitleForLegend(static_cast<int>(i), true);
        if (chart_.OnGetAxisLabel)
            chart_.OnGetAxisLabel(*this, nullptr, static_cast<int>(i), text);
        DrawLabelAt(p, text);
    }
}

void ChartAxis::DrawLabelText(int x, int y, const QString& text, int angle)
{
    PlotCanvas& canvas = chart_.Canvas();
    const int fontHeight = canvas.FontHeight();
    const int h = fontHeight / 2;
    const int z = otherSide_ ? chart_.width3D : 0;
    angle = NormalAngle(angle);
    int align = taLeft | taTop;
    if (horizontal_) {
        switch (angle) {
        case 0: align = otherSide_ ? (taCenter | taBottom) : taCenter; break;
        case 90:
            align = otherSide_ ? taLeft : taRight;
            x -= h;
            break;
        case 180: align = otherSide_ ? taCenter : (taCenter | taBottom); break;
        case 270:
            align = otherSide_ ? taRight : taLeft;
            x += h;
            break;
        default: break;
        }
    } else {
        switch (angle) {
        case 0:
            if (labelsAlign_ == AxisLabelAlign::alDefault) {
                align = otherSide_ ? taLeft : taRight;
            } else if (otherSide_) {
                align = taRight;
                x += LabelsExtent();
            } else {
                align = taLeft;
                x -= LabelsExtent();
            }
            y -= h;
            break;
        case 90: align = otherSide_ ? taCenter : (taCenter | taBottom); break;
        case 180:
            align = otherSide_ ? taRight : taLeft;
            y += h;
            break;
        case 270: align = otherSide_ ? (taCenter | taBottom) : taCenter; break;
        default: break;
        }
    }
    canvas.SetTextAlign(align);
    const int n = TextLineCount(text);
    const int step = angle == 180 || angle == 270 ? -fontHeight : fontHeight;
    const int block = step * n;
    if (horizontal_) {
        if (angle == 0)
            y -= otherSide_ ? block : step;
        else if (angle == 90 || angle == 270)
            x -= PixelOf(step * 0.5 * (n + 1));
        else if (angle == 180)
            y -= otherSide_ ? step : block;
    } else {
        if (angle == 0 || angle == 180)
            y -= PixelOf(step * 0.5 * (n + 1));
        else if (angle == 90)
            x -= otherSide_ ? step : block;
        else if (angle == 270)
            x -= otherSide_ ? block : step;
    }
    const QStringList lines = text.split(LineSeparator);
    for (int i = 0; i < n && i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (angle == 0) {
            y += step;
            const int e = labelsExponent_ ? static_cast<int>(line.toUpper().indexOf(QChar('E'))) : -1;
            if (e < 0) {
                canvas.TextOut3D(x, y, z, line);
                continue;
            }
            // The exponent raised and a quarter smaller.
            const QString mantissa = line.left(e);
            const QString exponent = line.mid(e + 1);
            const int d = (fontHeight - 1) / 2;
            const int size = canvas.Font().size;
            if ((align & taCenter) == taLeft) {
                canvas.TextOut3D(x, y, z, mantissa);
                const int mantissaWidth = canvas.TextWidth(mantissa);
                canvas.Font().size = size - size / 4;
                canvas.TextOut3D(x + mantissaWidth + 1, y - d + 2, z, exponent);
            } else {
                canvas.Font().size = size - size / 4;
                const int exponentWidth = canvas.TextWidth(exponent);
                canvas.TextOut3D(x, y - d + 2, z, exponent);
                canvas.Font().size = size;
                canvas.TextOut3D(x - (exponentWidth + 1), y, z, mantissa);
            }
            canvas.Font().size = size;
            continue;
        }
        if (angle == 90 || angle == 270)
            x += step;
        else if (angle == 180)
            y += step;
        canvas.RotatedText3D(x, y, z, line, angle);
    }
    canvas.SetTextAlign(taLeft | taTop);
}

void ChartAxis::DrawTitleText(int x, int y)
{
    PlotCanvas& canvas = chart_.Canvas();
    canvas.AssignFont(title_.Font());
    canvas.SetBackMode(BackMode::Transparent);
    if (isDepthAxis_) {
        canvas.SetTextAlign(taLeft);
        canvas.TextOut3D(x, y, chart_.width3D / 2, title_.Caption());
        return;
    }
    const bool exponent = labelsExponent_;
    labelsExponent_ = false;
    DrawLabelText(x, y, title_.Caption(), title_.Angle());
    labelsExponent_ = exponent;
}

void ChartAxis::DrawTick(int p, int o, int l, int w)
{
    PlotCanvas& canvas = chart_.Canvas();
    const Rect& r = chart_.chartRect;
    if (isDepthAxis_) {
        const QPoint a = canvas.Project(axisLinePos + o, r.bottom, p);
        const QPoint b = canvas.Project(axisLinePos + o + l, r.bottom, p);
        canvas.Line(a.x(), a.y(), b.x(), b.y());
    } else if (horizontal_ && !otherSide_) {
        canvas.VerticalLine3D(p, axisLinePos + o + w, axisLinePos + o + w + l, 0);
    } else if (horizontal_) {
        canvas.VerticalLine3D(p, axisLinePos - o, axisLinePos - o - l, chart_.width3D);
    } else if (!otherSide_) {
        canvas.HorizontalLine3D(axisLinePos - o - w, axisLinePos - o - w - l, p, 0);
    } else {
        canvas.HorizontalLine3D(axisLinePos + o, axisLinePos + o + l, p, chart_.width3D);
    }
}

void ChartAxis::DrawGridLine(int p, int)
{
    if (!(pixelStart < p && p < pixelEnd))
        return;
    PlotCanvas& canvas = chart_.Canvas();
    const Rect& r = chart_.chartRect;
    const int back = chart_.width3D;
    if (!chart_.View3D()) {
        if (horizontal_)
            canvas.VerticalLine(p, r.top + 1, r.bottom);
        else
            canvas.HorizontalLine(r.left + 1, r.right, p);
        return;
    }
    if (isDepthAxis_) {
        canvas.VerticalLine3D(r.left, r.top, r.bottom, p);
        canvas.HorizontalLine3D(r.left, r.right, r.bottom, p);
    } else if (horizontal_ && otherSide_) {
        canvas.VerticalLine3D(p, r.top, r.bottom, back);
    } else if (horizontal_) {
        if (chart_.axisBehind) {
            const QPoint a = canvas.Project(p, axisLinePos, 0);
            const QPoint b = canvas.Project(p, axisLinePos, back);
            canvas.Line(a.x(), a.y(), b.x(), b.y());
            canvas.VerticalLine3D(p, r.top, r.bottom, back);
        } else {
            canvas.VerticalLine3D(p, r.top, r.bottom, 0);
        }
    } else if (otherSide_) {
        canvas.HorizontalLine3D(r.left, r.right, p, back);
    } else if (chart_.axisBehind) {
        canvas.DepthLine3D(axisLinePos, p, 0, back);
        if (!skipBackGrid)
            canvas.HorizontalLine3D(r.left, r.right, p, back);
    } else {
        canvas.HorizontalLine3D(r.left, r.right, p, 0);
    }
}

void ChartAxis::DrawTicksAndGrid()
{
    PlotCanvas& canvas = chart_.Canvas();
    canvas.SetBrushStyle(BrushStyle::bsClear);
    canvas.SetBackMode(BackMode::Transparent);
    const int w = chart_.WallSizeForAxis(*this);
    const Rect& r = chart_.chartRect;
    if (axis_.Visible()) {
        canvas.AssignVisiblePen(axis_);
        if (isDepthAxis_) {
            const int y = r.bottom + chart_.WallSizeForAxis(chart_.BottomAxis());
            canvas.DepthLine3D(r.right, y, 0, chart_.width3D);
        } else if (horizontal_ && !otherSide_) {
            canvas.HorizontalLine3D(pixelStart - chart_.WallSizeForAxis(chart_.LeftAxis()), pixelEnd, axisLinePos + w,
                                    0);
        } else if (horizontal_) {
            canvas.HorizontalLine3D(pixelStart, pixelEnd, axisLinePos, chart_.width3D);
        } else if (!otherSide_) {
            canvas.VerticalLine3D(axisLinePos - w, pixelStart, pixelEnd + chart_.WallSizeForAxis(chart_.BottomAxis()),
                                  0);
        } else {
            canvas.VerticalLine3D(axisLinePos, pixelStart, pixelEnd, chart_.width3D);
        }
    }
    if (ticks_.Visible()) {
        canvas.AssignVisiblePen(ticks_);
        for (const int p : ticksList_)
            DrawTick(p, 1, tickLength_, w);
    }
    if (grid_.Visible()) {
        canvas.AssignVisiblePenColor(grid_, grid_.Color() == clAutoColor ? clGray : grid_.Color());
        if (chart_.printing && canvas.Pen().width == 1 && canvas.Pen().style != PenStyle::psSolid)
            canvas.Pen().width = 0;
        if (!gridCentered_) {
            for (const int p : ticksList_)
                DrawGridLine(p, w);
        } else {
            for (std::size_t i = 1; i < ticksList_.size(); ++i)
                DrawGridLine(PixelOf((double(ticksList_[i]) + ticksList_[i - 1]) * 0.5), w);
        }
    }
    if (ticksInner_.Visible()) {
        canvas.AssignVisiblePen(ticksInner_);
        for (const int p : ticksList_)
            DrawTick(p, -1, -tickInnerLength_, w);
    }
    const int k = minorTickCount_;
    for (ChartPen* pen : {&minorTicks_, &minorGrid_}) {
        if (!pen->Visible() || ticksList_.empty() || k < 1)
            continue;
        canvas.AssignVisiblePen(*pen);
        const bool grid = pen == &minorGrid_;
        auto mark = [&](int p) {
            if (!(pixelStart < p && p < pixelEnd))
                return;
            if (grid)
                DrawGridLine(p, w);
            else
                DrawTick(p, 1, minorTickLength_, w);
        };
        const double f = 1.0 / (k + 1);
        const std::size_t n = ticksList_.size();
        if (!logarithmic_ && n >= 2) {
            const double d = (double(ticksList_[1]) - ticksList_[0]) * f;
            for (int j = 1; j <= k; ++j) {
                mark(ticksList_[0] - PixelOf(j * d));
                mark(ticksList_[n - 1] + PixelOf(j * d));
            }
        }
        for (std::size_t i = 1; i < n; ++i) {
            if (!logarithmic_) {
                const double d = (double(ticksList_[i]) - ticksList_[i - 1]) * f;
                for (int j = 1; j <= k; ++j)
                    mark(ticksList_[i] - PixelOf(j * d));
            } else {
                double v = PixelToValue(ticksList_[i - 1]);
                const double dv = (logarithmicBase_ * v - v) * f;
                for (int j = 1; j <= k; ++j) {
                    v += dv;
                    if (v > rangeMaximum)
                        break;
                    mark(ValueToPixel(v));
                }
            }
        }
    }
}

void ChartAxis::PaintAxis(bool calcPosAxis)
{
    labelsAreDateTime = IsDateTime();
    PlotCanvas& canvas = chart_.Canvas();
    canvas.AssignFont(labelsFont_);
    double step = AutoIncrement();
    int stepIndex = StepIndexFor(step);
    // A format of the user's own may say less than the step: "hh:nn" over seconds. The step then widens until each
    // label reads differently from the next, rather than the same text standing at several places. Texts that an
    // event handler makes are the handler's.
    if (EffectiveLabelStyle() == AxisLabelStyle::talValue && !chart_.OnGetNextAxisLabel && !chart_.OnGetAxisLabel &&
        !(logarithmic_ && increment_ == 0)) {
        for (int round = 0; round < 64 && step > 0 && !SteppedLabelsDiffer(step, stepIndex); ++round) {
            step = labelsAreDateTime ? (step >= 365 ? step * 2 : NextDateTimeStep(step)) : NextNiceStep(step);
            labelStep_ = step;
            stepIndex = StepIndexFor(step);
        }
    }
    if (calcPosAxis)
        axisLinePos = ShiftByPositionPercent(SideEdge(chart_.chartRect), chart_.chartRect);
    if (title_.Visible() && !title_.Caption().isEmpty()) {
        if (isDepthAxis_)
            DrawTitleText(titlePos, chart_.chartRect.bottom);
        else if (horizontal_)
            DrawTitleText(pixelCenter, titlePos);
        else
            DrawTitleText(titlePos, pixelCenter);
    }
    ticksList_.clear();
    ticksList_.reserve(64);
    if ((step > 0 || (stepIndex >= 19 && stepIndex <= 25)) && rangeMaximum >= rangeMinimum) {
        canvas.AssignFont(labelsFont_);
        switch (EffectiveLabelStyle()) {
        case AxisLabelStyle::talValue:
            if (chart_.OnGetNextAxisLabel)
                EventLabels(step, stepIndex);
            else if (logarithmic_ && increment_ == 0)
                LogarithmicLabels();
            else
                SteppedLabels(step, stepIndex);
            break;
        case AxisLabelStyle::talMark: PointLabels(AxisLabelStyle::talMark); break;
        case AxisLabelStyle::talText:
            if (isDepthAxis_)
                DepthTitles();
            else
                PointLabels(AxisLabelStyle::talText);
            break;
        default: break;
        }
    }
    DrawTicksAndGrid();
    ticksList_.clear();
}

Rect ChartAxis::HitRect() const
{
    const int away = horizontal_ ? (otherSide_ ? 3 : -3) : (otherSide_ ? -3 : 3);
    const int a = labelsPos;
    const int b = axisLinePos + away;
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (horizontal_)
        return {pixelStart, lo, pixelEnd, hi};
    return {lo, pixelStart, hi, pixelEnd};
}

bool ChartAxis::IsAt(int x, int y) const
{
    if (!chart_.IsAxisVisible(*this))
        return false;
    const Rect r = HitRect();
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void ChartAxis::Assign(const ChartAxis& source)
{
    axis_.Assign(source.axis_);
    ticks_.Assign(source.ticks_);
    ticksInner_.Assign(source.ticksInner_);
    grid_.Assign(source.grid_);
    minorTicks_.Assign(source.minorTicks_);
    minorGrid_.Assign(source.minorGrid_);
    labelsFont_.Assign(source.labelsFont_);
    title_.Assign(source.title_);
    labels_ = source.labels_;
    labelsAlign_ = source.labelsAlign_;
    labelsAngle_ = source.labelsAngle_;
    labelsExponent_ = source.labelsExponent_;
    labelsMultiLine_ = source.labelsMultiLine_;
    labelsSeparation_ = source.labelsSeparation_;
    labelsSize_ = source.labelsSize_;
    labelStyle_ = source.labelStyle_;
    labelsOnAxis_ = source.labelsOnAxis_;
    titleSize_ = source.titleSize_;
    tickLength_ = source.tickLength_;
    minorTickLength_ = source.minorTickLength_;
    minorTickCount_ = source.minorTickCount_;
    tickInnerLength_ = source.tickInnerLength_;
    axisValuesFormat_ = source.axisValuesFormat_;
    increment_ = source.increment_;
    maximum_ = source.maximum_;
    minimum_ = source.minimum_;
    automatic_ = source.automatic_;
    automaticMaximum_ = source.automaticMaximum_;
    automaticMinimum_ = source.automaticMinimum_;
    dateTimeFormat_ = source.dateTimeFormat_;
    gridCentered_ = source.gridCentered_;
    logarithmic_ = source.logarithmic_;
    logarithmicBase_ = source.logarithmicBase_;
    inverted_ = source.inverted_;
    exactDateTime_ = source.exactDateTime_;
    roundFirstLabel_ = source.roundFirstLabel_;
    tickOnLabelsOnly_ = source.tickOnLabelsOnly_;
    isDepth_ = source.isDepth_;
    startPosition_ = source.startPosition_;
    endPosition_ = source.endPosition_;
    positionPercent_ = source.positionPercent_;
    visible_ = source.visible_;
    horizontal_ = source.horizontal_;
    otherSide_ = source.otherSide_;
}

void ChartAxis::Describe(PropertySink& sink) const
{
    sink.Boolean("Automatic", automatic_);
    sink.Boolean("AutomaticMaximum", automaticMaximum_);
    sink.Boolean("AutomaticMinimum", automaticMinimum_);
    sink.Nested("Axis", axis_);
    sink.Text("AxisValuesFormat", axisValuesFormat_);
    sink.Text("DateTimeFormat", dateTimeFormat_);
    sink.Boolean("ExactDateTime", exactDateTime_);
    sink.Nested("Grid", grid_);
    sink.Boolean("GridCentered", gridCentered_);
    sink.Float("Increment", increment_);
    sink.Boolean("Inverted", inverted_);
    sink.Boolean("Labels", labels_);
    sink.Integer("LabelsAlign", static_cast<int>(labelsAlign_));
    sink.Integer("LabelsAngle", labelsAngle_);
    sink.Boolean("LabelsExponent", labelsExponent_);
    sink.Nested("LabelsFont", labelsFont_);
    sink.Boolean("LabelsMultiLine", labelsMultiLine_);
    sink.Boolean("LabelsOnAxis", labelsOnAxis_);
    sink.Integer("LabelsSeparation", labelsSeparation_);
    sink.Integer("LabelsSize", labelsSize_);
    sink.Integer("LabelStyle", static_cast<int>(labelStyle_));
    sink.Boolean("Logarithmic", logarithmic_);
    sink.Integer("LogarithmicBase", logarithmicBase_);
    // The stated limits are stored only where they are not taken from the series.
    if (!automatic_ && !automaticMaximum_)
        sink.Float("Maximum", maximum_);
    if (!automatic_ && !automaticMinimum_)
        sink.Float("Minimum", minimum_);
    sink.Nested("MinorGrid", minorGrid_);
    sink.Integer("MinorTickCount", minorTickCount_);
    sink.Integer("MinorTickLength", minorTickLength_);
    sink.Nested("MinorTicks", minorTicks_);
    sink.Float("StartPosition", startPosition_);
    sink.Float("EndPosition", endPosition_);
    sink.Float("PositionPercent", positionPercent_);
    sink.Boolean("RoundFirstLabel", roundFirstLabel_);
    sink.Integer("TickInnerLength", tickInnerLength_);
    sink.Integer("TickLength", tickLength_);
    sink.Nested("Ticks", ticks_);
    sink.Nested("TicksInner", ticksInner_);
    sink.Boolean("TickOnLabelsOnly", tickOnLabelsOnly_);
    // The title is a shape too: its font, frame, fill and visibility go with its angle and caption.
    sink.Begin("Title");
    sink.Integer("Angle", title_.Angle());
    sink.Text("Caption", title_.Caption().toStdString());
    title_.PlotCustomShape::Describe(sink);
    sink.End();
    sink.Integer("TitleSize", titleSize_);
    sink.Boolean("Visible", visible_);
}

ChartDepthAxis::ChartDepthAxis(Chart& chart) : ChartAxis(chart, false, true)
{
    isDepthAxis_ = true;
    SetIsDepth(true);
    SetVisible(false);
}

AxisLabelStyle ChartDepthAxis::AutoLabelStyle() const
{
    for (ChartSeries* series : ParentChart().SeriesList()) {
        if (series->Active() && (series->ownZValues || series->HighestZ() != series->LowestZ()))
            return AxisLabelStyle::talValue;
    }
    return AxisLabelStyle::talText;
}

} // namespace chart
