#include "chart/series/line_series.h"

#include "chart/axes/axis.h"
#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "chart/series/axis_pixels.h"
#include "chart/series/column_polyline.h"

#include <cmath>

namespace chart {

SeriesPointer::SeriesPointer(CustomSeries& series) : PlotShapeBrushPen({}), series_(series)
{
    SetOnChange([this] { series_.Repaint(); });
    brush_.SetColor(clAutoColor);
}

void SeriesPointer::SetHorizSize(int value)
{
    if (value <= 0)
        throw ChartException(texts::PointerSize);
    ChangeValue(horizSize_, value, onChange_);
}

void SeriesPointer::SetVertSize(int value)
{
    if (value <= 0)
        throw ChartException(texts::PointerSize);
    ChangeValue(vertSize_, value, onChange_);
}

void SeriesPointer::PrepareCanvas(PlotCanvas& canvas, TColor color) const
{
    if (frame_.Visible())
        canvas.AssignVisiblePenColor(frame_, frame_.Color() == clAutoColor ? color : frame_.Color());
    else
        canvas.SetPenClear();
    TColor fill = brush_.Color();
    if (fill == clAutoColor)
        fill = brush_.Style() == BrushStyle::bsSolid ? color : clBlack;
    canvas.AssignBrushColor(brush_, fill, color);
}

void SeriesPointer::Draw(PlotCanvas& canvas, int x, int y, TColor color, SeriesPointerStyle style) const
{
    const Chart* chart = series_.ParentChart();
    DrawPointer(canvas, chart && chart->View3D(), x, y, horizSize_, vertSize_, color, style);
}

void SeriesPointer::DrawPointer(PlotCanvas& canvas, bool is3D, int x, int y, int hs, int vs, TColor color,
                                SeriesPointerStyle style) const
{
    const int left = x - hs, right = x + hs, top = y - vs, bottom = y + vs;
    const int z0 = series_.startZ, zm = series_.middleZ, z1 = series_.endZ;
    auto cross = [&] {
        canvas.AssignVisiblePenColor(ToChartPen(canvas.Pen()), color);
        if (is3D) {
            canvas.VerticalLine3D(x, top, bottom + 1, z0);
            canvas.HorizontalLine3D(left, right + 1, y, z0);
        } else {
            canvas.VerticalLine(x, top, bottom + 1);
            canvas.HorizontalLine(left, right + 1, y);
        }
    };
    auto diagonal = [&] {
        canvas.AssignVisiblePenColor(ToChartPen(canvas.Pen()), color);
        if (is3D) {
            canvas.Line3D(left, top, right + 1, bottom + 1, z0);
            canvas.Line3D(left, bottom, right + 1, top - 1, z0);
        } else {
            canvas.Line(left, top, right + 1, bottom + 1);
            canvas.Line(left, bottom, right + 1, top - 1);
        }
    };
    switch (style) {
    case SeriesPointerStyle::psRectangle:
        if (is3D && draw3D_)
            canvas.Cube(left, right, top, bottom, z0, z1, dark3D_);
        else if (is3D)
            canvas.Rectangle3D({left, top, right + 1, bottom + 1}, z0);
        else
            canvas.Rectangle(left, top, right + 1, bottom + 1);
        break;
    case SeriesPointerStyle::psCircle:
        if (is3D)
            canvas.Ellipse3D(left, top, right, bottom, z0);
        else
            canvas.Ellipse(left, top, right, bottom);
        break;
    case SeriesPointerStyle::psTriangle:
    case SeriesPointerStyle::psDownTriangle: {
        const bool up = style == SeriesPointerStyle::psTriangle;
        if (is3D && draw3D_) {
            canvas.Pyramid(true, left, up ? top : bottom, right, up ? bottom : top, z0, z1, dark3D_);
        } else {
            const QPoint a(left, up ? bottom : top), b(right, up ? bottom : top), c(x, up ? top : bottom);
            if (is3D)
                canvas.TriangleAtDepth(a, b, c, z0);
            else
                canvas.Polygon(QPolygon({a, b, c}));
        }
        break;
    }
    case SeriesPointerStyle::psCross: cross(); break;
    case SeriesPointerStyle::psDiagCross: diagonal(); break;
    case SeriesPointerStyle::psStar:
        cross();
        diagonal();
        break;
    case SeriesPointerStyle::psDiamond:
        if (is3D)
            canvas.QuadAtDepth({left, y}, {x, top}, {right, y}, {x, bottom}, z0);
        else
            canvas.Polygon(QPolygon({QPoint(left, y), QPoint(x, top), QPoint(right, y), QPoint(x, bottom)}));
        break;
    case SeriesPointerStyle::psSmallDot:
        if (is3D)
            canvas.SetPixel3D(x, y, zm, color);
        else
            canvas.SetPixel(x, y, color);
        break;
    case SeriesPointerStyle::psNothing: break;
    }
}

void SeriesPointer::DrawLegendSymbol(PlotCanvas& canvas, TColor color, const Rect& rect, bool lineVisible) const
{
    PrepareCanvas(canvas, color);
    int hs = lineVisible ? rect.Width() / 3 : rect.Width() / 2 + 1;
    int vs = lineVisible ? rect.Height() / 3 : rect.Height() / 2 + 1;
    hs = std::min(hs, horizSize_);
    vs = std::min(vs, vertSize_);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    canvas.SuspendProjection();
    DrawPointer(canvas, false, cx, cy, hs, vs, color, style_);
    canvas.ResumeProjection();
}

void SeriesPointer::HorizMargins(int& left, int& right) const
{
    if (visible_ && inflateMargins_) {
        left = std::max(left, horizSize_ + 1);
        right = std::max(right, horizSize_ + 1);
    }
}

void SeriesPointer::VertMargins(int& top, int& bottom) const
{
    if (visible_ && inflateMargins_) {
        top = std::max(top, vertSize_ + 1);
        bottom = std::max(bottom, vertSize_ + 1);
    }
}

void SeriesPointer::Assign(const SeriesPointer& source)
{
    dark3D_ = source.dark3D_;
    draw3D_ = source.draw3D_;
    horizSize_ = source.horizSize_;
    inflateMargins_ = source.inflateMargins_;
    style_ = source.style_;
    vertSize_ = source.vertSize_;
    PlotShapeBrushPen::Assign(source);
}

void SeriesPointer::Describe(PropertySink& sink) const
{
    sink.Begin("Brush");
    brush_.Describe(sink);
    sink.End();
    sink.Boolean("Dark3D", dark3D_);
    sink.Boolean("Draw3D", draw3D_);
    sink.Integer("HorizSize", horizSize_);
    sink.Boolean("InflateMargins", inflateMargins_);
    sink.Begin("Pen");
    frame_.Describe(sink);
    sink.End();
    sink.Integer("Style", static_cast<int>(style_));
    sink.Integer("VertSize", vertSize_);
    sink.Boolean("Visible", visible_);
}

const SeriesDescriptor& CustomSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TCustomSeries", &ChartSeries::Descriptor(), {}};
    return descriptor;
}

