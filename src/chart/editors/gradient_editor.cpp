#include "chart/editors/gradient_editor.h"

#include "platform/connect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace chart::editors {

namespace {

constexpr const char* DirectionNames[] = {"Top Bottom",  "Bottom Top",    "Left Right",      "Right Left",
                                          "From Center", "From Top Left", "From Bottom Left"};

bool HasNoMiddle(GradientDirection direction)
{
    return direction == GradientDirection::gdFromCenter || direction == GradientDirection::gdFromTopLeft ||
           direction == GradientDirection::gdFromBottomLeft;
}

} // namespace

PlotGradientEditor::PlotGradientEditor(QWidget* parent, PlotGradient& gradient, bool reduced)
    : QDialog(parent), gradient_(&gradient), reduced_(reduced)
{
    setWindowTitle(tr("Gradient Editor"));
    auto* gradientGroup = new QGroupBox(tr("Gradient"));
    visible_ = new QCheckBox(tr("&Visible"));
    direction_ = new QComboBox;
    for (const char* name : DirectionNames)
        direction_->addItem(tr(name));
    auto* gradientLayout = new QFormLayout(gradientGroup);
    gradientLayout->addRow(visible_);
    gradientLayout->addRow(tr("&Direction:"), direction_);

    auto* colors = new QGroupBox(tr("Colors"));
    start_ = new ButtonColor(tr("&Start..."));
    middle_ = new ButtonColor(tr("&Middle..."));
    end_ = new ButtonColor(tr("&End..."));
    swap_ = new QPushButton(tr("S&wap"));
    noMiddle_ = new QCheckBox(tr("&No Middle"));
    for (QPushButton* b : std::initializer_list<QPushButton*>{start_, middle_, end_, swap_}) {
        b->setMinimumWidth(90);
        b->setAutoDefault(false);
    }
    auto* colorLayout = new QGridLayout(colors);
    colorLayout->addWidget(start_, 0, 0);
    colorLayout->addWidget(middle_, 1, 0);
    colorLayout->addWidget(noMiddle_, 1, 1);
    colorLayout->addWidget(end_, 2, 0);
    colorLayout->addWidget(swap_, 2, 1);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gradientGroup);
    layout->addWidget(colors);
    layout->addWidget(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (reduced_)
        ShowControls(false);

    platform::Connect(visible_, &QCheckBox::clicked, this, [this](bool checked) {
        if (loading_)
            return;
        gradient_->SetVisible(checked);
        Enable();
    });
    platform::Connect(direction_, &QComboBox::activated, this, [this](int index) {
        if (loading_)
            return;
        gradient_->SetDirection(static_cast<GradientDirection>(index));
        Enable();
    });
    platform::Connect(swap_, &QPushButton::clicked, this, [this] {
        const TColor start = gradient_->StartColor();
        gradient_->SetStartColor(gradient_->EndColor());
        gradient_->SetEndColor(start);
        start_->update();
        end_->update();
    });
    platform::Connect(noMiddle_, &QCheckBox::toggled, this, [this](bool checked) {
        if (loading_)
            return;
        if (checked)
            gradient_->SetMidColor(clNone);
        else
            gradient_->UseMiddleColor();
        middle_->update();
    });
    middle_->OnClick = [this] {
        if (gradient_->MidColor() != clNone)
            noMiddle_->setChecked(false);
    };
    platform::Connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    platform::Connect(buttons_, &QDialogButtonBox::rejected, this, &PlotGradientEditor::reject);
}

void PlotGradientEditor::ShowControls(bool visible)
{
    visible_->setVisible(visible);
    end_->setVisible(visible);
    swap_->setVisible(visible);
}

void PlotGradientEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    RefreshControls(*gradient_);
}

void PlotGradientEditor::RefreshControls(PlotGradient& gradient)
{
    loading_ = true;
    gradient_ = &gradient;
    backup_.Assign(gradient);
    visible_->setChecked(gradient.Visible());
    direction_->setCurrentIndex(static_cast<int>(gradient.Direction()));
    noMiddle_->setChecked(gradient.MidColor() == clNone);
    start_->LinkProperty(gradient_, "StartColor");
    middle_->LinkProperty(gradient_, "MidColor");
    end_->LinkProperty(gradient_, "EndColor");
    Enable();
    loading_ = false;
}

void PlotGradientEditor::Enable()
{
    const bool on = reduced_ || gradient_->Visible();
    for (QWidget* w : std::initializer_list<QWidget*>{direction_, start_, noMiddle_, middle_, end_, swap_})
        w->setEnabled(on);
    if (on && !reduced_ && HasNoMiddle(gradient_->Direction())) {
        noMiddle_->setEnabled(false);
        middle_->setEnabled(false);
    }
}

void PlotGradientEditor::reject()
{
    // A page inside another editor has no Cancel of its own.
    if (!isWindow())
        return;
    if (shown_)
        gradient_->Assign(backup_);
    QDialog::reject();
}

bool EditGradient(QWidget* owner, PlotGradient& gradient, bool reduced)
{
    PlotGradientEditor editor(owner, gradient, reduced);
    return editor.exec() == QDialog::Accepted;
}

} // namespace chart::editors
