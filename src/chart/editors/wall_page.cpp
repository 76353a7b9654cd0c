#include "chart/editors/wall_page.h"

#include "chart/editors/brush_dialog.h"
#include "chart/editors/gradient_editor.h"
#include "platform/connect.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace chart::editors {

FormPlotWall::FormPlotWall(QWidget* parent, ChartWall& wall, Chart& chart)
    : QWidget(parent), chart_(chart), wall_(&wall)
{
    bindings_.active = false;
    auto* layout = new QVBoxLayout(this);
    auto* walls = new QCheckBox("&Visible Walls");
    bindings_.Check(
        *walls, [this] { return chart_.view3DWalls; },
        [this](bool on) {
            chart_.view3DWalls = on;
            chart_.Invalidate();
        });
    layout->addWidget(walls);
    tabs_ = new QTabBar;
    for (const char* name : {"Left", "Right", "Bottom", "Back"})
        tabs_->addTab(name);
    layout->addWidget(tabs_);
    auto* grid = new QGridLayout;
    border_ = new ButtonPen("B&order...");
    color_ = new ButtonColor("&Color...");
    auto* pattern = new QPushButton("&Pattern...");
    gradient_ = new QPushButton("&Gradient...");
    grid->addWidget(color_, 0, 0);
    grid->addWidget(border_, 1, 0);
    grid->addWidget(pattern, 2, 0);
    grid->addWidget(gradient_, 3, 0);
    auto* visible = new QCheckBox("V&isible");
    bindings_.Check(*visible, [this] { return wall_->Visible(); }, [this](bool on) { wall_->SetVisible(on); });
    auto* transparent = new QCheckBox("&Transparent");
    bindings_.Check(
        *transparent, [this] { return wall_->Transparent(); }, [this](bool on) { wall_->SetTransparent(on); });
    dark3D_ = new QCheckBox("&Dark 3D");
    bindings_.Check(*dark3D_, [this] { return wall_->Dark3D(); }, [this](bool on) { wall_->SetDark3D(on); });
    size_ = MakeSpin(0, 1000);
    bindings_.Spin(*size_, [this] { return wall_->Size(); }, [this](int value) { wall_->SetSize(value); });
    auto* form = new QFormLayout;
    form->addRow(visible);
    form->addRow(transparent);
    form->addRow(dark3D_);
    form->addRow("Siz&e:", size_);
    grid->addLayout(form, 0, 1, 4, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();
    bindings_.Rules = [this] { dark3D_->setEnabled(wall_->Size() > 0); };

    platform::Connect(pattern, &QPushButton::clicked, this, [this] { EditChartBrush(this, wall_->Brush()); });
    platform::Connect(gradient_, &QPushButton::clicked, this, [this] {
        EditGradient(this, wall_->Gradient());
        // A gradient shows only on a wall that paints.
        if (wall_->Gradient().Visible())
            wall_->SetTransparent(false);
        bindings_.Fill();
    });
    platform::Connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { Select(index); });
}

ChartWall& FormPlotWall::WallAt(int index)
{
    switch (index) {
    case 1: return chart_.RightWall();
    case 2: return chart_.BottomWall();
    case 3: return chart_.BackWall();
    default: return chart_.LeftWall();
    }
}

void FormPlotWall::Select(int index)
{
    wall_ = &WallAt(index);
    {
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(index);
    }
    border_->LinkPen(&wall_->Pen());
    color_->LinkProperty<PlotCustomShape>(wall_, "Color");
    gradient_->setVisible(true);
    bindings_.Fill();
}

void FormPlotWall::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    for (int i = 0; i < 4; ++i)
        if (&WallAt(i) == wall_)
            Select(i);
    bindings_.active = true;
}

} // namespace chart::editors
