// The navigator of the data grid: all nine buttons, which move through the grid's rows and drive its editing.
#pragma once

#include "chart/chart_navigator.h"

#include <QPointer>

namespace chart {

class ChartGrid;

class ChartGridNavigator : public CustomChartNavigator {
    Q_OBJECT

public:
    explicit ChartGridNavigator(QWidget* parent = nullptr);
    ~ChartGridNavigator() override;

    /// Binds the grid and takes its change and row hooks.
    void SetGrid(ChartGrid* grid);
    ChartGrid* Grid() const { return grid_; }
    void EnableButtons() override;
    /// The buttons as they stand with `row` current.
    void EnableButtonsAt(int row);

protected:
    void BtnClick(ChartNavigateBtn index) override;

private:
    QPointer<ChartGrid> grid_;
};

} // namespace chart
