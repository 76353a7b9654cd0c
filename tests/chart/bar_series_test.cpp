#include "awkward_values.h"
#include "chart/axes/axis.h"
#include "chart/canvas/painter_canvas.h"
#include "chart/panel/chart.h"
#include "chart/series/bar_series.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/line_series.h"
#include "chart/series/registry.h"
#include "plain_chart.h"
#include "platform/gui/colors.h"
#include "recording_canvas.h"

#include <QPainter>

#include <gmock/gmock.h>

namespace chart {
namespace {

using testing::Drawn;
using testing::Plain;
using testing::RecordingCanvas;

std::vector<QRect> FillsOf(const RecordingCanvas& canvas, TColor color)
{
    std::vector<QRect> result;
    for (const Drawn& d : canvas.drawn) {
        if (d.kind == Drawn::Fill && d.color == color)
            result.push_back(d.box);
    }
    return result;
}

TEST(BarSeries, SideBySideBarsShareEachPosition)
{
    Chart chart;
    Plain(chart);
    BarSeries first, second;
    chart.AddSeries(first);
    chart.AddSeries(second);
    for (BarSeries* s : {&first, &second}) {
        s->Marks().SetVisible(false);
        for (int i = 0; i < 3; ++i)
            s->AddXY(i, 10 + i);
    }
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    const int size = first.BarSize();
    ASSERT_GT(size, 0);
    EXPECT_EQ(size % 2, 0) << "bar widths are even";
    EXPECT_EQ(first.NumBars(), 2);
    EXPECT_EQ(second.BarOrder(), 2);
    for (int i = 0; i < 3; ++i) {
        const int x = chart.BottomAxis().ValueToPixelX(i);
        EXPECT_EQ(first.PointX(i), x - size);
        EXPECT_EQ(second.PointX(i), x);
    }
    const std::vector<QRect> bars = FillsOf(canvas, second.SeriesColor());
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[1].top(), chart.LeftAxis().ValueToPixelY(11));
    EXPECT_EQ(bars[1].left(), chart.BottomAxis().ValueToPixelX(1));
}

TEST(BarSeries, StacksKeepPositiveAndNegativePilesApart)
{
    Chart chart;
    Plain(chart);
    BarSeries a, b, c;
    for (BarSeries* s : {&a, &b, &c})
        chart.AddSeries(*s);
    a.SetMultiBar(MultiBar::mbStacked);
    EXPECT_EQ(c.MultiBar(), MultiBar::mbStacked) << "the setting is shared by the family";
    a.Add(5);
    b.Add(-3);
    c.Add(4);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(b.PointOrigin(0, false), 0) << "the negative bar starts at the origin";
    EXPECT_EQ(c.PointOrigin(0, false), 5);
    EXPECT_EQ(c.PointY(0), chart.LeftAxis().ValueToPixelY(9));
    EXPECT_EQ(a.HighestY(), 5);
    EXPECT_EQ(c.HighestY(), 9);
    EXPECT_EQ(b.LowestY(), -3);

    a.SetMultiBar(MultiBar::mbStacked100);
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(c.PointY(0), chart.LeftAxis().ValueToPixelY(100)) << "the last of the pile ends at 100";
    EXPECT_EQ(a.HighestY(), 100);

    // Groups stack apart, side by side.
    a.SetMultiBar(MultiBar::mbStacked);
    c.SetStackGroup(1);
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(a.NumBars(), 2);
    EXPECT_EQ(c.BarOrder(), 2);
    EXPECT_EQ(c.PointOrigin(0, false), 0);
}

TEST(BarSeries, SideAllFollowsTheEarlierSeriesAlongTheAxis)
{
    Chart chart;
    Plain(chart);
    BarSeries a, b;
    chart.AddSeries(a);
    chart.AddSeries(b);
    a.SetMultiBar(MultiBar::mbSideAll);
    for (int i = 0; i < 3; ++i) {
        a.Add(i + 1);
        b.Add(i + 2);
    }
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(b.PointsBefore(), 3);
    EXPECT_EQ(b.HighestX(), 5);
    EXPECT_EQ(b.PointX(0), chart.BottomAxis().ValueToPixelX(3) - b.BarSize() / 2);
}

TEST(BarSeries, NullsLeaveAGapAndAHiddenPenWidensTheBar)
{
    Chart chart;
    Plain(chart);
    BarSeries bar;
    chart.AddSeries(bar);
    bar.Marks().SetVisible(false);
    bar.Add(3);
    bar.AddNull();
    bar.Add(2);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    std::vector<QRect> bars = FillsOf(canvas, bar.SeriesColor());
    ASSERT_EQ(bars.size(), 2u);
    const int width = bars[0].width();
    EXPECT_EQ(bars[0].left(), bar.PointX(0));
    bar.BarPen().SetVisible(false);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    bars = FillsOf(canvas, bar.SeriesColor());
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].width(), width + 1);
}

