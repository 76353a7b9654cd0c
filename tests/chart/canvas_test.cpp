#include "chart/canvas/canvas.h"
#include "chart/panel/routines.h"
#include "platform/date_time.h"
#include "recording_canvas.h"

#include <gmock/gmock.h>

#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace chart {
namespace {

using testing::Drawn;
using testing::RecordingCanvas;

TEST(Projection, ObliqueDefaultsMoveDepthRightAndUp)
{
    View3DOptions options;
    RecordingCanvas canvas;
    canvas.BeginDraw(&options, true, {0, 0, 400, 250});
    canvas.SetProjectionBounds(40, {12, 10, 388, 240});
    EXPECT_EQ(canvas.Project(100, 100, 10), QPoint(110, 90));
    options.SetOrthoAngle(90);
    canvas.BeginDraw(&options, true, {0, 0, 400, 250});
    canvas.SetProjectionBounds(40, {12, 10, 388, 240});
    EXPECT_EQ(canvas.Project(100, 100, 10), QPoint(110, 90));
}

TEST(Projection, ZoomAndOffsetsWorkAboutTheCentre)
{
    View3DOptions options;
    options.SetZoom(50);
    options.SetHorizOffset(20);
    RecordingCanvas canvas;
    canvas.BeginDraw(&options, true, {0, 0, 400, 250});
    canvas.SetProjectionBounds(0, {0, 0, 200, 100});
    EXPECT_EQ(canvas.Project(200, 100, 0), QPoint(100 + 50 + 20, 50 + 25));
    int x = 170, y = 75;
    canvas.Unproject(x, y, 0);
    EXPECT_EQ(QPoint(x, y), QPoint(200, 100));
}

TEST(Projection, FlatChartsIgnoreDepthAndRotationStaysFinite)
{
    View3DOptions options;
    RecordingCanvas canvas;
    canvas.BeginDraw(&options, false, {0, 0, 400, 250});
    EXPECT_EQ(canvas.Project(5, 7, 1000), QPoint(5, 7));
    options.SetOrthogonal(false);
    canvas.BeginDraw(&options, true, {0, 0, 400, 250});
    // A chart rectangle without width has no perspective rather than a division by zero.
    canvas.SetProjectionBounds(10, {50, 50, 50, 100});
    const QPoint p = canvas.Project(60, 60, 5);
    EXPECT_LT(std::abs(p.x()), 1000);
    EXPECT_LT(std::abs(p.y()), 1000);
}

TEST(Projection, SuspensionsNest)
{
    View3DOptions options;
    options.SetOrthogonal(false);
    RecordingCanvas canvas;
    canvas.BeginDraw(&options, true, {0, 0, 400, 250});
    canvas.SuspendProjection();
    canvas.SuspendProjection();
    EXPECT_FALSE(canvas.Is3D());
    canvas.ResumeProjection();
    EXPECT_FALSE(canvas.Is3D());
    canvas.ResumeProjection();
    EXPECT_TRUE(canvas.Is3D());
    canvas.ResumeProjection();
    EXPECT_TRUE(canvas.Is3D());
}

TEST(Canvas, ClipsAreAStack)
{
    RecordingCanvas canvas;
    canvas.ClipRect({0, 0, 100, 100});
    canvas.ClipRect({10, 10, 20, 20});
    EXPECT_EQ(canvas.ClipDepth(), 2u);
    canvas.RestoreClip();
    EXPECT_EQ(canvas.clipStates.back(), true);
    canvas.RestoreClip();
    EXPECT_EQ(canvas.clipStates.back(), false);
    canvas.RestoreClip();
    EXPECT_EQ(canvas.ClipDepth(), 0u);
    EXPECT_EQ(canvas.clipStates.size(), 4u);
    // A clip that clips nothing still pushes, so that its restore pairs up.
    canvas.ClipRect({5000, 5000, 6000, 6000});
    EXPECT_EQ(canvas.ClipDepth(), 1u);
}

TEST(Canvas, HiddenPenAndMonochrome)
{
    RecordingCanvas canvas;
    ChartPen hidden = HiddenPen();
    hidden.SetWidth(5);
    canvas.AssignVisiblePen(hidden);
    canvas.Line(0, 0, 50, 50);
    EXPECT_EQ(canvas.Count(Drawn::Line), 0u);
    canvas.SetMonochrome(true);
    canvas.AssignVisiblePenColor(ChartPen(), clRed);
    canvas.AssignBrush(ChartBrush({}, clBlue), clBlue);
    canvas.Rectangle(0, 0, 10, 10);
    ASSERT_EQ(canvas.Count(Drawn::Fill), 1u);
    for (const Drawn& d : canvas.drawn) {
        if (d.kind == Drawn::Fill) {
            EXPECT_EQ(d.color, clWhite);
        }
        if (d.kind == Drawn::Line) {
            EXPECT_EQ(d.pen.color, clBlack);
        }
    }
}

TEST(Canvas, LinesAreCutToTheTargetAndLeaveOutTheirLastPixel)
{
    RecordingCanvas canvas;
    canvas.BeginDraw(nullptr, false, {0, 0, 400, 250});
    canvas.Line(-60'000'000, 5, 60'000'000, 5);
    ASSERT_EQ(canvas.Count(Drawn::Line), 1u);
    for (const QPoint& p : canvas.drawn[0].points) {
        EXPECT_GT(p.x(), -100);
        EXPECT_LT(p.x(), 500);
    }
    canvas.drawn.clear();
    canvas.Line(10, 10, 10, 20);
    ASSERT_EQ(canvas.Count(Drawn::Line), 1u);
    EXPECT_EQ(canvas.drawn[0].points[1], QPoint(10, 19));
    canvas.drawn.clear();
    canvas.Line(-9'000'000, -9'000'000, -8'000'000, -8'000'000);
    EXPECT_EQ(canvas.Count(Drawn::Line), 0u);
}

TEST(Canvas, ArcsGoByRadialPoints)
{
    RecordingCanvas canvas;
    canvas.Pie(0, 0, 100, 50, 100, 25, 50, 0);
    ASSERT_EQ(canvas.Count(Drawn::Arc), 1u);
    EXPECT_EQ(canvas.drawn[0].points[0], QPoint(0, 90)) << "from three o'clock a quarter turn up";
    canvas.drawn.clear();
    canvas.Arc(0, 0, 100, 100, 50, 0, 100, 50);
    EXPECT_EQ(canvas.drawn[0].points[0], QPoint(90, 270));
}

TEST(Canvas, PixelsOfDoubles)
{
    EXPECT_EQ(PixelOf(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(PixelOf(1e300), AxisPixelLimit);
    EXPECT_EQ(PixelOf(-1e300), -AxisPixelLimit);
    EXPECT_EQ(PixelOf(2.5), 2);
    EXPECT_EQ(PixelOf(3.5), 4);
}

TEST(Canvas, TextShadowSharesTheBox)
{
    RecordingCanvas canvas;
    PlotFont font;
    font.Shadow().SetHorizSize(-2);
    font.Shadow().SetVertSize(-2);
    canvas.AssignFont(font);
    canvas.TextOut(50, 60, QStringLiteral("abc"));
    ASSERT_EQ(canvas.Count(Drawn::Text), 2u);
    EXPECT_EQ(canvas.drawn[0].points[0], QPoint(50, 60));
    EXPECT_EQ(canvas.drawn[0].color, clSilver);
    EXPECT_EQ(canvas.drawn[1].points[0], QPoint(52, 62));
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("abc")), 3 * RecordingCanvas::CharWidth + 2);
}

TEST(Canvas, TextAlignment)
{
    RecordingCanvas canvas;
    struct Case {
        int align;
        QPoint topLeft;
    } cases[] = {{taLeft, {100, 50}},
                 {taRight, {82, 50}},
                 {taCenter, {91, 50}},
                 {taCenter | taBottom, {91, 37}},
                 {taLeft | taBaseline, {100, 40}}};
    for (const Case& c : cases) {
        canvas.drawn.clear();
        canvas.SetTextAlign(c.align);
        canvas.TextOut(100, 50, QStringLiteral("abc"));
        ASSERT_EQ(canvas.drawn.size(), 1u);
        EXPECT_EQ(canvas.drawn[0].points[0], c.topLeft) << c.align;
    }
}

std::vector<Drawn> GradientFills(const Rect& rect, GradientDirection direction, TColor start, TColor end,
                                 Rect bounds = {0, 0, 400, 400})
{
    RecordingCanvas canvas;
    canvas.BeginDraw(nullptr, false, bounds);
    canvas.GradientFill(rect, start, end, direction);
    return canvas.drawn;
}

TEST(Gradient, TopBottomHasItsStartAtTheBottom)
{
    const auto fills = GradientFills({0, 0, 50, 100}, GradientDirection::gdTopBottom, clWhite, clYellow);
    ASSERT_FALSE(fills.empty());
    for (const Drawn& d : fills) {
        if (d.box.bottom() == 99) {
            EXPECT_EQ(d.color, clWhite);
        }
        if (d.box.top() == 0) {
            EXPECT_EQ(d.color, clYellow);
        }
    }
}

TEST(Gradient, BandsAndSizes)
{
    EXPECT_EQ(GradientFills({0, 0, 10, 300}, GradientDirection::gdTopBottom, clBlack, clWhite).size(), 256u);
    // One pixel long: the first colour, and no division by nothing.
    const auto one = GradientFills({0, 0, 10, 1}, GradientDirection::gdTopBottom, clRed, clBlue);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].color, clRed);
    // A zoomed area millions of pixels wide is worked on only where the target is.
    const auto centre = GradientFills({-30'000'000, -30'000'000, 30'000'000, 30'000'000},
                                      GradientDirection::gdFromCenter, clRed, clBlue);
    EXPECT_LT(centre.size(), 10'000u);
    const auto diagonal =
        GradientFills({-30'000'000, 0, 30'000'000, 100}, GradientDirection::gdFromTopLeft, clRed, clBlue);
    EXPECT_EQ(diagonal.size(), 1u);
}