CustomSeries::CustomSeries()
    : areaBrush_(Changed()), areaLinesPen_(Changed()), outLine_(HiddenPen(Changed())), pointer_(*this)
{
    keepEdgePoints = true;
}

void CustomSeries::SetStacked(CustomSeriesStack value)
{
    if (stacked_ == value)
        return;
    if (Chart* chart = ParentChart()) {
        for (ChartSeries* s : chart->SeriesList()) {
            if (Type().IsA(s->Type()))
                static_cast<CustomSeries*>(s)->stacked_ = value;
        }
    }
    stacked_ = value;
    Repaint();
}

void CustomSeries::HorizMargins(int& left, int& right) const
{
    left = right = 0;
    pointer_.HorizMargins(left, right);
    if (drawLine_) {
        if (stairs_) {
            left = std::max(left, LinePen().Width());
            right = std::max(right, LinePen().Width());
        }
        if (outLine_.Visible()) {
            left = std::max(left, outLine_.Width());
            right = std::max(right, outLine_.Width());
        }
    }
}

void CustomSeries::VertMargins(int& top, int& bottom) const
{
    top = bottom = 0;
    pointer_.VertMargins(top, bottom);
    if (drawLine_) {
        if (stairs_) {
            top = std::max(top, LinePen().Width());
            bottom = std::max(bottom, LinePen().Width() + 1);
        }
        if (outLine_.Visible()) {
            top = std::max(top, outLine_.Width());
            bottom = std::max(bottom, outLine_.Width());
        }
    }
    if (lineHeight_ > 0 && !drawArea_ && ParentChart() && ParentChart()->View3D())
        bottom = std::max(bottom, lineHeight_);
    if (Marks().Visible())
        top = std::max(top, Marks().ArrowLength());
}

void CustomSeries::CalcZOrder()
{
    // Stacked series share one depth: the highest one so far.
    if (stacked_ != CustomSeriesStack::cssNone && fixedZOrder < 0 && ParentChart() && ParentChart()->View3D() &&
        ParentChart()->maxZOrder >= 0) {
        SetZOrderSlot(ParentChart()->maxZOrder);
        return;
    }
    ChartSeries::CalcZOrder();
}

double CustomSeries::SumStackedValues(int index, bool includeSelf) const
{
    double sum = 0;
    const Chart* chart = ParentChart();
    if (!chart)
        return sum;
    for (ChartSeries* s : chart->SeriesList()) {
        if (s == this && !includeSelf)
            break;
        if (s->Active() && SameClass(*s) && s->Count() > index) {
            const double v = s->MarkValue(index);
            if (v > 0 && std::isfinite(v))
                sum += v;
        }
        if (s == this)
            break;
    }
    return sum;
}

