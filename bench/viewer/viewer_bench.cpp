// The viewer shows the first lines of a big file as soon as those of a small one, scrolls while the file is indexed
// without holding the main thread, repaints the end of a file as fast as its start, and rests when nothing happens.
//
// The files are made in the sandbox and go with it. TARVEX_BENCH_BYTES sets the big one's size (1 GiB unless it says).
#include "big_file.h"
#include "figures.h"
#include "make-data/weather_data.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/wait.h"
#include "viewer/main_window/main_window.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdlib>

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

/// From the open to the first screen of lines painted.
double FirstScreen(const std::string& file)
{
    auto window = MakeWindow();
    return bench::Seconds([&] {
        window->FilenameChange(file, {});
        if (!support::Eventually([&] { return window->Viewer().LineCount() >= window->Viewer().LinesInview(); }))
            throw std::runtime_error("no lines");
        window->Viewer().repaint();
    });
}

FIGURES(FirstLines)
{
    const std::string small = bench::MakeFile("small.dat", 1 << 20);
    const std::string big = bench::MakeFile("big.dat", bench::BigFileSize());
    double ours = 1e9;
    double theirs = 1e9;
    for (int run = 0; run < 3; ++run) {
        theirs = std::min(theirs, FirstScreen(small));
        ours = std::min(ours, FirstScreen(big));
    }
    bench::Report({"First screen of a big file", ours, "the same for a 1 MB file", theirs, "s", 1.2});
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
    window->FilenameChange(big, {});
    clock.start();
    longest = 0;
    tick.start();
    (void)support::Eventually([&] { return !window->DataFile().Indexing(); }, std::chrono::seconds(600));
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
