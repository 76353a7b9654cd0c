// Lumo as a user waits for it: its main window from its making until a file that it opens is ready, with its graph
// for the figures that draw or print.
#pragma once

#include "engine/data_file.h"
#include "figures.h"
#include "platform/wait.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/main_window/main_window.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace bench {

/// The seconds from the making of Lumo's main window until `ready` holds of the file that it opens.
inline double LumoUntil(const std::string& path, const std::function<bool(const engine::DataFile&)>& ready,
                        std::chrono::seconds limit)
{
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<viewer::MainWindow>(viewer::CommandLine{}, support::WorkPath("work/"));
    window->show();
    // The open's own pause runs the event loop, and the file may be ready within it: a look every millisecond tells
    // when.
    double done = -1;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done < 0 && ready(window->DataFile()))
            done = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    });
    look.start();
    window->FilenameChange(path, {});
    if (!support::Eventually([&] { return done >= 0; }, limit))
        throw std::runtime_error("Lumo was not ready with " + path);
    return done;
}

/// LumoUntil against wc -l on the same file: the medians of five runs of each, taken in turns. The medians of three
/// came out up to a third higher in a whole run of the benchmarks than in runs of their own.
inline std::pair<double, double> LumoUntilAgainstWc(const std::string& path,
                                                    const std::function<bool(const engine::DataFile&)>& ready,
                                                    std::chrono::seconds limit)
{
    return MedianInTurns([&] { return LumoUntil(path, ready, limit); }, [&] { return WcSeconds(path); }, 5);
}

/// Lumo's main window of 1000 x 700 with its graph, opening `path` as the user does, and waited for until `ready`
/// holds of it.
struct LumoWithGraph {
    LumoWithGraph(const std::string& path, const std::function<bool(viewer::MainWindow&)>& ready,
                  std::chrono::seconds limit, const std::string& workFolder = "work/")
        : window(viewer::CommandLine{}, support::WorkPath(workFolder))
    {
        auto link = std::make_unique<viewer::GraphController>(window);
        graph = link.get();
        window.SetGraph(std::move(link));
        window.resize(1000, 700);
        window.show();
        window.FilenameChange(path, {});
        if (!support::Eventually([&] { return ready(window); }, limit))
            throw std::runtime_error("Lumo was not ready with " + path);
        platform::ProcessMessages();
    }

    viewer::MainWindow window;
    viewer::GraphController* graph = nullptr;
};

/// Whether the file of the window is indexed and its times checked, as a user finds it who has waited.
inline bool Settled(viewer::MainWindow& window)
{
    const engine::DataFile& data = window.DataFile();
    return data.State() == engine::DataState::Indexed && !data.CheckingTimes();
}

} // namespace bench
