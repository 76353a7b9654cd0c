#include "chart/grid/chart_grid.h"
#include "chart/grid/grid_navigator.h"
#include "chart/series/line_series.h"
#include "platform/date_time.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>

namespace chart {
namespace {

/// A chart with one line series of the given Y values at X 0, 1, 2 ... in a shown grid.
struct GridFixture {
    Chart chart;
    LineSeries line;
    ChartGrid grid;
    explicit GridFixture(std::initializer_list<double> values = {1.5, 2.5, 3.5})
    {
        chart.AddSeries(line);
        line.SetTitle("T");
        for (const double v : values)
            line.Add(v);
        grid.SetChart(&chart);
        grid.resize(400, 300);
        grid.show();
    }
    ChartGridModel& model() { return grid.Model(); }
    int yColumn() { return model().ColCount() - 1; }
    int pointRow(int index) { return model().HeaderRows() + index; }
    QLineEdit* editor() { return qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex())); }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = grid.EditorOpen() && editor() ? static_cast<QWidget*>(editor()) : &grid;
        QTest::keyClick(target, static_cast<Qt::Key>(k), modifiers);
        // The editor posts and closes through the event loop.
        QApplication::processEvents();
    }
};

TEST(ChartGrid, ColumnsFollowTheSeriesAndItsOwnXValues)
{
    GridFixture f;
    ChartGridModel& m = f.model();
    ASSERT_EQ(m.ColCount(), 3) << "index, labels, Y";
    EXPECT_EQ(m.RowCount(), 2 + 3);
    EXPECT_EQ(m.GetEditText(0, 1), "#");
    EXPECT_EQ(m.GetEditText(1, 1), "Text");
    EXPECT_EQ(m.GetEditText(2, 1), "Y");
    EXPECT_EQ(m.GetEditText(2, 0), "T") << "the series row names the series";
    EXPECT_EQ(m.GetEditText(0, f.pointRow(2)), "2");
    EXPECT_EQ(m.GetEditText(2, f.pointRow(1)), "2.5");

    Chart chart;
    LineSeries dated;
    chart.AddSeries(dated);
    dated.XValues().SetDateTime(true);
    dated.AddXY(platform::EncodeDate(2026, 3, 1), 1);
    dated.AddXY(platform::EncodeDate(2026, 3, 2), 2);
    ChartGrid grid;
    grid.SetChart(&chart);
    ASSERT_EQ(grid.Model().ColCount(), 4) << "index, labels, X, Y";
    EXPECT_EQ(grid.Model().GetEditText(2, 1), "X");
    EXPECT_EQ(grid.Model().SeriesAtColumn(2).list, &dated.XValues());
    EXPECT_EQ(grid.Model().SeriesAtColumn(3).list, &dated.YValues());

    grid.Model().SetShowColors(true);
    EXPECT_EQ(grid.Model().ColorsColumn(), 1);
    EXPECT_EQ(grid.Model().LabelsColumn(), 2);
    EXPECT_EQ(grid.Model().ColCount(), 5);
}

TEST(ChartGrid, EscapeAndAnUntouchedPostLeaveTheValueExact)
{
    GridFixture f({1234.56789, 2});
    f.grid.MoveTo(f.yColumn(), f.pointRow(0));
    EXPECT_EQ(f.model().GetEditText(f.yColumn(), f.pointRow(0)), "1,234.568");
    f.key(Qt::Key_F2);
    ASSERT_TRUE(f.grid.EditorOpen());
    QTest::keyClicks(f.editor(), "99");
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.grid.EditorOpen());
    EXPECT_EQ(f.line.YValueAt(0), 1234.56789);

    f.key(Qt::Key_F2);
    f.grid.StopEdit(false);
    EXPECT_EQ(f.line.YValueAt(0), 1234.56789) << "posting the shown text writes nothing";

    f.key(Qt::Key_F2);
    f.editor()->setText("17.25");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.line.YValueAt(0), 17.25);
}

TEST(ChartGrid, TextsThatAreNoNumberAreRefused)
{
    GridFixture f;
    ChartGridModel& m = f.model();
    for (const char* text : {"nan", "inf", "NAN", "-INF", "1e999", "abc", "1.5.2"}) {
        EXPECT_FALSE(m.SetEditText(f.yColumn(), f.pointRow(1), text)) << text;
        EXPECT_EQ(f.line.YValueAt(1), 2.5) << text;
    }
    EXPECT_TRUE(m.SetEditText(f.yColumn(), f.pointRow(1), " -4e2 "));
    EXPECT_EQ(f.line.YValueAt(1), -400);
}

