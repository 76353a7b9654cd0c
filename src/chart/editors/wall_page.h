// The walls page of the chart editor: the left, right, bottom and back walls, one at a time.
#pragma once

#include "chart/editors/page_bindings.h"
#include "chart/editors/pen_dialog.h"
#include "chart/panel/chart.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class QTabBar;

namespace chart::editors {

class FormPlotWall : public QWidget {
    Q_OBJECT

public:
    FormPlotWall(QWidget* parent, ChartWall& wall, Chart& chart);

    ChartWall& Wall() const { return *wall_; }
    QTabBar& WallTabs() { return *tabs_; }
    QCheckBox& Dark3DBox() { return *dark3D_; }
    QSpinBox& SizeEdit() { return *size_; }
    QPushButton& GradientButton() { return *gradient_; }
    PageBindings& Bindings() { return bindings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Select(int index);
    ChartWall& WallAt(int index);

    Chart& chart_;
    ChartWall* wall_;
    PageBindings bindings_;
    QTabBar* tabs_;
    QCheckBox* dark3D_;
    QSpinBox* size_;
    ButtonPen* border_;
    ButtonColor* color_;
    QPushButton* gradient_;
};

} // namespace chart::editors
