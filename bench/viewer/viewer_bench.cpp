// The viewer shows the first lines of a file right after its window's first paint, big file or small, indexes as fast
// as lines are counted, shows what is appended to a followed file at the next tick of its change timer however big
// the file, scrolls while the file is indexed without holding the main thread, repaints the end of a file as fast as
// its start, and rests when nothing happens.
//
// The files are made in the sandbox and go with it. TARVEX_BENCH_BYTES sets the big one's size (1 GiB unless it says).
#include "big_file.h"
#include "figures.h"
#include "lumo_until.h"
#include "make-data/weather_data.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/wait.h"
#include "viewer/main_window/main_window.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::unique_ptr<viewer::MainWindow> MakeWindow()
{
    auto window = std::make_unique<viewer::MainWindow>(viewer::CommandLine{}, support::WorkPath("work/"));
    window->resize(1000, 700);
    window->show();
    platform::ProcessMessages();
    return window;
}

/// Notes the moment of each paint of a widget.
class PaintClock : public QObject {
public:
    std::function<void()> OnPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && OnPaint)
            OnPaint();
        return QObject::eventFilter(watched, event);
    }
};

/// From the window's first paint to the first paint of a screen of lines of the file, which opens as the window
/// shows, as it does from Lumo's command line.
double FirstScreenAfterFirstPaint(const std::string& file)
{
    auto window = std::make_unique<viewer::MainWindow>(viewer::CommandLine{}, support::WorkPath("work/"));
    window->resize(1000, 700);
    QElapsedTimer clock;
    double windowPainted = -1;
    double linesPainted = -1;
    PaintClock windowClock;
    windowClock.OnPaint = [&] {
        if (windowPainted < 0)
            windowPainted = clock.nsecsElapsed() / 1e9;
    };
    PaintClock linesClock;
    viewer::BigViewer& view = window->Viewer();
    linesClock.OnPaint = [&] {
        if (linesPainted < 0 && view.LinesInview() > 0 && view.LineCount() >= view.LinesInview())
            linesPainted = clock.nsecsElapsed() / 1e9;
    };
    window->installEventFilter(&windowClock);
    view.installEventFilter(&linesClock);
    clock.start();
    window->show();
    if (!support::Eventually([&] { return windowPainted >= 0; }))
        throw std::runtime_error("no paint");
    window->FilenameChange(file, {});
    if (!support::Eventually([&] { return linesPainted >= 0; }))
        throw std::runtime_error("no lines");
    window->removeEventFilter(&windowClock);
    view.removeEventFilter(&linesClock);
    return linesPainted - windowPainted;
}

FIGURES(FirstLines)
{
    const std::string small = bench::MakeFile("small.dat", 1 << 20);
    const std::string big = bench::MakeFile("big.dat", bench::BigFileSize());
    std::vector<double> smalls;
    std::vector<double> bigs;
    for (int run = 0; run < 5; ++run) {
        smalls.push_back(FirstScreenAfterFirstPaint(small));
        bigs.push_back(FirstScreenAfterFirstPaint(big));
    }
    const std::string size = platform::FormatFloat("0.##", double(bench::BigFileSize()) / (1 << 30)) + " GiB";
    bench::Report({"First screen of a " + size + " file, after the window's first paint", bench::Median(bigs), "0.2 s",
                   0.2, "s", 1});
    bench::Report(
        {"First screen of a 1 MiB file, after the window's first paint", bench::Median(smalls), "0.2 s", 0.2, "s", 1});
}

/// Lumo's window from its making until the line count of the file is final, against wc -l on it: the medians of
/// runs taken in turns.
std::pair<double, double> ViewerIndexing(const std::string& path)
{
    return bench::LumoUntilAgainstWc(
        path, [](const engine::DataFile& data) { return data.State() == engine::DataState::Indexed; },
        std::chrono::seconds(600));
}

FIGURES(IndexingInTheViewer)
{
    const std::string big = bench::MakeFile("big.dat", bench::BigFileSize());
    const auto [viewer, wc] = ViewerIndexing(big);
    bench::Report({"Indexing in the viewer, from its window until the count is final", viewer, "wc -l", wc, "s", 1.5});
    platform::DeleteFile(big);
    // The same size in lines of about 40 bytes: the array ID, its time and four values.
    const std::string shortLines = bench::MakeFile("short.dat", bench::BigFileSize(), 9);
    const auto [viewerShort, wcShort] = ViewerIndexing(shortLines);
    bench::Report(
        {"Indexing in the viewer, a file of short lines (about 40 bytes)", viewerShort, "wc -l", wcShort, "s", 1.5});
    platform::DeleteFile(shortLines);
}

