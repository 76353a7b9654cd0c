#include "chart/chart_navigator.h"
#include "chart/series/line_series.h"

#include <QKeyEvent>
#include <QTest>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace chart {
namespace {

TEST(NavigatorLayout, SpreadsTheRestOverTheRow)
{
    struct Case {
        int width, height, count;
        bool aligned, framed;
        int expectWidth, expectHeight;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {241, 25, 4, false, false, 240, 25, {60, 60, 60, 60}},
        {241, 25, 4, true, false, 241, 25, {60, 60, 61, 60}},
        {50, 10, 4, false, false, 80, 18, {20, 20, 20, 20}},
        {243, 25, 4, true, true, 243, 21, {61, 60, 61, 61}},
        {241, 25, 9, true, false, 241, 25, {27, 27, 26, 27, 27, 27, 26, 27, 27}},
    };
    for (const Case& c : cases) {
        const NavigatorLayout layout = FitNavigatorButtons(c.width, c.height, c.count, c.aligned, c.framed);
        EXPECT_EQ(layout.width, c.expectWidth) << c.width << " " << c.aligned;
        EXPECT_EQ(layout.height, c.expectHeight) << c.width;
        EXPECT_EQ(layout.widths, c.widths) << c.width << " " << c.count;
    }
}

struct PageNavigator : ::testing::Test {
    Chart chart;
    LineSeries series;
    ChartPageNavigator navigator;
    std::vector<ChartNavigateBtn> clicked;

    void SetUp() override
    {
        chart.AddSeries(series);
        for (int i = 0; i < 30; ++i)
            series.AddXY(i, i);
        navigator.OnButtonClicked = [this](ChartNavigateBtn index) { clicked.push_back(index); };
    }
    std::vector<bool> Enabled()
    {
        std::vector<bool> result;
        for (int i = 0; i < 4; ++i)
            result.push_back(navigator.Button(static_cast<ChartNavigateBtn>(i)).isEnabled());
        return result;
    }
};

TEST_F(PageNavigator, ShowsOnlyThePageButtonsAndFitsThemToTheWidth)
{
    navigator.show();
    navigator.resize(241, 25);
    EXPECT_EQ(navigator.width(), 240);
    for (int i = 0; i < NavigatorButtonCount; ++i)
        EXPECT_EQ(navigator.Button(static_cast<ChartNavigateBtn>(i)).isVisibleTo(&navigator), i < 4) << i;
    EXPECT_EQ(navigator.Button(ChartNavigateBtn::cnbLast).geometry(), QRect(180, 0, 60, 25));
    EXPECT_EQ(navigator.Button(ChartNavigateBtn::cnbNext).toolTip(), "Next");
}

TEST_F(PageNavigator, EnablesByThePageAndPagesTheChart)
{
    navigator.SetChart(&chart);
    EXPECT_THAT(Enabled(), ElementsAre(false, false, false, false)) << "one page without paging";

    chart.SetMaxPointsPerPage(10);
    navigator.EnableButtons();
    EXPECT_THAT(Enabled(), ElementsAre(false, false, true, true));

    navigator.OnButtonClicked = [this](ChartNavigateBtn index) {
        clicked.push_back(index);
        EXPECT_THAT(Enabled(), ElementsAre(true, true, false, false)) << "enabled before the event";
    };
    navigator.Button(ChartNavigateBtn::cnbLast).click();
    EXPECT_EQ(chart.Page(), 3);
    navigator.OnButtonClicked = {};
    navigator.Button(ChartNavigateBtn::cnbPrior).click();
    EXPECT_EQ(chart.Page(), 2);
    EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true));
    navigator.Button(ChartNavigateBtn::cnbFirst).click();
    EXPECT_EQ(chart.Page(), 1);
    navigator.Button(ChartNavigateBtn::cnbNext).click();
    EXPECT_EQ(chart.Page(), 2);

    // A page change from elsewhere reaches the buttons too.
    chart.SetPage(3);
    EXPECT_THAT(Enabled(), ElementsAre(true, true, false, false));
}

TEST_F(PageNavigator, KeepsTheChartsOwnListener)
{
    int pageChanges = 0;
    chart.OnPageChange = [&] { ++pageChanges; };
    chart.SetMaxPointsPerPage(10);
    navigator.SetChart(&chart);
    chart.SetPage(2);
    EXPECT_EQ(pageChanges, 1);
    EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true));
    navigator.SetChart(nullptr);
    EXPECT_THAT(Enabled(), ElementsAre(false, false, false, false));
    chart.SetPage(1);
    EXPECT_EQ(pageChanges, 2);
}

TEST_F(PageNavigator, NavigatorsOnOneChartMayGoInAnyOrder)
{
    chart.SetMaxPointsPerPage(10);
    navigator.SetChart(&chart);
    auto first = std::make_unique<ChartPageNavigator>();
    auto second = std::make_unique<ChartPageNavigator>();
    first->SetChart(&chart);
    second->SetChart(&chart);
    // Freed in the order they were hooked up, the later one must not call on the earlier one.
    first.reset();
    chart.SetPage(2);
    EXPECT_TRUE(second->Button(ChartNavigateBtn::cnbFirst).isEnabled());
    second.reset();
    chart.SetPage(3);
    series.RefreshSeries();
    EXPECT_THAT(Enabled(), ElementsAre(true, true, false, false)) << "the one left still hears the chart";
}

TEST_F(PageNavigator, ArrowsMoveTheFocusAndSpaceClicks)
{
    chart.SetMaxPointsPerPage(10);
    navigator.SetChart(&chart);
    navigator.setFocusPolicy(Qt::StrongFocus);
    EXPECT_EQ(navigator.FocusedButton(), 0);
    QTest::keyClick(&navigator, Qt::Key_Left);
    EXPECT_EQ(navigator.FocusedButton(), 0);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&navigator, Qt::Key_Right);
    EXPECT_EQ(navigator.FocusedButton(), 3) << "the hidden editing buttons are skipped";
    QTest::keyClick(&navigator, Qt::Key_Space);
    EXPECT_EQ(chart.Page(), 3);
    QTest::keyClick(&navigator, Qt::Key_Space);
    EXPECT_THAT(clicked, ElementsAre(ChartNavigateBtn::cnbLast)) << "a disabled button is not clicked";
    QTest::keyClick(&navigator, Qt::Key_Left);
    QTest::keyClick(&navigator, Qt::Key_Left);
    EXPECT_EQ(navigator.FocusedButton(), 1);
}

TEST(Navigator, CustomHintsReplaceOnlyWhatTheyName)
{
    CustomChartNavigator navigator;
    navigator.SetCustomHints({"", "Back", "", "End"});
    EXPECT_EQ(navigator.Button(ChartNavigateBtn::cnbFirst).toolTip(), "First");
    EXPECT_EQ(navigator.Button(ChartNavigateBtn::cnbPrior).toolTip(), "Back");
    EXPECT_EQ(navigator.Button(ChartNavigateBtn::cnbLast).toolTip(), "End");
    EXPECT_EQ(navigator.Button(ChartNavigateBtn::cnbCancel).toolTip(), "Cancel");
}

} // namespace
} // namespace chart