int CustomSeries::StackedPos(int index, double value) const
{
    if (stacked_ == CustomSeriesStack::cssStack)
        return std::min(GetVertAxis()->pixelEnd, YToPixel(SumStackedValues(index, false) + value));
    const double total = SumStackedValues(index, true);
    if (total == 0)
        return 0;
    return YToPixel((SumStackedValues(index, false) + value) * 100 / total);
}

int CustomSeries::PointY(int index) const
{
    if ((stacked_ == CustomSeriesStack::cssStack || stacked_ == CustomSeriesStack::cssStack100) && GetVertAxis())
        return StackedPos(index, YValueAt(index));
    return ChartSeries::PointY(index);
}

int CustomSeries::GetOriginPos(int index) const
{
    if ((stacked_ == CustomSeriesStack::cssStack || stacked_ == CustomSeriesStack::cssStack100) && GetVertAxis())
        return StackedPos(index, 0);
    return GetVertAxis() ? GetVertAxis()->pixelEnd : 0;
}

double CustomSeries::HighestY() const
{
    if (stacked_ == CustomSeriesStack::cssStack100)
        return 100;
    double result = ChartSeries::HighestY();
    if (stacked_ == CustomSeriesStack::cssStack) {
        for (int i = 0; i < Count(); ++i) {
            const double v = SumStackedValues(i, false) + YValueAt(i);
            if (std::isfinite(v))
                result = std::max(result, v);
        }
    }
    return result;
}

double CustomSeries::LowestY() const
{
    if (stacked_ == CustomSeriesStack::cssStack100)
        return 0;
    return ChartSeries::LowestY();
}

TColor CustomSeries::AreaFill(TColor color) const
{
    if (ColorEachPoint())
        return color;
    return areaColor_ != clAutoColor ? areaColor_ : color;
}

void CustomSeries::DrawPoints()
{
    if (outLine_.Visible()) {
        ChartPen saved;
        saved.Assign(LinePen());
        const TColor savedColor = SeriesColor();
        LinePen().SetOnChange({});
        LinePen().Assign(outLine_);
        LinePen().SetWidth(2 * outLine_.Width() + 2);
        SetSeriesColorQuietly(outLine_.Color());
        DrawEachPoint();
        SetSeriesColorQuietly(savedColor);
        LinePen().Assign(saved);
        LinePen().SetOnChange(Changed());
    }
    DrawEachPoint();
}

void CustomSeries::DrawEachPoint()
{
    const Chart* chart = ParentChart();
    if (chart && !chart->View3D() && drawLine_ && !drawArea_ && !stairs_ && !pointer_.Visible())
        DrawPlainLine();
    else
        ChartSeries::DrawPoints();
}

void CustomSeries::DrawPlainLine()
{
    // What DrawPoint does for each point of a plain line, with the lines of each run of one colour drawn together.
    const int firstVisible = FirstVisibleIndex();
    if (firstVisible < 0)
        return;
    const int lastVisible = std::min(LastVisibleIndex(), Count() - 1);
    if (lastVisible < firstVisible)
        return;
    PlotCanvas& canvas = Canvas();
    const Chart& chart = *ParentChart();
    const bool forward = DrawsForward();
    const int first = forward ? FirstVisibleIndex() : LastVisibleIndex();
    const int step = forward ? 1 : -1;
    const int from = forward ? firstVisible : lastVisible;
    const int to = forward ? lastVisible : firstVisible;

    const DevicePen pen = canvas.Pen();
    canvas.AssignVisiblePenColor(LinePen(), clBlack);
    const bool merge = canvas.MergesColumns();
    canvas.Pen() = pen;
    TColor chainColor = clNone;
    bool drawn = false;
    auto flush = [&] {
        if (line_.Empty())
            return;
        canvas.Pen().color = clBlack;
        canvas.AssignVisiblePenColor(LinePen(), chainColor);
        canvas.SetBrushStyle(BrushStyle::bsClear);
        line_.Draw(canvas);
        line_.Start(merge, canvas.Bounds());
        drawn = true;
    };
    // Whether the segment from p to c draws. One that goes nowhere draws nothing, so a run takes it in as it is.
    auto segment = [&](QPoint p, QPoint c, TColor color, TColor previousColor) {
        if (color == clNone || previousColor == clNone)
            return false;
        if (!line_.Empty() && color == chainColor && line_.Last() == p) {
            line_.Add(c);
            return c != p;
        }
        if (c == p)
            return false;
        flush();
        chainColor = color;
        line_.Add(p);
        line_.Add(c);
        return true;
    };

    AxisPixels pixelX(GetHorizAxis(), true);
    const AxisPixels pixelY(GetVertAxis(), false);
    const bool plainY = stacked_ != CustomSeriesStack::cssStack && stacked_ != CustomSeriesStack::cssStack100;
    const bool oneColor = !HasColors() && !ColorEachPoint();
    const TColor seriesColor = ValueColor(0);
    const double* xs = XValues().Data();
    const double* ys = YValues().Data();
    line_.Start(merge, canvas.Bounds());
    TColor color = clNone;
    bool lastDrew = false;
    // The previous point lives here while the points go by, and in the series when the lead-in needs it.
    QPoint previous(previousX_, previousY_);
    TColor previousColor = previousColor_;
    for (int index = from;; index += step) {
        const double xv = xs[index], yv = ys[index];
        // A value that is no number is left out of the drawing as a null point is.
        const bool finite = std::isfinite(xv) && std::isfinite(yv);
        color = !finite ? clNone : oneColor ? seriesColor : ValueColor(index);
        const QPoint point(pixelX.Along(xv), plainY ? pixelY(yv) : PointY(index));
        if (previousColor == clNone)
            previous = point;
        if (index == first) {
            previousColor_ = clNone;
            previousX_ = point.x();
            previousY_ = point.y();
            if (dark3D_)
                slopeLimit_ =
                    chart.seriesDepth3D == 0 ? 1 : std::abs(double(chart.seriesHeight3D) / chart.seriesDepth3D);
            lastDrew = index == FirstVisibleIndex() && index > 0 && LeadsIn(index) &&
                       segment({previousX_, previousY_}, point, color, previousColor_);
        } else {
            lastDrew = segment(previous, point, color, previousColor);
        }
        previous = point;
        previousColor = color;
        if (index == to)
            break;
        // Once the line runs, a line of one colour joins it point by point while its points are numbers: each
        // point is read once, and the first that is no number goes the way of any other point.
        if (step == 1 && oneColor && plainY && color != clNone && !line_.Empty() && chainColor == color &&
            line_.Last() == previous && index < to) {
            const auto rest = static_cast<std::size_t>(to - index);
            const auto taken =
                static_cast<int>(line_.AddAll<true>(xs + index + 1, ys + index + 1, rest, pixelX, pixelY));
            if (taken > 0) {
                const int end = index + taken;
                const QPoint before = taken == 1 ? previous : QPoint(pixelX(xs[end - 1]), pixelY(ys[end - 1]));
                previous = line_.Last();
                lastDrew = previous != before;
                index = end;
            }
        }
        if (index == to)
            break;
    }
    previousX_ = previous.x();
    previousY_ = previous.y();
    previousColor_ = color;
    previousIndex_ = to;
    flush();
    // The canvas as drawing point by point leaves it.
    if (!lastDrew)
        canvas.Pen().color = clBlack;
    canvas.SetBrushColor(color);
    currentBottom_ = previousBottom_ = GetOriginPos(to);
}

