// The legend page of the chart editor: style, position and symbols, then the legend's frame, text, gradient and
// shadow pages.
#pragma once

#include "chart/editors/page_bindings.h"
#include "chart/editors/shape_editor.h"
#include "chart/panel/chart.h"

#include <QWidget>

class QCheckBox;
class QTabWidget;

namespace chart::editors {

class FormPlotLegend : public QWidget {
    Q_OBJECT

public:
    /// The chart repaints after changes of the symbol, which is a plain record.
    FormPlotLegend(QWidget* parent, ChartLegend& legend, Chart& chart);

    QTabWidget& Pages() { return *pages_; }
    QCheckBox& CustomBox() { return *custom_; }
    QSpinBox& MarginEdit() { return *margin_; }
    QSpinBox& LeftEdit() { return *left_; }
    QSpinBox& TopEdit() { return *top_; }
    QCheckBox& ResizeBox() { return *resize_; }
    QSpinBox& OffsetEdit() { return *offset_; }
    PageBindings& Bindings() { return bindings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ChartLegend& legend_;
    Chart& chart_;
    PageBindings bindings_;
    QTabWidget* pages_;
    QCheckBox* custom_;
    QCheckBox* resize_;
    QSpinBox* margin_;
    QSpinBox* offset_;
    QSpinBox* left_;
    QSpinBox* top_;
    FormPlotShape* shape_;
    ButtonPen* dividing_;
};

} // namespace chart::editors
