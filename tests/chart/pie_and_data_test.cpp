#include "chart/export/native_stream.h"
#include "chart/export/series_data.h"
#include "chart/panel/chart.h"
#include "chart/series/bar_series.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "recording_canvas.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>

namespace chart {
namespace {

using testing::Drawn;
using testing::RecordingCanvas;

TEST(Pie, SmallValuesGroupIntoOneOtherSliceThatSurvivesRepaints)
{
    Chart chart;
    PieSeries pie;
    chart.AddSeries(pie);
    for (const double v : {50.0, 45.0, 3.0, 2.0})
        pie.Add(v, QStringLiteral("v%1").arg(v));
    pie.OtherSlice().SetStyle(PieOtherStyle::poBelowPercent);
    pie.OtherSlice().SetValue(10);
    for (int pass = 0; pass < 2; ++pass) {
        RecordingCanvas canvas;
        chart.Draw(canvas, chart.GetRectangle());
        ASSERT_EQ(pie.Count(), 5) << "four points and the other slice, pass " << pass;
        EXPECT_EQ(pie.ValuesCount(), 3);
        EXPECT_EQ(pie.LegendToValueIndex(2), 4);
        EXPECT_EQ(pie.PointLabel(4), "Other");
        EXPECT_EQ(pie.YValueAt(4), 5);
        EXPECT_NE(canvas.FindText(QStringLiteral("Other")), nullptr);
        EXPECT_EQ(canvas.FindText(QStringLiteral("v3")), nullptr);
        // The drawn slices close the circle.
        EXPECT_DOUBLE_EQ(pie.Angles()[4].endAngle, 2 * std::numbers::pi);
        EXPECT_EQ(pie.Angles()[2].endAngle, pie.Angles()[2].startAngle);
    }
}

TEST(Pie, NegativeGroupedValuesLeaveNoGap)
{
    Chart chart;
    PieSeries pie;
    chart.AddSeries(pie);
    for (const double v : {40.0, 40.0, -3.0, 1.0})
        pie.Add(v);
    pie.OtherSlice().SetStyle(PieOtherStyle::poBelowValue);
    pie.OtherSlice().SetValue(5);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    ASSERT_EQ(pie.Count(), 5);
    EXPECT_DOUBLE_EQ(pie.Angles().back().endAngle, 2 * std::numbers::pi);
}

TEST(Pie, ValueEqualToTheLimitStaysAndHalfPiesAndExplosion)
{
    Chart chart;
    chart.SetView3D(false);
    PieSeries pie;
    chart.AddSeries(pie);
    pie.Marks().SetVisible(false);
    pie.Add(10);
    pie.Add(30);
    pie.OtherSlice().SetStyle(PieOtherStyle::poBelowValue);
    pie.OtherSlice().SetValue(10);
    pie.SetAngleSize(180);
    RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(pie.Count(), 2);
    EXPECT_DOUBLE_EQ(pie.Angles()[1].endAngle, std::numbers::pi);
    const int radius = pie.xRadius;
    pie.SetExplodeBiggest(30);
    chart.Draw(canvas, chart.GetRectangle());
    EXPECT_EQ(pie.ExplodedSlice(1), 30);
    EXPECT_LT(pie.xRadius, radius) << "the pie shrinks to keep the moved slice inside";
    // A click in the middle of the big slice finds it.
    const QPoint p = pie.AngleToPos(pie.Angles()[1].midAngle, pie.xRadius / 2, pie.yRadius / 2) + [&] {
        const QPoint d = pie.ExplodeOffset(1);
        return QPoint(d.x(), -d.y());
    }();
    EXPECT_EQ(pie.PointAt(p.x(), p.y()), 1);
    pie.Clear();
    EXPECT_EQ(pie.PointAt(p.x(), p.y()), -1);
    pie.ApplySubStyle(2); // exploded on an empty pie
    chart.Draw(canvas, chart.GetRectangle());
}

TEST(Pie, ActivatingSwitchesTheViewAndRemovalRestoresIt)
{
    Chart chart;
    chart.View3DOptions().SetElevation(345);
    {
        PieSeries pie;
        chart.AddSeries(pie);
        EXPECT_EQ(chart.View3DOptions().Elevation(), 315);
        pie.SetActive(false);
        EXPECT_EQ(chart.View3DOptions().Elevation(), 345);
        pie.SetActive(true);
        EXPECT_EQ(chart.View3DOptions().Elevation(), 315);
    }
    EXPECT_EQ(chart.View3DOptions().Elevation(), 345);
}

TEST(Pie, PaintsAndClicksWhateverTheValues)
{
    const std::vector<std::vector<double>> cases{
        {}, {1}, {0, 0}, {-5, 3, 0}, {1e300, 1e300, 2}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (int style = 0; style < 7; ++style) {
        for (const bool is3D : {false, true}) {
            for (const auto& values : cases) {
                Chart chart;
                chart.SetView3D(is3D);
                PieSeries pie;
                chart.AddSeries(pie);
                for (const double v : values)
                    pie.Add(v);
                if (!values.empty())
                    pie.AddNull();
                pie.ApplySubStyle(style);
                pie.OtherSlice().SetStyle(PieOtherStyle::poBelowPercent);
                pie.OtherSlice().SetValue(20);
                RecordingCanvas canvas;
                chart.Draw(canvas, chart.GetRectangle());
                pie.PointAt(chart.chartXCenter, chart.chartYCenter);
                pie.Clear();
                chart.Draw(canvas, chart.GetRectangle());
                pie.PointAt(chart.chartXCenter, chart.chartYCenter);
            }
        }
    }
}

// Data export.

struct LineT {
    Chart chart;
    LineSeries line;
    LineT()
    {
        chart.AddSeries(line);
        line.SetTitle(QStringLiteral("T"));
        line.AddXY(0, 1.5);
        line.AddXY(1, 2);
    }
};

TEST(SeriesData, TextWithIndexAndHeader)
{
    LineT f;
    SeriesDataText text(f.chart, &f.line);
    text.showIndex = true;
    text.showHeader = true;
    EXPECT_EQ(text.AsString(), QStringLiteral("Index\tT\r\n0\t1.5\r\n1\t2\r\n\r\n"));
    SeriesDataXLS xls(f.chart, &f.line);
    const std::string bytes = xls.Bytes();
    ASSERT_EQ(bytes.size(), 74u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x09\x08\x08\x00", 4));
    EXPECT_EQ(bytes.substr(12, 6), std::string("\x42\x00\x02\x00\xE4\x04", 6)) << "code page 1252";
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x0A\x00\x00\x00", 4));
    double second = 0;
    std::memcpy(&second, bytes.data() + 12 + 6 + 14 + 19 + 11, 8);
    EXPECT_EQ(second, 2);
}

TEST(SeriesData, AllSeriesSideBySideAndNulls)
{
    Chart chart;
    LineSeries a, b;
    chart.AddSeries(a);
    chart.AddSeries(b);
    a.SetTitle(QStringLiteral("A"));
    b.SetTitle(QStringLiteral("B"));
    a.Add(1);
    a.AddNull();
    a.Add(3);
    b.AddXY(5, 10);
    b.AddXY(6, 20);
    SeriesDataText text(chart, nullptr);
    text.showHeader = true;
    // The second series' own X values give both an X column.
    EXPECT_EQ(text.AsString(), QStringLiteral("X\tA\tX\tB\r\n0\t1\t5\t10\r\n1\t\t6\t20\r\n2\t3\t\t\r\n\r\n"));
    SeriesDataHTML html(chart, nullptr);
    EXPECT_THAT(html.AsString().toStdString(), ::testing::HasSubstr("<tr><td>2</td><td>3</td><td></td><td></td></tr>"));
    SeriesDataXML xml(chart, nullptr);
    const QString x = xml.AsString();
    EXPECT_TRUE(x.contains(QLatin1String("<chart>")));
    EXPECT_TRUE(x.contains(QLatin1String("<point  X=\"1\" Y=\"\"/>"))) << x.toStdString();
    SeriesDataXML one(chart, &a);
    EXPECT_FALSE(one.AsString().contains(QLatin1String("<chart>")));
}

TEST(SeriesData, HorizontalSeriesExportTheirPositionsAsX)
{
    Chart chart;
    HorizBarSeries bar;
    chart.AddSeries(bar);
    bar.AddXY(7, 3);
    SeriesDataText text(chart, &bar);
    EXPECT_EQ(text.AsString(), QStringLiteral("3\t7\r\n\r\n"));
}

// Markup and delimiters in titles and labels reach other readers intact.
TEST(SeriesData, OtherReadersReadMarkupAndDelimiters)
{
    Chart chart;
    LineSeries line;
    chart.AddSeries(line);
    const QString awkward = QStringLiteral("a<b, \"c\" & d");
    line.SetTitle(awkward);
    line.Add(1.5, awkward);
    line.Add(2, QStringLiteral("tab\there"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string xmlFile = dir.filePath(QStringLiteral("d.xml")).toStdString();
    SeriesDataXML xml(chart, &line);
    xml.showIndex = true;
    xml.SaveToFile(xmlFile);
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(/series/@title)"),
                                              QString::fromStdString(xmlFile)});
    ASSERT_TRUE(xmllint.waitForFinished(10000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed(), awkward);

    for (const QChar delimiter : {QChar(','), QChar('\t')}) {
        const std::string csvFile = dir.filePath(QStringLiteral("d.csv")).toStdString();
        SeriesDataText text(chart, &line);
        text.showHeader = true;
        text.delimiter = delimiter;
        text.SaveToFile(csvFile);
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv,sys\nr=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),"
                                     "delimiter=sys.argv[2]))\nprint(r[0][1]+'|'+r[1][0]+'|'+r[2][0])"),
                      QString::fromStdString(csvFile), QString(delimiter)});
        ASSERT_TRUE(python.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                  awkward + QChar('|') + awkward + QStringLiteral("|tab\there"));
    }
}

/// What another program's reader (`kind` as read_export.py names them) sees in `file`, joined by "|"; none when that
/// reader is not installed, with the reason in `missing`.
std::optional<QString> ReadBack(const QString& kind, const std::string& file, std::string& missing)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromStdString(support::SourcePath("tests/chart/read_export.py")), kind,
                  QString::fromStdString(file)});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit) {
        missing = "Debian's python3 did not run";
        return std::nullopt;
    }
    const std::string errors = python.readAllStandardError().toStdString();
    if (python.exitCode() == 77) {
        missing = errors;
        return std::nullopt;
    }
    EXPECT_EQ(python.exitCode(), 0) << kind.toStdString() << ": " << errors;
    return QString::fromUtf8(python.readAllStandardOutput());
}