void CustomSeries::DrawValuePointer(int x, int y, int index, TColor color)
{
    pointer_.PrepareCanvas(Canvas(), color);
    const SeriesPointerStyle style = OnGetPointerStyle ? OnGetPointerStyle(*this, index) : pointer_.Style();
    pointer_.Draw(Canvas(), x, y, color, style);
}

void CustomSeries::DrawPoint(int index)
{
    PlotCanvas& canvas = Canvas();
    Chart& chart = *ParentChart();
    // A value that is no number is left out of the drawing as a null point is.
    const bool finite = std::isfinite(XValueAt(index)) && std::isfinite(YValueAt(index));
    const TColor color = finite ? ValueColor(index) : clNone;
    const int x = PointX(index);
    const int y = PointY(index);
    canvas.Pen().color = clBlack;
    canvas.SetBrushColor(color);
    if (previousColor_ == clNone) {
        previousX_ = x;
        previousY_ = y;
    }
    currentBottom_ = GetOriginPos(index);
    const bool forward = DrawsForward();
    const int first = forward ? FirstVisibleIndex() : LastVisibleIndex();
    const int other = forward ? LastVisibleIndex() : FirstVisibleIndex();
    const bool last = index == other;
    if (index == first) {
        previousColor_ = clNone;
        previousX_ = x;
        previousY_ = y;
        previousBottom_ = currentBottom_;
        if (dark3D_)
            slopeLimit_ = chart.seriesDepth3D == 0 ? 1 : std::abs(double(chart.seriesHeight3D) / chart.seriesDepth3D);
        if (index == FirstVisibleIndex() && index > 0 && LeadsIn(index))
            SegmentStep({previousX_, previousY_}, {x, y}, color, false, index, last);
        if (last && pointer_.Visible() && color != clNone)
            DrawValuePointer(x, y, index, color);
    } else {
        SegmentStep({previousX_, previousY_}, {x, y}, color, true, index, last);
    }
    previousX_ = x;
    previousY_ = y;
    previousBottom_ = currentBottom_;
    previousColor_ = color;
    previousIndex_ = index;
}

