#include "chart/panel/chart.h"
#include "chart/series/line_series.h"
#include "platform/date_time.h"
#include "recording_canvas.h"
#include "support/checks.h"

#include <gmock/gmock.h>

#include <limits>

namespace chart {
namespace {

using testing::RecordingCanvas;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

/// A 2D chart with one line series and nothing around it but the axes.
struct Fixture {
    Chart chart;
    LineSeries series;
    Fixture()
    {
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        chart.AddSeries(series);
    }
    std::vector<QString> Draw(int width = 400, int height = 250)
    {
        chart.SetSize(width, height);
        RecordingCanvas canvas;
        chart.Draw(canvas, chart.GetRectangle());
        return canvas.Texts();
    }
};

TEST(AxisIncrement, StepsGrowUntilTheLabelsFit)
{
    Fixture f;
    ChartAxis& axis = f.chart.LeftAxis();
    axis.rangeMinimum = 0;
    axis.rangeMaximum = 1000;
    axis.UpdateScale();
    EXPECT_EQ(axis.NumericIncrement(6), 200);
    axis.rangeMaximum = 0.5;
    axis.UpdateScale();
    EXPECT_DOUBLE_EQ(axis.NumericIncrement(5), 0.1);
    axis.labelsAreDateTime = true;
    axis.SetIncrement(1);
    axis.rangeMaximum = 365;
    axis.UpdateScale();
    EXPECT_EQ(axis.DateTimeIncrement(10), 60);
    axis.SetIncrement(0);
    EXPECT_EQ(axis.DateTimeIncrement(10), 60);
    axis.SetIncrement(1);
    axis.rangeMaximum = 3650;
    axis.UpdateScale();
    EXPECT_EQ(axis.DateTimeIncrement(4), 1460);
    // Increment larger than the range: it stays.
    axis.SetIncrement(5000);
    EXPECT_EQ(axis.DateTimeIncrement(4), 5000);
}

TEST(AxisIncrement, ARangeOfAFewUnitsGetsTheFinestStepThatFits)
{
    // The rule starts at 1 on a range of 1 or more: 12.09 to 13.1 would hold one whole number only.
    Fixture f;
    ChartAxis& axis = f.chart.LeftAxis();
    axis.rangeMinimum = 12.09;
    axis.rangeMaximum = 13.1;
    axis.UpdateScale();
    EXPECT_DOUBLE_EQ(axis.NumericIncrement(17), 0.1);
    EXPECT_DOUBLE_EQ(axis.NumericIncrement(4), 0.5);
    EXPECT_EQ(axis.NumericIncrement(1), 1) << "no room for a second label";
    axis.SetRoundFirstLabel(false);
    EXPECT_DOUBLE_EQ(axis.NumericIncrement(17), 0.1);
    EXPECT_EQ(axis.NumericIncrement(1), 1) << "counted from the top, 13.1 and 12.1 are two";
    axis.SetRoundFirstLabel(true);
    axis.SetIncrement(1);
    EXPECT_EQ(axis.NumericIncrement(17), 1) << "a stated increment is the smallest step";
    axis.SetIncrement(0);
    axis.rangeMinimum = 0;
    axis.rangeMaximum = 1000;
    axis.UpdateScale();
    EXPECT_EQ(axis.NumericIncrement(6), 200) << "the finest step that fits";

    // Drawn: a battery between 12.11 and 13.05, whose markers widen the range past 1.
    Fixture battery;
    battery.chart.BottomAxis().SetVisible(false);
    battery.series.Pointer().SetVisible(true);
    battery.series.AddXY(0, 12.11);
    battery.series.AddXY(1, 13.05);
    EXPECT_THAT(battery.Draw(400, 150),
                ::testing::ElementsAre("13", "12.9", "12.8", "12.7", "12.6", "12.5", "12.4", "12.3", "12.2", "12.1"));
}

TEST(AxisIncrement, AFormatOfTheUsersOwnWidensTheStepUntilEachLabelReadsItsOwn)
{
    struct Case {
        const char* name;
        bool dateTime;
        double from, to;
        const char* format;
        std::vector<QString> labels;
    };
    const double noon = 45352.5; // 1 March 2024, 12:00
    const std::vector<Case> cases = {
        {"whole numbers over halves", false, 0, 4, "0", {"4", "3", "2", "1", "0"}},
        {"minutes over seconds", true, noon, noon + 150.0 / 86400, "hh:nn", {"12:02", "12:01", "12:00"}},
        {"days over hours", true, noon, noon + 2.9, "dd/mm", {"04/03", "03/03", "02/03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.chart.BottomAxis().SetVisible(false);
        f.series.YValues().SetDateTime(c.dateTime);
        f.series.AddXY(0, c.from);
        f.series.AddXY(1, c.to);
        ChartAxis& axis = f.chart.LeftAxis();
        if (c.dateTime) {
            axis.SetDateTimeFormat(c.format);
            axis.SetExactDateTime(false);
        } else {
            axis.SetAxisValuesFormat(c.format);
        }
        std::vector<QString> labels = f.Draw(400, 400);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(AxisIncrement, WidthsThatAreNoNumberLeaveTheAxisFlat)
{
    Fixture f;
    ChartAxis& axis = f.chart.LeftAxis();
    axis.rangeMinimum = -1e308;
    axis.rangeMaximum = 1e308;
    axis.UpdateScale();
    EXPECT_TRUE(axis.flatRange);
    EXPECT_GT(axis.NumericIncrement(10), 0);
    axis.labelsAreDateTime = true;
    EXPECT_GT(axis.DateTimeIncrement(10), 0);
}

TEST(AxisSetters, BadValuesRaiseTheirTextsAndKeepTheOldValue)
{
    Fixture f;
    ChartAxis& axis = f.chart.LeftAxis();
    axis.SetMaximum(10);
    axis.SetMinimum(2);
    struct Case {
        std::function<void()> set;
        std::string text;
    } cases[] = {
        {[&] { axis.SetMinimum(11); }, "Axis Minimum Value must be <= Maximum"},
        {[&] { axis.SetMaximum(1); }, "Axis Maximum Value must be >= Minimum"},
        {[&] { axis.SetIncrement(-1); }, "Axis increment must be >= 0"},
        {[&] { axis.SetLogarithmicBase(1); }, "Axis Logarithmic Base should be >= 2"},
        {[&] { axis.SetLabelsSeparation(-1); }, "Labels Separation % must be greater than 0"},
        {[&] { f.chart.SetChart3DPercent(0); }, "3D effect percent must be between 1 and 100"},
        {[&] { f.chart.SetMaxPointsPerPage(-1); }, "MaxPointsPerPage must be >= 0"},
        {[&] { f.chart.Legend().SetFirstValue(-1); }, "First Legend Value must be > 0"},
        {[&] { f.series.Pointer().SetHorizSize(0); }, "Pointer size must be greater than zero"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(support::ErrorOf(c.set), c.text);
    EXPECT_EQ(axis.Minimum(), 2);
    EXPECT_EQ(axis.Maximum(), 10);
    EXPECT_EQ(axis.Increment(), 0);
    EXPECT_EQ(axis.LogarithmicBase(), 10);
    EXPECT_EQ(f.chart.Chart3DPercent(), 15);
    EXPECT_EQ(f.series.Pointer().HorizSize(), 4);
    f.chart.Legend().SetFirstValue(0);
    axis.SetLabelsSeparation(0);

    f.series.AddXY(0, -5);
    EXPECT_EQ(support::ErrorOf([&] { axis.SetLogarithmic(true); }),
              "Logarithmic Axis Min and Max values should be >= 0");
    EXPECT_FALSE(axis.Logarithmic());
    f.series.XValues().SetDateTime(true);
    EXPECT_EQ(support::ErrorOf([&] { f.chart.BottomAxis().SetLogarithmic(true); }),
              "DateTime Axis cannot be Logarithmic");
}

TEST(AxisSetters, ValuesThatAreNoNumbersAreIgnored)
{
    Fixture f;
    ChartAxis& axis = f.chart.LeftAxis();
    axis.SetRange(1, 5);
    for (const double bad : {NaN, Inf, -Inf}) {
        axis.SetMinimum(bad);
        axis.SetMaximum(bad);
        axis.SetIncrement(bad);
        axis.SetRange(bad, 3);
        axis.ShiftRange(bad, false);
    }
    EXPECT_EQ(axis.Minimum(), 1);
    EXPECT_EQ(axis.Maximum(), 5);
    EXPECT_EQ(axis.Increment(), 0);
    axis.SetRange(5, 5);
    EXPECT_DOUBLE_EQ(axis.Maximum(), 5 + 1e-10);
}

std::vector<QString> LeftLabels(Fixture& f, double minimum, double maximum, double increment, bool roundFirst)
{
    f.chart.BottomAxis().SetVisible(false);
    f.series.AddXY(0, minimum);
    f.series.AddXY(1, maximum);
    ChartAxis& axis = f.chart.LeftAxis();
    axis.SetRange(minimum, maximum);
    axis.SetIncrement(increment);
    axis.SetRoundFirstLabel(roundFirst);
    axis.SetAxisValuesFormat("0.##");
    return f.Draw(400, 600);
}

TEST(AxisLabels, SteppedFromTheTopDown)
{
    Fixture a;
    EXPECT_THAT(LeftLabels(a, -2.5, 7.5, 1, true),
                ::testing::ElementsAre("7", "6", "5", "4", "3", "2", "1", "0", "-1", "-2"));
    Fixture b;
    EXPECT_THAT(LeftLabels(b, -2.5, 7.5, 1, false),
                ::testing::ElementsAre("7.5", "6.5", "5.5", "4.5", "3.5", "2.5", "1.5", "0.5", "-0.5", "-1.5"));
    Fixture c;
    EXPECT_THAT(LeftLabels(c, -10, 10, 5, true), ::testing::ElementsAre("10", "5", "0", "-5"));
}

TEST(AxisLabels, DeepZoomAndHugeRangesEnd)
{
    Fixture a;
    a.chart.LeftAxis().SetAxisValuesFormat("");
    const auto labels = LeftLabels(a, 906351.0754641703, 906351.0754641705, 0, true);
    EXPECT_LE(labels.size(), 20u);
    Fixture b;
    b.series.AddXY(0, -1e308);
    b.series.AddXY(1, 1e308);
    b.series.AddXY(2, NaN);
    b.series.AddXY(Inf, 3);
    b.Draw();
    SUCCEED();
}

TEST(AxisLabels, CalendarMonths)
{
    Fixture f;
    f.chart.LeftAxis().SetVisible(false);
    f.series.XValues().SetDateTime(true);
    const double end = platform::EncodeDate(2024, 3, 20);
    f.series.AddXY(end - 200, 1);
    f.series.AddXY(end, 2);
    ChartAxis& axis = f.chart.BottomAxis();
    axis.SetIncrement(30);
    axis.SetDateTimeFormat("d mmm");
    axis.SetRange(end - 200, end);
    const auto labels = f.Draw(2000, 250);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "1 Mar");
    EXPECT_EQ(labels[1], "1 Feb");
    EXPECT_EQ(labels[2], "1 Jan");
}

TEST(AxisLabels, DatesBeyondTheYear9999AreBlank)
{
    Fixture f;
    f.series.XValues().SetDateTime(true);
    ChartAxis& axis = f.chart.BottomAxis();
    axis.labelsAreDateTime = true;
    EXPECT_TRUE(axis.FormatLabel(platform::EncodeDate(9999, 12, 31) + 400).isEmpty());
    EXPECT_TRUE(axis.FormatLabel(-3).isEmpty());
    EXPECT_FALSE(axis.FormatLabel(40000).isEmpty());
}

TEST(AxisLabels, EventLabelsAreCappedAndTicksToo)
{
    Fixture f;
    f.series.AddXY(0, 0);
    f.series.AddXY(1, 1);
    int calls = 0;
    f.chart.OnGetNextAxisLabel = [&](ChartAxis& axis, int, double& value, bool& stop) {
        if (&axis != &f.chart.LeftAxis())
            return;
        ++calls;
        stop = false;
        value = 0.5;
    };
    f.chart.BottomAxis().SetVisible(false);
    f.Draw();
    EXPECT_EQ(calls, 2001);
}

TEST(AxisLabels, LogarithmicAxesPaintInAnyHeight)
{
    for (const double low : {0.0, 0.05, 1.0}) {
        Fixture f;
        f.series.AddXY(0, low);
        f.series.AddXY(1, 1000);
        f.chart.LeftAxis().SetLogarithmic(true);
        f.series.Pointer().SetVisible(true);
        f.series.Marks().SetVisible(true);
        for (int height = 1; height <= 100; ++height)
            f.Draw(400, height);
        const auto labels = f.Draw(400, 600);
        EXPECT_THAT(labels, ::testing::Contains(QString("1,000")));
    }
}

TEST(AxisMapping, FlatClampedAndInverted)
{
    Fixture f;
    f.chart.SetSize(500, 300);
    f.series.AddXY(0, 0);
    f.series.AddXY(10, 10);
    f.Draw(500, 300);
    ChartAxis& bottom = f.chart.BottomAxis();
    EXPECT_EQ(bottom.ValueToPixelX(1e9), AxisPixelLimit);
    EXPECT_EQ(f.chart.LeftAxis().ValueToPixelY(1e9), -AxisPixelLimit);
    EXPECT_EQ(bottom.ValueToPixelX(NaN), 0);
    bottom.rangeMinimum = bottom.rangeMaximum = 4;
    bottom.UpdateScale();
    EXPECT_EQ(bottom.ValueToPixelX(123), bottom.pixelCenter);
    EXPECT_EQ(bottom.PixelToValue(bottom.pixelStart + 7), 4);
}

TEST(AxisMapping, LogarithmicMarginsThatUseUpTheAxisLeaveTheRange)
{
    Fixture f;
    f.series.AddXY(0, 1);
    f.series.AddXY(1, 100);
    f.series.Pointer().SetVisible(true);
    f.series.Pointer().SetVertSize(60);
    f.chart.LeftAxis().SetLogarithmic(true);
    f.Draw(400, 60);
    EXPECT_TRUE(std::isfinite(f.chart.LeftAxis().rangeMinimum));
    EXPECT_TRUE(std::isfinite(f.chart.LeftAxis().rangeMaximum));
}

} // namespace
} // namespace chart