TEST(BarSeries, ClicksFindTheBarUnderThePixel)
{
    Chart chart;
    Plain(chart);
    BarSeries bar;
    HorizBarSeries horiz;
    chart.AddSeries(bar);
    bar.Add(4);
    bar.Add(8);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    const int x = bar.PointX(1) + bar.BarSize() / 2;
    EXPECT_EQ(bar.PointAt(x, chart.LeftAxis().ValueToPixelY(6)), 1);
    EXPECT_EQ(bar.PointAt(bar.PointX(0) + 1, chart.LeftAxis().ValueToPixelY(6)), -1) << "above the lower bar";
    bar.SetBarStyle(BarStyle::bsPyramid);
    EXPECT_EQ(bar.PointAt(bar.PointX(1) + 1, chart.LeftAxis().ValueToPixelY(7.5)), -1) << "beside the apex";
    bar.Clear();
    EXPECT_EQ(bar.PointAt(x, chart.LeftAxis().ValueToPixelY(6)), -1);

    chart.RemoveSeries(bar);
    chart.AddSeries(horiz);
    horiz.Add(4);
    horiz.Add(8);
    chart.Draw(canvas, chart.GetRectangle());
    const int y = horiz.PointY(1) + horiz.BarSize() / 2;
    EXPECT_EQ(horiz.PointAt(chart.BottomAxis().ValueToPixelX(6), y), 1);
    EXPECT_EQ(horiz.PointAt(chart.BottomAxis().ValueToPixelX(9), y), -1);
    EXPECT_EQ(horiz.MandatoryList().Name(), "Bar");
}

TEST(BarSeries, GalleryStylesAddASecondSeriesForTheMultiBarKinds)
{
    Chart chart;
    BarSeries bar;
    chart.AddSeries(bar);
    EXPECT_EQ(bar.SubStyles().size(), 9u);
    bar.ApplySubStyle(5);
    ASSERT_EQ(chart.SeriesCount(), 2);
    auto& second = static_cast<BarSeries&>(chart.GetSeries(1));
    EXPECT_EQ(second.Count(), 2);
    EXPECT_EQ(second.MultiBar(), MultiBar::mbStacked);
    EXPECT_FALSE(second.Marks().Visible());
}

