// Opens the print preview of a chart with one call, with the choices that the host allows.
#pragma once

#include "chart/chart_preview.h"
#include "chart/panel/chart_widget.h"

#include <QPointer>

#include <functional>

namespace chart::editors {

enum ChartPreviewOption : unsigned {
    cpoChangePrinter = 1u << 0,
    cpoSetupPrinter = 1u << 1,
    cpoResizeChart = 1u << 2,
    cpoMoveChart = 1u << 3,
    cpoChangeDetail = 1u << 4,
    cpoChangePaperOrientation = 1u << 5,
    cpoChangeMargins = 1u << 6,
    cpoProportional = 1u << 7,
    cpoDragChart = 1u << 8,
    cpoPrintPanel = 1u << 9,
    cpoAsBitmap = 1u << 10,
};
using ChartPreviewOptions = unsigned;
/// All but dragging the whole image, printing the panel and printing as a bitmap.
inline constexpr ChartPreviewOptions DefaultChartPreviewOptions = (1u << 8) - 1;

class ChartPreviewer {
public:
    /// Forgotten when the chart's window is destroyed.
    void SetChart(ChartWidget* chart) { chart_ = chart; }
    ChartWidget* Chart() const { return chart_; }

    QString title;
    Qt::WindowState windowState = Qt::WindowNoState;
    TColor paperColor = clWhite;
    ChartPreviewOptions options = DefaultChartPreviewOptions;

    std::function<void(ChartPreview&)> OnShow;
    std::function<void(ChartPreview&)> OnClose;

    /// Shows the preview modally; nothing without a chart. The chart is repainted afterwards, also on failure.
    void Execute();

private:
    void Prepare(ChartPreview& form, chart::Chart& chart) const;

    QPointer<ChartWidget> chart_;
};

} // namespace chart::editors