bool CustomSeries::LeadsIn(int index)
{
    Chart& chart = *ParentChart();
    const int p = index - 1;
    if (drawArea_) {
        previousX_ = PointX(p);
        previousY_ = PointY(p);
        previousBottom_ = GetOriginPos(p);
    } else {
        const bool inverted = GetHorizAxis() && GetHorizAxis()->Inverted();
        const int edge = inverted ? chart.chartRect.right : chart.chartRect.left;
        previousX_ = edge;
        if (stairs_ || XValueAt(index) == XValueAt(p)) {
            previousY_ = PointY(p);
        } else {
            const double e = PixelToX(edge);
            const double y0 = YValueAt(p), y1 = YValueAt(index);
            const double x0 = XValueAt(p), x1 = XValueAt(index);
            previousY_ = YToPixel(y0 + (e - x0) * (y1 - y0) / (x1 - x0));
        }
    }
    if (IsNull(p) || !std::isfinite(XValueAt(p)) || !std::isfinite(YValueAt(p)))
        return false;
    previousColor_ = ValueColor(p);
    return true;
}

void CustomSeries::SegmentStep(QPoint p, QPoint c, TColor color, bool markers, int index, bool last)
{
    PlotCanvas& canvas = Canvas();
    Chart& chart = *ParentChart();
    const bool is3D = chart.View3D();
    if (c != p && color != clNone && previousColor_ != clNone) {
        if (is3D && (drawArea_ || drawLine_)) {
            canvas.AssignVisiblePen(LinePen());
            const TColor fill = AreaFill(color);
            canvas.AssignBrushColor(Brush(), fill, clNone);
            if (stairs_) {
                if (!invertedStairs_) {
                    canvas.RectangleXZ(p.x(), p.y(), c.x(), startZ, endZ);
                    if (dark3D_)
                        canvas.SetBrushDarkened(fill, 64);
                    canvas.RectangleYZ(c.x(), p.y(), c.y(), startZ, endZ);
                    canvas.SetBrushColor(fill);
                } else {
                    if (dark3D_)
                        canvas.SetBrushDarkened(fill, 64);
                    canvas.RectangleYZ(p.x(), p.y(), c.y(), startZ, endZ);
                    canvas.SetBrushColor(fill);
                    canvas.RectangleXZ(p.x(), c.y(), c.x(), startZ, endZ);
                }
            } else {
                QPoint pp = p, cc = c;
                if (lineHeight_ > 0 && !drawArea_) {
                    const QPoint quad[4] = {cc, pp, {pp.x(), pp.y() + lineHeight_}, {cc.x(), cc.y() + lineHeight_}};
                    canvas.QuadBetweenDepths(quad, startZ, startZ);
                    if (last)
                        canvas.RectangleYZ(cc.x(), cc.y(), cc.y() + lineHeight_, startZ, endZ);
                }
                const int dx = cc.x() - pp.x();
                if (dark3D_ && dx != 0 && slopeLimit_ != 0 && double(pp.y() - cc.y()) / dx > slopeLimit_) {
                    canvas.SetBrushDarkened(fill, 64);
                    if (lineHeight_ > 0 && !drawArea_) {
                        cc.ry() += lineHeight_;
                        pp.ry() += lineHeight_;
                    }
                }
                if (canvas.Monochrome())
                    canvas.SetBrushColor(clWhite);
                canvas.Plane3D(cc, pp, startZ, endZ);
                canvas.SetBrushColor(fill);
            }
        }
        if (drawArea_) {
            const TColor fill = AreaFill(color);
            canvas.SetBrushColor(fill);
            if (areaLinesPen_.Visible() && areaLinesPen_.Color() != clAutoColor)
                canvas.AssignVisiblePen(areaLinesPen_);
            else
                canvas.AssignVisiblePenColor(areaLinesPen_, color);
            AreaStep(p, c, last);
        } else if (!is3D && drawLine_) {
            canvas.AssignVisiblePenColor(LinePen(), color);
            canvas.SetBrushStyle(BrushStyle::bsClear);
            if (stairs_) {
                if (!invertedStairs_) {
                    canvas.HorizontalLine(p.x(), c.x(), p.y());
                    canvas.LineTo(c.x(), c.y());
                } else {
                    canvas.VerticalLine(p.x(), p.y(), c.y());
                    canvas.LineTo(c.x(), c.y());
                }
            } else {
                canvas.Line(p.x(), p.y(), c.x(), c.y());
            }
        }
    }
    if (markers && pointer_.Visible()) {
        if (previousColor_ != clNone && previousIndex_ >= 0)
            DrawValuePointer(p.x(), p.y(), previousIndex_, previousColor_);
        if (last && color != clNone)
            DrawValuePointer(c.x(), c.y(), index, color);
    }
}

