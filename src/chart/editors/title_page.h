// The titles page of the chart editor: the four titles of a chart, one at a time, with their text, alignment and
// position, then their frame, text, gradient and shadow pages.
#pragma once

#include "chart/editors/page_bindings.h"
#include "chart/editors/shape_editor.h"
#include "chart/panel/chart.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;

namespace chart::editors {

class FormPlotTitle : public QWidget {
    Q_OBJECT

public:
    FormPlotTitle(QWidget* parent, ChartTitle& title, Chart& chart);

    ChartTitle& Title() const { return *title_; }
    QComboBox& Selector() { return *selector_; }
    QPlainTextEdit& TextMemo() { return *memo_; }
    QSpinBox& LeftEdit() { return *left_; }
    QSpinBox& TopEdit() { return *top_; }
    QTabWidget& Pages() { return *pages_; }
    PageBindings& Bindings() { return bindings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Select(int index);
    void Refresh();
    ChartTitle& TitleAt(int index);

    Chart& chart_;
    ChartTitle* title_;
    PageBindings bindings_;
    QComboBox* selector_;
    QTabWidget* pages_;
    QPlainTextEdit* memo_;
    QSpinBox* left_;
    QSpinBox* top_;
    FormPlotShape* shape_;
};

} // namespace chart::editors
