#include "chart/series/gantt_series.h"

#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "platform/clock.h"
#include "platform/numbers.h"

#include <cmath>
#include <cstdlib>

namespace chart {

namespace {

constexpr const char* TaskNames[] = {"Design",  "Prototyping", "Development", "Sales",       "Marketing",
                                     "Testing", "Manufac.",    "Debugging",   "New Version", "Banking"};

/// The larger of a base extreme and a list's, where the list has finite values.
double Wider(double base, const ChartValueList& list, bool highest, int count)
{
    if (count == 0)
        return base;
    return highest ? std::max(base, list.MaxValue()) : std::min(base, list.MinValue());
}

double RandomIn(double low, double high)
{
    return low + (high - low) * ChartSeries::RandomBelow(1000) / 1000.0;
}

} // namespace

// Gantt.

const SeriesDescriptor& GanttSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TGanttSeries", &PointSeries::Descriptor(),
                                             [] { return std::make_unique<GanttSeries>(); }};
    return descriptor;
}

GanttSeries::GanttSeries() : end_(&AddValueList("End")), next_(&AddValueList("NextTask"))
{
    SetHorizontal();
    XValues().SetName("Start");
    XValues().SetDateTime(true);
    end_->SetDateTime(true);
    // Every point added, by whatever path, leads to no task until one is set.
    next_->tempValue = -1;
    clickableLine = false;
    limitToVisible = false;
    SetColorEachPoint(true);
    Pointer().SetStyle(SeriesPointerStyle::psRectangle);
}

int GanttSeries::AddGanttColor(double start, double end, double y, const QString& label, TColor color)
{
    end_->tempValue = end;
    next_->tempValue = -1;
    return AddXY(start, y, label, color);
}

void GanttSeries::DrawPoint(int index)
{
    if (!Pointer().Visible() || IsNull(index))
        return;
    PlotCanvas& canvas = Canvas();
    const bool is3D = ParentChart()->View3D();
    const int x0 = PointX(index), x1 = XToPixel(end_->Value(index));
    const int half = (x1 - x0) / 2, y = PointY(index);
    const TColor color = ValueColor(index);
    Pointer().PrepareCanvas(canvas, color);
    const SeriesPointerStyle style = OnGetPointerStyle ? OnGetPointerStyle(*this, index) : Pointer().Style();
    Pointer().DrawPointer(canvas, is3D, x0 + half, y, half, Pointer().VertSize(), color, style);
    const double next = next_->Value(index);
    if (!ConnectingPen().Visible() || !std::isfinite(next))
        return;
    const double n = std::round(next);
    if (n < 0 || n >= Count())
        return;
    const int i = static_cast<int>(n);
    canvas.AssignVisiblePen(ConnectingPen());
    canvas.SetBrushStyle(BrushStyle::bsClear);
    const int xn = PointX(i), yn = PointY(i), mid = x1 + (xn - x1) / 2;
    canvas.Line3D(x1, y, mid, y, middleZ);
    canvas.LineTo3D(mid, yn, middleZ);
    canvas.LineTo3D(xn, yn, middleZ);
}

void GanttSeries::DrawMark(int index, const QString& text, SeriesMarkPosition& position)
{
    // The box sits over the middle of the bar, not over its start.
    position.corner.rx() += (XToPixel(end_->Value(index)) - position.pointEnd.x()) / 2;
    position.corner.ry() += position.height / 2;
    PointSeries::DrawMark(index, text, position);
}

double GanttSeries::HighestX() const
{
    return Wider(PointSeries::HighestX(), *end_, true, Count());
}

bool GanttSeries::ClickedPointer(int index, int pointX, int pointY, int x, int y) const
{
    return pointX <= x && x <= XToPixel(end_->Value(index)) && std::abs(y - pointY) < Pointer().VertSize();
}