void CustomSeries::AreaStep(QPoint p, QPoint c, bool last)
{
    PlotCanvas& canvas = Canvas();
    Chart& chart = *ParentChart();
    const bool is3D = chart.View3D();
    const TColor fill = canvas.Brush().color;
    const TColor hatchBack = areaBrush_.Color() == clAutoColor ? SeriesColor() : areaBrush_.Color();
    canvas.AssignBrushColor(areaBrush_, fill, areaBrush_.Style() == BrushStyle::bsSolid ? clNone : hatchBack);
    if (is3D && last)
        canvas.RectangleYZ(c.x(), c.y(), currentBottom_, startZ, endZ);
    if (stairs_) {
        const Rect r = invertedStairs_ ? Rect{p.x(), c.y(), c.x() + 1, currentBottom_}
                                       : Rect{p.x(), p.y(), c.x() + 1, previousBottom_};
        if (is3D)
            canvas.Rectangle3D(r, startZ);
        else
            canvas.DrawRect(r);
        return;
    }
    const bool blend = !is3D && transparency_ > 0;
    if (blend)
        canvas.BeginBlend(transparency_);
    if (is3D)
        canvas.QuadAtDepth({p.x(), previousBottom_}, p, {c.x() + 1, c.y()}, {c.x() + 1, currentBottom_}, startZ);
    else
        canvas.Polygon(QPolygon({QPoint(p.x(), previousBottom_), p, c, QPoint(c.x(), currentBottom_)}));
    if (blend)
        canvas.EndBlend();
    if (LinePen().Visible()) {
        canvas.AssignVisiblePen(LinePen());
        canvas.Line3D(p.x(), p.y(), c.x(), c.y(), startZ);
    }
}

void CustomSeries::DrawMark(int index, const QString& text, SeriesMarkPosition& position)
{
    Marks().zPosition = startZ;
    Marks().ApplyArrowLength(position);
    ChartSeries::DrawMark(index, text, position);
}

bool CustomSeries::ClickedPointer(int, int pointX, int pointY, int x, int y) const
{
    return std::abs(x - pointX) < pointer_.HorizSize() && std::abs(y - pointY) < pointer_.VertSize();
}

int CustomSeries::PointAt(int x, int y)
{
    Chart* chart = ParentChart();
    if (!chart)
        return -1;
    chart->Canvas().Unproject(x, y, startZ);
    const int first = FirstVisibleIndex();
    // The counts of now bound the search: a click after Clear or Delete finds nothing stale.
    const int last = std::min(LastVisibleIndex(), Count() - 1);
    if (first < 0 || last < 0 || first > last)
        return -1;
    const QPoint click(x, y);
    int px = 0, py = 0;
    for (int i = first; i <= last; ++i) {
        const int xi = PointX(i), yi = PointY(i);
        if (pointer_.Visible() && ClickedPointer(i, xi, yi, x, y)) {
            if (OnClickPointer)
                OnClickPointer(*this, i, x, y);
            return i;
        }
        if (xi == x && yi == y)
            return i;
        if (i > first && clickableLine) {
            bool hit = false;
            if (chart->View3D()) {
                const int h = chart->seriesDepth3D, v = chart->seriesHeight3D;
                hit = PointInPolygon(
                    click, QPolygon({QPoint(xi, yi), QPoint(xi + h, yi - v), QPoint(px + h, py - v), QPoint(px, py)}));
            } else if (!stairs_) {
                hit = PointInLine(click, px, py, xi, yi);
            } else if (!invertedStairs_) {
                hit = PointInLine(click, px, py, xi, py) || PointInLine(click, xi, py, xi, yi);
            } else {
                hit = PointInLine(click, px, py, px, yi) || PointInLine(click, px, yi, xi, yi);
            }
            if (!hit && drawArea_)
                hit = PointInPolygon(click, QPolygon({QPoint(px, py), QPoint(xi, yi), QPoint(xi, GetOriginPos(i)),
                                                      QPoint(px, GetOriginPos(i - 1))}));
            if (hit)
                return i - 1;
        }
        px = xi;
        py = yi;
    }
    return -1;
}

void CustomSeries::DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect)
{
    const TColor color = index == -1 ? SeriesColor() : ValueColor(index);
    const bool is3D = ParentChart() && ParentChart()->View3D();
    auto prepareLine = [&] {
        if (is3D) {
            canvas.AssignBrushColor(Brush(), color, clNone);
            canvas.AssignVisiblePen(LinePen());
        } else {
            canvas.SetBrushStyle(BrushStyle::bsClear);
            canvas.AssignVisiblePenColor(LinePen(), canvas.Monochrome() ? clWhite : color);
        }
    };
    const int middle = (rect.top + rect.bottom) / 2;
    if (pointer_.Visible()) {
        if (drawLine_) {
            prepareLine();
            canvas.HorizontalLine(rect.left, rect.right, middle);
        }
        pointer_.DrawLegendSymbol(canvas, color, rect, LinePen().Visible());
        return;
    }
    if (!drawLine_ || drawArea_) {
        ChartSeries::DrawLegendShape(canvas, index, rect);
        return;
    }
    prepareLine();
    if (is3D)
        canvas.DrawRect(rect);
    else
        canvas.HorizontalLine(rect.left, rect.right, middle);
}