TEST(ChartGrid, BlankMakesANullAndANumberBringsTheColourBack)
{
    GridFixture f;
    ChartGridModel& m = f.model();
    m.SetEditText(f.yColumn(), f.pointRow(1), "  ");
    EXPECT_TRUE(f.line.IsNull(1));
    EXPECT_EQ(m.GetEditText(f.yColumn(), f.pointRow(1)), "");
    m.SetEditText(f.yColumn(), f.pointRow(1), "8");
    EXPECT_FALSE(f.line.IsNull(1));
    EXPECT_EQ(f.line.ValueColor(1), f.line.SeriesColor());
    EXPECT_EQ(f.line.YValueAt(1), 8);
}

TEST(ChartGrid, DownAppendsANullPointAtTheEndAndUpTakesItBack)
{
    Chart chart;
    LineSeries dated;
    chart.AddSeries(dated);
    dated.XValues().SetDateTime(true);
    const double day = platform::EncodeDate(2026, 3, 1);
    dated.AddXY(day, 1);
    dated.AddXY(day + 1, 2);
    ChartGrid grid;
    grid.SetChart(&chart);
    grid.show();
    const int yCol = grid.Model().ColCount() - 1;
    grid.MoveTo(yCol, grid.Model().RowCount() - 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(dated.Count(), 3);
    EXPECT_EQ(dated.XValueAt(2), day + 2) << "after the last date, not at the front";
    EXPECT_TRUE(dated.IsNull(2));
    EXPECT_EQ(grid.Row(), grid.Model().RowCount() - 1);
    EXPECT_EQ(grid.Model().RowCount(), 2 + 3);

    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(dated.Count(), 2);
    EXPECT_EQ(grid.Model().RowCount(), 2 + 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(dated.Count(), 2) << "a real point is not taken back";

    // Typing into the next row appends there too, and does not overwrite the point at X = count.
    grid.Model().SetEditText(yCol, grid.Model().HeaderRows() + 2, "5");
    ASSERT_EQ(dated.Count(), 3);
    EXPECT_EQ(dated.XValueAt(2), day + 2);
    EXPECT_EQ(dated.YValueAt(1), 2);
}

TEST(ChartGrid, InsertAndDeleteRows)
{
    Chart chart;
    LineSeries a, b;
    chart.AddSeries(a);
    chart.AddSeries(b);
    ChartGrid grid;
    grid.SetChart(&chart);
    grid.show();
    const int headers = grid.Model().HeaderRows();
    grid.InsertRow();
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(grid.Model().RowCount(), headers + 1) << "the empty row takes the new points";
    grid.InsertRow();
    EXPECT_EQ(grid.Model().RowCount(), headers + 2);
    EXPECT_EQ(a.XValueAt(1), 1);

    a.Clear();
    b.Clear();
    for (const double v : {10.0, 20.0, 30.0})
        a.Add(v), b.Add(-v);
    grid.Refill();
    grid.MoveTo(2, headers + 1);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.YValueAt(1), 30);
    EXPECT_EQ(b.YValueAt(1), -30);
    EXPECT_EQ(a.XValueAt(1), 1) << "positions renumbered";
    EXPECT_EQ(grid.Model().RowCount(), headers + 2);
}

TEST(ChartGrid, SourcedSeriesAreReadOnly)
{
    Chart chart;
    LineSeries source, sourced;
    chart.AddSeries(source);
    chart.AddSeries(sourced);
    source.Add(3);
    sourced.SetDataSource(&source);
    ChartGrid grid;
    grid.SetChart(&chart);
    ChartGridModel& m = grid.Model();
    const int last = m.ColCount() - 1;
    ASSERT_EQ(m.SeriesAtColumn(last).series, &sourced);
    EXPECT_FALSE(m.flags(m.index(m.HeaderRows(), last)) & Qt::ItemIsEditable);
    m.SetEditText(last, m.HeaderRows(), "9");
    EXPECT_EQ(sourced.YValueAt(0), 3);
    m.InsertRow();
    EXPECT_EQ(source.Count(), 2);
    EXPECT_EQ(sourced.Count(), 2) << "the sourced series follows its source and takes no point of its own";
}

TEST(ChartGrid, ANavigatorFollowsTheRowAndTheEditor)
{
    GridFixture f;
    ChartGridNavigator nav;
    nav.SetGrid(&f.grid);
    auto on = [&](ChartNavigateBtn b) { return nav.Button(b).isEnabled(); };
    f.grid.MoveTo(f.yColumn(), f.pointRow(0));
    EXPECT_FALSE(on(ChartNavigateBtn::cnbFirst));
    EXPECT_TRUE(on(ChartNavigateBtn::cnbLast));
    EXPECT_TRUE(on(ChartNavigateBtn::cnbInsert));
    EXPECT_TRUE(on(ChartNavigateBtn::cnbDelete));
    EXPECT_FALSE(on(ChartNavigateBtn::cnbPost));
    nav.Click(ChartNavigateBtn::cnbLast);
    EXPECT_EQ(f.grid.Row(), f.pointRow(2));
    EXPECT_TRUE(on(ChartNavigateBtn::cnbPrior));
    EXPECT_FALSE(on(ChartNavigateBtn::cnbNext));
    nav.Click(ChartNavigateBtn::cnbEdit);
    ASSERT_TRUE(f.grid.EditorOpen());
    EXPECT_TRUE(on(ChartNavigateBtn::cnbPost));
    EXPECT_FALSE(on(ChartNavigateBtn::cnbInsert));
    f.editor()->setText("6");
    nav.Click(ChartNavigateBtn::cnbCancel);
    EXPECT_EQ(f.line.YValueAt(2), 3.5);
    nav.Click(ChartNavigateBtn::cnbEdit);
    f.editor()->setText("6");
    nav.Click(ChartNavigateBtn::cnbPost);
    EXPECT_EQ(f.line.YValueAt(2), 6);
    EXPECT_FALSE(on(ChartNavigateBtn::cnbPost));
}

TEST(ChartGrid, DoubleClickingAColourCellAsksForTheColour)
{
    GridFixture f;
    support::ScriptedDialogs dialogs;
    f.model().SetShowColors(true);
    const int colorCol = f.model().ColorsColumn();
    const QRect cell = f.grid.visualRect(f.model().index(f.pointRow(1), colorCol));
    dialogs.colors.push_back(std::nullopt);
    QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.line.OwnColor(1), clAutoColor) << "cancelled";
    EXPECT_EQ(f.model().CellColor(f.pointRow(1)), clNone);
    dialogs.colors.push_back(QColor(0, 255, 0));
    QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.line.OwnColor(1), clLime);
    EXPECT_EQ(f.model().CellColor(f.pointRow(1)), clLime);
    EXPECT_EQ(dialogs.colors.size(), 0u);
}

