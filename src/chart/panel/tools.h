// Chart tools: objects that a chart calls at fixed points of each frame and for each mouse event, so that
// behaviour can be added to a chart from outside. No tool ships with the engine; the list is there for those
// that a program or an editor adds.
#pragma once

#include "chart/panel/shapes.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace chart {

class Chart;

/// When in a frame a tool is called.
enum class ToolEvent { AfterDraw = 0, BeforeDrawSeries = 1, BeforeDraw = 2 };
/// Which mouse event a tool receives.
enum class ToolMouseEvent { Down = 0, Move = 1, Up = 2 };

class ChartTool {
public:
    ChartTool() = default;
    virtual ~ChartTool() = default;
    ChartTool(const ChartTool&) = delete;
    ChartTool& operator=(const ChartTool&) = delete;

    bool Active() const { return active_; }
    void SetActive(bool value);
    /// The chart whose list holds the tool; set by that list.
    Chart* ParentChart() const { return chart_; }
    std::string name;
    /// What the editor lists the tool as.
    virtual QString Description() const { return {}; }
    /// The editor form that the tool names; empty for a tool without one.
    virtual std::string EditorClassName() const { return {}; }

    virtual void ChartEvent(ToolEvent) {}
    virtual void ChartMouseEvent(ToolMouseEvent, MouseButton, int /*shift*/, int /*x*/, int /*y*/) {}

private:
    friend class ChartTools;
    Chart* chart_ = nullptr;
    bool active_ = true;
};

/// A chart's tools in the order they were added. The list owns them.
class ChartTools {
public:
    explicit ChartTools(Chart& chart) : chart_(chart) {}
    ~ChartTools() { Clear(); }
    ChartTools(const ChartTools&) = delete;
    ChartTools& operator=(const ChartTools&) = delete;

    Chart& GetChart() const { return chart_; }
    int Count() const { return static_cast<int>(tools_.size()); }
    ChartTool& GetTool(int index) const { return *tools_.at(static_cast<std::size_t>(index)); }
    int IndexOf(const ChartTool& tool) const;
    /// Makes the chart the tool's parent and returns the tool.
    ChartTool& Add(std::unique_ptr<ChartTool> tool);
    /// Hands the tool back to the caller; null when it is not on the list.
    std::unique_ptr<ChartTool> Remove(ChartTool& tool);
    void Exchange(int index1, int index2);
    /// Frees the tools one by one from the front.
    void Clear();

    void Broadcast(ToolEvent event);
    /// Stops once a tool sets the chart's cancelMouse.
    void BroadcastMouse(ToolMouseEvent event, MouseButton button, int shift, int x, int y);

private:
    Chart& chart_;
    std::vector<std::unique_ptr<ChartTool>> tools_;
};

/// A kind of tool that the chart editor may add to a chart.
struct ChartToolType {
    QString description;
    std::function<std::unique_ptr<ChartTool>()> create;
};

/// The tool types, in the order registered. The engine registers none, and the editor shows its tools page only
/// once one is there.
class ChartToolTypes {
public:
    static ChartToolTypes& Instance();
    void Add(ChartToolType type) { items_.push_back(std::move(type)); }
    const std::vector<ChartToolType>& Items() const { return items_; }
    void Clear() { items_.clear(); }

private:
    std::vector<ChartToolType> items_;
};

} // namespace chart
