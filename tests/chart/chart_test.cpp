#include "chart/canvas/painter_canvas.h"
#include "chart/panel/chart.h"
#include "chart/panel/chart_widget.h"
#include "chart/panel/routines.h"
#include "chart/series/line_series.h"
#include "plain_chart.h"
#include "recording_canvas.h"
#include "support/checks.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWheelEvent>
#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

namespace chart {
namespace {

using testing::Drawn;
using testing::RecordingCanvas;

void Draw(Chart& chart)
{
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
}

TEST(ChartLayout, MarginsGiveTheChartRectangle)
{
    Chart chart;
    testing::Plain(chart);
    Draw(chart);
    EXPECT_EQ(chart.chartRect, (Rect{12, 10, 388, 240}));
    chart.SetMargin(0, 60);
    chart.SetMargin(2, 60);
    Draw(chart);
    EXPECT_EQ(chart.chartRect.Width(), 1);
}

TEST(ChartLayout, TitlesTakeTheirRoomFromTheTop)
{
    Chart chart;
    testing::Plain(chart);
    chart.Title().SetText({"One", "Two"});
    chart.SubTitle().SetText({"Sub"});
    chart.Foot().SetText({"Low", "High"});
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    // Each title keeps the width of its frame pen around its text, and a gap of 5 below.
    const int h = RecordingCanvas::LineHeight;
    const int w = 1;
    EXPECT_EQ(canvas.FindText("One")->points[0].y(), 10 + w);
    EXPECT_EQ(canvas.FindText("Two")->points[0].y(), 10 + w + h);
    const int subTop = 10 + 2 * h + 3 * w + 5 + w;
    EXPECT_EQ(canvas.FindText("Sub")->points[0].y(), subTop);
    // A foot's first line is the lowest.
    EXPECT_GT(canvas.FindText("Low")->points[0].y(), canvas.FindText("High")->points[0].y());
    EXPECT_EQ(chart.chartRect.top, subTop + h + w + 5 + w);
}

TEST(ChartLayout, AnAxisThatWouldEmptyTheRectangleTakesNothing)
{
    Chart chart;
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
    chart.LeftAxis().SetLabelsSize(5000);
    LineSeries series;
    chart.AddSeries(series);
    series.AddXY(0, 0);
    Draw(chart);
    EXPECT_GT(chart.chartRect.Width(), 100);
}

TEST(Legend, RowsColumnsAndPaging)
{
    Chart chart;
    chart.SetView3D(false);
    std::vector<std::unique_ptr<LineSeries>> series;
    for (int i = 0; i < 30; ++i) {
        series.push_back(std::make_unique<LineSeries>());
        series.back()->SetTitle(QString("S%1").arg(i));
        series.back()->AddXY(0, i);
        chart.AddSeries(*series.back());
    }
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_NE(canvas.FindText("S0"), nullptr);
    EXPECT_EQ(canvas.FindText("S29"), nullptr);
    chart.Legend().SetFirstValue(12);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(canvas.FindText("S11"), nullptr);
    EXPECT_NE(canvas.FindText("S12"), nullptr);
    // A bottom legend of 25 series in 4 columns: MaxNumRows limits what is shown.
    chart.Legend().SetFirstValue(0);
    chart.Legend().SetAlignment(LegendAlignment::laBottom);
    chart.Legend().SetMaxNumRows(1);
    chart.SetSize(800, 400);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    int shown = 0;
    for (int i = 0; i < 30; ++i)
        shown += canvas.FindText(QString("S%1").arg(i)) != nullptr;
    EXPECT_LT(shown, 30);
    EXPECT_GT(shown, 2);
}

TEST(Legend, ValuePagingLeavesFirstValueAlone)
{
    Chart chart;
    chart.SetView3D(false);
    LineSeries series;
    chart.AddSeries(series);
    for (int i = 0; i < 30; ++i)
        series.AddXY(i, i, QString("p%1").arg(i));
    chart.Legend().SetTextStyle(LegendTextStyle::ltsPlain);
    chart.SetMaxPointsPerPage(10);
    chart.SetPage(3);
    chart.SetSize(400, 400);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_NE(canvas.FindText("p20"), nullptr);
    EXPECT_NE(canvas.FindText("p29"), nullptr);
    EXPECT_EQ(canvas.FindText("p19"), nullptr);
    EXPECT_EQ(chart.Legend().FirstValue(), 0);
    chart.SetMaxPointsPerPage(0);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_NE(canvas.FindText("p0"), nullptr);
}

TEST(Legend, StyleColumnsAndInversion)
{
    Chart chart;
    chart.SetView3D(false);
    LineSeries a, b, c;
    a.SetTitle("Alpha");
    b.SetTitle("Beta");
    c.SetTitle("Gamma");
    for (LineSeries* s : {&a, &b, &c}) {
        s->AddXY(0, 1, "first");
        s->AddXY(1, 2, "second");
    }
    chart.AddSeries(a);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_NE(canvas.FindText("second"), nullptr) << "one series: its values";
    EXPECT_EQ(canvas.FindText("Alpha"), nullptr);
    chart.AddSeries(b);
    chart.AddSeries(c);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    ASSERT_NE(canvas.FindText("Alpha"), nullptr) << "several: the series";
    EXPECT_LT(canvas.FindText("Alpha")->points[0].y(), canvas.FindText("Gamma")->points[0].y());
    chart.Legend().SetInverted(true);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_GT(canvas.FindText("Alpha")->points[0].y(), canvas.FindText("Gamma")->points[0].y());
    // A text of three columns shows two.
    const QString sep(ColumnSeparator);
    chart.OnGetLegendText = [&](LegendStyle, int, QString& text) { text = "A" + sep + "B" + sep + "C"; };
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_NE(canvas.FindText("A"), nullptr);
    EXPECT_NE(canvas.FindText("B"), nullptr);
    EXPECT_EQ(canvas.FindText("C"), nullptr);
    for (LineSeries* s : {&a, &b, &c})
        chart.RemoveSeries(*s);
}

TEST(Legend, RowsOfNoHeightAndClicksOnTheDrawnCells)
{
    Chart chart;
    chart.SetView3D(false);
    LineSeries a, b;
    a.SetTitle("A");
    b.SetTitle("B");
    chart.AddSeries(a);
    chart.AddSeries(b);
    a.AddXY(0, 0);
    b.AddXY(0, 1);
    chart.Legend().Font().SetSize(7);
    chart.Legend().SetVertSpacing(-20);
    Draw(chart);
    chart.Legend().SetVertSpacing(0);
    chart.Legend().SetCheckBoxes(true);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    const Drawn* textB = canvas.FindText("B");
    ASSERT_NE(textB, nullptr);
    const QPoint onB = textB->points[0] + QPoint(2, 3);
    EXPECT_EQ(chart.Legend().ItemAtPoint(onB.x(), onB.y()), 1);
    ChartHitPart part;
    chart.HitTest(onB.x(), onB.y(), false, part);
    EXPECT_EQ(part.kind, HitKind::hkLegend);
    chart.MouseDown(MouseButton::mbLeft, 0, onB.x(), onB.y());
    EXPECT_FALSE(b.Active());
    EXPECT_TRUE(a.Active());
}

TEST(Listeners, ACancelledMouseEventStopsGoingRound)
{
    struct Listener : PlotEventListener {
        bool cancel = false;
        std::vector<PlotEvent::Kind> kinds;
        void PlotEvent(Chart& sender, const chart::PlotEvent& event) override
        {
            kinds.push_back(event.kind);
            if (cancel && event.kind == chart::PlotEvent::Mouse)
                sender.cancelMouse = true;
        }
    } first, second;
    Chart chart;
    EXPECT_EQ(chart.AddListener(first), 0);
    EXPECT_EQ(chart.AddListener(second), 1);
    first.cancel = true;
    chart.MouseDown(MouseButton::mbLeft, 0, 5, 5);
    EXPECT_EQ(first.kinds.size(), 1u);
    EXPECT_TRUE(second.kinds.empty());
    first.cancel = false;
    chart.MouseMove(0, 6, 6);
    EXPECT_EQ(second.kinds.size(), 1u);
    chart.SetView3D(false);
    EXPECT_EQ(second.kinds.back(), PlotEvent::View3D);
    LineSeries series;
    chart.AddSeries(series);
    EXPECT_EQ(second.kinds.back(), PlotEvent::Series);
    EXPECT_EQ(chart.RemoveListener(first), 0);
    EXPECT_EQ(chart.RemoveListener(first), -1);
    chart.RemoveSeries(series);
}

// A tool that writes down what reaches it, and may swallow the mouse.
struct RecordingTool : ChartTool {
    explicit RecordingTool(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~RecordingTool() override { log_.push_back(name_ + " freed"); }
    void ChartEvent(ToolEvent event) override { log_.push_back(name_ + " event " + std::to_string(int(event))); }
    void ChartMouseEvent(ToolMouseEvent event, MouseButton, int, int x, int) override
    {
        log_.push_back(name_ + " mouse " + std::to_string(int(event)) + " at " + std::to_string(x));
        if (cancel)
            ParentChart()->cancelMouse = true;
    }
    bool cancel = false;
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(Tools, AreCalledAtTheirPointsOfTheFrame)
{
    std::vector<std::string> log;
    Chart chart;
    auto tool = std::make_unique<RecordingTool>(log, "a");
    RecordingTool* raw = tool.get();
    EXPECT_EQ(&chart.Tools().Add(std::move(tool)), raw);
    EXPECT_EQ(raw->ParentChart(), &chart);
    chart.Tools().Add(std::make_unique<RecordingTool>(log, "off")).SetActive(false);
    chart.OnBeforeDrawChart = [&] { log.emplace_back("chart before"); };
    chart.OnBeforeDrawSeries = [&] { log.emplace_back("chart series"); };
    chart.OnAfterDraw = [&] { log.emplace_back("chart after"); };
    Draw(chart);
    EXPECT_THAT(log, ::testing::ElementsAre("a event 2", "chart before", "a event 1", "chart series", "a event 0",
                                            "chart after"));
    log.clear();
    chart.Tools().Clear();
    EXPECT_THAT(log, ::testing::ElementsAre("a freed", "off freed"));
    EXPECT_EQ(chart.Tools().Count(), 0);
}

TEST(Tools, AToolThatTakesTheMouseStopsTheOthersAndTheClick)
{
    std::vector<std::string> log;
    {
        Chart chart;
        auto& first = static_cast<RecordingTool&>(chart.Tools().Add(std::make_unique<RecordingTool>(log, "a")));
        chart.Tools().Add(std::make_unique<RecordingTool>(log, "b"));
        int clicks = 0;
        chart.OnClickBackground = [&](MouseButton, int, int, int) { ++clicks; };
        chart.MouseDown(MouseButton::mbLeft, 0, 5, 5);
        chart.MouseMove(0, 6, 6);
        chart.MouseUp(MouseButton::mbLeft, 0, 7, 7);
        EXPECT_THAT(log, ::testing::ElementsAre("a mouse 0 at 5", "b mouse 0 at 5", "a mouse 1 at 6", "b mouse 1 at 6",
                                                "a mouse 2 at 7", "b mouse 2 at 7"));
        EXPECT_EQ(clicks, 1);
        log.clear();
        first.cancel = true;
        chart.MouseDown(MouseButton::mbLeft, 0, 5, 5);
        EXPECT_THAT(log, ::testing::ElementsAre("a mouse 0 at 5"));
        EXPECT_EQ(clicks, 1);
        log.clear();
        auto removed = chart.Tools().Remove(first);
        EXPECT_EQ(removed->ParentChart(), nullptr);
        EXPECT_EQ(chart.Tools().Count(), 1);
    }
    // The removed tool goes with its new owner, and the chart frees the one that it still holds.
    EXPECT_THAT(log, ::testing::ElementsAre("a freed", "b freed"));
}

TEST(Routines, NewNamesTakeTheFirstFreeNumber)
{
    std::vector<std::string> log; // outlives the chart, which frees the tool
    Chart chart;
    EXPECT_EQ(GetNewComponentName(chart, "Series"), "Series1");
    LineSeries first, third;
    first.name = "Series1";
    third.name = "Series3";
    chart.AddSeries(first);
    chart.AddSeries(third);
    EXPECT_EQ(GetNewComponentName(chart, "Series"), "Series2");
    first.name = "Series2";
    third.name = "Series1";
    EXPECT_EQ(GetNewComponentName(chart, "Series"), "Series3");
    // A tool's name is taken too, whatever the base.
    chart.Tools().Add(std::make_unique<RecordingTool>(log, "tool")).name = "Series3";
    EXPECT_EQ(GetNewComponentName(chart, "Series"), "Series4");
    chart.RemoveSeries(first);
    chart.RemoveSeries(third);
}

TEST(Assign, TakesTheAppearanceAndKeepsTheSeries)
{
    Chart source;
    source.Title().SetText({"Copied"});
    source.Legend().SetAlignment(LegendAlignment::laBottom);
    source.LeftAxis().SetInverted(true);
    source.BackWall().SetSize(4);
    source.SetMargin(0, 20);
    source.SetView3D(false);
    source.SetColor(clWhite);
    source.printMargins = {5, 5, 5, 5};
    source.Zoom().minimumPixels = 30;
    source.AddCustomAxis(false, true).SetInverted(true);
    Chart target;
    LineSeries series;
    target.AddSeries(series);
    ChartAxis& old = target.AddCustomAxis(true, false);
    series.SetCustomHorizAxis(&old);
    target.Assign(source);
    EXPECT_EQ(target.Title().Text(), QStringList{"Copied"});
    EXPECT_EQ(target.Legend().Alignment(), LegendAlignment::laBottom);
    EXPECT_TRUE(target.LeftAxis().Inverted());
    EXPECT_EQ(target.BackWall().Size(), 4);
    EXPECT_EQ(target.Margin(0), 20);
    EXPECT_FALSE(target.View3D());
    EXPECT_EQ(target.Color(), clWhite);
    EXPECT_EQ(target.printMargins, (Rect{5, 5, 5, 5}));
    EXPECT_EQ(target.Zoom().minimumPixels, 16) << "the zoom's minimum is not among what it copies";
    ASSERT_EQ(target.Axes().size(), 6u);
    EXPECT_FALSE(target.Axes()[5]->Horizontal());
    EXPECT_TRUE(target.Axes()[5]->Inverted());
    EXPECT_EQ(series.CustomHorizAxis(), nullptr);
    EXPECT_EQ(target.SeriesCount(), 1);
    target.RemoveSeries(series);
}

TEST(Paging, PagesOfPoints)
{
    Chart chart;
    LineSeries series;
    chart.AddSeries(series);
    for (int i = 0; i < 25; ++i)
        series.AddXY(i * 2, i);
    chart.SetMaxPointsPerPage(10);
    EXPECT_EQ(chart.NumPages(), 3);
    chart.SetPage(3);
    EXPECT_EQ(chart.AxisValueLimit(chart.BottomAxis(), true, true), 40);
    EXPECT_EQ(chart.AxisValueLimit(chart.BottomAxis(), false, true), 48);
    chart.SetScaleLastPage(false);
    EXPECT_EQ(chart.AxisValueLimit(chart.BottomAxis(), false, true), 40 + (48 - 40) * 10 / 5.0);
    series.Delete(24);
    series.Delete(23);
    series.Delete(22);
    series.Delete(21);
    series.Delete(20);
    chart.SetPage(5);
    EXPECT_EQ(chart.Page(), 2);
    chart.SetPage(-4);
    EXPECT_EQ(chart.Page(), 1);
    chart.SetMaxPointsPerPage(0);
    EXPECT_EQ(chart.NumPages(), 1);
}

struct Zooming : ::testing::Test {
    Chart chart;
    LineSeries series;
    void SetUp() override
    {
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        chart.AddSeries(series);
        for (int i = 0; i <= 100; ++i)
            series.AddXY(i, i % 7);
        Draw(chart);
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        chart.MouseDown(MouseButton::mbLeft, 0, x0, y0);
        chart.MouseMove(0, x1, y1);
        chart.MouseUp(MouseButton::mbLeft, 0, x1, y1);
        Draw(chart);
    }
};

TEST_F(Zooming, SeventeenPixelsZoomAndSixteenDoNot)
{
    const int x = chart.chartXCenter, y = chart.chartYCenter;
    Drag(x, y, x + 16, y + 16);
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_TRUE(chart.BottomAxis().Automatic());
    Drag(x, y, x + 17, y + 17);
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_FALSE(chart.BottomAxis().Automatic());
    EXPECT_LT(chart.BottomAxis().Maximum() - chart.BottomAxis().Minimum(), 20);
    Drag(x, y, x + 30, y + 30);
    Drag(x + 30, y + 30, x, y);
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_TRUE(chart.BottomAxis().Automatic());
    EXPECT_EQ(chart.BottomAxis().Minimum(), 0);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 100);
}

TEST_F(Zooming, HorizontalZoomsSpanTheFullHeight)
{
    chart.Zoom().direction = ZoomDirection::zdHorizontal;
    const int x = chart.chartXCenter, y = chart.chartYCenter;
    chart.MouseDown(MouseButton::mbLeft, 0, x, y);
    EXPECT_EQ(chart.Zoom().y0, chart.chartRect.top);
    EXPECT_EQ(chart.Zoom().y1, chart.chartRect.bottom);
    chart.MouseMove(0, x + 40, y + 3);
    EXPECT_EQ(chart.Zoom().y1, chart.chartRect.bottom);
    chart.MouseUp(MouseButton::mbLeft, 0, x + 40, y + 3);
    EXPECT_TRUE(chart.Zoomed());
}

TEST_F(Zooming, UndoRestoresOneFixedEnd)
{
    chart.LeftAxis().SetAutomaticMinimum(false);
    chart.LeftAxis().SetMinimum(-3);
    Draw(chart);
    const int x = chart.chartXCenter, y = chart.chartYCenter;
    Drag(x, y, x + 40, y + 40);
    chart.UndoZoom();
    EXPECT_FALSE(chart.LeftAxis().AutomaticMinimum());
    EXPECT_TRUE(chart.LeftAxis().AutomaticMaximum());
    EXPECT_EQ(chart.LeftAxis().Minimum(), -3);
}

TEST_F(Zooming, ScrollingFollowsTheMouse)
{
    chart.BottomAxis().SetRange(10, 30);
    Draw(chart);
    const int x = chart.chartXCenter, y = chart.chartYCenter;
    const double perPixel = 20.0 / chart.BottomAxis().pixelSize;
    chart.MouseDown(MouseButton::mbRight, 0, x, y);
    chart.MouseMove(0, x - 10, y);
    chart.MouseMove(0, x - 20, y);
    chart.MouseUp(MouseButton::mbRight, 0, x - 20, y);
    EXPECT_NEAR(chart.BottomAxis().Minimum(), 10 + 20 * perPixel, 1e-9);
    chart.UndoZoom();
    EXPECT_EQ(chart.BottomAxis().Minimum(), 10);
}

TEST_F(Zooming, WheelAllowScrollAndAnimation)
{
    chart.LeftAxis().SetRange(0, 10);
    chart.MouseWheel(false);
    EXPECT_NEAR(chart.LeftAxis().Minimum(), 0.3, 1e-12);
    chart.MouseWheel(true);
    EXPECT_NEAR(chart.LeftAxis().Maximum(), 10, 1e-9);
    EXPECT_TRUE(chart.RestorePending()) << "the wheel saves no ranges";
    chart.OnAllowScroll = [&](ChartAxis& axis, double&, double&, bool& allow) { allow = &axis != &chart.LeftAxis(); };
    int scrolls = 0;
    chart.OnScroll = [&] { ++scrolls; };
    const int x = chart.chartXCenter, y = chart.chartYCenter;
    chart.MouseDown(MouseButton::mbRight, 0, x, y);
    chart.MouseMove(0, x - 15, y + 15);
    chart.MouseUp(MouseButton::mbRight, 0, x - 15, y + 15);
    EXPECT_EQ(scrolls, 1);
    EXPECT_NEAR(chart.LeftAxis().Minimum(), 0, 1e-9);
    EXPECT_GT(chart.BottomAxis().Minimum(), 0);
    chart.UndoZoom();
    int frames = 0;
    chart.OnInvalidate = [&] { ++frames; };
    chart.Zoom().animated = true;
    chart.Zoom().animatedSteps = 4;
    chart.ZoomValues(2, 3, 2, 3, 10, 20, 10, 20);
    EXPECT_GE(frames, 3);
    EXPECT_EQ(chart.BottomAxis().Minimum(), 10);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 3);
}

TEST(Panel, BackImagesAndGradients)
{
    Chart chart;
    chart.SetView3D(false);
    chart.backImage = QImage(1, 1, QImage::Format_RGB32);
    chart.backImageMode = BackImageMode::pbmTile;
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(canvas.Count(Drawn::Image), 400u * 250u);
    chart.backImage = QImage();
    chart.Gradient().SetVisible(true);
    chart.Gradient().SetMidColor(clBlue);
    EXPECT_EQ(chart.Gradient().MidColor(), clBlue);
    chart.Gradient().SetMidColor(clNone);
    EXPECT_EQ(chart.Gradient().MidColor(), clNone);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(canvas.Count(Drawn::Fill), 250u) << "one band per row of the panel: no plain fill";
}

// The lines that the panel's edge draws along its top row, outside in, by colour.
std::vector<TColor> TopEdge(Chart& chart)
{
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    std::vector<TColor> colors;
    for (const Drawn& d : canvas.drawn) {
        // The top side of ring i runs from (i, i) to the right edge less i.
        if (d.kind == Drawn::Line && d.points.size() == 2 && d.points[0].y() == d.points[1].y() &&
            d.points[0].x() == d.points[0].y() && d.points[1].x() == 398 - d.points[0].x())
            colors.push_back(d.pen.color);
    }
    return colors;
}

TEST(Panel, BevelsAndBorderFromTheOutsideIn)
{
    Chart chart;
    chart.SetView3D(false);
    EXPECT_EQ(chart.BevelOuter(), BevelCut::bvRaised);
    EXPECT_EQ(chart.BevelInner(), BevelCut::bvNone);
    EXPECT_EQ(chart.BevelWidth(), 1);
    EXPECT_EQ(chart.BorderStyle(), PanelBorderStyle::bsNone);
    const TColor light = clBtnHighlight, dark = clBtnShadow, face = chart.Color();
    EXPECT_THAT(TopEdge(chart), ::testing::ElementsAre(light));

    chart.SetBorderStyle(PanelBorderStyle::bsSingle);
    chart.SetBevelOuter(BevelCut::bvLowered);
    chart.SetBevelWidth(2);
    chart.SetBorderWidth(1);
    chart.SetBevelInner(BevelCut::bvRaised);
    EXPECT_THAT(TopEdge(chart), ::testing::ElementsAre(clWindowFrame, dark, dark, face, light, light));

    chart.SetBorderStyle(PanelBorderStyle::bsNone);
    chart.SetBevelOuter(BevelCut::bvNone);
    chart.SetBevelInner(BevelCut::bvNone);
    EXPECT_THAT(TopEdge(chart), ::testing::ElementsAre(face));
    chart.SetBevelWidth(0);
    EXPECT_EQ(chart.BevelWidth(), 1) << "a bevel is at least one pixel wide";
}

TEST(Panel, ATransparentBackImageLeavesOutItsCornerColour)
{
    Chart chart;
    chart.SetView3D(false);
    chart.SetColor(clWhite);
    chart.Title().SetVisible(false);
    chart.Legend().SetVisible(false);
    chart.SetBevelOuter(BevelCut::bvNone);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    EXPECT_FALSE(chart.BackImageTransp());
    chart.SetBackImageTransp(true);
    EXPECT_FALSE(chart.BackImageTransp()) << "no picture, no transparency";
    chart.backImage = picture;
    EXPECT_TRUE(chart.BackImageTransp());
    const auto render = [&] {
        QImage out(400, 250, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        PainterCanvas canvas(painter);
        chart.Draw(canvas, chart.GetRectangle());
        painter.end();
        return out;
    };
    QImage out = render();
    EXPECT_EQ(out.pixel(2, 2), qRgb(255, 255, 255)) << "the red corner colour is left out";
    EXPECT_EQ(out.pixel(397, 2), qRgb(0, 0, 255));
    chart.SetBackImageTransp(false);
    out = render();
    EXPECT_EQ(out.pixel(2, 2), qRgb(255, 0, 0));
}

TEST(Axes, NamesAndVisibility)
{
    Chart chart;
    EXPECT_EQ(chart.AxisTitleOrName(chart.RightAxis()), "Right Axis");
    EXPECT_EQ(chart.AxisTitleOrName(chart.DepthAxis()), "Depth Axis");
    chart.TopAxis().Title().SetCaption("Time");
    EXPECT_EQ(chart.AxisTitleOrName(chart.TopAxis()), "Time");
    LineSeries series;
    chart.AddSeries(series);
    series.SetActive(false);
    EXPECT_TRUE(chart.IsAxisVisible(chart.RightAxis())) << "no active series: every axis shows";
    series.SetActive(true);
    EXPECT_FALSE(chart.IsAxisVisible(chart.RightAxis()));
    series.SetVertAxis(VertAxis::aRightAxis);
    EXPECT_TRUE(chart.IsAxisVisible(chart.RightAxis()));
    EXPECT_FALSE(chart.IsAxisVisible(chart.LeftAxis()));
    chart.SetAxisVisible(false);
    EXPECT_FALSE(chart.IsAxisVisible(chart.RightAxis()));
}

TEST(Describe, StoredOnlyWhereTheyCount)
{
    struct Names : PropertySink {
        std::vector<std::string> names;
        void Boolean(std::string_view name, bool) override { names.emplace_back(name); }
        void Integer(std::string_view name, std::int64_t) override { names.emplace_back(name); }
        void Float(std::string_view name, double) override { names.emplace_back(name); }
        void Text(std::string_view name, std::string_view) override { names.emplace_back(name); }
        void Identifier(std::string_view name, std::string_view) override { names.emplace_back(name); }
        void Data(std::string_view name, std::string_view) override { names.emplace_back(name); }
        void Begin(std::string_view name) override { names.emplace_back(name); }
        void End() override {}
    };
    Chart chart;
    Names automatic;
    chart.LeftAxis().Describe(automatic);
    EXPECT_THAT(automatic.names, ::testing::Not(::testing::Contains("Maximum")));
    chart.LeftAxis().SetAutomaticMaximum(false);
    Names fixed;
    chart.LeftAxis().Describe(fixed);
    EXPECT_THAT(fixed.names, ::testing::Contains("Maximum"));
    EXPECT_THAT(fixed.names, ::testing::Not(::testing::Contains("Minimum")));
    LineSeries series;
    Names line;
    series.Describe(line);
    EXPECT_THAT(line.names, ::testing::Contains("Pointer"));
    EXPECT_THAT(line.names, ::testing::Not(::testing::Contains("Identifier")));
}

TEST(ExtremeValues, EveryPaintEnds)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<std::pair<double, double>>> sets = {
        {{0, 1e308}, {1, -1e308}},
        {{-1e308, 0}, {1e308, 1}},
        {{0, NaN}, {1, 2}, {2, Inf}, {NaN, 3}, {-Inf, 4}},
        {{5, 5}, {5, 5}},
        {},
        {{906351.0754641703, 1}, {906351.0754641705, 2}},
    };
    for (const bool view3D : {false, true}) {
        for (const auto& points : sets) {
            Chart chart;
            chart.SetView3D(view3D);
            chart.DepthAxis().SetVisible(true);
            LineSeries line;
            AreaSeries area;
            PointSeries dots;
            for (CustomSeries* s : std::initializer_list<CustomSeries*>{&line, &area, &dots}) {
                chart.AddSeries(*s);
                for (const auto& [x, y] : points)
                    s->AddXY(x, y);
                s->Marks().SetVisible(true);
            }
            Draw(chart);
            chart.BottomAxis().SetRange(906351.0754641703, 906351.0754641705);
            Draw(chart);
            for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(3, 2000)}) {
                chart.SetSize(size.width(), size.height());
                Draw(chart);
            }
        }
    }
    SUCCEED();
}

