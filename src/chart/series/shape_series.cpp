#include "chart/series/shape_series.h"

#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "platform/numbers.h"

#include <cstdlib>

namespace chart {

namespace {

// The gallery's sub-styles after "Normal", and the style that each sets; the last one toggles Transparent.
constexpr ChartShapeStyle SubStyleShapes[] = {
    ChartShapeStyle::chasRectangle,    ChartShapeStyle::chasVertLine,       ChartShapeStyle::chasHorizLine,
    ChartShapeStyle::chasCircle,       ChartShapeStyle::chasInvertTriangle, ChartShapeStyle::chasLine,
    ChartShapeStyle::chasDiamond,      ChartShapeStyle::chasCube,           ChartShapeStyle::chasCross,
    ChartShapeStyle::chasDiagCross,    ChartShapeStyle::chasStar,           ChartShapeStyle::chasPyramid,
    ChartShapeStyle::chasInvertPyramid};

constexpr const char* StyleNames[] = {"chasRectangle", "chasCircle",         "chasVertLine",  "chasHorizLine",
                                      "chasTriangle",  "chasInvertTriangle", "chasLine",      "chasDiamond",
                                      "chasCube",      "chasCross",          "chasDiagCross", "chasStar",
                                      "chasPyramid",   "chasInvertPyramid"};
constexpr const char* XYStyleNames[] = {"xysPixels", "xysAxis", "xysAxisOrigin"};
constexpr const char* VertAlignNames[] = {"vaTop", "vaCenter", "vaBottom"};
constexpr const char* AlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};

template <typename E, std::size_t N>
const char* NameOf(const char* const (&names)[N], E value)
{
    return names[static_cast<std::size_t>(value)];
}

} // namespace

const SeriesDescriptor& ChartShape::Descriptor()
{
    static const SeriesDescriptor descriptor{"TChartShape", &ChartSeries::Descriptor(),
                                             [] { return std::make_unique<ChartShape>(); }};
    return descriptor;
}

ChartShape::ChartShape() : font_(Changed()), gradient_(Changed())
{
    Brush().SetColor(clWhite);
    ChartSeries::SetSeriesColor(clWhite);
    limitToVisible = false;
    XValues().SetOrder(ChartListOrder::loNone);
    BeginUpdate();
    AddXY(0, 0);
    AddXY(100, 100);
    EndUpdate();
}

double ChartShape::Corner(int point, bool x) const
{
    if (Count() <= point)
        throw ChartException(FormatText(texts::ListIndex, {std::to_string(point)}));
    return x ? XValueAt(point) : YValueAt(point);
}

void ChartShape::SetCorner(int point, bool x, double value)
{
    if (Count() <= point)
        throw ChartException(FormatText(texts::ListIndex, {std::to_string(point)}));
    (x ? XValues() : YValues()).SetValue(point, value);
    Repaint();
}

void ChartShape::SetText(const QStringList& value)
{
    text_ = value;
    Repaint();
}

void ChartShape::SetSeriesColor(TColor value)
{
    ChartSeries::SetSeriesColor(value);
    Brush().SetColor(SeriesColor());
}

void ChartShape::CalcZOrder()
{
    // A shape placed in pixels stands outside the series' depth order.
    if (DrawsOnAxes())
        ChartSeries::CalcZOrder();
}

Rect ChartShape::GetShapeRectangle() const
{
    if (Count() != 2)
        return {};
    switch (xyStyle_) {
    case ChartShapeXYStyle::xysAxis: return {PointX(0), PointY(0), PointX(1), PointY(1)};
    case ChartShapeXYStyle::xysAxisOrigin: {
        const int left = PointX(0), top = PointY(0);
        return {left, top, PixelOf(double(left) + X1()), PixelOf(double(top) + Y1())};
    }
    case ChartShapeXYStyle::xysPixels: return {PixelOf(X0()), PixelOf(Y0()), PixelOf(X1()), PixelOf(Y1())};
    }
    return {};
}

Rect ChartShape::NormalizedRectangle() const
{
    Rect r = GetShapeRectangle();
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (r.left == r.right)
        r.right = r.left + 1;
    if (r.top == r.bottom)
        r.bottom = r.top + 1;
    return r;
}

