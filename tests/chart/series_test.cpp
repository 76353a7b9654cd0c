#include "chart/panel/chart.h"
#include "chart/series/line_series.h"
#include "chart/series/registry.h"
#include "chart/series/series_source.h"
#include "plain_chart.h"
#include "recording_canvas.h"
#include "support/checks.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace chart {
namespace {

using testing::Drawn;
using testing::RecordingCanvas;

TEST(ValueList, OrderedInsertionKeepsArrivalOrderOfEqualValues)
{
    LineSeries series;
    ChartValueList up(series, "U"), down(series, "D");
    up.SetOrder(ChartListOrder::loAscending);
    down.SetOrder(ChartListOrder::loDescending);
    for (const double v : {3.0, 1.0, 2.0, 2.0}) {
        up.AddChartValue(v);
        down.AddChartValue(v);
    }
    EXPECT_EQ(std::vector<double>(up.Data(), up.Data() + 4), (std::vector<double>{1, 2, 2, 3}));
    EXPECT_EQ(std::vector<double>(down.Data(), down.Data() + 4), (std::vector<double>{3, 2, 2, 1}));
    EXPECT_EQ(up.Locate(2), 1);
    EXPECT_EQ(up.Locate(7), -1);
}

TEST(ValueList, CapacityStatisticsAndEmptyEnds)
{
    LineSeries series;
    ChartValueList list(series, "L");
    EXPECT_EQ(list.MinValue(), 0);
    EXPECT_EQ(list.First(), 0);
    EXPECT_EQ(list.Last(), 0);
    list.AddChartValue(-5);
    EXPECT_EQ(list.MinValue(), -5);
    EXPECT_EQ(list.Total(), -5);
    EXPECT_EQ(list.TotalABS(), 5);
    // What is no number takes no part in statistics.
    list.AddChartValue(std::numeric_limits<double>::quiet_NaN());
    list.AddChartValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(list.MaxValue(), -5);
    list.ClearValues();
    for (int i = 0; i < 1001; ++i)
        list.AddChartValue(i);
    EXPECT_EQ(list.Capacity(), 2000u);
    EXPECT_EQ(support::ErrorOf([&] { list.Exchange(0, 1001); }), "List index out of bounds (1001)");
}

TEST(ValueList, KeepsItsValuesAcrossGrowthInsertsAndDeletes)
{
    // Several thousand values, a few out of order and some at each end, held as a plain vector would hold them: what
    // moves when the room grows or a value goes in or out of the middle keeps every value and its place.
    for (const auto order : {ChartListOrder::loNone, ChartListOrder::loAscending, ChartListOrder::loDescending}) {
        LineSeries series;
        ChartValueList list(series, "L");
        list.SetOrder(order);
        std::vector<double> model;
        for (int i = 0; i < 5000; ++i) {
            const double v = i % 97 == 0 ? 2500 - i : i % 3 == 0 ? -i : i;
            const auto at = order == ChartListOrder::loAscending ? std::upper_bound(model.begin(), model.end(), v)
                            : order == ChartListOrder::loDescending
                                ? std::upper_bound(model.begin(), model.end(), v, std::greater<>())
                                : model.end();
            const int index = static_cast<int>(at - model.begin());
            model.insert(at, v);
            ASSERT_EQ(list.AddChartValue(v), index) << i;
        }
        list.InsertChartValue(0, 7);
        model.insert(model.begin(), 7);
        list.InsertChartValue(1234, 8);
        model.insert(model.begin() + 1234, 8);
        list.InsertChartValue(list.Count() + 5, 9);
        model.push_back(9);
        list.Delete(2999);
        model.erase(model.begin() + 2999);
        list.Delete(0);
        model.erase(model.begin());
        list.Delete(list.Count() - 1);
        model.pop_back();
        list.RotateValues();
        std::rotate(model.begin(), model.begin() + 1, model.end());
        ASSERT_EQ(std::vector<double>(list.Data(), list.Data() + list.Count()), model);
        EXPECT_EQ(list.MinValue(), *std::min_element(model.begin(), model.end()));
        EXPECT_EQ(list.MaxValue(), *std::max_element(model.begin(), model.end()));
        list.ClearValues();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Capacity(), 0u);
        EXPECT_EQ(list.AddChartValue(1), 0);
    }
}