TEST(Routines, DateStepsAndPalette)
{
    EXPECT_EQ(GetDefaultColor(20), GetDefaultColor(0));
    EXPECT_EQ(FindDateTimeStep(30), 20);
    EXPECT_EQ(FindDateTimeStep(31), NoDateTimeStep);
    EXPECT_EQ(NextDateTimeStep(1), 2);
    EXPECT_EQ(NextDateTimeStep(1e-12), 365);
    const double march15 = 34773.5; // 15 March 1995, noon
    EXPECT_EQ(RoundDateToStep(march15, 20), 34759);
    EXPECT_EQ(RoundDateToStep(34778, 19), 34773);
    double value = 34773; // 15 March: up goes to 1 April, then 15 April
    StepDateTime(true, true, value, 19, 15);
    EXPECT_EQ(value, 34790);
    StepDateTime(true, true, value, 19, 15);
    EXPECT_EQ(value, 34804);
    // A year on from 29 February lands on the last day of February.
    double leap = platform::EncodeDate(1996, 2, 29);
    StepDateTime(true, true, leap, 25, 365);
    EXPECT_EQ(leap, platform::EncodeDate(1997, 2, 28));
}

TEST(Routines, HitTestsUseSixtyFourBits)
{
    const int big = 67'000'000;
    EXPECT_TRUE(PointInLine({big / 2, big / 2}, 0, 0, big, big));
    EXPECT_FALSE(PointInLine({big / 2, big / 2 + 5}, 0, 0, big, big));
    EXPECT_FALSE(PointInLine({big + 10, big + 10}, 0, 0, big, big));
    EXPECT_FALSE(PointInLine({0, 0}, 0, 0, 0, 0));
    EXPECT_TRUE(
        PointInPolygon({big / 2, 10}, QPolygon({QPoint(0, 0), QPoint(big, 0), QPoint(big, 20), QPoint(0, 20)})));
}

