#include "viewer/graph/axis_dialog.h"

#include "chart/axes/axis.h"
#include "chart/editors/axis_increment_dialog.h"
#include "chart/editors/axis_limit_dialog.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "platform/date_time.h"
#include "platform/errors.h"
#include "platform/gui/help_window.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"
#include "viewer/help_topics.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace viewer {

namespace {

QString LimitText(const chart::ChartAxis& axis, double value, bool dateTime)
{
    if (dateTime) {
        QString time = platform::FromUtf8(platform::FormatDateTime(platform::LongTimeFormat, value));
        if (value < 1)
            return time;
        return platform::FromUtf8(platform::FormatDateTime(platform::ShortDateFormat, value)) + " " + time;
    }
    return platform::FromUtf8(platform::FormatFloat(axis.AxisValuesFormat(), value));
}

} // namespace

AxisDialog::AxisDialog(chart::ChartAxis& axis, QWidget* parent) : QDialog(parent), axis_(&axis)
{
    setObjectName("PlotAxisDlg");
    setWindowTitle(AxisDialogCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    gui::AddHelpKey(*this, HelpTopics::Axes);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    QCheckBox* show = AddBox(this, "CBShow", "&Show Axis");
    top->addWidget(show);
    auto* which = new QGroupBox("Axis:", this);
    which->setObjectName("RGWhich");
    auto* whichRow = new QHBoxLayout;
    which->setLayout(whichRow);
    for (const auto& [name, caption] : {std::pair{"Left", "&Left"}, std::pair{"Right", "&Right"}}) {
        auto* button = new QRadioButton(caption, which);
        button->setObjectName(name);
        whichRow->addWidget(button);
    }
    top->addWidget(which);
    QCheckBox* visible = AddBox(this, "CBVisible", "&Visible");
    top->addWidget(visible);
    layout->addLayout(top);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageAxis");
    auto* scales = new QWidget(pages_);
    scales->setObjectName("TabScales");
    auto* grid = new QGridLayout(scales);
    grid->addWidget(AddBox(scales, "CBAutomatic", "&Automatic"), 0, 0);
    grid->addWidget(AddBox(scales, "CBLogarithmic", "Logarith&mic"), 0, 2);
    grid->addWidget(AddBox(scales, "CBInverted", "&Inverted"), 0, 3);
    const auto addRow = [&](int row, const QString& caption, const char* label, const char* initial, const char* box,
                            const QString& boxCaption, const char* button, const QString& buttonCaption) {
        grid->addWidget(new QLabel(caption, scales), row, 0);
        auto* value = new QLabel(initial, scales);
        value->setObjectName(label);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance("00/00/0000 00:00:00") + 8);
        grid->addWidget(value, row, 1);
        if (box)
            grid->addWidget(AddBox(scales, box, boxCaption), row, 2);
        grid->addWidget(AddChange(scales, button, buttonCaption), row, 3);
    };
    addRow(1, "Maximum:", "LAxisMax", "(max)", "CBAutoMax", "A&uto", "BAxisMax", "C&hange...");
    addRow(2, "Minimum:", "LAxisMin", "(min)", "CBAutoMin", "Aut&o", "BAxisMin", "Chan&ge...");
    addRow(3, "Desired Increment:", "LAxisIncre", "(increment)", nullptr, {}, "BIncre", "&Change...");
    pages_->addTab(scales, "Scales");
    layout->addWidget(pages_);

    const auto bind = [this](QAbstractButton* control, const std::function<void()>& handler) {
        QObject::connect(control, &QAbstractButton::clicked, this, [this, handler] {
            if (!updating_)
                platform::Guarded(handler);
        });
    };
    bind(show, [this] { axis_->ParentChart().SetAxisVisible(Box("CBShow")->isChecked()); });
    bind(visible, [this] { axis_->SetVisible(Box("CBVisible")->isChecked()); });
    bind(Which(0), [this] { ChooseAxis(0); });
    bind(Which(1), [this] { ChooseAxis(1); });
    bind(Box("CBAutomatic"), [this] { AutomaticClick(); });
    bind(Box("CBAutoMax"), [this] { AutoEndClick(true); });
    bind(Box("CBAutoMin"), [this] { AutoEndClick(false); });
    bind(Box("CBLogarithmic"), [this] { LogarithmicClick(); });
    bind(Box("CBInverted"), [this] { axis_->SetInverted(Box("CBInverted")->isChecked()); });
    bind(ChangeButton("BAxisMax"), [this] { LimitClick(true); });
    bind(ChangeButton("BAxisMin"), [this] { LimitClick(false); });
    bind(ChangeButton("BIncre"), [this] { IncrementClick(); });
    ExecDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };

    // What the dialog shows when it opens.
    chart::Chart& chart = axis_->ParentChart();
    Which(axis_ == &chart.RightAxis() ? 1 : 0)->setChecked(true);
    show->setChecked(chart.AxisVisible());
    visible->setChecked(axis_->Visible());
    ShowScales();
    updating_ = false;
    show->setFocus();
}