TEST(Series, AddXYPlacesPointsInXOrderWithTheirLabels)
{
    LineSeries series;
    EXPECT_EQ(series.AddXY(3, 30, "c"), 0);
    EXPECT_EQ(series.AddXY(1, 10, "a"), 0);
    EXPECT_EQ(series.AddXY(2, 20), 1);
    EXPECT_EQ(series.YValueAt(0), 10);
    EXPECT_EQ(series.YValueAt(2), 30);
    EXPECT_EQ(series.PointLabel(0), "a");
    EXPECT_EQ(series.PointLabel(1), "");
    EXPECT_EQ(series.PointLabel(2), "c");
    series.OnBeforeAdd = [](ChartSeries&) { return false; };
    EXPECT_EQ(series.AddXY(9, 9), -1);
    EXPECT_EQ(series.Count(), 3);
    series.XValues().SetOrder(ChartListOrder::loNone);
    series.OnBeforeAdd = nullptr;
    EXPECT_EQ(series.AddXY(0, 0), 3);
}

TEST(Series, ColoursLabelsAndNulls)
{
    LineSeries series;
    series.SetSeriesColor(clGreen);
    series.AddXY(0, 1);
    EXPECT_FALSE(series.HasColors());
    series.AddXY(1, 2, "only", clRed);
    EXPECT_TRUE(series.HasColors());
    EXPECT_EQ(series.ValueColor(0), clGreen);
    EXPECT_EQ(series.ValueColor(1), clRed);
    series.AddNull();
    EXPECT_TRUE(series.IsNull(2));
    // Labels exist for every point or for none, so later operations never run past their end.
    series.Delete(0);
    series.SwapValueIndex(0, 1);
    series.SetPointLabel(1, "x");
    EXPECT_EQ(series.PointLabel(0), "");
    EXPECT_EQ(series.PointLabel(1), "x");
    EXPECT_EQ(support::ErrorOf([&] { series.Delete(-1); }), "Series Delete: ValueIndex -1 out of bounds (0 to 1).");
    EXPECT_EQ(support::ErrorOf([&] { series.Delete(2); }), "Series Delete: ValueIndex 2 out of bounds (0 to 1).");
    series.Delete(0);
    series.Delete(0);
    EXPECT_EQ(series.Count(), 0);
}

/// A source that is not a series: it fills its series with `points` points on every load.
class CountingSource : public SeriesSource {
public:
    int points = 3;
    int loads = 0;
    void Load() override
    {
        ++loads;
        Series()->Clear();
        for (int i = 0; i < points; ++i)
            Series()->AddXY(i, i * 10);
    }
};
class OtherSource : public CountingSource {};

TEST(SeriesSource, FillsItsSeriesWhileActiveAndGivesWayToASeriesSource)
{
    Chart chart;
    LineSeries series, feeder;
    chart.AddSeries(series);
    chart.AddSeries(feeder);
    feeder.AddXY(0, 1);
    CountingSource source;
    EXPECT_FALSE(source.Active());
    source.SetSeries(&series);
    EXPECT_EQ(series.SeriesSourceOf(), &source);
    EXPECT_EQ(source.loads, 0) << "an inactive source loads nothing";
    source.Open();
    EXPECT_EQ(source.loads, 1);
    EXPECT_EQ(series.Count(), 3);
    source.Open();
    EXPECT_EQ(source.loads, 1) << "an unchanged state does nothing";
    // The chart asks an active source to load again, as it copies a series source.
    source.points = 4;
    series.CheckDataSource();
    EXPECT_EQ(series.Count(), 4);
    EXPECT_TRUE(source.IsSourceOf(series));
    EXPECT_FALSE(OtherSource().IsSourceOf(series)) << "another kind";
    EXPECT_TRUE(source.IsAvailable(chart));

    source.Close();
    EXPECT_EQ(series.Count(), 0) << "closing empties the series";
    source.Open();
    ASSERT_EQ(series.Count(), 4);
    // A series as the source takes the place of this one, which closes and lets go.
    series.SetDataSource(&feeder);
    EXPECT_EQ(series.SeriesSourceOf(), nullptr);
    EXPECT_EQ(source.Series(), nullptr);
    EXPECT_FALSE(source.Active());
    EXPECT_EQ(series.DataSource(), &feeder);
    EXPECT_EQ(series.Count(), 1);
    // And the other way round.
    source.SetSeries(&series);
    EXPECT_EQ(series.DataSource(), nullptr);
    EXPECT_EQ(series.SeriesSourceOf(), &source);
    EXPECT_THAT(feeder.LinkedSeries(), ::testing::IsEmpty());
}

