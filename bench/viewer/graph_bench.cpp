// The graph costs the same in a big file as in a small one, since it reads only the lines from the top line on, and
// little more than drawing its points; the print preview's layout grows with the lines and no faster. Neither costs
// more when the times of the lines come out of order: the same bytes, shuffled and ordered, are graphed and previewed
// in turns.
//
// TARVEX_BENCH_BYTES sets the big file's size (1 GiB unless it says).
#include "big_file.h"
#include "chart/export/picture_export.h"
#include "engine/data_file.h"
#include "figures.h"
#include "lumo_until.h"
#include "make-data/shuffled_times.h"
#include "make-data/weather_data.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/wait.h"
#include "printpreview/doc_preview.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/graph/graph_window.h"
#include "viewer/main_window/main_window.h"
#include "viewer/main_window/viewer_settings.h"
#include "viewer/printing/print_preview_window.h"
#include "viewer/printing/text_layout.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <tuple>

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

/// A window graphing two columns of `file`, clicked at `columns` on its top line, with series of 5000 points. With
/// `settled`, it waits for the file to be indexed and its times checked before the clicks; else for its first lines.
struct GraphSetup : bench::LumoWithGraph {
    GraphSetup(const std::string& file, std::pair<int, int> columns, bool settled, const std::string& workFolder)
        : LumoWithGraph(
              file,
              [settled](viewer::MainWindow& window) {
                  return window.Viewer().LineCount() > 6000 && (!settled || bench::Settled(window));
              },
              std::chrono::seconds(300), workFolder)
    {
        graph->Graph2YButtonClick(true);
        graph->Window().SeriesMaxSize().setCurrentText("5000");
        Click(window.Viewer(), columns.first, Qt::NoModifier);
        Click(window.Viewer(), columns.second, Qt::ControlModifier);
        if (graph->SeriesCount() != 2)
            throw std::runtime_error("two columns were not selected");
    }

    /// One fill of both series and their drawing.
    double Fill()
    {
        if (!support::Eventually([&] { return !graph->Filling(); }))
            throw std::runtime_error("the fill does not end");
        const double seconds = bench::Seconds([&] {
            const int before = graph->FillsDone();
            graph->UpdateGraph(false);
            if (!support::Eventually([&] { return graph->FillsDone() > before; }))
                throw std::runtime_error("the fill does not end");
            chart::CreateBitmap(graph->Window().Chart(), gui::clWhite);
        });
        const chart::Chart& chart = graph->Window().Chart();
        if (chart.GetSeries(0).Count() != 5000 || chart.GetSeries(1).Count() != 5000)
            throw std::runtime_error("the series were not filled");
        return seconds;
    }

    /// The print preview opened, laid out and shown at its last page, then closed.
    double Preview()
    {
        viewer::PrintPreviewWindow& preview = graph->Printing();
        const double seconds = bench::Seconds([&] {
            preview.Open();
            printpreview::DocPreview& pages = preview.Preview();
            pages.LastPage();
            QImage sheet(pages.PaintBox().size(), QImage::Format_RGB32);
            QPainter painter(&sheet);
            pages.PaintPage(painter, sheet.size());
        });
        const int count = preview.Preview().GetPageCount();
        if (count < 2 || preview.Preview().CurrentPage() != count)
            throw std::runtime_error("the preview did not reach its last page");
        preview.close();
        platform::ProcessMessages();
        return seconds;
    }
};