TEST(Widget, TheZoomRectangleIsAnOverlay)
{
    ChartWidget widget;
    widget.resize(400, 250);
    widget.Chart().SetView3D(false);
    LineSeries series;
    widget.Chart().AddSeries(series);
    for (int i = 0; i < 50; ++i)
        series.AddXY(i, i * i);
    widget.show();
    ASSERT_TRUE(support::Eventually([&] { return widget.IsClean(); }));
    const QImage before = widget.Buffer().copy();
    const int frames = widget.FramesDrawn();
    const QPoint centre(widget.Chart().chartXCenter, widget.Chart().chartYCenter);
    QTest::mousePress(&widget, Qt::LeftButton, {}, centre);
    QTest::mouseMove(&widget, centre + QPoint(10, 10));
    QTest::mouseMove(&widget, centre + QPoint(12, 12));
    widget.repaint();
    EXPECT_EQ(widget.FramesDrawn(), frames);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, centre + QPoint(12, 12));
    widget.repaint();
    EXPECT_EQ(widget.Buffer(), before) << "a drag too small to zoom leaves the picture";
    QTest::mousePress(&widget, Qt::LeftButton, {}, centre);
    QTest::mouseMove(&widget, centre + QPoint(60, 40));
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, centre + QPoint(60, 40));
    widget.repaint();
    EXPECT_GT(widget.FramesDrawn(), frames);
    EXPECT_TRUE(widget.Chart().Zoomed());
}

