// What the tests of Lumo's main window share: a small table file, the wait for a file to be shown, and a window
// with the graph that has opened one.
#pragma once

#include "platform/wait.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/main_window/main_window.h"

#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QSize>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace viewer {

/// The four header lines of a table file with a time stamp, a record number and two values.
inline const std::string TableHead =
    "\"TOA5\",\"Station1\",\"CR1000\",\"1234\",\"CR1000.Std.20\",\"CPU:prog.CR1\",\"4321\",\"Table1\"\r\n"
    "\"TIMESTAMP\",\"RECORD\",\"BattV\",\"AirT\"\r\n"
    "\"TS\",\"RN\",\"Volts\",\"Deg C\"\r\n"
    "\"\",\"\",\"Smp\",\"Avg\"\r\n";

/// That table file with two records.
inline const std::string TableFile =
    TableHead + "\"2024-03-01 00:00:00\",0,12.5,20.25\r\n\"2024-03-01 00:01:00\",1,12.4,20.5\r\n";

/// True once the window has opened its file, indexed it to the end and shows its lines.
inline bool Settled(MainWindow& window)
{
    return !window.IsOpening() && window.DataFile().State() == engine::DataState::Indexed &&
           !window.DataFile().Indexing() && window.Viewer().LineCount() > 0;
}

/// A main window with its graph, made for each test.
class GraphRig : public ::testing::Test {
protected:
    /// Opens `file` in a window of `size` and waits until it shows.
    void Make(const std::string& file, QSize size)
    {
        window = std::make_unique<MainWindow>(CommandLine{.fileName = file}, support::WorkPath("work/"));
        auto controller = std::make_unique<GraphController>(*window);
        graph = controller.get();
        window->SetGraph(std::move(controller));
        window->resize(size);
        window->show();
        ASSERT_TRUE(support::Eventually([&] { return Settled(*window); }));
        platform::ProcessMessages();
    }

    support::ScriptedDialogs user;
    std::unique_ptr<MainWindow> window;
    GraphController* graph = nullptr;
};

} // namespace viewer