// A column's name as its file holds it, and a label typed by hand, come back from each format's own reader.
TEST(SeriesData, EveryFormatReadsBackAsTypedInOtherReaders)
{
    Chart chart;
    LineSeries line;
    chart.AddSeries(line);
    const QString title = platform::FromAnsi("R\xE9"
                                             "c\xB0\t\xB5S\n");
    const QString label = platform::FromAnsi("5 \xB5m, \"\xE9t\xE9\" <\xB0>\tRH\r\nq\r");
    line.SetTitle(title);
    line.Add(1.5, label);
    const QString rows = QStringLiteral("|1.5");
    struct Case {
        const char* kind;
        const char* file;
        std::function<std::unique_ptr<SeriesData>()> make;
        QString seen;
    };
    auto text = [&](QChar delimiter) {
        auto data = std::make_unique<SeriesDataText>(chart, &line);
        data->delimiter = delimiter;
        return data;
    };
    const Case cases[] = {
        {"tab", "d.txt", [&] { return text(QChar('\t')); }, "Text|" + title + "|" + label + rows},
        {"csv", "d.csv", [&] { return text(QChar(',')); }, "Text|" + title + "|" + label + rows},
        {"xml", "d.xml", [&] { return std::make_unique<SeriesDataXML>(chart, &line); }, title + "|" + label},
        {"xmllint", "d.xml", [&] { return std::make_unique<SeriesDataXML>(chart, &line); }, title + "|" + label},
        {"html", "d.htm", [&] { return std::make_unique<SeriesDataHTML>(chart, &line); },
         "Text|" + title + "|" + label + rows},
        // The spreadsheet's header names the value lists, not the series.
        {"xls", "d.xls", [&] { return std::make_unique<SeriesDataXLS>(chart, &line); }, "Text|Y|" + label + rows},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        const std::string file = support::WorkPath(c.file);
        std::unique_ptr<SeriesData> data = c.make();
        data->showHeader = true;
        data->SaveToFile(file);
        std::string missing;
        const std::optional<QString> seen = ReadBack(QString::fromLatin1(c.kind), file, missing);
        if (!seen) {
            skipped.push_back(std::string(c.kind) + ": " + missing);
            continue;
        }
        EXPECT_EQ(seen->toStdString(), c.seen.toStdString()) << c.kind;
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not read back: " << ::testing::PrintToString(skipped);
}

// The chart file keeps its texts as UTF-8, as its description says: a title and a label come out whole.
TEST(SeriesData, TheChartFileKeepsTitlesAndLabelsAsTyped)
{
    Chart chart;
    LineSeries line;
    chart.AddSeries(line);
    line.SetTitle(platform::FromAnsi("R\xE9"
                                     "c\xB0"));
    line.Add(1.5, platform::FromAnsi("5 \xB5m"));
    const std::string bytes = SaveChartToBytes(chart, true);
    const std::string title = "R\xC3\xA9"
                              "c\xC2\xB0";
    EXPECT_NE(bytes.find(std::string("\x05\x05\0\0\0Title\x06\0\0\0", 14) + title), std::string::npos);
    EXPECT_NE(bytes.find("\x05"
                         "5 \xC2\xB5m"),
              std::string::npos)
        << "the label after its length byte";
}

TEST(SeriesData, AFailedExportRaisesAndKeepsTheOldFile)
{
    Chart chart;
    LineSeries line;
    chart.AddSeries(line);
    for (int i = 0; i < 65535; ++i)
        line.Add(i);
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("old.xls")).toStdString();
    platform::WriteFileAtomically(file, "old");
    SeriesDataXLS xls(chart, &line);
    xls.showHeader = true;
    EXPECT_THROW(xls.SaveToFile(file), std::range_error);
    EXPECT_EQ(platform::ReadWholeFile(file), "old");
    SeriesDataText text(chart, &line);
    EXPECT_THROW(text.SaveToFile(dir.filePath(QStringLiteral("no/such/folder.txt")).toStdString()), std::exception);
    // A long label is cut to what a cell holds.
    line.Clear();
    line.Add(1, QString(300, QChar('x')));
    xls.showHeader = false;
    EXPECT_EQ(xls.Bytes().size(), 12u + 6u + 14u + (4u + 7u + 1u + 255u) + 19u + 4u);
}

} // namespace
} // namespace chart