/// From appending a line to a followed file to the viewer's count of it, over some appends: the median and the worst.
std::pair<double, double> AppendToShown(const std::string& file)
{
    auto window = std::make_unique<viewer::MainWindow>(viewer::CommandLine{.follow = true}, support::WorkPath("work/"));
    window->resize(1000, 700);
    window->show();
    window->FilenameChange(file, {});
    const std::int64_t size = platform::File(file, platform::File::Mode::Read).Size();
    engine::DataFile& data = window->DataFile();
    if (!support::Eventually([&] { return data.ScanPosition() >= size; }, std::chrono::seconds(600)) ||
        !support::Eventually([&] { return window->Viewer().LineCount() == data.GetLineCount(0); }))
        throw std::runtime_error("not followed");
    std::vector<double> times;
    for (int append = 0; append < 5; ++append) {
        const std::int64_t before = window->Viewer().LineCount();
        // At an odd moment of the poll's second, so that the appends fall all over it.
        platform::Delay(std::chrono::milliseconds(150 + 230 * append));
        times.push_back(bench::Seconds([&] {
            support::AppendToFile(file, "101,2026,152,1230,0,12.29,10.9,85.4,0,9,0,1013.8,0,8,13.1\r\n");
            if (!support::Eventually([&] { return window->Viewer().LineCount() > before; }))
                throw std::runtime_error("not shown");
        }));
    }
    return {bench::Median(times), *std::max_element(times.begin(), times.end())};
}

FIGURES(Following)
{
    const std::string small = bench::MakeFile("small.dat", 1 << 20);
    const std::string big = bench::MakeFile("big.dat", bench::BigFileSize());
    const auto [smallMedian, smallWorst] = AppendToShown(small);
    const auto [bigMedian, bigWorst] = AppendToShown(big);
    bench::Report(
        {"Appended to shown in a followed file of 1 MiB, median", smallMedian, "the change timer", 1, "s", 1.1});
    bench::Report(
        {"Appended to shown in a followed file of 1 MiB, worst", smallWorst, "the change timer", 1, "s", 1.2});
    bench::Report(
        {"Appended to shown in a followed big file, median", bigMedian, "the same in 1 MiB", smallMedian, "s", 1.1});
    bench::Report({"Appended to shown in a followed big file, worst", bigWorst, "the change timer", 1, "s", 1.2});
}

FIGURES(MainThreadWhileIndexing)
{
    const std::string big = bench::MakeFile("big.dat", bench::BigFileSize());
    auto window = MakeWindow();
    // A timer that should fire every 5 ms tells how long the main thread was held, while the user scrolls.
    QElapsedTimer clock;
    double longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() / 1e9);
        clock.restart();
        window->Viewer().ScrollBy(-3);
    });
    // From the open on, for two seconds at least: the hold counts even where indexing is over in a moment.
    clock.start();
    longest = 0;
    tick.start();
    QElapsedTimer since;
    since.start();
    window->FilenameChange(big, {});
    (void)support::Eventually([&] { return !window->DataFile().Indexing() && since.elapsed() >= 2000; },
                              std::chrono::seconds(600));
    tick.stop();
    bench::Report({"Longest hold of the main thread while indexing and scrolling", longest, "50 ms", 0.050, "s", 1});
}

FIGURES(RepaintAtTheEnd)
{
    const std::string big = bench::MakeFile("big.dat", bench::BigFileSize());
    auto window = MakeWindow();
    window->FilenameChange(big, {});
    (void)support::Eventually([&] { return !window->DataFile().Indexing(); }, std::chrono::seconds(600));
    viewer::BigViewer& view = window->Viewer();
    view.SetLineCount(window->DataFile().GetLineCount(0));
    const auto paint = [&](std::int64_t top) {
        view.SetTopindex(top);
        return bench::MedianSeconds([&] { view.repaint(); }, 20);
    };
    const double start = paint(0);
    const double end = paint(view.LineCount());
    bench::Report({"Repaint at the end of a big file", end, "at its start", start, "s", 1.5});
}

FIGURES(Idle)
{
    // The yardstick is the event loop of this process alone, waiting as long with no window.
    const double alone = bench::ProcessorSeconds([&] { platform::Delay(2000ms); });
    const std::string small = bench::MakeFile("small.dat", 1 << 20);
    auto window = MakeWindow();
    window->FilenameChange(small, {});
    (void)support::Eventually([&] { return !window->DataFile().Indexing(); });
    platform::Delay(1500ms);
    const double used = bench::ProcessorSeconds([&] { platform::Delay(2000ms); });
    bench::Report({"Processor time of an idle viewer in 2 s", used, "the event loop alone", alone, "s", 1.5});
}

} // namespace
