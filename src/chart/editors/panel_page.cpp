#include "chart/editors/panel_page.h"

#include "chart/editors/editor_routines.h"
#include "platform/connect.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace chart::editors {
namespace {

/// The colour button of the panel, which is no attribute object of its own.
class PanelColorButton : public ButtonColor {
public:
    PanelColorButton(const QString& text, Chart& chart) : ButtonColor(text), chart_(chart)
    {
        SetLinked(true);
        GetColor = [this] { return chart_.Color(); };
    }

protected:
    void Clicked() override
    {
        chart_.SetColor(EditColor(this, chart_.Color()));
        update();
    }

private:
    Chart& chart_;
};

} // namespace

FormPlotPanel::FormPlotPanel(QWidget* parent, Chart& chart) : QWidget(parent), chart_(chart)
{
    bindings_.active = false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget;
    layout->addWidget(pages_);

    auto* background = new QWidget;
    auto* grid = new QGridLayout(background);
    auto* color = new PanelColorButton("&Color...", chart_);
    grid->addWidget(color, 0, 0);
    auto* imageBox = new QGroupBox("Back Image:");
    auto* imageGrid = new QGridLayout(imageBox);
    image_ = new QPushButton;
    imageStyle_ = new QGroupBox("St&yle");
    auto* modes = MakeRadios(*imageStyle_, {"Stretch", "Tile", "Center"});
    bindings_.Radio(
        *modes, [this] { return static_cast<int>(chart_.backImageMode); },
        [this](int id) {
            chart_.backImageMode = static_cast<BackImageMode>(id);
            chart_.Invalidate();
        });
    inside_ = new QCheckBox("I&nside");
    bindings_.Check(
        *inside_, [this] { return chart_.backImageInside; },
        [this](bool on) {
            chart_.backImageInside = on;
            chart_.Invalidate();
        });
    transparent_ = new QCheckBox("&Transparent");
    bindings_.Check(
        *transparent_, [this] { return chart_.BackImageTransp(); },
        [this](bool on) {
            if (!chart_.backImage.isNull())
                chart_.SetBackImageTransp(on);
        });
    imageGrid->addWidget(image_, 0, 0);
    imageGrid->addWidget(inside_, 1, 0);
    imageGrid->addWidget(transparent_, 2, 0);
    imageGrid->addWidget(imageStyle_, 0, 1, 3, 1);
    grid->addWidget(imageBox, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    platform::Connect(image_, &QPushButton::clicked, this, [this] {
        TogglePicture(this, chart_.backImage);
        chart_.Invalidate();
        bindings_.Fill();
    });
    pages_->addTab(background, "Background");

    auto* borders = new QWidget;
    auto* bordersGrid = new QGridLayout(borders);
    const auto bevelBox = [&](const QString& title, BevelCut (Chart::*get)() const, void (Chart::*set)(BevelCut)) {
        auto* box = new QGroupBox(title);
        bindings_.Radio(
            *MakeRadios(*box, {"None", "Lowered", "Raised"}), [this, get] { return static_cast<int>((chart_.*get)()); },
            [this, get, set](int id) {
                if (static_cast<BevelCut>(id) != (chart_.*get)())
                    (chart_.*set)(static_cast<BevelCut>(id));
            });
        return box;
    };
    bordersGrid->addWidget(bevelBox("Bevel &Inner:", &Chart::BevelInner, &Chart::SetBevelInner), 0, 0);
    bordersGrid->addWidget(bevelBox("Bevel &Outer:", &Chart::BevelOuter, &Chart::SetBevelOuter), 0, 1);
    auto* sizes = new QFormLayout;
    auto* bevelWidth = MakeSpin(1, 1000);
    bindings_.Spin(
        *bevelWidth, [this] { return chart_.BevelWidth(); },
        [this](int value) {
            if (value != chart_.BevelWidth())
                chart_.SetBevelWidth(value);
        });
    sizes->addRow("Widt&h:", bevelWidth);
    auto* width = MakeSpin(0, 1000);
    bindings_.Spin(
        *width, [this] { return chart_.BorderWidth(); },
        [this](int value) {
            if (value != chart_.BorderWidth())
                chart_.SetBorderWidth(value);
        });
    sizes->addRow("&Width:", width);
    bordersGrid->addLayout(sizes, 1, 0);
    auto* single = new QCheckBox("&Border");
    bindings_.Check(
        *single, [this] { return chart_.BorderStyle() == PanelBorderStyle::bsSingle; },
        [this](bool on) { chart_.SetBorderStyle(on ? PanelBorderStyle::bsSingle : PanelBorderStyle::bsNone); });
    bordersGrid->addWidget(single, 1, 1, Qt::AlignTop);
    bordersGrid->setRowStretch(2, 1);
    pages_->addTab(borders, "Borders");

    auto* gradientTab = new QWidget;
    gradient_ = new PlotGradientEditor(gradientTab, chart_.Gradient());
    gradient_->Buttons().hide();
    EmbedEditorForm(*gradient_, *gradientTab);
    pages_->addTab(gradientTab, "Gradient");
    pages_->setCurrentIndex(0);

    bindings_.Rules = [this] {
        const bool hasImage = !chart_.backImage.isNull();
        image_->setText(hasImage ? "Clea&r" : "B&rowse...");
        imageStyle_->setEnabled(hasImage);
        inside_->setEnabled(hasImage);
        transparent_->setEnabled(hasImage);
    };
}

void FormPlotPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindings_.Fill();
    bindings_.active = true;
}

} // namespace chart::editors
