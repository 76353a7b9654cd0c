// Line and fast line series set against the widely used Qt plotting library with its adaptive sampling: the same
// points, two series in the same 1200 x 700 image, the whole frame with its axes, labels, grid and legend, drawn by
// turns.
#include "chart/canvas/painter_canvas.h"
#include "chart/panel/chart.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/line_series.h"
#include "figures.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <qcustomplot.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace chart;

constexpr int Width = 1200, Height = 700;

/// Two ragged signals: a slow wave under a random walk and noise, the second twice the first's size.
struct Signals {
    QVector<double> x, a, b;
    explicit Signals(int n)
    {
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0, 0.05);
        double walk = 0;
        for (int i = 0; i < n; ++i) {
            walk += noise(random) * 0.2;
            const double wave = std::sin(i * 12.0 / n) + walk;
            x.push_back(i);
            a.push_back(wave + noise(random));
            b.push_back(2 * wave + noise(random));
        }
    }
};

template <typename Series>
double OursAgainstTheirs(const Signals& data, double& theirs)
{
    Chart chart;
    chart.SetView3D(false);
    chart.SetSize(Width, Height);
    Series a, b;
    for (auto [series, values] : {std::pair{&a, &data.a}, std::pair{&b, &data.b}}) {
        chart.AddSeries(*series);
        series->BeginUpdate();
        for (qsizetype i = 0; i < data.x.size(); ++i)
            series->AddXY(data.x[i], (*values)[i]);
        series->EndUpdate();
    }
    QImage ourImage(Width, Height, QImage::Format_RGB32), theirImage(Width, Height, QImage::Format_RGB32);
    QCustomPlot plot;
    auto ours = [&] {
        QPainter painter(&ourImage);
        PainterCanvas canvas(painter);
        chart.Draw(canvas, chart.GetRectangle());
    };
    auto plotted = [&] {
        QCPPainter painter(&theirImage);
        plot.toPainter(&painter, Width, Height);
    };
    // The label steps that the chart takes for these points, asked while it draws, with the fonts of the image.
    double steps[2] = {0, 0};
    chart.OnAfterDraw = [&] {
        steps[0] = chart.BottomAxis().AutoIncrement();
        steps[1] = chart.LeftAxis().AutoIncrement();
    };
    ours();
    chart.OnAfterDraw = nullptr;
    plot.setNotAntialiasedElements(QCP::aeAll);
    plot.setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    for (const QVector<double>* values : {&data.a, &data.b}) {
        QCPGraph* graph = plot.addGraph();
        graph->setAdaptiveSampling(true);
        graph->setPen(QPen(values == &data.a ? Qt::red : Qt::green, 1));
        graph->setData(data.x, *values, true);
        graph->setName(values == &data.a ? "Series 0" : "Series 1");
    }
    plot.rescaleAxes();
    // The frame that the chart draws: its legend, its box round the plot, and its labels at its own steps, thousands
    // grouped, each with a grid line.
    plot.legend->setVisible(true);
    plot.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    for (int i = 0; i < 2; ++i) {
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(steps[i]);
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
        (i == 0 ? plot.xAxis : plot.yAxis)->setTicker(ticker);
    }
    for (QCPAxis* axis : {plot.xAxis2, plot.yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
    plotted();
    const int turns = data.x.size() > 100'000 ? 9 : 31;
    const auto [ourTime, theirTime] = bench::MedianInTurns([&] { return bench::ProcessorSeconds(ours); },
                                                           [&] { return bench::ProcessorSeconds(plotted); }, turns);
    theirs = theirTime;
    return ourTime;
}

template <typename Series>
void Compare(const char* kind, int points)
{
    const Signals data(points);
    double theirs = 0;
    const double ours = OursAgainstTheirs<Series>(data, theirs);
    std::string what = "Two ";
    what.append(kind).append(" series of ").append(points == 5000 ? "5,000" : "1,000,000");
    what.append(" points, a whole 1200 x 700 frame");
    bench::Report({what, ours, "QCustomPlot 2.1 (Qt 6, adaptive sampling), the same points and frame", theirs, "s", 1});
}

FIGURES(AgainstQCustomPlot)
{
    for (const int points : {5000, 1'000'000}) {
        Compare<LineSeries>("line", points);
        Compare<FastLineSeries>("fast line", points);
    }
}

} // namespace
