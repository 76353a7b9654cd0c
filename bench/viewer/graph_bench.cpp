// The graph costs the same in a big file as in a small one, since it reads only the lines from the top line on, and
// little more than drawing its points; the print preview's layout grows with the lines and no faster.
//
// TARVEX_BENCH_BYTES sets the big file's size (1 GiB unless it says).
#include "big_file.h"
#include "chart/export/picture_export.h"
#include "figures.h"
#include "make-data/weather_data.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/wait.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/graph/graph_window.h"
#include "viewer/main_window/main_window.h"
#include "viewer/printing/text_layout.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <cstdlib>

namespace {

void Click(viewer::BigViewer& viewer, int column, Qt::KeyboardModifiers modifiers)
{
    const QPoint at(column * viewer.CharWidth() + viewer.CharWidth() / 2, viewer.LineHeight() / 2);
    QTest::mouseClick(&viewer, Qt::LeftButton, modifiers, at);
    platform::ProcessMessages();
}

struct GraphTimes {
    double fill = 0; ///< Filling and drawing both series.
    double draw = 0; ///< Drawing them alone.
};

GraphTimes Graph(const std::string& file)
{
    viewer::MainWindow window(viewer::CommandLine{}, support::WorkPath("work/"));
    auto link = std::make_unique<viewer::GraphController>(window);
    viewer::GraphController& graph = *link;
    window.SetGraph(std::move(link));
    window.resize(1000, 700);
    window.show();
    window.FilenameChange(file, {});
    if (!support::Eventually([&] { return window.Viewer().LineCount() > 6000; }))
        throw std::runtime_error("no lines");
    platform::ProcessMessages();
    graph.Graph2YButtonClick(true);
    graph.Window().SeriesMaxSize().setCurrentText("5000");
    Click(window.Viewer(), 5, Qt::NoModifier);
    Click(window.Viewer(), 14, Qt::ControlModifier);
    if (graph.SeriesCount() != 2)
        throw std::runtime_error("two columns were not selected");
    std::vector<double> fills;
    std::vector<double> draws;
    for (int run = 0; run < 5; ++run) {
        if (!support::Eventually([&] { return !graph.Filling(); }))
            throw std::runtime_error("the fill does not end");
        fills.push_back(bench::Seconds([&] {
            const int before = graph.FillsDone();
            graph.UpdateGraph(false);
            if (!support::Eventually([&] { return graph.FillsDone() > before; }))
                throw std::runtime_error("the fill does not end");
            chart::CreateBitmap(graph.Window().Chart(), gui::clWhite);
        }));
        draws.push_back(bench::Seconds([&] { chart::CreateBitmap(graph.Window().Chart(), gui::clWhite); }));
    }
    const GraphTimes times{bench::Median(std::move(fills)), bench::Median(std::move(draws))};
    if (graph.Window().Chart().GetSeries(0).Count() != 5000 || graph.Window().Chart().GetSeries(1).Count() != 5000)
        throw std::runtime_error("the series were not filled");
    return times;
}

FIGURES(GraphFill)
{
    const std::string small = bench::MakeFile("graph-small.dat", 1 << 20);
    const std::string big = bench::MakeFile("graph-big.dat", bench::BigFileSize());
    const GraphTimes inSmall = Graph(small);
    const GraphTimes inBig = Graph(big);
    bench::Report({"Filling and drawing two series of 5000 points in a big file", inBig.fill, "the same in a 1 MB file",
                   inSmall.fill, "s", 1.2});
    bench::Report(
        {"Filling and drawing two series of 5000 points", inBig.fill, "drawing them alone", inBig.draw, "s", 20});
}

double Layout(std::int64_t lines)
{
    viewer::LineSource source;
    source.count = [lines] { return lines; };
    source.fetch = [](std::int64_t i) {
        engine::LineText line;
        line.text = "\"2026-06-01 00:00:00\"," + std::to_string(i) + ",12.5,20.25,85.4,0.9,325,0,1013.8,0,8,13.1";
        line.fullSize = static_cast<std::int64_t>(line.text.size());
        return line;
    };
    viewer::LayoutSettings settings;
    return bench::MedianSeconds([&] { viewer::LayOutText(settings, source, {}); }, 3);
}

FIGURES(Pagination)
{
    const double thousands = Layout(20'000);
    const double more = Layout(200'000);
    bench::Report({"Laying out 200,000 lines", more, "ten times laying out 20,000 lines", 10 * thousands, "s", 1.2});
}

} // namespace
