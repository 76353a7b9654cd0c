#include "chart/series/fast_line_series.h"

#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "chart/series/axis_pixels.h"

namespace chart {

const SeriesDescriptor& FastLineSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TFastLineSeries", &ChartSeries::Descriptor(),
                                             [] { return std::make_unique<FastLineSeries>(); }};
    return descriptor;
}

FastLineSeries::FastLineSeries()
{
    keepEdgePoints = true;
    singlePointCentered = false;
    // The pen's colour is the series' colour, whichever of the two is set.
    Pen().SetOnChange([this] {
        if (Pen().Color() != SeriesColor())
            ChartSeries::SetSeriesColor(Pen().Color());
        Repaint();
    });
}

void FastLineSeries::SetSeriesColor(TColor value)
{
    ChartSeries::SetSeriesColor(value);
    Pen().SetColor(value);
}

void FastLineSeries::PenTakesSeriesColor()
{
    if (Pen().Color() != SeriesColor())
        Pen().SetColor(SeriesColor());
}

void FastLineSeries::AddedToChart()
{
    // The chart hands out a palette colour to a series that has none: the pen draws in it.
    ChartSeries::AddedToChart();
    PenTakesSeriesColor();
}

bool FastLineSeries::Is3D() const
{
    return ParentChart() && ParentChart()->View3D();
}

void FastLineSeries::PrepareCanvas(PlotCanvas& canvas) const
{
    canvas.AssignVisiblePen(LinePen());
    canvas.SetBrushStyle(BrushStyle::bsClear);
    canvas.SetBackMode(BackMode::Transparent);
}

void FastLineSeries::DrawPoints()
{
    const int first = FirstVisibleIndex();
    if (first < 0 || first >= Count())
        return;
    PlotCanvas& canvas = Canvas();
    PrepareCanvas(canvas);
    const bool is3D = Is3D();
    // The points that DrawPoint would draw to one by one, in the canvas' own pixels, drawn as one polyline.
    line_.Start(!is3D && canvas.MergesColumns(), canvas.Bounds());
    auto put = [&](int x, int y) { line_.Add(is3D ? canvas.Project(x, y, middleZ) : QPoint(x, y)); };
    if (first > 0)
        put(PointX(first - 1), PointY(first - 1));
    lastX_ = XToPixel(XValueAt(first));
    lastY_ = YToPixel(YValueAt(first));
    put(lastX_, lastY_);
    const int last = std::min(LastVisibleIndex(), Count() - 1);
    AxisPixels pixelX(GetHorizAxis(), true);
    const AxisPixels pixelY(GetVertAxis(), false);
    const double* xs = XValues().Data();
    const double* ys = YValues().Data();
    if (!is3D && drawAllPoints_ && last > first) {
        // Every point goes in as it is.
        line_.AddAll(xs + first + 1, ys + first + 1, static_cast<std::size_t>(last - first), pixelX, pixelY);
        lastX_ = line_.Last().x();
        lastY_ = line_.Last().y();
    }
    for (int i = !is3D && drawAllPoints_ ? last + 1 : first + 1; i <= last; ++i) {
        const int x = pixelX.Along(xs[i]);
        const int y = pixelY(ys[i]);
        // A point where the line already is draws nothing: only a thinned line leaves points out.
        if (x == lastX_ && !drawAllPoints_)
            continue;
        if (is3D)
            line_.Add(canvas.Project(x, y, middleZ));
        else
            line_.Add({x, y});
        lastX_ = x;
        lastY_ = y;
    }
    line_.Draw(canvas);
    line_.Start(false, {});
}

void FastLineSeries::DrawPoint(int index)
{
    const int x = XToPixel(XValueAt(index));
    const int y = YToPixel(YValueAt(index));
    if (x == lastX_ && (!drawAllPoints_ || y == lastY_))
        return;
    if (Is3D())
        Canvas().LineTo3D(x, y, middleZ);
    else
        Canvas().LineTo(x, y);
    lastX_ = x;
    lastY_ = y;
}

void FastLineSeries::PointAdded(int index)
{
    if (autoRepaint) {
        ChartSeries::PointAdded(index);
        return;
    }
    if (!ParentChart() || !Active() || !GetHorizAxis() || !GetVertAxis())
        return;
    PlotCanvas& canvas = Canvas();
    PrepareCanvas(canvas);
    const int from = index > 0 ? index - 1 : 0;
    lastX_ = XToPixel(XValueAt(from));
    lastY_ = YToPixel(YValueAt(from));
    if (Is3D())
        canvas.MoveTo3D(lastX_, lastY_, middleZ);
    else
        canvas.MoveTo(lastX_, lastY_);
    if (index > 0)
        DrawPoint(index);
}

void FastLineSeries::DrawLegendShape(PlotCanvas& canvas, int, const Rect& rect)
{
    PrepareCanvas(canvas);
    canvas.HorizontalLine(rect.left, rect.right, (rect.top + rect.bottom) / 2);
}

void FastLineSeries::DrawMark(int index, const QString& text, SeriesMarkPosition& position)
{
    Marks().ApplyArrowLength(position);
    ChartSeries::DrawMark(index, text, position);
}

int FastLineSeries::PointAt(int x, int y)
{
    const int first = FirstVisibleIndex();
    const int last = std::min(LastVisibleIndex(), Count() - 1);
    if (first < 0 || last < 0 || !ParentChart())
        return -1;
    Canvas().Unproject(x, y, middleZ);
    const QPoint click(x, y);
    int px = 0, py = 0;
    for (int i = first; i <= last; ++i) {
        const int xi = PointX(i), yi = PointY(i);
        if (xi == x && yi == y)
            return i;
        if (i > first && PointInLine(click, px, py, xi, yi))
            return i - 1;
        px = xi;
        py = yi;
    }
    return -1;
}

void FastLineSeries::Assign(const ChartSeries& source)
{
    if (const auto* fast = dynamic_cast<const FastLineSeries*>(&source)) {
        autoRepaint = fast->autoRepaint;
        drawAllPoints_ = fast->drawAllPoints_;
    }
    ChartSeries::Assign(source);
    // Another type's pen (a bar's black outline, a line's own pen) gives way to the colour the series shows.
    PenTakesSeriesColor();
}

void FastLineSeries::Describe(PropertySink& sink) const
{
    ChartSeries::Describe(sink);
    sink.Boolean("AutoRepaint", autoRepaint);
    sink.Boolean("DrawAllPoints", drawAllPoints_);
    sink.Begin("LinePen");
    LinePen().Describe(sink);
    sink.End();
}

std::vector<const char*> FastLineSeries::SubStyles()
{
    return {texts::Normal, texts::Marks, texts::Dotted};
}

void FastLineSeries::ApplySubStyle(int index)
{
    switch (index) {
    case 1: Marks().SetVisible(true); break;
    case 2: LinePen().SetSmallDots(true); break;
    default: break;
    }
}

} // namespace chart