TEST(SeriesSource, WhicheverGoesFirstTheOtherLetsGo)
{
    LineSeries kept;
    {
        CountingSource source;
        source.SetSeries(&kept);
        source.Open();
    }
    EXPECT_EQ(kept.SeriesSourceOf(), nullptr);
    EXPECT_EQ(kept.Count(), 3) << "a source that goes takes no points with it";

    CountingSource source;
    {
        LineSeries gone;
        source.SetSeries(&gone);
        source.Open();
    }
    EXPECT_EQ(source.Series(), nullptr);
    source.Close();
    source.Open();
    EXPECT_EQ(source.loads, 1) << "nothing to load into";

    // Binding another series closes the source and unbinds the first.
    LineSeries first, second;
    source.SetSeries(&first);
    source.Open();
    source.SetSeries(&second);
    EXPECT_FALSE(source.Active());
    EXPECT_EQ(first.SeriesSourceOf(), nullptr);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.SeriesSourceOf(), &source);
    EXPECT_THAT(SeriesSourceClasses(), ::testing::IsEmpty());
}

TEST(Series, DependentsRefreshOnceAfterAnUpdate)
{
    Chart chart;
    LineSeries source, dependent;
    chart.AddSeries(source);
    chart.AddSeries(dependent);
    dependent.SetDataSource(&source);
    int refills = 0;
    dependent.OnClearValues = [&](ChartSeries&) { ++refills; };
    source.BeginUpdate();
    for (int i = 0; i < 1000; ++i)
        source.AddXY(i, i);
    source.EndUpdate();
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(dependent.Count(), 1000);
    source.AddXY(2000, 1);
    EXPECT_EQ(dependent.Count(), 1001);
    EXPECT_EQ(support::ErrorOf([&] { dependent.SetDataSource(&dependent); }), "No valid DataSource: ");
}

TEST(Series, CircularSourcesAreFoundThroughEverySource)
{
    Chart chart;
    LineSeries a, b, c;
    for (LineSeries* s : {&a, &b, &c})
        chart.AddSeries(*s);
    a.AddDataSource(&c);
    a.AddDataSource(&b);
    EXPECT_EQ(support::ErrorOf([&] { b.SetDataSource(&a); }), "Circular Series dependences are not allowed");
    EXPECT_EQ(b.DataSource(), nullptr);
}

TEST(Series, WhicheverDiesFirstLetsGo)
{
    auto series = std::make_unique<LineSeries>();
    {
        Chart chart;
        chart.AddSeries(*series);
        EXPECT_EQ(series->ParentChart(), &chart);
    }
    EXPECT_EQ(series->ParentChart(), nullptr);
    Chart chart;
    LineSeries source;
    chart.AddSeries(source);
    chart.AddSeries(*series);
    series->SetDataSource(&source);
    chart.RemoveSeries(*series);
    chart.AddSeries(*series);
    source.AddXY(1, 1);
    EXPECT_EQ(series->Count(), 1);
    series.reset();
    EXPECT_EQ(chart.SeriesCount(), 1);
    EXPECT_TRUE(source.LinkedSeries().empty());
    // A dependent whose source dies drops it and refills from what is left.
    auto dying = std::make_unique<LineSeries>();
    LineSeries dependent;
    chart.AddSeries(*dying);
    chart.AddSeries(dependent);
    dying->AddXY(0, 0);
    dependent.SetDataSource(dying.get());
    EXPECT_EQ(dependent.Count(), 1);
    dying.reset();
    EXPECT_EQ(dependent.DataSource(), nullptr);
    // The chart's own series go with it.
    auto owner = std::make_unique<Chart>();
    owner->AddSeries(std::make_unique<PointSeries>());
    EXPECT_EQ(owner->SeriesCount(), 1);
    owner.reset();
}

TEST(Series, MarkAndLegendTexts)
{
    Chart chart;
    LineSeries series;
    chart.AddSeries(series);
    series.AddXY(1, 0, "a");
    series.AddXY(2, 0);
    EXPECT_EQ(series.MarkText(1), "0");
    series.Marks().SetStyle(SeriesMarksStyle::smsPercent);
    EXPECT_EQ(series.MarkText(0), "100 %");
    series.Marks().SetStyle(SeriesMarksStyle::smsLabelValue);
    EXPECT_EQ(series.MarkText(0), "a 0");
    series.Marks().SetMultiLine(true);
    EXPECT_EQ(series.MarkText(0), QString("a") + LineSeparator + "0");
    EXPECT_EQ(series.LegendString(0, LegendTextStyle::ltsRightValue), QString("a") + ColumnSeparator + "0");
    EXPECT_EQ(series.LegendString(1, LegendTextStyle::ltsRightValue), "0");
    EXPECT_EQ(SeriesTitleOrName(series), "Series 0");
}