TEST(Routines, FormatsSwapSeparatorsWithTheProgramsLocale)
{
    const QLocale saved;
    struct Case {
        QLocale locale;
        std::string stored, shown;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "#,##0.###", "#,##0.###"},
        {QLocale(QLocale::German, QLocale::Germany), "#,##0.00 \"kg\"", "#.##0,00 \"kg\""},
        {QLocale(QLocale::German, QLocale::Switzerland), "0.0", "0.0"},
        {QLocale(QLocale::French, QLocale::France), "#,##0.0", "#\u202f##0,0"},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        const std::string shown = FormatToLocalSeparators(c.stored);
        if (c.locale.language() != QLocale::French)
            EXPECT_EQ(shown, c.shown) << c.stored;
        else
            EXPECT_EQ(QString::fromStdString(shown), QString("#") + c.locale.groupSeparator() + "##0,0");
        EXPECT_EQ(FormatFromLocalSeparators(shown), c.stored) << "and back";
    }
    QLocale::setDefault(saved);
}

TEST(Routines, SortIndexRangeSortsThroughItsCallbacks)
{
    std::mt19937 random(7);
    std::vector<std::vector<int>> cases = {{}, {1}, {2, 1}, {1, 1, 1, 1}, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6}};
    for (int n = 0; n < 200; ++n) {
        std::vector<int> v(random() % 40);
        for (int& x : v)
            x = static_cast<int>(random() % 6);
        cases.push_back(v);
    }
    for (std::vector<int> v : cases) {
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        const int size = static_cast<int>(v.size());
        bool inRange = true;
        auto check = [&](int i) { inRange = inRange && i >= 0 && i < size; };
        SortIndexRange(
            0, size - 1,
            [&](int a, int b) {
                check(a);
                check(b);
                return inRange ? v[a] - v[b] : 0;
            },
            [&](int a, int b) {
                check(a);
                check(b);
                if (inRange)
                    std::swap(v[a], v[b]);
            });
        ASSERT_TRUE(inRange);
        EXPECT_EQ(v, expected);
    }
    // A part of the range only.
    std::vector<int> v = {9, 3, 2, 1, 0};
    SortIndexRange(1, 3, [&](int a, int b) { return v[a] - v[b]; }, [&](int a, int b) { std::swap(v[a], v[b]); });
    EXPECT_EQ(v, (std::vector<int>{9, 1, 2, 3, 0}));
}