/// The chart drawn on a white picture by the painter canvas that windows use.
QImage Rendered(Chart& chart)
{
    QImage out(400, 250, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    PainterCanvas canvas(painter);
    chart.Draw(canvas, chart.GetRectangle());
    return out;
}

/// The colour on the picture halfway along each segment of the series, one per segment.
std::vector<QRgb> ColoursAlong(const QImage& picture, const ChartSeries& series)
{
    std::vector<QRgb> result;
    for (int i = 1; i < series.Count(); ++i)
        result.push_back(picture.pixel((series.PointX(i - 1) + series.PointX(i)) / 2,
                                       (series.PointY(i - 1) + series.PointY(i)) / 2));
    return result;
}

QRgb Rgb(TColor color)
{
    return gui::ToQColor(gui::ColorToRgb(color)).rgb();
}

TEST(FastLine, EachLineDrawsInItsSeriesColour)
{
    Chart chart;
    Plain(chart);
    chart.BottomAxis().SetRange(0, 10);
    chart.LeftAxis().SetRange(0, 10);
    FastLineSeries low, high;
    chart.AddSeries(low);
    chart.AddSeries(high);
    for (int x = 0; x <= 10; x += 5) {
        low.AddXY(x, 2);
        high.AddXY(x, 8);
    }
    ASSERT_NE(low.SeriesColor(), high.SeriesColor()) << "the chart gives each its own palette colour";
    EXPECT_EQ(low.LinePen().Color(), low.SeriesColor());
    QImage picture = Rendered(chart);
    EXPECT_THAT(ColoursAlong(picture, low), ::testing::Each(Rgb(low.SeriesColor())));
    EXPECT_THAT(ColoursAlong(picture, high), ::testing::Each(Rgb(high.SeriesColor())));

    // Either side of the pair sets both.
    low.SetSeriesColor(clGreen);
    high.LinePen().SetColor(clFuchsia);
    EXPECT_EQ(low.LinePen().Color(), clGreen);
    EXPECT_EQ(high.SeriesColor(), clFuchsia);
    picture = Rendered(chart);
    EXPECT_THAT(ColoursAlong(picture, low), ::testing::Each(Rgb(clGreen)));
    EXPECT_THAT(ColoursAlong(picture, high), ::testing::Each(Rgb(clFuchsia)));
}

std::size_t SegmentsOf(const RecordingCanvas& canvas, TColor color)
{
    std::size_t n = 0;
    for (const Drawn& d : canvas.drawn)
        n += d.kind == Drawn::Line && d.pen.color == color ? static_cast<std::size_t>(d.points.size() - 1) : 0;
    return n;
}

TEST(FastLine, SkipsRepeatedPixelsAndThinsColumns)
{
    Chart chart;
    Plain(chart);
    FastLineSeries line;
    chart.AddSeries(line);
    line.SetSeriesColor(clRed);
    chart.BottomAxis().SetRange(0, 10);
    chart.LeftAxis().SetRange(0, 10);
    line.XValues().SetOrder(ChartListOrder::loNone);
    line.AddXY(0, 0);
    line.AddXY(5, 5);
    line.AddXY(5, 5);      // the same pixel: no segment
    line.AddXY(5.0001, 9); // the same column, another row
    line.AddNullXY(10, 0); // nulls are drawn like any point
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(SegmentsOf(canvas, clRed), 3u);
    line.SetDrawAllPoints(false);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(SegmentsOf(canvas, clRed), 2u);
}

TEST(FastLine, WithoutAutoRepaintAnAddedPointDrawsOneSegmentAndNoEvent)
{
    Chart chart;
    Plain(chart);
    FastLineSeries line;
    chart.AddSeries(line);
    line.AddXY(0, 0);
    line.AddXY(1, 1);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    int added = 0;
    line.OnAfterAdd = [&](ChartSeries&, int) { ++added; };
    line.autoRepaint = false;
    // Added while the chart's canvas is at hand: one segment goes straight onto it.
    std::size_t before = 0;
    line.AfterDrawValues = [&](ChartSeries&) {
        before = canvas.drawn.size();
        line.AddXY(0.5, 0.25);
    };
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(added, 0);
    ASSERT_GT(canvas.drawn.size(), before);
    const Drawn& segment = canvas.drawn[before];
    EXPECT_EQ(segment.kind, Drawn::Line);
    EXPECT_EQ(segment.points.size(), 2);
    EXPECT_EQ(segment.points[0], QPoint(line.XToPixel(0), line.YToPixel(0)));
    EXPECT_EQ(segment.points[1], QPoint(line.XToPixel(0.5), line.YToPixel(0.25)));
}

TEST(FastLine, ClicksOnPointsAndSegments)
{
    Chart chart;
    Plain(chart);
    FastLineSeries line;
    chart.AddSeries(line);
    line.AddXY(0, 0);
    line.AddXY(10, 10);
    chart.BottomAxis().SetRange(0, 10);
    chart.LeftAxis().SetRange(0, 10);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    line.CalcVisibleRange();
    EXPECT_EQ(line.PointAt(line.PointX(1), line.PointY(1)), 1);
    const QPoint mid = (QPoint(line.PointX(0), line.PointY(0)) + QPoint(line.PointX(1), line.PointY(1))) / 2;
    EXPECT_EQ(line.PointAt(mid.x(), mid.y()), 0);
    EXPECT_EQ(line.PointAt(mid.x(), mid.y() - 30), -1);
}

TEST(Registry, StandardSeriesInGalleryOrder)
{
    SeriesTypes::Instance().Clear();
    RegisterStandardSeries();
    RegisterStandardSeries();
    std::vector<std::string> names;
    for (const SeriesType& t : SeriesTypes::Instance().Items()) {
        if (t.seriesClass)
            names.push_back(t.description);
    }
    EXPECT_THAT(names, ::testing::ElementsAre("Line", "Bar", "Horiz. Bar", "Area", "Point", "Pie", "Fast Line",
                                              "Horiz Line", "Shape", "Gantt", "Arrow", "Bubble"));
    SeriesTypes::Instance().Clear();
}

// Every type and sub-style paints and takes clicks in 2D and 3D, empty, with one point, with awkward values and
// just after Clear.
TEST(AllTypes, PaintAndClickWhateverTheValues)
{
    for (int style = 0; style < 9; ++style) {
        testing::PaintAndClickAwkwardValues(
            {&BarSeries::Descriptor(), &HorizBarSeries::Descriptor(), &FastLineSeries::Descriptor()},
            [style](ChartSeries& s, const std::vector<double>& values) {
                if (auto* bar = dynamic_cast<CustomBarSeries*>(&s)) {
                    if (style < 8)
                        bar->SetBarStyle(static_cast<BarStyle>(style));
                    else
                        bar->Gradient().SetRelative(true);
                } else if (auto* fast = dynamic_cast<FastLineSeries*>(&s)) {
                    fast->ApplySubStyle(style % 3);
                }
                for (const double v : values)
                    s.Add(v);
            });
    }
}

} // namespace
} // namespace chart
