// Draws every series type and sub-style, flat and in 3D, onto one sheet for a look by eye. It runs only when
// CHART_PICTURES names a folder for the picture.
#include "chart/canvas/painter_canvas.h"
#include "chart/panel/chart.h"
#include "chart/series/bar_series.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/gantt_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/shape_series.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <functional>

namespace chart {
namespace {

struct Kind {
    const char* name;
    const SeriesDescriptor* type;
    int styles;
    std::function<void(ChartSeries&, int)> apply;
};

TEST(SeriesSheet, EveryTypeAndSubStyle)
{
    const char* folder = std::getenv("CHART_PICTURES");
    if (!folder)
        GTEST_SKIP();
    const std::vector<Kind> kinds{
        {"Bar", &BarSeries::Descriptor(), 9,
         [](ChartSeries& s, int i) { static_cast<BarSeries&>(s).ApplySubStyle(i); }},
        {"Horiz. Bar", &HorizBarSeries::Descriptor(), 9,
         [](ChartSeries& s, int i) { static_cast<HorizBarSeries&>(s).ApplySubStyle(i); }},
        {"Pie", &PieSeries::Descriptor(), 7,
         [](ChartSeries& s, int i) { static_cast<PieSeries&>(s).ApplySubStyle(i); }},
        {"Fast Line", &FastLineSeries::Descriptor(), 3,
         [](ChartSeries& s, int i) { static_cast<FastLineSeries&>(s).ApplySubStyle(i); }},
        {"Shape", &ChartShape::Descriptor(), 15,
         [](ChartSeries& s, int i) {
             auto& shape = static_cast<ChartShape&>(s);
             shape.ApplySubStyle(i);
             shape.SetText({QStringLiteral("abc")});
         }},
        {"Gantt", &GanttSeries::Descriptor(), 1, [](ChartSeries&, int) {}},
        {"Arrow", &ArrowSeries::Descriptor(), 12,
         [](ChartSeries& s, int i) { static_cast<ArrowSeries&>(s).ApplySubStyle(i); }},
        {"Bubble", &BubbleSeries::Descriptor(), 1, [](ChartSeries&, int) {}},
    };
    constexpr int cellW = 220, cellH = 160, columns = 9;
    int rows = 0;
    for (const Kind& k : kinds)
        rows += 2 * ((k.styles + columns - 1) / columns);
    QImage sheet(cellW * columns, cellH * rows, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int row = 0;
    for (const Kind& k : kinds) {
        for (const bool is3D : {false, true}) {
            for (int style = 0; style < k.styles; ++style) {
                Chart chart;
                chart.SetView3D(is3D);
                chart.SetSize(cellW, cellH);
                chart.Legend().SetVisible(false);
                auto owned = k.type->create();
                ChartSeries& s = chart.AddSeries(std::move(owned));
                s.FillSampleValues(k.type == &PieSeries::Descriptor() ? 6 : 8);
                k.apply(s, style);
                chart.Title().SetText({QStringLiteral("%1 %2%3").arg(k.name).arg(style).arg(is3D ? " 3D" : "")});
                QImage cell(cellW, cellH, QImage::Format_RGB32);
                QPainter cellPainter(&cell);
                PainterCanvas canvas(cellPainter);
                chart.Draw(canvas, chart.GetRectangle());
                cellPainter.end();
                painter.drawImage((style % columns) * cellW, (row + style / columns) * cellH, cell);
            }
            row += (k.styles + columns - 1) / columns;
        }
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QString("%1/series-sheet.png").arg(folder)));
}

} // namespace
} // namespace chart