void ChartShape::DrawPoint(int index)
{
    Chart* chart = ParentChart();
    if (!chart || Count() != 2 || index != 0)
        return;
    const Rect r = NormalizedRectangle();
    const Rect& c = chart->chartRect;
    if (r.right < c.left || r.left > c.right || r.bottom < c.top || r.top > c.bottom)
        return;
    const bool is3D = chart->View3D() && xyStyle_ != ChartShapeXYStyle::xysPixels;
    PlotCanvas& canvas = Canvas();
    // A line keeps the direction in which its corners were given.
    DrawShape(canvas, is3D, style_ == ChartShapeStyle::chasLine ? GetShapeRectangle() : r);
    DrawText(canvas, r);
}

void ChartShape::DrawShape(PlotCanvas& canvas, bool is3D, const Rect& rect)
{
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    canvas.AssignVisiblePen(Pen());
    if (transparent_)
        canvas.SetBrushStyle(BrushStyle::bsClear);
    else
        canvas.AssignBrush(Brush(), SeriesColor());
    canvas.SetBackMode(Brush().Color() == clNone ? BackMode::Transparent : BackMode::Opaque);
    auto gradient = [&](bool ellipse) {
        if (transparent_ || !gradient_.Visible())
            return;
        const Rect area = is3D ? canvas.ProjectRect(rect, middleZ) : rect;
        if (ellipse)
            canvas.ClipEllipse(area);
        gradient_.Draw(canvas, area);
        if (ellipse)
            canvas.RestoreClip();
        canvas.SetBrushStyle(BrushStyle::bsClear);
    };
    auto cross = [&] {
        if (is3D) {
            canvas.VerticalLine3D(cx, top, bottom, middleZ);
            canvas.HorizontalLine3D(left, right, cy, middleZ);
        } else {
            canvas.VerticalLine(cx, top, bottom + 1);
            canvas.HorizontalLine(left, right + 1, cy);
        }
    };
    auto diagonal = [&] {
        if (is3D) {
            canvas.Line3D(left, top, right, bottom, middleZ);
            canvas.Line3D(left, bottom, right, top, middleZ);
        } else {
            canvas.Line(left, top, right + 1, bottom + 1);
            canvas.Line(left, bottom, right + 1, top - 1);
        }
    };
    auto triangle = [&](bool up) {
        const QPoint a(left, up ? bottom : top), b(cx, up ? top : bottom), c(right, up ? bottom : top);
        if (is3D)
            canvas.TriangleAtDepth(a, b, c, middleZ);
        else
            canvas.Polygon(QPolygon({a, b, c}));
    };
    switch (style_) {
    case ChartShapeStyle::chasRectangle:
        if (is3D) {
            gradient(false);
            canvas.Rectangle3D(rect, middleZ);
        } else if (roundRectangle_) {
            canvas.RoundRect(left, top, right, bottom, 12, 12);
        } else {
            gradient(false);
            canvas.Rectangle(left, top, right + 1, bottom + 1);
        }
        break;
    case ChartShapeStyle::chasCircle:
        gradient(true);
        if (is3D)
            canvas.Ellipse3D(left, top, right, bottom, middleZ);
        else
            canvas.Ellipse(left, top, right, bottom);
        break;
    case ChartShapeStyle::chasVertLine:
        if (is3D)
            canvas.VerticalLine3D(cx, top, bottom, middleZ);
        else
            canvas.VerticalLine(cx, top, bottom);
        break;
    case ChartShapeStyle::chasHorizLine:
        if (is3D)
            canvas.HorizontalLine3D(left, right, cy, middleZ);
        else
            canvas.HorizontalLine(left, right + 1, cy);
        break;
    case ChartShapeStyle::chasTriangle: triangle(true); break;
    case ChartShapeStyle::chasInvertTriangle: triangle(false); break;
    case ChartShapeStyle::chasLine:
        if (is3D)
            canvas.Line3D(left, top, right, bottom, middleZ);
        else
            canvas.Line(left, top, right, bottom);
        break;
    case ChartShapeStyle::chasDiamond: {
        const QPoint a(left, cy), b(cx, top), c(right, cy), d(cx, bottom);
        if (is3D)
            canvas.QuadAtDepth(a, b, c, d, middleZ);
        else
            canvas.Polygon(QPolygon({a, b, c, d}));
        break;
    }
    case ChartShapeStyle::chasCube:
        if (is3D)
            canvas.Cube(left, right, top, bottom, startZ, endZ, !transparent_);
        else
            canvas.DrawRect(rect);
        break;
    case ChartShapeStyle::chasCross: cross(); break;
    case ChartShapeStyle::chasDiagCross: diagonal(); break;
    case ChartShapeStyle::chasStar:
        cross();
        diagonal();
        break;
    case ChartShapeStyle::chasPyramid:
    case ChartShapeStyle::chasInvertPyramid: {
        const bool up = style_ == ChartShapeStyle::chasPyramid;
        if (!is3D)
            triangle(up);
        else if (up)
            canvas.Pyramid(true, left, top, right, bottom, startZ, endZ, !transparent_);
        else
            canvas.Pyramid(true, left, bottom, right, top, startZ, endZ, !transparent_);
        break;
    }
    }
}