// A grid with colours, two series and a navigator, for a look by eye; it runs only when CHART_PICTURES names a folder.
TEST(ChartGrid, HeaderRowsStayWhileThePointRowsScroll)
{
    std::initializer_list<double> many = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                          15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                          29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
    GridFixture f(many);
    LineSeries wide;
    wide.SetTitle("W");
    f.chart.AddSeries(wide);
    wide.Add(1);
    f.grid.resize(120, 160);
    QApplication::processEvents();
    const QTableView& fixed = f.grid.FixedRows();
    ASSERT_TRUE(fixed.isVisible());
    EXPECT_EQ(fixed.geometry().bottom() + 1, f.grid.viewport()->geometry().top()) << "the header sits on the rows";
    EXPECT_EQ(fixed.height(), 2 * 20);

    f.grid.verticalScrollBar()->setValue(f.grid.verticalScrollBar()->maximum());
    f.grid.horizontalScrollBar()->setValue(f.grid.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(f.grid.verticalScrollBar()->value(), 0);
    ASSERT_GT(f.grid.horizontalScrollBar()->value(), 0);
    // The header still shows its two rows from the top, over the same columns as the points.
    EXPECT_EQ(fixed.rowViewportPosition(0), 0);
    EXPECT_EQ(fixed.rowViewportPosition(1), 20);
    for (int c = 0; c < f.model().ColCount(); ++c)
        EXPECT_EQ(fixed.columnViewportPosition(c), f.grid.columnViewportPosition(c)) << c;
    // What the grid itself shows at its top is a point row, never a header row again.
    const QModelIndex top = f.grid.indexAt(QPoint(5, 2));
    ASSERT_TRUE(top.isValid());
    EXPECT_GE(top.row(), f.model().HeaderRows());
    EXPECT_EQ(f.grid.indexAt(QPoint(5, f.grid.viewport()->height() - 2)).row(), f.model().RowCount() - 1);

    // One header row: the header shrinks with it.
    f.model().SetTwoHeaderRows(false);
    QApplication::processEvents();
    EXPECT_EQ(fixed.height(), 20);
    EXPECT_EQ(f.grid.viewport()->geometry().top(), fixed.geometry().bottom() + 1);
    EXPECT_FALSE(f.grid.isRowHidden(1)) << "row 1 is the first point now";
    EXPECT_TRUE(f.grid.isRowHidden(0));
}

TEST(ChartGrid, ColumnsStartWideEnoughForTheirTextsAndTheUserWidensThem)
{
    GridFixture f;
    LineSeries times;
    times.SetTitle("A series with a long title");
    times.XValues().SetDateTime(true);
    f.chart.AddSeries(times);
    times.AddXY(platform::EncodeDate(2024, 3, 1) + 0.5, 1);
    times.AddXY(platform::EncodeDate(2024, 12, 31) + 0.75, 2);
    f.grid.Refill(); // and counts its own X values now
    QApplication::processEvents();
    const int x = 3; // times' X column: after the index, the labels and the first series' Y
    ASSERT_EQ(f.model().GetEditText(x, f.pointRow(1)).toStdString(), "31/12/2024 18:00:00");
    const QFontMetrics metrics = f.grid.fontMetrics();
    for (int c = 0; c < f.model().ColCount(); ++c) {
        for (int r = 0; r < f.model().RowCount(); ++r) {
            const QString text = f.model().GetEditText(c, r);
            // The series' title sits after its legend symbol.
            const int room = f.grid.columnWidth(c) - (r == 0 && !text.isEmpty() ? 18 : 0);
            EXPECT_GT(room, metrics.horizontalAdvance(text)) << c << ", " << r << ": " << text.toStdString();
        }
        EXPECT_EQ(f.grid.FixedRows().columnWidth(c), f.grid.columnWidth(c)) << c;
    }

    // A drag on the line at the right of a column in the header widens it, in the header and the points alike.
    QWidget* header = f.grid.FixedRows().viewport();
    const int first = f.grid.columnWidth(1);
    const int edge = f.grid.FixedRows().columnViewportPosition(1) + first;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, 10));
    QTest::mouseMove(header, QPoint(edge + 25, 12));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(edge + 25, 12));
    EXPECT_EQ(f.grid.columnWidth(1), first + 25);
    EXPECT_EQ(f.grid.FixedRows().columnWidth(1), first + 25);
    EXPECT_EQ(f.grid.FixedRows().columnViewportPosition(2), f.grid.columnViewportPosition(2));
    // A press away from an edge drags nothing.
    const int second = f.grid.columnWidth(2);
    const int middle = f.grid.FixedRows().columnViewportPosition(2) + second / 2;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(middle, 10));
    QTest::mouseMove(header, QPoint(middle + 30, 10));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(middle + 30, 10));
    EXPECT_EQ(f.grid.columnWidth(2), second);
    // The width the user chose stays when the grid refills with the same columns.
    times.AddXY(platform::EncodeDate(2025, 1, 1), 3);
    f.grid.Refill();
    EXPECT_EQ(f.grid.columnWidth(1), first + 25);
}

TEST(ChartGrid, Picture)
{
    const char* folder = std::getenv("CHART_PICTURES");
    if (!folder)
        GTEST_SKIP();
    GridFixture f;
    LineSeries second;
    second.SetTitle("Second series");
    f.chart.AddSeries(second);
    second.AddXY(0, 7, "first", clRed);
    second.AddXY(5, 8.125, "second");
    f.line.SetValueColor(1, clLime);
    f.model().SetShowColors(true);
    f.grid.Refill();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    f.grid.setParent(&window);
    layout->addWidget(&f.grid);
    ChartGridNavigator nav(&window);
    nav.SetAligned(true);
    nav.SetGrid(&f.grid);
    layout->addWidget(&nav);
    window.resize(460, 240);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QString("%1/grid.png").arg(folder)));
    f.grid.setParent(nullptr);
}

} // namespace
} // namespace chart