QCheckBox* AxisDialog::AddBox(QWidget* parent, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QPushButton* AxisDialog::AddChange(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QCheckBox* AxisDialog::Box(const QString& name) const
{
    return findChild<QCheckBox*>(name);
}

QRadioButton* AxisDialog::Which(int index) const
{
    return findChild<QRadioButton*>(index == 0 ? "Left" : "Right");
}

QLabel* AxisDialog::Label(const QString& name) const
{
    return findChild<QLabel*>(name);
}

QPushButton* AxisDialog::ChangeButton(const QString& name) const
{
    return findChild<QPushButton*>(name);
}

void AxisDialog::ShowScales()
{
    const bool wasUpdating = updating_;
    updating_ = true;
    chart::ChartAxis& axis = *axis_;
    const bool dateTime = axis.IsDateTime();
    Label("LAxisIncre")
        ->setText(platform::FromUtf8(chart::editors::GetIncrementText(dateTime, axis.ExactDateTime(), axis.Increment(),
                                                                      axis.AxisValuesFormat())));
    Label("LAxisMin")->setText(LimitText(axis, axis.Minimum(), dateTime));
    Label("LAxisMax")->setText(LimitText(axis, axis.Maximum(), dateTime));
    Box("CBAutomatic")->setChecked(axis.Automatic());
    Box("CBAutoMax")->setChecked(axis.AutomaticMaximum());
    Box("CBAutoMin")->setChecked(axis.AutomaticMinimum());
    Box("CBLogarithmic")->setChecked(axis.Logarithmic());
    Box("CBInverted")->setChecked(axis.Inverted());
    Box("CBLogarithmic")->setEnabled(!axis.IsDepth());
    ChangeButton("BAxisMax")->setEnabled(!axis.Automatic() && !axis.AutomaticMaximum());
    ChangeButton("BAxisMin")->setEnabled(!axis.Automatic() && !axis.AutomaticMinimum());
    Box("CBAutoMax")->setEnabled(!axis.Automatic());
    Box("CBAutoMin")->setEnabled(!axis.Automatic());
    updating_ = wasUpdating;
}

void AxisDialog::ChooseAxis(int index)
{
    chart::Chart& chart = axis_->ParentChart();
    axis_ = index == 0 ? &chart.LeftAxis() : &chart.RightAxis();
    updating_ = true;
    Box("CBVisible")->setChecked(axis_->Visible());
    ShowScales();
    updating_ = false;
}

void AxisDialog::AutomaticClick()
{
    axis_->SetAutomatic(Box("CBAutomatic")->isChecked());
    if (axis_->Automatic()) {
        axis_->RecalcMinMax();
    } else {
        axis_->SetAutomaticMaximum(false);
        axis_->SetAutomaticMinimum(false);
    }
    ShowScales();
}

void AxisDialog::AutoEndClick(bool maximum)
{
    if (maximum)
        axis_->SetAutomaticMaximum(Box("CBAutoMax")->isChecked());
    else
        axis_->SetAutomaticMinimum(Box("CBAutoMin")->isChecked());
    axis_->RecalcMinMax();
    ShowScales();
}

void AxisDialog::LimitClick(bool maximum)
{
    chart::editors::AxisMaxMin dialog(this);
    dialog.setWindowTitle(
        QString("%1 %2").arg(maximum ? "Maximum" : "Minimum").arg(axis_->ParentChart().AxisTitleOrName(*axis_)));
    dialog.isDateTime = axis_->IsDateTime();
    dialog.maxMin = maximum ? axis_->Maximum() : axis_->Minimum();
    if (!ExecDialog(dialog))
        return;
    if (maximum) {
        axis_->SetMaximum(dialog.maxMin);
        Box("CBAutoMax")->setChecked(false);
    } else {
        axis_->SetMinimum(dialog.maxMin);
        Box("CBAutoMin")->setChecked(false);
    }
    AutoEndClick(maximum);
}

void AxisDialog::IncrementClick()
{
    chart::editors::AxisIncrement dialog(this);
    dialog.setWindowTitle(QString("Desired %1 Increment").arg(axis_->ParentChart().AxisTitleOrName(*axis_)));
    dialog.isDateTime = axis_->IsDateTime();
    dialog.exactDateTime = axis_->ExactDateTime();
    dialog.increment = axis_->Increment();
    dialog.stepIndex = chart::FindDateTimeStep(axis_->Increment());
    if (!ExecDialog(dialog))
        return;
    axis_->SetIncrement(dialog.increment);
    axis_->SetExactDateTime(dialog.exactDateTime);
    ShowScales();
}

void AxisDialog::LogarithmicClick()
{
    try {
        axis_->SetLogarithmic(Box("CBLogarithmic")->isChecked());
    } catch (...) {
        axis_->SetLogarithmic(false);
        const bool wasUpdating = updating_;
        updating_ = true;
        Box("CBLogarithmic")->setChecked(false);
        updating_ = wasUpdating;
        throw;
    }
}

} // namespace viewer