void ChartShape::DrawText(PlotCanvas& canvas, const Rect& rect)
{
    if (text_.isEmpty())
        return;
    canvas.AssignFont(font_);
    // Text in the colour of the fill would vanish.
    if (canvas.Brush().color == canvas.Font().color)
        canvas.Font().color = canvas.Font().color == clBlack ? clWhite : clBlack;
    const int h = canvas.FontHeight();
    const int lines = static_cast<int>(text_.size());
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    int y = 0;
    switch (vertAlign_) {
    case PlotVertAlign::vaTop: y = rect.top; break;
    case PlotVertAlign::vaCenter: y = cy - platform::Round(lines * h / 2.0); break;
    case PlotVertAlign::vaBottom: y = rect.bottom - lines * h; break;
    }
    canvas.SetBackMode(BackMode::Transparent);
    canvas.SetTextAlign(0);
    const int penWidth = Pen().Visible() ? Pen().Width() : 0;
    for (const QString& line : text_) {
        const int w = canvas.TextWidth(line);
        int x = cx - w / 2;
        if (alignment_ == TextAlignment::taLeftJustify)
            x = rect.left + penWidth + 4;
        else if (alignment_ == TextAlignment::taRightJustify)
            x = rect.right - penWidth - w - 4;
        if (xyStyle_ == ChartShapeXYStyle::xysPixels)
            canvas.TextOut(x, y, line);
        else
            canvas.TextOut3D(x, y, startZ, line);
        y += h;
    }
}

void ChartShape::DrawLegendShape(PlotCanvas& canvas, int, const Rect& rect)
{
    DrawShape(canvas, false, rect);
}

int ChartShape::PointAt(int x, int y)
{
    Chart* chart = ParentChart();
    if (!chart || Count() != 2)
        return -1;
    chart->Canvas().Unproject(x, y, startZ);
    // The shape as drawn: on axes whose values grow upwards the first corner is the bottom one.
    const Rect r = style_ == ChartShapeStyle::chasLine ? GetShapeRectangle() : NormalizedRectangle();
    const QPoint p(x, y);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const auto up = QPolygon({QPoint(r.left, r.bottom), QPoint(cx, r.top), QPoint(r.right, r.bottom)});
    const auto down = QPolygon({QPoint(r.left, r.top), QPoint(cx, r.bottom), QPoint(r.right, r.top)});
    bool hit = false;
    switch (style_) {
    case ChartShapeStyle::chasCircle: hit = PointInEllipse(p, r); break;
    case ChartShapeStyle::chasVertLine: hit = PointInLine(p, cx, r.top, cx, r.bottom); break;
    case ChartShapeStyle::chasHorizLine: hit = PointInLine(p, r.left, cy, r.right, cy); break;
    case ChartShapeStyle::chasTriangle:
    case ChartShapeStyle::chasPyramid: hit = PointInPolygon(p, up); break;
    case ChartShapeStyle::chasInvertTriangle:
    case ChartShapeStyle::chasInvertPyramid: hit = PointInPolygon(p, down); break;
    case ChartShapeStyle::chasLine: hit = PointInLine(p, r.left, r.top, r.right, r.bottom); break;
    case ChartShapeStyle::chasDiamond:
        hit = PointInPolygon(
            p, QPolygon({QPoint(r.left, cy), QPoint(cx, r.top), QPoint(r.right, cy), QPoint(cx, r.bottom)}));
        break;
    default: hit = r.Contains(x, y); break;
    }
    return hit ? 0 : -1;
}