TEST(Series, VisibleRangeOfOrderedPoints)
{
    Chart chart;
    chart.SetView3D(false);
    LineSeries series;
    chart.AddSeries(series);
    for (int i = 0; i < 10; ++i)
        series.AddXY(i, i);
    chart.BottomAxis().SetRange(2.5, 6.5);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    series.keepEdgePoints = false;
    series.CalcVisibleRange();
    EXPECT_EQ(series.FirstVisibleIndex(), 3);
    EXPECT_EQ(series.LastVisibleIndex(), 6);
    series.keepEdgePoints = true;
    series.CalcVisibleRange();
    EXPECT_EQ(series.LastVisibleIndex(), 7);
    // A click after the points went away reads nothing stale.
    series.Clear();
    EXPECT_EQ(series.PointAt(chart.chartXCenter, chart.chartYCenter), -1);
}

TEST(LineDrawing, NullPointsBreakTheLineAndMarkersCoverIt)
{
    Chart chart;
    testing::Plain(chart);
    LineSeries series;
    chart.AddSeries(series);
    series.XValues().SetOrder(ChartListOrder::loNone);
    series.AddXY(0, 0);
    series.AddXY(1, 1);
    series.AddNullXY(2, 2);
    series.AddXY(3, 1);
    series.AddXY(4, 0);
    series.AddXY(5, std::numeric_limits<double>::quiet_NaN());
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    std::size_t seriesLines = 0;
    for (const Drawn& d : canvas.drawn)
        seriesLines += d.kind == Drawn::Line && d.pen.color == series.SeriesColor();
    EXPECT_EQ(seriesLines, 2u);
    series.Pointer().SetVisible(true);
    canvas.drawn.clear();
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(canvas.Count(Drawn::Fill), 1u + 4u) << "the panel and four markers, none at the null point";
}

TEST(LineDrawing, TheFirstVisibleSegmentStartsAtTheEdge)
{
    Chart chart;
    testing::Plain(chart);
    LineSeries series;
    chart.AddSeries(series);
    for (int i = 0; i <= 10; ++i)
        series.AddXY(i, i);
    chart.BottomAxis().SetRange(4.5, 8);
    chart.LeftAxis().SetRange(0, 10);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    const Drawn* first = nullptr;
    for (const Drawn& d : canvas.drawn) {
        if (d.kind == Drawn::Line && d.pen.color == series.SeriesColor()) {
            first = &d;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->points[0].x(), chart.chartRect.left);
    EXPECT_EQ(first->points[0].y(), chart.LeftAxis().ValueToPixelY(4.5));
}

TEST(Series, AssignTakesSettingsAndPoints)
{
    AreaSeries area;
    area.SetUseYOrigin(true);
    area.SetYOrigin(2);
    area.Pointer().SetVisible(true);
    area.AddXY(1, 5, "a");
    area.AddXY(2, 6);
    LineSeries line;
    line.Assign(area);
    EXPECT_EQ(line.Count(), 2);
    EXPECT_EQ(line.PointLabel(0), "a");
    EXPECT_TRUE(line.DrawLine());
    EXPECT_FALSE(line.DrawArea());
    EXPECT_FALSE(line.Pointer().Visible());
    AreaSeries copy;
    copy.Assign(area);
    EXPECT_TRUE(copy.UseYOrigin());
    EXPECT_EQ(copy.YOrigin(), 2);
    PointSeries points;
    points.Assign(line);
    EXPECT_TRUE(points.Pointer().Visible());
    EXPECT_FALSE(points.clickableLine);
}

TEST(Series, SampleValues)
{
    Chart chart;
    LineSeries series;
    chart.AddSeries(series);
    EXPECT_EQ(support::ErrorOf([&] { series.FillSampleValues(-1); }), "FillSampleValues NumValues must be > 0");
    series.FillSampleValues(0);
    EXPECT_EQ(series.Count(), 25);
    series.PrepareForGallery(true);
    EXPECT_EQ(series.Count(), 4);
    EXPECT_EQ(series.SeriesColor(), clRed);
}

TEST(Registry, OneEntryPerPair)
{
    SeriesTypes::Instance().Clear();
    RegisterLineFamily();
    RegisterLineFamily();
    EXPECT_EQ(SeriesTypes::Instance().Items().size(), 4u);
    AreaSeries area;
    EXPECT_EQ(GetSeriesDescription(area), "Area");
    SeriesTypes::Instance().Clear();
    EXPECT_EQ(GetSeriesDescription(area), "TAreaSeries");
    EXPECT_TRUE(HorizLineSeries().SameClass(LineSeries()));
    EXPECT_FALSE(PointSeries().SameClass(LineSeries()));
}

} // namespace
} // namespace chart