void CustomSeries::Assign(const ChartSeries& other)
{
    const auto* custom = dynamic_cast<const CustomSeries*>(&other);
    if (!custom) {
        ChartSeries::Assign(other);
        return;
    }
    const CustomSeries& source = *custom;
    clickableLine = source.clickableLine;
    areaBrush_.Assign(source.areaBrush_);
    areaColor_ = source.areaColor_;
    areaLinesPen_.Assign(source.areaLinesPen_);
    colorEachLine = source.colorEachLine;
    dark3D_ = source.dark3D_;
    drawArea_ = source.drawArea_;
    drawLine_ = source.drawLine_;
    invertedStairs_ = source.invertedStairs_;
    lineHeight_ = source.lineHeight_;
    pointer_.Assign(source.pointer_);
    stacked_ = source.stacked_;
    stairs_ = source.stairs_;
    outLine_.Assign(source.outLine_);
    transparency_ = source.transparency_;
    ChartSeries::Assign(source);
}

void LineSeries::Describe(PropertySink& sink) const
{
    CustomSeries::Describe(sink);
    // The fill under a line in 3D, and its style once more by the name that the line's editor gives it.
    sink.Nested("Brush", Brush());
    sink.Identifier("LineBrush", BrushStyleName(LineBrush()));
}

void CustomSeries::Describe(PropertySink& sink) const
{
    ChartSeries::Describe(sink);
    sink.Boolean("ClickableLine", clickableLine);
    sink.Boolean("Dark3D", dark3D_);
    sink.Boolean("InvertedStairs", invertedStairs_);
    sink.Integer("LineHeight", lineHeight_);
    sink.Begin("LinePen");
    LinePen().Describe(sink);
    sink.End();
    sink.Begin("OutLine");
    outLine_.Describe(sink);
    sink.End();
    sink.Begin("Pointer");
    pointer_.Describe(sink);
    sink.End();
    sink.Integer("Stacked", static_cast<int>(stacked_));
    sink.Boolean("Stairs", stairs_);
}

const SeriesDescriptor& LineSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TLineSeries", &CustomSeries::Descriptor(),
                                             [] { return std::make_unique<LineSeries>(); }};
    return descriptor;
}

LineSeries::LineSeries()
{
    SetDrawLine(true);
    Pointer().SetVisible(false);
    singlePointCentered = false;
}

void LineSeries::PrepareLegendCanvas(PlotCanvas& canvas, int, TColor&, BrushStyle& style)
{
    canvas.AssignVisiblePen(LinePen());
    style = LineBrush();
}

void LineSeries::Assign(const ChartSeries& source)
{
    CustomSeries::Assign(source);
    if (!dynamic_cast<const LineSeries*>(&source))
        Pointer().SetVisible(false);
    SetDrawArea(false);
    SetDrawLine(true);
}

std::vector<const char*> LineSeries::SubStyles()
{
    return {texts::Normal, texts::Stairs, texts::Points, texts::Height,
            texts::Hollow, texts::Colors, texts::Marks,  texts::NoBorder};
}

void LineSeries::ApplySubStyle(int index)
{
    switch (index) {
    case 1: SetStairs(true); break;
    case 2: Pointer().SetVisible(true); break;
    case 3: SetLineHeight(5); break;
    case 4: SetLineBrush(BrushStyle::bsClear); break;
    case 5: SetColorEachPoint(true); break;
    case 6: Marks().SetVisible(true); break;
    case 7: LinePen().SetVisible(false); break;
    default: break;
    }
}

const SeriesDescriptor& HorizLineSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"THorizLineSeries", &LineSeries::Descriptor(),
                                             [] { return std::make_unique<HorizLineSeries>(); }};
    return descriptor;
}

HorizLineSeries::HorizLineSeries()
{
    SetHorizontal();
    limitToVisible = false;
    XValues().SetOrder(ChartListOrder::loNone);
    YValues().SetOrder(ChartListOrder::loAscending);
}

const SeriesDescriptor& PointSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TPointSeries", &CustomSeries::Descriptor(),
                                             [] { return std::make_unique<PointSeries>(); }};
    return descriptor;
}

PointSeries::PointSeries()
{
    Pointer().SetVisible(true);
    SetDrawArea(false);
    SetDrawLine(false);
    clickableLine = false;
    Marks().SetArrowLength(0);
}

void PointSeries::SetColorEachPoint(bool value)
{
    ChartSeries::SetColorEachPoint(value);
    if (value)
        Pointer().Brush().SetColor(clAutoColor);
}

void PointSeries::Assign(const ChartSeries& source)
{
    CustomSeries::Assign(source);
    Pointer().SetVisible(true);
    SetDrawArea(false);
    SetDrawLine(false);
    clickableLine = false;
}

void PointSeries::PrepareForGallery(bool enabled)
{
    ChartSeries::PrepareForGallery(enabled);
    const Chart* chart = ParentChart();
    const int size = chart && chart->Width() > 49 ? 6 : 4;
    Pointer().SetHorizSize(size);
    Pointer().SetVertSize(size);
    if (chart && chart->SeriesCount() > 1 && &chart->GetSeries(1) == this)
        Pointer().SetStyle(SeriesPointerStyle::psTriangle);
}

