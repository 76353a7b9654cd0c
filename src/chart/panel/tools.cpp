#include "chart/panel/tools.h"

#include "chart/panel/chart.h"

#include <algorithm>
#include <utility>

namespace chart {

ChartToolTypes& ChartToolTypes::Instance()
{
    static ChartToolTypes types;
    return types;
}

void ChartTool::SetActive(bool value)
{
    if (active_ == value)
        return;
    active_ = value;
    if (chart_ != nullptr)
        chart_->Invalidate();
}

int ChartTools::IndexOf(const ChartTool& tool) const
{
    const auto it = std::find_if(tools_.begin(), tools_.end(), [&](const auto& t) { return t.get() == &tool; });
    return it == tools_.end() ? -1 : static_cast<int>(it - tools_.begin());
}

ChartTool& ChartTools::Add(std::unique_ptr<ChartTool> tool)
{
    ChartTool& added = *tool;
    added.chart_ = &chart_;
    tools_.push_back(std::move(tool));
    chart_.Invalidate();
    return added;
}

std::unique_ptr<ChartTool> ChartTools::Remove(ChartTool& tool)
{
    const int index = IndexOf(tool);
    if (index < 0)
        return nullptr;
    auto removed = std::move(tools_[static_cast<std::size_t>(index)]);
    tools_.erase(tools_.begin() + index);
    removed->chart_ = nullptr;
    chart_.Invalidate();
    return removed;
}

void ChartTools::Exchange(int index1, int index2)
{
    std::swap(tools_.at(static_cast<std::size_t>(index1)), tools_.at(static_cast<std::size_t>(index2)));
    chart_.Invalidate();
}

void ChartTools::Clear()
{
    // From the front, so that a tool that looks at the list while it goes sees the ones after it still there.
    while (!tools_.empty()) {
        auto first = std::move(tools_.front());
        tools_.erase(tools_.begin());
        first.reset();
    }
}

void ChartTools::Broadcast(ToolEvent event)
{
    // A tool may add or remove tools from its handler: go by index and look the list up afresh each round.
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        if (tools_[i]->Active())
            tools_[i]->ChartEvent(event);
    }
}

void ChartTools::BroadcastMouse(ToolMouseEvent event, MouseButton button, int shift, int x, int y)
{
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        if (!tools_[i]->Active())
            continue;
        tools_[i]->ChartMouseEvent(event, button, shift, x, y);
        if (chart_.cancelMouse)
            return;
    }
}

} // namespace chart