void ChartShape::AddSampleValues(int count)
{
    const SampleRange range = SampleRangeOf(count);
    const double w = range.maxX - range.minX, h = range.maxY - range.minY;
    if (h <= 0 || w <= 0) {
        AddXY(0, 0);
        AddXY(100, 100);
        return;
    }
    // Both corners inside the middle of the range, the second a little to the right of the first.
    const double x0 = range.minX + w * (0.1 + 0.3 * (RandomBelow(100)) / 100.0);
    const double x1 = x0 + w * (0.2 + 0.3 * (RandomBelow(100)) / 100.0);
    AddXY(x0, range.minY + h / 4);
    AddXY(std::min(x1, range.maxX), range.minY + 3 * h / 4);
}

void ChartShape::PrepareForGallery(bool enabled)
{
    ChartSeries::PrepareForGallery(enabled);
    // The base fills sample points; a shape has exactly its two corners.
    BeginUpdate();
    Clear();
    AddXY(10, 10);
    AddXY(90, 90);
    EndUpdate();
    font_.SetColor(clWhite);
    font_.SetSize(12);
    const Chart* chart = ParentChart();
    const bool second = chart && chart->SeriesCount() > 1 && &chart->GetSeries(1) == this;
    if (second) {
        style_ = ChartShapeStyle::chasCircle;
        SetSeriesColor(enabled ? 0xFF0000 : clSilver);
        SetText({QStringLiteral("abc")});
    } else {
        style_ = ChartShapeStyle::chasTriangle;
        SetSeriesColor(enabled ? 0x0000FF : clSilver);
        SetText({QStringLiteral("123")});
    }
}

bool ChartShape::IsValidSourceOf(const ChartSeries& series) const
{
    return &series != this && dynamic_cast<const ChartShape*>(&series) != nullptr;
}

void ChartShape::Assign(const ChartSeries& source)
{
    if (const auto* shape = dynamic_cast<const ChartShape*>(&source)) {
        alignment_ = shape->alignment_;
        font_.Assign(shape->font_);
        gradient_.Assign(shape->gradient_);
        roundRectangle_ = shape->roundRectangle_;
        style_ = shape->style_;
        text_ = shape->text_;
        transparent_ = shape->transparent_;
        vertAlign_ = shape->vertAlign_;
        xyStyle_ = shape->xyStyle_;
    }
    ChartSeries::Assign(source);
}

void ChartShape::Describe(PropertySink& sink) const
{
    ChartSeries::Describe(sink);
    sink.Identifier("Alignment", NameOf(AlignmentNames, alignment_));
    sink.Nested("Brush", Brush());
    sink.Begin("Font");
    font_.Describe(sink);
    sink.End();
    sink.Begin("Gradient");
    gradient_.Describe(sink);
    sink.End();
    sink.Nested("Pen", Pen());
    sink.Boolean("RoundRectangle", roundRectangle_);
    sink.Identifier("Style", NameOf(StyleNames, style_));
    sink.Text("Text", text_.join(QChar('\n')).toStdString());
    sink.Boolean("Transparent", transparent_);
    sink.Identifier("VertAlign", NameOf(VertAlignNames, vertAlign_));
    sink.Identifier("XYStyle", NameOf(XYStyleNames, xyStyle_));
    if (Count() == 2) {
        sink.Float("X0", X0());
        sink.Float("Y0", Y0());
        sink.Float("X1", X1());
        sink.Float("Y1", Y1());
    }
}

std::vector<const char*> ChartShape::SubStyles()
{
    return {texts::Normal,  "Rectangle",       "Vert.Line",  "Horiz.Line", "Ellipse",    "Down Tri.",
            "Line",         "Diamond",         "Cube",       texts::Cross, "Diag.Cross", texts::Star,
            texts::Pyramid, texts::InvPyramid, texts::Hollow};
}

void ChartShape::ApplySubStyle(int index)
{
    if (index >= 1 && index <= 13)
        SetStyle(SubStyleShapes[index - 1]);
    else if (index == 14)
        SetTransparent(!transparent_);
}

} // namespace chart
