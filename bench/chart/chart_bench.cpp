#include "chart/canvas/painter_canvas.h"
#include "chart/panel/chart.h"
#include "chart/panel/chart_widget.h"
#include "chart/series/line_series.h"
#include "figures.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <malloc.h>
#include <memory>

namespace {

using namespace chart;

void Frame(Chart& chart, QImage& image)
{
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    chart.Draw(canvas, chart.GetRectangle());
}

FIGURES(LineSegments)
{
    constexpr int Points = 5000;
    Chart chart;
    chart.SetView3D(false);
    chart.SetSize(1200, 700);
    LineSeries a, b;
    for (LineSeries* s : {&a, &b}) {
        chart.AddSeries(*s);
        s->BeginUpdate();
        for (int i = 0; i < Points; ++i)
            s->AddXY(i, std::sin(i / 50.0) * (s == &a ? 1 : 2));
        s->EndUpdate();
    }
    QImage image(1200, 700, QImage::Format_RGB32);
    Frame(chart, image);
    const double full = bench::MedianSeconds([&] { Frame(chart, image); });
    a.SetActive(false);
    b.SetActive(false);
    // The same scale without the series: the axes stay where they were.
    chart.BottomAxis().SetRange(0, Points - 1);
    chart.LeftAxis().SetRange(-2, 2);
    const double empty = bench::MedianSeconds([&] { Frame(chart, image); });
    a.SetActive(true);
    b.SetActive(true);
    Frame(chart, image);
    // The yardstick: the very segments, drawn by bare painter calls.
    std::vector<QPoint> pa, pb;
    for (int i = 0; i < Points; ++i) {
        pa.emplace_back(a.PointX(i), a.PointY(i));
        pb.emplace_back(b.PointX(i), b.PointY(i));
    }
    const double bare = bench::MedianSeconds([&] {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 1));
        for (int i = 1; i < Points; ++i)
            painter.drawLine(pa[i - 1], pa[i]);
        painter.setPen(QPen(Qt::green, 1));
        for (int i = 1; i < Points; ++i)
            painter.drawLine(pb[i - 1], pb[i]);
    });
    bench::Report({"Two line series of 5,000 points added to a 1200 x 700 frame", full - empty,
                   "the same segments by bare QPainter calls", bare, "s", 2});
}

FIGURES(AddingInOrder)
{
    // Each run adds to a new series in memory fresh from the system, as a program's first series meets it. A list of
    // a million points takes its room from the system each time and gives it back, while the room of 100,000 would
    // come from what the run before let go, pages already touched: so what is free goes back before each run, and
    // both sides take their first pages alike. Making and freeing the series is not timed.
    auto fill = [](int n) {
        auto series = std::make_unique<LineSeries>();
        malloc_trim(0);
        const double seconds = bench::ProcessorSeconds([&] {
            series->BeginUpdate();
            for (int i = 0; i < n; ++i)
                series->AddXY(i, i % 17);
            series->EndUpdate();
        });
        series.reset();
        return seconds;
    };
    const auto [small, large] = bench::MedianInTurns([&] { return fill(100'000); }, [&] { return fill(1'000'000); }, 9);
    bench::Report({"Adding 1,000,000 points in order", large, "10 x adding 100,000", 10 * small, "s", 1.5});
}

FIGURES(DeepZoom)
{
    auto frame = [](int n, double from, double to) {
        auto chart = std::make_unique<Chart>();
        chart->SetView3D(false);
        chart->SetSize(1200, 700);
        auto series = std::make_unique<LineSeries>();
        chart->AddSeries(*series);
        series->BeginUpdate();
        for (int i = 0; i < n; ++i)
            series->AddXY(i, std::sin(i / 30.0));
        series->EndUpdate();
        chart->BottomAxis().SetRange(from, to);
        QImage image(1200, 700, QImage::Format_RGB32);
        Frame(*chart, image);
        const double seconds = bench::MedianSeconds([&] { Frame(*chart, image); });
        series.reset();
        return seconds;
    };
    const double zoomed = frame(1'000'000, 500'000, 500'999);
    const double small = frame(1'000, 0, 999);
    bench::Report(
        {"A frame zoomed onto 1,000 of 1,000,000 ordered points", zoomed, "a frame of 1,000 points", small, "s", 2});
}

FIGURES(ZoomRectangle)
{
    ChartWidget widget;
    widget.resize(1200, 700);
    LineSeries series;
    widget.Chart().AddSeries(series);
    for (int i = 0; i < 10'000; ++i)
        series.AddXY(i, std::sin(i / 40.0));
    widget.Chart().SetView3D(false);
    QImage target(1200, 700, QImage::Format_RGB32);
    widget.render(&target);
    PlotZoom& zoom = widget.Chart().Zoom();
    zoom.Activate(100, 100);
    int step = 0;
    const int before = widget.FramesDrawn();
    const double drag = bench::MedianSeconds([&] {
        zoom.x1 = 300 + step % 50;
        zoom.y1 = 300 + step++ % 40;
        widget.render(&target);
    });
    const int frames = widget.FramesDrawn() - before;
    zoom.active = false;
    const double full = bench::MedianSeconds([&] {
        widget.Relayout();
        widget.render(&target);
    });
    bench::Report({"A paint while dragging the zoom rectangle (" + std::to_string(frames) + " frames drawn)", drag,
                   "a paint that draws the chart", full, "s", 0.5});
}

} // namespace
