// Lumo as a user waits for it: its main window from its making until a file that it opens is ready.
#pragma once

#include "engine/data_file.h"
#include "figures.h"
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

/// LumoUntil against wc -l on the same file: the medians of three runs of each, taken in turns.
inline std::pair<double, double> LumoUntilAgainstWc(const std::string& path,
                                                    const std::function<bool(const engine::DataFile&)>& ready,
                                                    std::chrono::seconds limit)
{
    return MedianInTurns([&] { return LumoUntil(path, ready, limit); }, [&] { return WcSeconds(path); }, 3);
}

} // namespace bench