/// `picture` with the zoom rectangle of `chart` drawn over it by the engine itself: on a pixmap, which the canvas
/// never writes into.
QImage ZoomAsTheEngineDrawsIt(Chart& chart, const QImage& picture)
{
    QPixmap target = QPixmap::fromImage(picture);
    target.setDevicePixelRatio(picture.devicePixelRatio());
    {
        QPainter painter(&target);
        PainterCanvas overlay(painter);
        overlay.BeginDraw(nullptr, false, chart.GetRectangle());
        chart.DrawZoomRectangle(overlay);
    }
    return target.toImage().convertToFormat(QImage::Format_RGB32);
}

/// The pixels where two pictures differ, as they are seen.
int Differences(const QImage& a, const QImage& b)
{
    int n = a.size() == b.size() ? 0 : -1;
    for (int y = 0; n >= 0 && y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

/// Zoom rectangles from where the drag began to where it is: every direction, the thinnest, and past the edges.
constexpr QLine Drags[] = {{60, 40, 200, 150},     {200, 150, 60, 40},  {200, 40, 60, 150},  {60, 150, 200, 40},
                           {60, 40, 62, 42},       {60, 40, 63, 43},    {63, 43, 60, 40},    {60, 40, 61, 150},
                           {60, 40, 200, 41},      {-40, -30, 120, 90}, {120, 90, 340, 260}, {0, 0, 299, 199},
                           {-500, -500, 900, 900}, {299, 10, 250, 199}, {-6, 10, 40, 60},    {-7, 10, 40, 60}};

TEST(Widget, TheZoomRectangleLightsWhatTheEngineWould)
{
    ChartWidget widget;
    widget.resize(300, 200);
    widget.Chart().SetView3D(false);
    LineSeries series;
    widget.Chart().AddSeries(series);
    for (int i = 0; i < 50; ++i)
        series.AddXY(i, i % 7);
    // The screen's pixels, as many as the buffer's: under QT_SCALE_FACTOR=2 it draws at twice the scale.
    QImage shown(widget.size() * widget.devicePixelRatioF(), QImage::Format_RGB32);
    shown.setDevicePixelRatio(widget.devicePixelRatioF());
    widget.render(&shown);
    const QImage before = widget.Buffer().copy();
    PlotZoom& zoom = widget.Chart().Zoom();
    // The pen as it comes, then others: those the buffer cannot take out again go to the screen as before.
    const std::function<void()> pens[] = {[] {},
                                          [&] { zoom.pen.SetColor(clRed); },
                                          [&] { widget.Chart().SetColor(clNavy); },
                                          [&] { zoom.pen.SetWidth(2); },
                                          [&] { zoom.pen.SetStyle(PenStyle::psDash); },
                                          [&] { zoom.brush.SetStyle(BrushStyle::bsSolid); }};
    for (std::size_t pen = 0; pen < std::size(pens); ++pen) {
        pens[pen]();
        widget.Relayout();
        widget.render(&shown);
        const QImage picture = widget.Buffer().copy();
        for (const QLine& drag : Drags) {
            zoom.Activate(drag.x1(), drag.y1());
            zoom.x1 = drag.x2();
            zoom.y1 = drag.y2();
            widget.render(&shown);
            EXPECT_EQ(Differences(shown, ZoomAsTheEngineDrawsIt(widget.Chart(), picture)), 0)
                << "pen " << pen << ", from " << drag.x1() << "," << drag.y1() << " to " << drag.x2() << ","
                << drag.y2();
            ASSERT_EQ(std::memcmp(widget.Buffer().constBits(), picture.constBits(), picture.sizeInBytes()), 0)
                << "the buffer is as it was, to the bit: pen " << pen << ", from " << drag.x1() << "," << drag.y1();
            zoom.active = false;
        }
    }
    EXPECT_NE(Differences(before, widget.Buffer()), 0) << "the colours changed the picture";
}

TEST(Canvas, ZoomRectanglesAtEveryScaleLightWhatTheEngineWould)
{
    Chart chart;
    chart.SetView3D(false);
    chart.SetSize(300, 200);
    for (const double ratio : {1.0, 1.5, 2.0, 3.0}) {
        QImage picture(QSize(300, 200) * ratio, QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        {
            QPainter painter(&picture);
            PainterCanvas canvas(painter);
            chart.Draw(canvas, chart.GetRectangle());
        }
        for (const QLine& drag : Drags) {
            chart.Zoom().Activate(drag.x1(), drag.y1());
            chart.Zoom().x1 = drag.x2();
            chart.Zoom().y1 = drag.y2();
            QImage written = picture.copy();
            {
                QPainter painter(&written);
                PainterCanvas overlay(painter);
                overlay.BeginDraw(nullptr, false, chart.GetRectangle());
                chart.DrawZoomRectangle(overlay);
            }
            EXPECT_EQ(Differences(written, ZoomAsTheEngineDrawsIt(chart, picture)), 0)
                << "at " << ratio << " from " << drag.x1() << "," << drag.y1() << " to " << drag.x2() << ","
                << drag.y2();
        }
    }
}

TEST(Widget, SmallWheelStepsAddUpToNotches)
{
    ChartWidget widget;
    widget.resize(300, 200);
    widget.Chart().SetView3D(false);
    widget.Chart().LeftAxis().SetRange(0, 100);
    widget.show();
    widget.activateWindow();
    widget.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    ASSERT_TRUE(widget.hasFocus());
    const auto turn = [&](int delta) {
        const QPointF at(widget.Chart().chartXCenter, widget.Chart().chartYCenter);
        QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &wheel);
        return widget.Chart().LeftAxis().Minimum();
    };
    // A touchpad's steps of 30 towards the user: the fourth completes a notch, which shifts the axis by 3 % of its
    // range, up.
    EXPECT_EQ(turn(-30), 0);
    EXPECT_EQ(turn(-30), 0);
    EXPECT_EQ(turn(-30), 0);
    EXPECT_NEAR(turn(-30), 3, 1e-9);
    // What is left over after a notch counts on; a turn back starts from nothing.
    EXPECT_NEAR(turn(-90), 3, 1e-9);
    EXPECT_NEAR(turn(50), 3, 1e-9);
    EXPECT_NEAR(turn(70), 0, 1e-9);
    // A mouse's whole notches shift at once, a notch each; a sideways turn shifts nothing.
    EXPECT_NEAR(turn(240), -6, 1e-9);
    EXPECT_NEAR(turn(0), -6, 1e-9);
}

TEST(Widget, ANewPaletteRedrawsTheSystemColours)
{
    ChartWidget widget;
    widget.resize(200, 120);
    widget.show();
    ASSERT_TRUE(support::Eventually([&] { return widget.IsClean(); }));
    const int frames = widget.FramesDrawn();
    const QRgb face = widget.Buffer().pixel(100, 60);
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(palette);
    const bool redrawn = support::Eventually([&] { return widget.FramesDrawn() > frames && widget.IsClean(); });
    const QRgb changed = widget.Buffer().pixel(100, 60);
    QApplication::setPalette(saved);
    EXPECT_TRUE(redrawn);
    EXPECT_NE(changed, face);
    EXPECT_EQ(changed, QColor(10, 20, 30).rgb());
}

} // namespace
} // namespace chart