void GanttSeries::AddSampleValues(int count)
{
    const double today = std::floor(platform::Now());
    const int last = std::min(count, RandomBelow(20) + 10);
    for (int i = 0; i <= last; ++i) {
        const double start = today + 3 * i + RandomBelow(5);
        const double end = start + 9 + RandomBelow(16);
        const int r = AddGantt(start, end, i % 10, QString::fromLatin1(TaskNames[i % 10]));
        for (int j = 0; j < Count(); ++j) {
            if (j != r && next_->Value(j) == -1 && end_->Value(j) < start) {
                next_->SetValue(j, r);
                break;
            }
        }
    }
}

void GanttSeries::PrepareForGallery(bool enabled)
{
    PointSeries::PrepareForGallery(enabled);
    SetColorEachPoint(enabled);
    Pointer().SetVertSize(3);
}

bool GanttSeries::IsValidSourceOf(const ChartSeries& series) const
{
    return &series != this && dynamic_cast<const GanttSeries*>(&series) != nullptr;
}

void GanttSeries::Assign(const ChartSeries& source)
{
    if (const auto* gantt = dynamic_cast<const GanttSeries*>(&source))
        ConnectingPen().Assign(gantt->Pen());
    PointSeries::Assign(source);
}

void GanttSeries::Describe(PropertySink& sink) const
{
    PointSeries::Describe(sink);
    sink.Begin("ConnectingPen");
    Pen().Describe(sink);
    sink.End();
}

// Arrows.

const SeriesDescriptor& ArrowSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TArrowSeries", &PointSeries::Descriptor(),
                                             [] { return std::make_unique<ArrowSeries>(); }};
    return descriptor;
}

ArrowSeries::ArrowSeries() : endX_(&AddValueList("EndX")), endY_(&AddValueList("EndY"))
{
    XValues().SetDateTime(true);
    endX_->SetDateTime(true);
    limitToVisible = false;
    Pointer().SetInflateMargins(false);
    Marks().Frame().SetVisible(false);
    Marks().SetTransparent(true);
}

int ArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const QString& label, TColor color)
{
    endX_->tempValue = x1;
    endY_->tempValue = y1;
    return AddXY(x0, y0, label, color);
}

void ArrowSeries::DrawPoint(int index)
{
    if (IsNull(index))
        return;
    PlotCanvas& canvas = Canvas();
    const bool is3D = ParentChart()->View3D();
    const TColor color = ValueColor(index);
    if (is3D)
        Pointer().PrepareCanvas(canvas, color);
    else
        canvas.AssignVisiblePenColor(Pointer().Pen(), color);
    const QPoint from(PointX(index), PointY(index));
    const QPoint to(XToPixel(endX_->Value(index)), YToPixel(endY_->Value(index)));
    canvas.Arrow(is3D, from, to, ArrowWidth(), ArrowHeight(), middleZ);
}

double ArrowSeries::HighestX() const
{
    return Wider(PointSeries::HighestX(), *endX_, true, Count());
}

double ArrowSeries::LowestX() const
{
    return Wider(PointSeries::LowestX(), *endX_, false, Count());
}

double ArrowSeries::HighestY() const
{
    return Wider(PointSeries::HighestY(), *endY_, true, Count());
}

double ArrowSeries::LowestY() const
{
    return Wider(PointSeries::LowestY(), *endY_, false, Count());
}

void ArrowSeries::AddSampleValues(int count)
{
    const SampleRange r = SampleRangeOf(count);
    for (int i = 0; i < count; ++i) {
        const double x0 = RandomIn(r.minX, r.maxX), y0 = RandomIn(r.minY, r.maxY);
        AddArrow(x0, y0, RandomIn(r.minX, r.maxX), RandomIn(r.minY, r.maxY));
    }
}

void ArrowSeries::PrepareForGallery(bool enabled)
{
    PointSeries::PrepareForGallery(enabled);
    FillSampleValues(3);
    SetArrowWidth(12);
    SetArrowHeight(12);
    if (!enabled)
        SetSeriesColor(8421504);
}

bool ArrowSeries::IsValidSourceOf(const ChartSeries& series) const
{
    return &series != this && dynamic_cast<const ArrowSeries*>(&series) != nullptr;
}

void ArrowSeries::Describe(PropertySink& sink) const
{
    PointSeries::Describe(sink);
    sink.Integer("ArrowHeight", ArrowHeight());
    sink.Integer("ArrowWidth", ArrowWidth());
}

