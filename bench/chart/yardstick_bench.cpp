// Line and fast line series set against the widely used Qt plotting library at its fastest (adaptive sampling, fast
// polylines, cached labels, nothing antialiased): the same points of the same signal in the same 1200 x 700 image,
// the whole frame with its axes, labels, grid, legend and box, drawn by turns. Three signals, each at three sizes:
// a smooth one (a sine), a wandering one (a random walk) and a ragged one (noise).
#include "chart/canvas/painter_canvas.h"
#include "chart/panel/chart.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/line_series.h"
#include "figures.h"
#include "platform/gui/colors.h"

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

enum class Signal { Smooth, Wandering, Ragged };

struct SignalName {
    Signal signal;
    const char* name;
};
constexpr SignalName SignalNames[] = {
    {Signal::Smooth, "a sine"}, {Signal::Wandering, "a random walk"}, {Signal::Ragged, "noise"}};

/// `count` series of `points` each, at X 0, 1, 2 ...; each series its own, apart from the others.
struct Signals {
    QVector<double> x;
    std::vector<QVector<double>> y;
    Signals(Signal signal, int count, int points) : y(static_cast<std::size_t>(count))
    {
        x.reserve(points);
        for (int i = 0; i < points; ++i)
            x.push_back(i);
        std::mt19937 random(5);
        std::normal_distribution<double> normal(0, 1);
        for (int s = 0; s < count; ++s) {
            QVector<double>& values = y[static_cast<std::size_t>(s)];
            values.reserve(points);
            double walk = 0;
            for (int i = 0; i < points; ++i) {
                double value = 0;
                switch (signal) {
                // A few periods across the frame, each series a little apart in phase and size.
                case Signal::Smooth: value = (1 + 0.25 * s) * std::sin(i * 20.0 / points + s); break;
                case Signal::Wandering: value = walk += normal(random); break;
                case Signal::Ragged: value = s + normal(random); break;
                }
                values.push_back(value);
            }
        }
    }
};

template <typename Series>
std::pair<double, double> OursAndTheirs(const Signals& data)
{
    Chart chart;
    chart.SetView3D(false);
    chart.SetSize(Width, Height);
    std::vector<std::unique_ptr<Series>> series;
    for (const QVector<double>& values : data.y) {
        series.push_back(std::make_unique<Series>());
        Series& one = *series.back();
        chart.AddSeries(one);
        one.BeginUpdate();
        for (qsizetype i = 0; i < data.x.size(); ++i)
            one.AddXY(data.x[i], values[i]);
        one.EndUpdate();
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
    for (std::size_t s = 0; s < data.y.size(); ++s) {
        QCPGraph* graph = plot.addGraph();
        graph->setAdaptiveSampling(true);
        // Each graph in its series' colour and name, so that the legends are alike too.
        graph->setPen(QPen(gui::ToQColor(series[s]->SeriesColor()), 1));
        graph->setData(data.x, data.y[s], true);
        graph->setName(SeriesTitleOrName(*series[s]));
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
    const qsizetype points = data.x.size() * static_cast<qsizetype>(data.y.size());
    const int turns = points > 2'000'000 ? 7 : 15;
    return bench::MedianInTurns([&] { return bench::ProcessorSeconds(ours); },
                                [&] { return bench::ProcessorSeconds(plotted); }, turns);
}

std::string Grouped(int n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n).toStdString();
}

template <typename Series>
void Compare(const char* kind, const SignalName& signal, const Signals& data)
{
    const int count = static_cast<int>(data.y.size());
    const auto [ours, theirs] = OursAndTheirs<Series>(data);
    std::string what = count == 2 ? "Two " : "Ten ";
    what.append(kind).append(" series of ").append(Grouped(static_cast<int>(data.x.size())));
    what.append(" points of ").append(signal.name).append(", a whole 1200 x 700 frame");
    bench::Report({what, ours, "QCustomPlot 2.1 at its fastest, the same points and frame", theirs, "s", 1});
}

FIGURES(AgainstQCustomPlot)
{
    struct Size {
        int series, points;
    };
    for (const Size size : {Size{2, 5000}, Size{10, 100'000}, Size{2, 1'000'000}, Size{2, 10'000'000}}) {
        for (const SignalName& signal : SignalNames) {
            const Signals data(signal.signal, size.series, size.points);
            Compare<LineSeries>("line", signal, data);
            Compare<FastLineSeries>("fast line", signal, data);
        }
    }
}

} // namespace