std::vector<const char*> PointSeries::SubStyles()
{
    return {texts::Normal,   texts::Colors, texts::Marks,  texts::Hollow,       texts::NoBorder, texts::Point2D,
            texts::Triangle, texts::Star,   texts::Circle, texts::DownTriangle, texts::Cross,    texts::Diamond};
}

void PointSeries::ApplySubStyle(int index)
{
    switch (index) {
    case 1: SetColorEachPoint(true); break;
    case 2: Marks().SetVisible(true); break;
    case 3: Pointer().Brush().SetStyle(BrushStyle::bsClear); break;
    case 4: Pointer().Pen().SetVisible(false); break;
    case 5: Pointer().SetDraw3D(false); break;
    case 6: Pointer().SetStyle(SeriesPointerStyle::psTriangle); break;
    case 7: Pointer().SetStyle(SeriesPointerStyle::psStar); break;
    case 8:
        Pointer().SetStyle(SeriesPointerStyle::psCircle);
        Pointer().SetHorizSize(8);
        Pointer().SetVertSize(8);
        break;
    case 9: Pointer().SetStyle(SeriesPointerStyle::psDownTriangle); break;
    case 10: Pointer().SetStyle(SeriesPointerStyle::psCross); break;
    case 11: Pointer().SetStyle(SeriesPointerStyle::psDiamond); break;
    default: break;
    }
}

const SeriesDescriptor& AreaSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TAreaSeries", &CustomSeries::Descriptor(),
                                             [] { return std::make_unique<AreaSeries>(); }};
    return descriptor;
}

AreaSeries::AreaSeries()
{
    SetDrawArea(true);
    Pointer().SetVisible(false);
    singlePointCentered = false;
}

chart::MultiArea AreaSeries::MultiArea() const
{
    switch (Stacked()) {
    case CustomSeriesStack::cssStack: return chart::MultiArea::maStacked;
    case CustomSeriesStack::cssStack100: return chart::MultiArea::maStacked100;
    default: return chart::MultiArea::maNone;
    }
}

void AreaSeries::SetMultiArea(chart::MultiArea value)
{
    SetStacked(value == chart::MultiArea::maStacked      ? CustomSeriesStack::cssStack
               : value == chart::MultiArea::maStacked100 ? CustomSeriesStack::cssStack100
                                                         : CustomSeriesStack::cssNone);
}

void AreaSeries::PrepareLegendCanvas(PlotCanvas& canvas, int, TColor& backColor, BrushStyle& style)
{
    backColor = AreaColor() == clAutoColor ? canvas.Brush().color : AreaColor();
    canvas.AssignVisiblePen(AreaLinesPen());
    style = AreaChartBrush().Style();
}

double AreaSeries::HighestY() const
{
    const double high = CustomSeries::HighestY();
    return UseYOrigin() ? std::max(high, YOrigin()) : high;
}

double AreaSeries::LowestY() const
{
    const double low = CustomSeries::LowestY();
    return UseYOrigin() ? std::min(low, YOrigin()) : low;
}

int AreaSeries::GetOriginPos(int index) const
{
    if (UseYOrigin())
        return YToPixel(YOrigin());
    return CustomSeries::GetOriginPos(index);
}

void AreaSeries::Assign(const ChartSeries& source)
{
    CustomSeries::Assign(source);
    SetDrawArea(true);
    SetDrawLine(true);
    if (const auto* area = dynamic_cast<const AreaSeries*>(&source)) {
        SetUseYOrigin(area->UseYOrigin());
        SetYOrigin(area->YOrigin());
    } else {
        Pointer().SetVisible(false);
    }
}

void AreaSeries::Describe(PropertySink& sink) const
{
    CustomSeries::Describe(sink);
    sink.Integer("AreaBrush", static_cast<int>(AreaBrush()));
    sink.Nested("AreaChartBrush", AreaChartBrush());
    sink.Integer("AreaColor", AreaColor());
    sink.Nested("AreaLinesPen", AreaLinesPen());
    sink.Boolean("DrawArea", DrawArea());
    sink.Integer("MultiArea", static_cast<int>(MultiArea()));
    sink.Integer("Transparency", Transparency());
    sink.Boolean("UseYOrigin", UseYOrigin());
    sink.Float("YOrigin", YOrigin());
}

std::vector<const char*> AreaSeries::SubStyles()
{
    return {texts::Normal,  texts::Stairs, texts::Marks,    texts::Colors, texts::Hollow,
            texts::NoLines, texts::Stack,  texts::Stack100, texts::Points};
}

void AreaSeries::ApplySubStyle(int index)
{
    switch (index) {
    case 1: SetStairs(true); break;
    case 2: Marks().SetVisible(true); break;
    case 3: SetColorEachPoint(true); break;
    case 4: SetAreaBrush(BrushStyle::bsClear); break;
    case 5: AreaLinesPen().SetVisible(false); break;
    case 6: SetMultiArea(chart::MultiArea::maStacked); break;
    case 7: SetMultiArea(chart::MultiArea::maStacked100); break;
    case 8: Pointer().SetVisible(true); break;
    default: break;
    }
}

} // namespace chart
