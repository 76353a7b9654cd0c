// The 3D page of the chart editor: the 3D switch, its depth, and the view's zoom, rotation, elevation, offsets,
// perspective and orthogonal angle.
#pragma once

#include "chart/editors/page_bindings.h"
#include "chart/panel/chart.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;

namespace chart::editors {

class FormPlot3D : public QWidget {
    Q_OBJECT

public:
    FormPlot3D(QWidget* parent, Chart& chart);

    /// Whether the view may turn freely; not for a pie, which this canvas cannot turn. Applied at once.
    void SetAllowRotation(bool allow);

    QCheckBox& View3DBox() { return *view3D_; }
    QCheckBox& OrthogonalBox() { return *orthogonal_; }
    QCheckBox& ZoomTextBox() { return *zoomText_; }
    QSpinBox& PercentEdit() { return *percent_; }
    QSpinBox& AngleEdit() { return *angle_; }
    /// Zoom, rotation, elevation, horizontal and vertical offset, perspective.
    QSlider& Bar(int index) { return *bars_[index]; }
    QLabel& BarLabel(int index) { return *barLabels_[index]; }
    PageBindings& Bindings() { return bindings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Chart& chart_;
    PageBindings bindings_;
    bool allowRotation_ = false;
    // Right after the page shows, elevation turns with rotation; a click of a switch decides by the view alone.
    bool elevationWithRotation_ = false;
    QCheckBox* view3D_;
    QCheckBox* orthogonal_ = nullptr;
    QCheckBox* zoomText_ = nullptr;
    QSpinBox* percent_ = nullptr;
    QSpinBox* angle_ = nullptr;
    QSlider* bars_[6] = {};
    QLabel* barLabels_[6] = {};
};

} // namespace chart::editors