// Bubbles.

const SeriesDescriptor& BubbleSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TBubbleSeries", &PointSeries::Descriptor(),
                                             [] { return std::make_unique<BubbleSeries>(); }};
    return descriptor;
}

BubbleSeries::BubbleSeries() : radius_(&AddValueList("Radius"))
{
    Pointer().SetInflateMargins(false);
    Pointer().SetStyle(SeriesPointerStyle::psCircle);
    Pointer().sizeEditable = false;
    Marks().Frame().SetVisible(false);
    Marks().SetTransparent(true);
    SetColorEachPoint(true);
}

int BubbleSeries::AddBubble(double x, double y, double radius, const QString& label, TColor color)
{
    radius_->tempValue = radius;
    return AddXY(x, y, label, color);
}

BubbleSeries::Radii BubbleSeries::PixelRadii(int index) const
{
    const double r = radius_->Value(index);
    if (!std::isfinite(r))
        return {0, 0};
    const int v = std::abs(YSizeToPixels(r));
    return {squared_ ? v : std::abs(XSizeToPixels(r)), v};
}

void BubbleSeries::DrawPoint(int index)
{
    if (IsNull(index) || !std::isfinite(XValueAt(index)) || !std::isfinite(YValueAt(index)))
        return;
    const Radii r = PixelRadii(index);
    // Sizes of a drawing pass: no check and no repaint.
    Pointer().ChangeVertSize(r.vert);
    Pointer().ChangeHorizSize(r.horiz);
    DrawValuePointer(PointX(index), PointY(index), index, ValueColor(index));
}

void BubbleSeries::DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect)
{
    const int size = std::max(1, std::min(rect.Width(), rect.Height()));
    Pointer().ChangeHorizSize(size);
    Pointer().ChangeVertSize(size);
    PointSeries::DrawLegendShape(canvas, index, rect);
}

bool BubbleSeries::ClickedPointer(int index, int pointX, int pointY, int x, int y) const
{
    const Radii r = PixelRadii(index);
    return std::abs(x - pointX) < r.horiz && std::abs(y - pointY) < r.vert;
}

double BubbleSeries::HighestY() const
{
    double result = PointSeries::HighestY();
    for (int i = 0; i < Count(); ++i) {
        const double v = YValueAt(i) + radius_->Value(i);
        if (std::isfinite(v))
            result = std::max(result, v);
    }
    return result;
}

double BubbleSeries::LowestY() const
{
    double result = PointSeries::LowestY();
    for (int i = 0; i < Count(); ++i) {
        const double v = YValueAt(i) - radius_->Value(i);
        if (std::isfinite(v))
            result = std::min(result, v);
    }
    return result;
}

double BubbleSeries::HighestZ() const
{
    return Pointer().Draw3D() && Count() > 0 ? radius_->MaxValue() : PointSeries::HighestZ();
}

double BubbleSeries::LowestZ() const
{
    return Pointer().Draw3D() && Count() > 0 ? -radius_->MaxValue() : PointSeries::LowestZ();
}

void BubbleSeries::AddSampleValues(int count)
{
    const SampleRange r = SampleRangeOf(count);
    const double height = r.maxY - r.minY;
    for (int i = 0; i < count; ++i) {
        const double x = r.minX + i * r.stepX;
        AddBubble(x, RandomIn(r.minY, r.maxY), height / 20 + RandomIn(0, height / 10));
    }
}

bool BubbleSeries::IsValidSourceOf(const ChartSeries& series) const
{
    return &series != this && dynamic_cast<const BubbleSeries*>(&series) != nullptr;
}

void BubbleSeries::Assign(const ChartSeries& source)
{
    if (const auto* bubble = dynamic_cast<const BubbleSeries*>(&source))
        squared_ = bubble->squared_;
    PointSeries::Assign(source);
}

void BubbleSeries::Describe(PropertySink& sink) const
{
    PointSeries::Describe(sink);
    sink.Boolean("Squared", squared_);
}

} // namespace chart
