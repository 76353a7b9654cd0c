// The paging page of the chart editor: points per page, the last page's scale, the legend of the current page, and
// a navigator through the pages.
#pragma once

#include "chart/chart_navigator.h"
#include "chart/editors/page_bindings.h"
#include "chart/panel/chart.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace chart::editors {

class FormPlotPage : public QWidget {
    Q_OBJECT

public:
    FormPlotPage(QWidget* parent, Chart& chart);

    QLineEdit& PointsEdit() { return *points_; }
    QLabel& PageLabel() { return *pageLabel_; }
    ChartPageNavigator& Navigator() { return *navigator_; }
    PageBindings& Bindings() { return bindings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPage();

    Chart& chart_;
    PageBindings bindings_;
    QLineEdit* points_;
    QLabel* pageLabel_;
    ChartPageNavigator* navigator_;
};

} // namespace chart::editors
