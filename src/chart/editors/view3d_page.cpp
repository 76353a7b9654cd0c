#include "chart/editors/view3d_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace chart::editors {

FormPlot3D::FormPlot3D(QWidget* parent, Chart& chart) : QWidget(parent), chart_(chart)
{
    bindings_.active = false;
    auto* grid = new QGridLayout(this);
    View3DOptions& o = chart_.View3DOptions();
    view3D_ = new QCheckBox("&3 Dimensions");
    bindings_.Check(
        *view3D_, [this] { return chart_.View3D(); },
        [this](bool on) {
            elevationWithRotation_ = false;
            chart_.SetView3D(on);
        });
    percent_ = MakeSpin(1, 100, 5);
    bindings_.Spin(
        *percent_, [this] { return chart_.Chart3DPercent(); }, [this](int value) { chart_.SetChart3DPercent(value); });
    orthogonal_ = new QCheckBox("&Orthogonal");
    bindings_.Check(
        *orthogonal_, [&o] { return o.Orthogonal(); },
        [this, &o](bool on) {
            elevationWithRotation_ = false;
            o.SetOrthogonal(on);
        });
    zoomText_ = new QCheckBox("Zoom &Text");
    bindings_.Check(*zoomText_, [&o] { return o.ZoomText(); }, [&o](bool on) { o.SetZoomText(on); });
    angle_ = MakeSpin(0, 90, 5);
    bindings_.Spin(*angle_, [&o] { return o.OrthoAngle(); }, [&o](int value) { o.SetOrthoAngle(value); });
    auto* form = new QFormLayout;
    form->addRow(view3D_);
    form->addRow("3&D %:", percent_);
    form->addRow(orthogonal_);
    form->addRow("&Angle:", angle_);
    form->addRow(zoomText_);
    grid->addLayout(form, 0, 0, 6, 1);

    struct BarRow {
        const char* text;
        int minimum, maximum;
        int (View3DOptions::*get)() const;
        void (View3DOptions::*set)(int);
    };
    // The canvas cannot turn a full circle, so rotation and elevation stay within their last quarter.
    const BarRow rows[6] = {
        {"&Zoom:", 1, 500, &View3DOptions::Zoom, &View3DOptions::SetZoom},
        {"&Rotation:", 270, 360, &View3DOptions::Rotation, &View3DOptions::SetRotation},
        {"E&levation:", 270, 360, &View3DOptions::Elevation, &View3DOptions::SetElevation},
        {"&Horiz. Offset:", -1500, 1500, &View3DOptions::HorizOffset, &View3DOptions::SetHorizOffset},
        {"&Vert. Offset:", -1500, 1500, &View3DOptions::VertOffset, &View3DOptions::SetVertOffset},
        {"&Perspective:", 0, 100, &View3DOptions::Perspective, &View3DOptions::SetPerspective},
    };
    for (int i = 0; i < 6; ++i) {
        const BarRow row = rows[i];
        bars_[i] = new QSlider(Qt::Horizontal);
        bars_[i]->setRange(row.minimum, row.maximum);
        bars_[i]->setMinimumWidth(140);
        barLabels_[i] = new QLabel;
        barLabels_[i]->setMinimumWidth(40);
        auto* label = new QLabel(row.text);
        label->setBuddy(bars_[i]);
        bindings_.Slider(
            *bars_[i], [&o, row] { return (o.*row.get)(); }, [&o, row](int value) { (o.*row.set)(value); });
        grid->addWidget(label, i, 1);
        grid->addWidget(bars_[i], i, 2);
        grid->addWidget(barLabels_[i], i, 3);
        FollowEnabled(*barLabels_[i], *bars_[i]);
    }
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);

    bindings_.Rules = [this] {
        const bool on = chart_.View3D();
        const bool orthogonal = chart_.View3DOptions().Orthogonal();
        percent_->setEnabled(on);
        orthogonal_->setEnabled(on && allowRotation_);
        bars_[1]->setEnabled(orthogonal_->isEnabled() && !orthogonal);
        bars_[2]->setEnabled(elevationWithRotation_ ? bars_[1]->isEnabled() : on && !orthogonal);
        bars_[5]->setEnabled(on && !orthogonal);
        for (int i : {0, 3, 4})
            bars_[i]->setEnabled(on);
        zoomText_->setEnabled(on);
        angle_->setEnabled(orthogonal_->isEnabled());
        for (int i = 0; i < 6; ++i)
            barLabels_[i]->setText(QString::number(bars_[i]->value()) + (i == 0 ? "%" : ""));
    };
}

void FormPlot3D::SetAllowRotation(bool allow)
{
    allowRotation_ = allow;
    elevationWithRotation_ = true;
    bindings_.Fill();
}

void FormPlot3D::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindings_.Fill();
    bindings_.active = true;
}

} // namespace chart::editors
