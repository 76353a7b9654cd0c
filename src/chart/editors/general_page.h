// The general page of the chart editor: clipping, margins, print preview, zoom and scroll.
#pragma once

#include "chart/editors/page_bindings.h"
#include "chart/editors/pen_dialog.h"
#include "chart/panel/chart.h"

#include <QWidget>

class QCheckBox;
class QTabWidget;

namespace chart::editors {

class FormPlotGeneral : public QWidget {
    Q_OBJECT

public:
    FormPlotGeneral(QWidget* parent, Chart& chart);

    /// By the chart's margin index: left, top, right, bottom.
    QSpinBox& MarginEdit(int side) { return *margins_[side]; }
    QCheckBox& AllowZoomBox() { return *allow_; }
    QTabWidget& Pages() { return *pages_; }
    PageBindings& Bindings() { return bindings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Chart& chart_;
    PageBindings bindings_;
    QSpinBox* margins_[4] = {};
    QCheckBox* allow_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* zoomTab_ = nullptr;
    QWidget* scrollButtons_ = nullptr;
};

} // namespace chart::editors