TEST(Routines, CursorNamesAndPosition)
{
    const std::pair<const char*, int> names[] = {
        {"crChartHand", 2020}, {"crDefault", 0}, {"crCross", Qt::CrossCursor}, {"crHandPoint", Qt::PointingHandCursor}};
    for (const auto& [name, cursor] : names) {
        EXPECT_EQ(IdentToChartCursor(name), cursor) << name;
        EXPECT_EQ(ChartCursorToIdent(cursor), name) << name;
    }
    EXPECT_EQ(IdentToChartCursor("crNoSuchCursor"), std::nullopt);
    EXPECT_EQ(ChartCursorToIdent(1234), std::nullopt);
    EXPECT_EQ(ChartCursor(crChartHand).shape(), Qt::OpenHandCursor);
    EXPECT_EQ(ChartCursor(Qt::CrossCursor).shape(), Qt::CrossCursor);
    EXPECT_EQ(ChartCursor(-5).shape(), Qt::ArrowCursor);

    QWidget widget;
    widget.setGeometry(40, 30, 100, 80);
    widget.show();
    QCursor::setPos(widget.mapToGlobal(QPoint(7, 9)));
    EXPECT_EQ(GetCursorClientPos(widget), QPoint(7, 9));
}

} // namespace
} // namespace chart

namespace chart {
namespace {

TEST(Solids, ConesArrowsAndPies)
{
    View3DOptions options;
    RecordingCanvas canvas;
    canvas.BeginDraw(&options, true, {0, 0, 400, 400});
    canvas.SetProjectionBounds(40, {0, 0, 400, 400});
    canvas.Cone(true, 100, 100, 200, 300, 0, 40, true, 0);
    ASSERT_FALSE(canvas.drawn.empty());
    const QRect cap = canvas.drawn.back().points.boundingRect();
    EXPECT_NEAR(cap.width(), 10, 3) << "a cone of 0 per cent has a top of 10 per cent";
    canvas.drawn.clear();
    canvas.Arrow(true, {50, 50}, {50, 50}, 10, 10, 0);
    EXPECT_TRUE(canvas.drawn.empty());
    canvas.Arrow(true, {50, 50}, {150, 50}, 10, 10, 0);
    ASSERT_EQ(canvas.Count(Drawn::Polygon), 1u);
    EXPECT_EQ(canvas.drawn[0].points.size(), 7);
    canvas.drawn.clear();
    canvas.Pie3D(200, 200, 100, 50, 0, 20, 0, 3.14159 / 2, true, true);
    EXPECT_GE(canvas.Count(Drawn::Polygon), 2u);
    canvas.drawn.clear();
    canvas.Cube(10, 50, 10, 50, 0, 20, true);
    EXPECT_EQ(canvas.Count(Drawn::Polygon), 3u) << "front, right and top";
}

} // namespace
} // namespace chart
