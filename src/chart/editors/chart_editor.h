// Opens the chart editor on a chart with one call, with the options, first tab and hidden tabs that the host chose.
#pragma once

#include "chart/editors/chart_edit_form.h"

#include <functional>

namespace chart::editors {

class ChartEditor {
public:
    /// Forgotten when the chart's window is destroyed.
    void SetChart(ChartWidget* chart) { chart_ = chart; }
    ChartWidget* Chart() const { return chart_; }

    /// Empty: the editor names the chart in its caption.
    QString title;
    ChartEditorOptions options = AllChartEditorOptions;
    ChartEditorTab defaultTab = cetMain;
    ChartEditorHiddenTabs hideTabs = 0;
    /// False: the chart does not repaint while the editor is open, and repaints once after.
    bool autoRepaint = true;

    std::function<void(ChartEditForm&)> OnShow;
    std::function<void(ChartEditForm&)> OnClose;

    /// Shows the editor modally; nothing without a chart.
    void Execute();

private:
    QPointer<ChartWidget> chart_;
};

} // namespace chart::editors
