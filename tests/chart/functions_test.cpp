#include "chart/panel/chart.h"
#include "chart/series/bar_series.h"
#include "chart/series/functions.h"
#include "chart/series/line_series.h"
#include "support/checks.h"

#include <gmock/gmock.h>

#include <limits>

namespace chart {
namespace {

using Points = std::vector<std::pair<double, double>>;

Points PointsOf(const ChartSeries& s)
{
    Points result;
    for (int i = 0; i < s.Count(); ++i)
        result.emplace_back(s.XValueAt(i), s.YValueAt(i));
    return result;
}

template <typename F>
F& Attach(ChartSeries& parent, std::vector<ChartSeries*> sources)
{
    auto owned = std::make_unique<F>();
    F& f = *owned;
    parent.SetFunction(std::move(owned));
    for (ChartSeries* s : sources)
        parent.AddDataSource(s);
    parent.CheckDataSource();
    return f;
}

struct Fixture {
    Chart chart;
    LineSeries source;
    explicit Fixture(std::initializer_list<double> values)
    {
        chart.AddSeries(source);
        for (const double v : values)
            source.Add(v);
    }
};

TEST(Functions, HighPerTwoPointsDropsTheUnfinishedPeriod)
{
    Fixture f{5, 1, 4, 8, 2};
    LineSeries out;
    f.chart.AddSeries(out);
    auto& high = Attach<HighFunction>(out, {&f.source});
    high.SetPeriod(2);
    EXPECT_EQ(PointsOf(out), (Points{{0.5, 5}, {2.5, 8}}));
    EXPECT_EQ(support::ErrorOf([&] { high.SetPeriod(-1); }), "Function Period should be >= 0");
    high.SetPeriod(0);
    EXPECT_EQ(PointsOf(out), (Points{{0, 8}, {4, 8}})) << "a line gets a flat line across the range";
}

TEST(Functions, AverageOverAllPointsOnABarIsOneCentredPoint)
{
    Fixture f{1, 2, 3};
    BarSeries bar;
    f.chart.AddSeries(bar);
    Attach<AverageFunction>(bar, {&f.source});
    EXPECT_EQ(PointsOf(bar), (Points{{1, 2}}));
}

TEST(Functions, MovingAverageAndNulls)
{
    Fixture f{1, 2, 3, 4, 5, 6};
    LineSeries out;
    f.chart.AddSeries(out);
    auto owned = std::make_unique<AverageFunction>();
    out.SetFunction(std::move(owned));
    out.AddDataSource(&f.source);
    // The moving window over three points.
    class Moving : public PlotMovingFunction {
    public:
        AverageFunction mean;
        double Calculate(ChartSeries& s, int a, int b) override { return mean.Calculate(s, a, b); }
        double CalculateMany(const std::vector<ChartSeries*>& s, int i) override { return mean.CalculateMany(s, i); }
    };
    auto moving = std::make_unique<Moving>();
    Moving& m = *moving;
    out.SetFunction(std::move(moving));
    m.SetPeriod(3);
    EXPECT_EQ(PointsOf(out), (Points{{2, 2}, {3, 3}, {4, 4}, {5, 5}}));
}

TEST(Functions, EachAddedSourceRecomputesTheSeries)
{
    Chart chart;
    LineSeries a, b, copy, sum;
    for (LineSeries* s : {&a, &b, &copy, &sum})
        chart.AddSeries(*s);
    a.Add(10);
    a.Add(-4);
    b.Add(3);
    b.Add(1);
    // No function: the series takes its source's points at once.
    copy.AddDataSource(&a);
    EXPECT_EQ(PointsOf(copy), (Points{{0, 10}, {1, -4}}));
    sum.SetFunction(std::make_unique<AddFunction>());
    sum.AddDataSource(&a);
    EXPECT_EQ(PointsOf(sum), (Points{{0, 6}, {1, 6}})) << "one source: the sum over all its points";
    sum.AddDataSource(&b);
    EXPECT_EQ(PointsOf(sum), (Points{{0, 13}, {1, -3}})) << "the second source counts without a refill by hand";
    sum.RemoveDataSource(&a);
    EXPECT_EQ(PointsOf(sum), (Points{{0, 4}, {1, 4}}));
}

TEST(Functions, PointByPointAcrossSources)
{
    Chart chart;
    LineSeries a, b, c, out;
    for (LineSeries* s : {&a, &b, &c, &out})
        chart.AddSeries(*s);
    a.Add(10);
    a.Add(-4);
    b.Add(3);
    b.Add(0);
    c.Add(2);
    auto& sub = Attach<SubtractFunction>(out, {&a, &b, &c});
    (void)sub;
    EXPECT_EQ(PointsOf(out), (Points{{0, 5}, {1, -4}}));
    out.SetFunction(std::make_unique<DivideFunction>());
    EXPECT_EQ(PointsOf(out), (Points{{0, 10.0 / 3 / 2}, {1, -4}})) << "a zero divisor is skipped";
    out.SetFunction(std::make_unique<HighFunction>());
    a.Clear();
    a.Add(-9);
    out.CheckDataSource();
    EXPECT_EQ(out.YValueAt(0), 3);
    EXPECT_EQ(out.YValueAt(1), 0) << "the longest source sets the points; missing values are left out";
}

TEST(Functions, PeriodsThatCannotRunAway)
{
    struct Case {
        double period;
        FunctionPeriodStyle style;
        std::vector<double> x;
        std::size_t points;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {0.4, FunctionPeriodStyle::psNumPoints, {0, 1, 2}, 3},        // rounds to 0: one point per period
        {1e300, FunctionPeriodStyle::psNumPoints, {0, 1, 2}, 0},      // longer than the data
        {1e-300, FunctionPeriodStyle::psRange, {0, 1e10}, 1'000'001}, // jumps the gap, then stops
        {1, FunctionPeriodStyle::psRange, {0, nan, 2}, 3},            // no number: skipped
        {1, FunctionPeriodStyle::psRange, {0, 5e6}, 1'000'003},       // a long gap is jumped over
    };
    for (const Case& c : cases) {
        Chart chart;
        LineSeries source, out;
        chart.AddSeries(source);
        chart.AddSeries(out);
        source.XValues().SetOrder(ChartListOrder::loNone);
        for (const double x : c.x)
            source.AddXY(x, 1);
        auto& f = Attach<AddFunction>(out, {&source});
        f.BeginUpdate();
        f.SetPeriodStyle(c.style);
        f.SetPeriod(c.period);
        f.EndUpdate();
        EXPECT_LE(static_cast<std::size_t>(out.Count()), c.points) << c.period;
        EXPECT_GT(out.Count() + (c.points == 0 ? 1 : 0), 0) << c.period;
    }
}

TEST(Functions, AFunctionMovesWholeToItsNewParent)
{
    Chart chart;
    LineSeries source, a, b;
    for (LineSeries* s : {&source, &a, &b})
        chart.AddSeries(*s);
    for (const double v : {1.0, 3.0})
        source.Add(v);
    a.SetFunction(std::make_unique<AddFunction>());
    a.SetDataSource(&source);
    b.SetDataSource(&source);
    auto* f = static_cast<PlotFunction*>(a.Function());
    EXPECT_EQ(f->ParentSeries(), &a);
    f->SetParentSeries(a);
    EXPECT_EQ(a.Function(), f) << "unchanged";
    f->SetParentSeries(b);
    EXPECT_EQ(a.Function(), nullptr);
    EXPECT_EQ(b.Function(), f);
    EXPECT_EQ(f->ParentSeries(), &b);
    EXPECT_EQ(PointsOf(b), (Points{{0, 4}, {1, 4}})) << "a flat line of the sum across the source";
}

TEST(Functions, RecomputeWhenTheSourceChanges)
{
    Fixture f{2, 4, 9};
    LineSeries mean;
    f.chart.AddSeries(mean);
    mean.SetFunction(std::make_unique<AverageFunction>());
    mean.SetDataSource(&f.source);
    ASSERT_EQ(mean.YValueAt(0), 5);
    f.source.Add(15);
    EXPECT_EQ(mean.YValueAt(0), 7.5) << "after an added point";
    f.source.Delete(0);
    EXPECT_EQ(mean.YValueAt(0), 28.0 / 3);
    f.source.Clear();
    EXPECT_EQ(mean.Count(), 0);
}

} // namespace
} // namespace chart
