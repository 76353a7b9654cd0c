#include "awkward_values.h"
#include "chart/axes/axis.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "chart/series/gantt_series.h"
#include "chart/series/shape_series.h"
#include "recording_canvas.h"

#include <gmock/gmock.h>

namespace chart {
namespace {

using testing::Drawn;
using testing::RecordingCanvas;

void Plain(Chart& chart)
{
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
}

/// A shape from (x0, y0) to (x1, y1) on axes that run 0 to 100 both ways.
struct ShapeChart {
    Chart chart;
    ChartShape shape;
    explicit ShapeChart(ChartShapeStyle style)
    {
        Plain(chart);
        chart.AddSeries(shape);
        shape.SetStyle(style);
        for (ChartAxis* axis : {&chart.BottomAxis(), &chart.LeftAxis()})
            Range(*axis, 0, 100);
    }
    static void Range(ChartAxis& axis, double low, double high)
    {
        axis.SetAutomatic(false);
        axis.SetMaximum(high);
        axis.SetMinimum(low);
    }
    const RecordingCanvas& Draw()
    {
        canvas = std::make_unique<RecordingCanvas>();
        chart.Draw(*canvas, chart.GetRectangle());
        return *canvas;
    }
    std::unique_ptr<RecordingCanvas> canvas;
    QPoint Pixel(double x, double y)
    {
        return {chart.BottomAxis().ValueToPixelX(x), chart.LeftAxis().ValueToPixelY(y)};
    }
};

const Drawn* FirstOf(const RecordingCanvas& canvas, Drawn::Kind kind, TColor color)
{
    for (const Drawn& d : canvas.drawn) {
        if (d.kind == kind && d.color == color)
            return &d;
    }
    return nullptr;
}

TEST(ShapeSeries, CornersInEitherOrderGiveOneRectangleButALineKeepsItsDirection)
{
    ShapeChart a(ChartShapeStyle::chasRectangle), b(ChartShapeStyle::chasRectangle);
    a.shape.SetSeriesColor(clRed);
    b.shape.SetSeriesColor(clRed);
    a.shape.SetX0(20), a.shape.SetY0(30), a.shape.SetX1(60), a.shape.SetY1(70);
    b.shape.SetX0(60), b.shape.SetY0(70), b.shape.SetX1(20), b.shape.SetY1(30);
    const QRect fa = FirstOf(a.Draw(), Drawn::Fill, clRed)->box;
    const Drawn* fb = FirstOf(b.Draw(), Drawn::Fill, clRed);
    ASSERT_TRUE(fb);
    EXPECT_EQ(fa, fb->box);
    EXPECT_EQ(fa.left(), a.Pixel(20, 0).x());
    EXPECT_EQ(a.shape.NormalizedRectangle(), b.shape.NormalizedRectangle());

    ShapeChart line(ChartShapeStyle::chasLine);
    line.shape.SetX0(80), line.shape.SetY0(10), line.shape.SetX1(10), line.shape.SetY1(90);
    const RecordingCanvas& drawn = line.Draw();
    const QPoint from = line.Pixel(80, 10), to = line.Pixel(10, 90);
    const bool found = std::any_of(drawn.drawn.begin(), drawn.drawn.end(), [&](const Drawn& d) {
        return d.kind == Drawn::Line && d.points.size() == 2 && d.points[0] == from && d.points[1] == to;
    });
    EXPECT_TRUE(found) << "the line runs from the first corner to the second";
}

TEST(ShapeSeries, FlatOutsideAndHugeRectangles)
{
    ShapeChart flat(ChartShapeStyle::chasRectangle);
    flat.shape.SetY0(50), flat.shape.SetY1(50);
    flat.Draw();
    const Rect r = flat.shape.NormalizedRectangle();
    EXPECT_EQ(r.Height(), 1) << "an empty side is one pixel";

    ShapeChart outside(ChartShapeStyle::chasRectangle);
    outside.shape.SetSeriesColor(clLime);
    outside.shape.SetX0(300), outside.shape.SetX1(400);
    EXPECT_EQ(FirstOf(outside.Draw(), Drawn::Fill, clLime), nullptr) << "wholly outside the chart: not drawn";

    ShapeChart pixels(ChartShapeStyle::chasRectangle);
    pixels.shape.SetXYStyle(ChartShapeXYStyle::xysPixels);
    pixels.shape.SetX0(10), pixels.shape.SetY0(-1e20), pixels.shape.SetX1(1e20), pixels.shape.SetY1(40);
    const Rect huge = pixels.shape.GetShapeRectangle();
    EXPECT_EQ(huge.right, AxisPixelLimit);
    EXPECT_EQ(huge.top, -AxisPixelLimit);
    pixels.Draw();
}

TEST(ShapeSeries, ALostCornerRaisesAndClicksFindNothing)
{
    ShapeChart s(ChartShapeStyle::chasCircle);
    s.Draw();
    const QPoint centre = s.Pixel(50, 50);
    EXPECT_EQ(s.shape.PointAt(centre.x(), centre.y()), 0);
    const QPoint corner = s.Pixel(2, 2);
    EXPECT_EQ(s.shape.PointAt(corner.x(), corner.y()), -1) << "the corner lies outside the ellipse";
    s.shape.Clear();
    EXPECT_THROW(s.shape.SetX1(3), ChartException);
    EXPECT_THROW((void)s.shape.Y0(), ChartException);
    EXPECT_EQ(s.shape.PointAt(centre.x(), centre.y()), -1);
    s.Draw();
}

TEST(ShapeSeries, HitTestsFollowTheStyle)
{
    struct Case {
        ChartShapeStyle style;
        double x, y;
        bool hit;
    } cases[] = {
        {ChartShapeStyle::chasRectangle, 5, 5, true},         {ChartShapeStyle::chasTriangle, 5, 95, false},
        {ChartShapeStyle::chasTriangle, 50, 20, true},        {ChartShapeStyle::chasInvertTriangle, 50, 80, true},
        {ChartShapeStyle::chasInvertTriangle, 20, 20, false}, {ChartShapeStyle::chasDiamond, 5, 5, false},
        {ChartShapeStyle::chasDiamond, 50, 50, true},         {ChartShapeStyle::chasVertLine, 50, 30, true},
        {ChartShapeStyle::chasVertLine, 30, 30, false},       {ChartShapeStyle::chasLine, 30, 30, true},
    };
    for (const Case& c : cases) {
        ShapeChart s(c.style);
        s.Draw();
        QPoint p = s.Pixel(c.x, c.y);
        if (c.style == ChartShapeStyle::chasVertLine && c.hit) {
            const Rect r = s.shape.NormalizedRectangle();
            p.setX((r.left + r.right) / 2);
        }
        EXPECT_EQ(s.shape.PointAt(p.x(), p.y()), c.hit ? 0 : -1)
            << static_cast<int>(c.style) << " " << c.x << "," << c.y;
    }
}

TEST(ShapeSeries, TextStaysReadableOnItsOwnColour)
{
    for (const auto& [brush, font, shown] : {std::tuple{clBlack, clBlack, clWhite}, std::tuple{clRed, clRed, clBlack},
                                             std::tuple{clWhite, clRed, clRed}}) {
        ShapeChart s(ChartShapeStyle::chasRectangle);
        s.shape.SetSeriesColor(brush);
        s.shape.Font().SetColor(font);
        s.shape.SetText({QStringLiteral("abc"), QStringLiteral("de")});
        const RecordingCanvas& drawn = s.Draw();
        const Drawn* text = drawn.FindText(QStringLiteral("abc"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->color, shown);
        const Drawn* second = drawn.FindText(QStringLiteral("de"));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->points[0].y() - text->points[0].y(), RecordingCanvas::LineHeight);
    }
}

TEST(ShapeSeries, TransparentDrawsOutlinesOnlyAndRoundCornersAreFlat)
{
    ShapeChart s(ChartShapeStyle::chasCircle);
    s.shape.SetSeriesColor(clRed);
    s.shape.Gradient().SetVisible(true);
    s.shape.Gradient().SetStartColor(clLime);
    s.shape.SetTransparent(true);
    const RecordingCanvas& drawn = s.Draw();
    EXPECT_EQ(FirstOf(drawn, Drawn::Fill, clLime), nullptr) << "no gradient";
    for (const Drawn& d : drawn.drawn) {
        if (d.kind == Drawn::Ellipse) {
            EXPECT_NE(d.color, clRed) << "no fill";
        }
    }

    ShapeChart round(ChartShapeStyle::chasRectangle);
    round.shape.SetRoundRectangle(true);
    round.chart.SetView3D(true);
    round.shape.SetSeriesColor(clBlue);
    const RecordingCanvas& in3D = round.Draw();
    const Drawn* face = FirstOf(in3D, Drawn::Polygon, clBlue);
    ASSERT_TRUE(face) << "a 3D rectangle is a plain face";
    EXPECT_EQ(face->points.size(), 4);
}

TEST(ShapeSeries, PixelShapesStayFlatAndIgnoreZoom)
{
    ShapeChart s(ChartShapeStyle::chasRectangle);
    s.chart.SetView3D(true);
    s.shape.SetXYStyle(ChartShapeXYStyle::xysPixels);
    s.shape.SetX0(40), s.shape.SetY0(50), s.shape.SetX1(90), s.shape.SetY1(80);
    s.Draw();
    const Rect before = s.shape.NormalizedRectangle();
    ShapeChart::Range(s.chart.BottomAxis(), 0, 10);
    s.Draw();
    EXPECT_EQ(s.shape.NormalizedRectangle(), before);
    EXPECT_EQ(before, (Rect{40, 50, 90, 80}));
}

TEST(GanttSeries, BarsReachTheEndDateAndLinkOnlyToRealTasks)
{
    Chart chart;
    Plain(chart);
    GanttSeries gantt;
    chart.AddSeries(gantt);
    gantt.Pointer().Pen().SetVisible(false);
    gantt.ConnectingPen().SetColor(0x123456);
    gantt.AddGanttColor(10, 20, 1, "a", clRed);
    gantt.AddGanttColor(25, 40, 2, "b", clBlue);
    gantt.AddGanttColor(30, 35, 3, "c", clLime);
    EXPECT_EQ(gantt.NextTask().Value(0), -1);
    EXPECT_EQ(gantt.HighestX(), 40) << "the axis reaches the latest end";
    gantt.NextTask().SetValue(0, 1);
    gantt.NextTask().SetValue(1, 7);
    gantt.NextTask().SetValue(2, -3);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    const Drawn* bar = FirstOf(canvas, Drawn::Fill, clRed);
    ASSERT_TRUE(bar);
    const QRect box = bar->box;
    EXPECT_NEAR(box.left(), gantt.XToPixel(10), 1);
    EXPECT_NEAR(box.right(), gantt.XToPixel(20), 1);
    // One elbow of three segments, from the first task only.
    int connector = 0;
    for (const Drawn& d : canvas.drawn)
        connector += d.kind == Drawn::Line && d.pen.color == 0x123456;
    EXPECT_EQ(connector, 3);

    const int y = gantt.PointY(0);
    EXPECT_EQ(gantt.PointAt(gantt.XToPixel(18), y), 0);
    EXPECT_EQ(gantt.PointAt(gantt.XToPixel(22), y), -1);
}

TEST(ArrowSeries, SizesAreCheckedAndRangesTakeInTheEnds)
{
    ArrowSeries arrows;
    EXPECT_THROW(arrows.SetArrowWidth(0), ChartException);
    try {
        arrows.SetArrowHeight(-1);
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Pointer size must be greater than zero");
    }
    arrows.AddArrow(5, 5, -10, 30);
    arrows.AddArrow(7, 1, 20, 2);
    EXPECT_EQ(arrows.LowestX(), -10);
    EXPECT_EQ(arrows.HighestX(), 20);
    EXPECT_EQ(arrows.HighestY(), 30);
    EXPECT_EQ(arrows.LowestY(), 1);
}

TEST(BubbleSeries, RangesHoldWholeBubblesAndEachIsHitWithinItsOwnRadius)
{
    Chart chart;
    Plain(chart);
    BubbleSeries bubbles;
    chart.AddSeries(bubbles);
    bubbles.AddBubble(10, 50, 20);
    bubbles.AddBubble(90, 50, 2);
    EXPECT_EQ(bubbles.HighestY(), 70);
    EXPECT_EQ(bubbles.LowestY(), 30);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    const int big = bubbles.YSizeToPixels(20);
    ASSERT_GT(big, 10);
    // After the small bubble was drawn last, the big one is still hit at most of its own radius.
    EXPECT_EQ(bubbles.PointAt(bubbles.PointX(0), bubbles.PointY(0) + big - 2), 0);
    EXPECT_EQ(bubbles.PointAt(bubbles.PointX(1), bubbles.PointY(1) + big - 2), -1);

    bubbles.SetSquared(false);
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(bubbles.Pointer().HorizSize(), std::abs(bubbles.XSizeToPixels(2))) << "an elliptic bubble follows X";
}

// Each new type paints and takes clicks in 2D and 3D, empty, with one point, with awkward values and after Clear.
TEST(ShapeAndPointTypes, PaintAndClickWhateverTheValues)
{
    const auto fill = [](ChartSeries& s, const std::vector<double>& values) {
        s.Marks().SetVisible(true);
        // A shape keeps its two corners and moves one; the others take the values as new points.
        if (!values.empty() && dynamic_cast<ChartShape*>(&s) == nullptr)
            s.Clear();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            if (auto* g = dynamic_cast<GanttSeries*>(&s))
                g->AddGantt(v, v * 2, double(i));
            else if (auto* a = dynamic_cast<ArrowSeries*>(&s))
                a->AddArrow(double(i), v, v, -v);
            else if (auto* b = dynamic_cast<BubbleSeries*>(&s))
                b->AddBubble(double(i), v, v);
            else if (auto* shape = dynamic_cast<ChartShape*>(&s))
                shape->SetY1(v);
        }
    };
    testing::PaintAndClickAwkwardValues({&ChartShape::Descriptor(), &GanttSeries::Descriptor(),
                                         &ArrowSeries::Descriptor(), &BubbleSeries::Descriptor()},
                                        fill);
}

} // namespace
} // namespace chart
