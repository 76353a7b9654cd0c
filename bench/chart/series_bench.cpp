#include "chart/canvas/painter_canvas.h"
#include "chart/export/series_data.h"
#include "chart/panel/chart.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/functions.h"
#include "chart/series/line_series.h"
#include "figures.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace chart;

FIGURES(FastLineMillion)
{
    constexpr int Points = 1'000'000;
    Chart chart;
    chart.SetView3D(false);
    chart.SetSize(1200, 700);
    FastLineSeries line;
    chart.AddSeries(line);
    line.BeginUpdate();
    for (int i = 0; i < Points; ++i)
        line.AddXY(i, std::sin(i / 5000.0) + (i % 7) * 0.01);
    line.EndUpdate();
    QImage image(1200, 700, QImage::Format_RGB32);
    auto frame = [&] {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        chart.Draw(canvas, chart.GetRectangle());
    };
    frame();
    const double full = bench::MedianSeconds(frame, 3);
    line.SetActive(false);
    chart.BottomAxis().SetRange(0, Points - 1);
    chart.LeftAxis().SetRange(line.LowestY(), line.HighestY());
    const double empty = bench::MedianSeconds(frame, 3);
    line.SetActive(true);
    frame();
    std::vector<QPoint> p;
    p.reserve(Points);
    for (int i = 0; i < Points; ++i)
        p.emplace_back(line.PointX(i), line.PointY(i));
    const double bare = bench::MedianSeconds(
        [&] {
            QPainter painter(&image);
            painter.setPen(QPen(Qt::red, 1));
            for (int i = 1; i < Points; ++i)
                painter.drawLine(p[i - 1], p[i]);
        },
        3);
    bench::Report({"A fast line of 1,000,000 points in a 1200 x 700 frame", full - empty,
                   "one bare QPainter::drawLine per segment", bare, "s", 1.5});
}

/// A line of `n` points in a chart of its own, filled before anything is timed.
struct Filled {
    Chart chart;
    LineSeries s;
    explicit Filled(int n)
    {
        chart.AddSeries(s);
        s.BeginUpdate();
        for (int i = 0; i < n; ++i)
            s.AddXY(i * 0.5, i % 13, {}, clAutoColor);
        s.EndUpdate();
    }
};

/// Times the work on 1,000,000 points against ten times the work on 100,000: filling the points is not timed.
template <typename Prepare>
void Linear(const char* what, Prepare prepare)
{
    Filled small(100'000), large(1'000'000);
    const std::function<void()> smallWork = prepare(small), largeWork = prepare(large);
    smallWork();
    largeWork();
    const auto [smallTime, largeTime] = bench::MedianInTurns([&] { return bench::ProcessorSeconds(smallWork); },
                                                             [&] { return bench::ProcessorSeconds(largeWork); });
    bench::Report(
        {std::string(what) + " of 1,000,000 points", largeTime, "ten times 100,000 points", 10 * smallTime, "s", 1.3});
}

FIGURES(ExportAndFunctionsAreLinear)
{
    Linear("A text export", [](Filled& f) -> std::function<void()> {
        return [&f] {
            SeriesDataText text(f.chart, &f.s);
            text.showIndex = true;
            (void)text.AsString();
        };
    });
    // A spreadsheet holds at most 65,535 rows: its figure compares 6,500 and 65,000.
    {
        auto xlsOf = [&](int n) {
            Filled f(n);
            SeriesDataXLS xls(f.chart, &f.s);
            return bench::MedianSeconds([&] { (void)xls.Bytes(); }, 5);
        };
        const double small = xlsOf(6'500);
        const double large = xlsOf(65'000);
        bench::Report({"A spreadsheet export of 65,000 points", large, "ten times 6,500 points", 10 * small, "s", 1.3});
    }
    // The function series and its function outlive the timing: what is timed is one whole calculation.
    std::vector<std::unique_ptr<LineSeries>> outputs;
    Linear("An average per 10 points", [&](Filled& f) -> std::function<void()> {
        outputs.push_back(std::make_unique<LineSeries>());
        LineSeries& out = *outputs.back();
        f.chart.AddSeries(out);
        auto function = std::make_unique<AverageFunction>();
        function->SetPeriod(10);
        out.SetFunction(std::move(function));
        out.SetDataSource(&f.s);
        return [&out] { out.CheckDataSource(); };
    });
}

} // namespace
