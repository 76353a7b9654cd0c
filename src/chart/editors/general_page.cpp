#include "chart/editors/general_page.h"

#include "chart/chart_preview.h"
#include "chart/editors/brush_dialog.h"
#include "platform/connect.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace chart::editors {
namespace {

QComboBox* MakeList(const QStringList& items)
{
    auto* list = new QComboBox;
    list->addItems(items);
    return list;
}

} // namespace

FormPlotGeneral::FormPlotGeneral(QWidget* parent, Chart& chart) : QWidget(parent), chart_(chart)
{
    bindings_.active = false;
    auto* layout = new QGridLayout(this);
    auto* clip = new QCheckBox("&Clip Points");
    bindings_.Check(
        *clip, [this] { return chart_.clipPoints; },
        [this](bool on) {
            chart_.clipPoints = on;
            chart_.Invalidate();
        });
    auto* preview = new QPushButton("Print &Preview...");
    platform::Connect(preview, &QPushButton::clicked, this, [this] { ShowChartPreview(this, chart_); });
    layout->addWidget(preview, 0, 0);
    layout->addWidget(clip, 1, 0);

    auto* marginBox = new QGroupBox("Margins (%)");
    auto* marginGrid = new QGridLayout(marginBox);
    // Left, top, right, bottom as the chart numbers them, placed around the middle.
    const QPoint places[4] = {{1, 0}, {0, 1}, {1, 2}, {2, 1}};
    for (int side = 0; side < 4; ++side) {
        margins_[side] = MakeSpin(0, 100, 5);
        marginGrid->addWidget(margins_[side], places[side].x(), places[side].y());
        // Opposite margins must leave room for the chart: together they stay below 100.
        bindings_.Spin(
            *margins_[side], [this, side] { return chart_.Margin(side); },
            [this, side](int value) {
                if (value + chart_.Margin((side + 2) % 4) < 100)
                    chart_.SetMargin(side, value);
                else
                    bindings_.Fill();
            });
    }
    layout->addWidget(marginBox, 0, 1, 3, 1);

    pages_ = new QTabWidget;
    zoomTab_ = new QWidget;
    auto* zoom = new QGridLayout(zoomTab_);
    PlotZoom& z = chart_.Zoom();
    allow_ = new QCheckBox("&Allow");
    bindings_.Check(*allow_, [&z] { return z.allow; }, [&z](bool on) { z.allow = on; });
    auto* animated = new QCheckBox("An&imated");
    bindings_.Check(*animated, [&z] { return z.animated; }, [&z](bool on) { z.animated = on; });
    auto* steps = MakeSpin(0, 1000);
    bindings_.Spin(*steps, [&z] { return z.animatedSteps; }, [&z](int value) { z.animatedSteps = value; });
    auto* pixels = MakeSpin(0, 10000);
    bindings_.Spin(*pixels, [&z] { return z.minimumPixels; }, [&z](int value) { z.minimumPixels = value; });
    auto* direction = MakeList({"Horizontal", "Vertical", "Both"});
    bindings_.Choice(
        *direction, [&z] { return static_cast<int>(z.direction); },
        [&z](int index) { z.direction = static_cast<ZoomDirection>(index); });
    auto* button = MakeList({"Left", "Right", "Middle"});
    bindings_.Choice(
        *button, [&z] { return static_cast<int>(z.mouseButton); },
        [&z](int index) { z.mouseButton = static_cast<MouseButton>(index); });
    auto* pen = new ButtonPen("P&en...");
    pen->LinkPen(&z.pen);
    auto* pattern = new QPushButton("P&attern...");
    platform::Connect(pattern, &QPushButton::clicked, this, [this, &z] { EditChartBrush(this, z.brush); });
    zoom->addWidget(allow_, 0, 0);
    zoom->addWidget(animated, 1, 0);
    auto* zoomForm = new QFormLayout;
    zoomForm->addRow("&Steps:", steps);
    zoomForm->addRow("&Minimum pixels:", pixels);
    zoomForm->addRow("&Direction:", direction);
    zoomForm->addRow("&Mouse Button:", button);
    zoom->addLayout(zoomForm, 0, 1, 3, 1);
    zoom->addWidget(pen, 2, 0);
    zoom->addWidget(pattern, 3, 0);
    pages_->addTab(zoomTab_, "Zoom");

    auto* scrollTab = new QWidget;
    auto* scroll = new QHBoxLayout(scrollTab);
    auto* allowScroll = new QGroupBox("Allow Scroll:");
    auto* panning = MakeRadios(*allowScroll, {"&None", "&Horizontal", "&Vertical", "&Both"});
    bindings_.Radio(
        *panning, [this] { return static_cast<int>(chart_.allowPanning); },
        [this](int id) { chart_.allowPanning = static_cast<PanningMode>(id); });
    scroll->addWidget(allowScroll);
    auto* scrollButton = MakeList({"Left", "Right", "Middle"});
    bindings_.Choice(
        *scrollButton, [this] { return static_cast<int>(chart_.scrollMouseButton); },
        [this](int index) { chart_.scrollMouseButton = static_cast<MouseButton>(index); });
    scrollButtons_ = new QWidget;
    auto* scrollForm = new QFormLayout(scrollButtons_);
    scrollForm->addRow("&Mouse Button:", scrollButton);
    scroll->addWidget(scrollButtons_, 0, Qt::AlignTop);
    scroll->addStretch();
    pages_->addTab(scrollTab, "Scroll");
    layout->addWidget(pages_, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);

    bindings_.Rules = [this] {
        for (QWidget* child : zoomTab_->findChildren<QWidget*>())
            if (child != allow_)
                child->setEnabled(allow_->isChecked());
        scrollButtons_->setEnabled(chart_.allowPanning != PanningMode::pmNone);
    };
}

void FormPlotGeneral::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindings_.Fill();
    bindings_.active = true;
}

} // namespace chart::editors