GraphTimes Graph(const std::string& file)
{
    GraphSetup setup(file, {5, 14}, false, "work/");
    std::vector<double> fills;
    std::vector<double> draws;
    for (int run = 0; run < 5; ++run) {
        fills.push_back(setup.Fill());
        draws.push_back(bench::Seconds([&] { chart::CreateBitmap(setup.graph->Window().Chart(), gui::clWhite); }));
    }
    return {bench::Median(std::move(fills)), bench::Median(std::move(draws))};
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

/// The shuffled-times records of `shuffled` with their lines put in the order of their day, time and seconds: the
/// same bytes, ordered.
std::string OrderedCopy(const std::string& shuffled)
{
    std::string text = platform::ReadWholeFile(shuffled);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1);
        lines.emplace_back(text.data() + at, end + 1 - at);
        at = end + 1;
    }
    const auto key = [](std::string_view line) {
        // Array, day, HHMM, seconds: the second to fourth fields, as numbers.
        long fields[4] = {};
        std::size_t at = 0;
        for (long& field : fields) {
            const std::size_t comma = line.find(',', at);
            field = std::strtol(std::string(line.substr(at, comma - at)).c_str(), nullptr, 10);
            at = comma == std::string_view::npos ? line.size() : comma + 1;
        }
        return std::make_tuple(fields[1], fields[2], fields[3]);
    };
    std::stable_sort(lines.begin(), lines.end(), [&](auto a, auto b) { return key(a) < key(b); });
    const std::string path = shuffled + ".ordered";
    platform::File file(path, platform::File::Mode::Create);
    for (const std::string_view line : lines)
        file.Write(line);
    file.Sync();
    file.Close();
    return path;
}

FIGURES(OutOfOrderGraphAndPreview)
{
    const std::string shuffled = support::WorkPath("graph-shuffled.dat");
    {
        platform::File file(shuffled, platform::File::Mode::Create);
        makedata::GenerateShuffledTimes(16 << 20, 1, false, [&](std::string_view bytes) { file.Write(bytes); });
        file.Sync();
        file.Close();
    }
    const std::string ordered = OrderedCopy(shuffled);
    // The time check finds no time in such records: their day, time and seconds fields are given as a user would.
    const std::string work = "work-times/";
    {
        platform::File settings(viewer::IniFolder(support::WorkPath(work)) + "Lumo.ini", platform::File::Mode::Create);
        settings.Write("[Manual_Definitions]\r\n" + shuffled + ";101=N;I2;I3;I4;\r\n" + ordered +
                       ";101=N;I2;I3;I4;\r\n");
        settings.Close();
    }
    // Both files' top lines belong to the array of five readings; the clicks fall on its first two.
    GraphSetup outOfOrder(shuffled, {16, 22}, true, work);
    GraphSetup inOrder(ordered, {16, 22}, true, work);
    // The figure means something only if one graph's times come out of order and the other's in order: beyond the
    // rounding of a time and its offset, a tenth of a second.
    const auto inTimeOrder = [](GraphSetup& setup) {
        setup.Fill();
        const chart::ChartSeries& series = setup.graph->Window().Chart().GetSeries(0);
        for (int i = 1; i < series.Count(); ++i)
            if (series.XValueAt(i - 1) - series.XValueAt(i) > 0.1 / 86400)
                return false;
        return true;
    };
    if (inTimeOrder(outOfOrder) || !inTimeOrder(inOrder))
        throw std::runtime_error("the times of the graphs are not as made");
    const auto [shuffledFill, orderedFill] =
        bench::MedianInTurns([&] { return outOfOrder.Fill(); }, [&] { return inOrder.Fill(); });
    bench::Report({"Filling and drawing two series of 5000 points, times out of order (16 MB)", shuffledFill,
                   "the same lines ordered", orderedFill, "s", 1.1});
    const auto [shuffledPreview, orderedPreview] =
        bench::MedianInTurns([&] { return outOfOrder.Preview(); }, [&] { return inOrder.Preview(); }, 3);
    bench::Report({"Print preview to the last page, times out of order (16 MB)", shuffledPreview,
                   "the same lines ordered", orderedPreview, "s", 1.1});
}

FIGURES(Pagination)
{
    const double thousands = Layout(20'000);
    const double more = Layout(200'000);
    bench::Report({"Laying out 200,000 lines", more, "ten times laying out 20,000 lines", 10 * thousands, "s", 1.2});
}

} // namespace
