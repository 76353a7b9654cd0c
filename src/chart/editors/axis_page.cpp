#include "chart/editors/axis_page.h"

#include "chart/chart_texts.h"
#include "chart/editors/axis_increment_dialog.h"
#include "chart/editors/axis_limit_dialog.h"
#include "chart/editors/editor_routines.h"
#include "chart/editors/shape_editor.h"
#include "chart/panel/routines.h"
#include "platform/connect.h"
#include "platform/date_time.h"
#include "platform/numbers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace chart::editors {
namespace {

// The list shows the standard axes in this order; the chart keeps them as bottom, top, left, right, depth.
constexpr int StandardOrder[5] = {2, 3, 1, 0, 4};
const char* const StandardNames[5] = {texts::LeftAxis, texts::RightAxis, texts::TopAxis, texts::BottomAxis,
                                      texts::DepthAxis};

int ListIndexOf(Chart& chart, const ChartAxis& axis)
{
    const auto& axes = chart.Axes();
    for (int i = 0; i < static_cast<int>(axes.size()); ++i) {
        if (axes[static_cast<std::size_t>(i)].get() != &axis)
            continue;
        if (i >= 5)
            return i;
        for (int row = 0; row < 5; ++row)
            if (StandardOrder[row] == i)
                return row;
    }
    return -1;
}

ChartAxis& AxisAt(Chart& chart, int row)
{
    return *chart.Axes()[static_cast<std::size_t>(row < 5 ? StandardOrder[row] : row)];
}

QString LimitText(const ChartAxis& axis, double value)
{
    if (axis.IsDateTime())
        return QString::fromStdString(platform::FormatDateTime(value >= 1 ? "c" : "tt", value));
    const std::string format = axis.AxisValuesFormat().empty() ? texts::DefaultValueFormat : axis.AxisValuesFormat();
    return QString::fromStdString(platform::FormatFloat(format, value));
}

QCheckBox* Box(const QString& text)
{
    return new QCheckBox(text);
}

} // namespace

QString AxisListName(int index)
{
    if (index < 5)
        return StandardNames[index];
    return QStringLiteral("Custom ") + QString::number(index - 5);
}

FormPlotAxis::FormPlotAxis(QWidget* parent, ChartAxis& axis) : QWidget(parent), chart_(axis.ParentChart()), axis_(&axis)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* visible = Box("Visible");
    auto* behind = Box("&Behind");
    bindings_.Check(*visible, [this] { return chart_.AxisVisible(); }, [this](bool on) { chart_.SetAxisVisible(on); });
    bindings_.Check(
        *behind, [this] { return chart_.axisBehind; },
        [this](bool on) {
            chart_.axisBehind = on;
            chart_.Invalidate();
        });
    auto* checks = new QHBoxLayout;
    checks->addWidget(visible);
    checks->addWidget(behind);
    left->addLayout(checks);
    auto* listLabel = new QLabel("A&xes:");
    list_ = new QListWidget;
    listLabel->setBuddy(list_);
    list_->setMinimumWidth(110);
    list_->setMaximumWidth(130);
    left->addWidget(listLabel);
    left->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton("+");
    remove_ = new QPushButton("-");
    for (QPushButton* button : {add_, remove_}) {
        button->setFlat(true);
        button->setFixedWidth(30);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    remove_->setEnabled(false);
    left->addLayout(buttons);
    layout->addLayout(left);

    pages_ = new QTabWidget;
    pages_->addTab(ScalesTab(), "Scales");
    pages_->addTab(TitleTab(), "Title");
    pages_->addTab(LabelsTab(), "Labels");
    pages_->addTab(TicksTab(), "Ticks");
    pages_->addTab(MinorTab(), "Minor");
    pages_->addTab(PositionTab(), "Position");
    layout->addWidget(pages_, 1);

    platform::Connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !bindings_.Filling())
            SelectAxis(row);
    });
    platform::Connect(add_, &QPushButton::clicked, this, [this] { AddAxis(); });
    platform::Connect(remove_, &QPushButton::clicked, this, [this] { DeleteAxis(); });
    platform::Connect(pages_, &QTabWidget::currentChanged, this, [this] { Refresh(); });
    bindings_.Rules = [this] {
        const bool automatic = axis_->Automatic();
        changeMax_->setEnabled(!automatic && !axis_->AutomaticMaximum());
        changeMin_->setEnabled(!automatic && !axis_->AutomaticMinimum());
        autoMax_->setEnabled(!automatic);
        autoMin_->setEnabled(!automatic);
        logarithmic_->setEnabled(!axis_->IsDepth());
        logBase_->setEnabled(logarithmic_->isChecked() && logarithmic_->isEnabled());
        incrementLabel_->setText(QString::fromStdString(GetIncrementText(
            axis_->IsDateTime(), axis_->ExactDateTime(), axis_->Increment(), axis_->AxisValuesFormat())));
        maxLabel_->setText(LimitText(*axis_, axis_->Maximum()));
        minLabel_->setText(LimitText(*axis_, axis_->Minimum()));
        const bool custom = ListIndexOf(chart_, *axis_) > 4;
        remove_->setEnabled(custom);
        defaultAlign_->setEnabled(!axis_->Horizontal() && !axis_->IsDepth());
        for (QSpinBox* edit : {position_, start_, end_})
            edit->setEnabled(!axis_->IsDepth());
        otherSide_->setEnabled(custom);
        horizontal_->setEnabled(custom);
    };
}

QWidget* FormPlotAxis::ScalesTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    automatic_ = Box("&Automatic");
    bindings_.Check(
        *automatic_, [this] { return axis_->Automatic(); },
        [this](bool on) {
            axis_->SetAutomatic(on);
            if (on)
                axis_->RecalcMinMax();
            else {
                axis_->SetAutomaticMaximum(false);
                axis_->SetAutomaticMinimum(false);
            }
            Refresh();
        });
    grid->addWidget(automatic_, 0, 0);

    auto limitGroup = [&](const QString& title, QCheckBox*& autoBox, const QString& autoText, QPushButton*& change,
                          const QString& changeText, QLabel*& label) {
        auto* group = new QGroupBox(title);
        auto* box = new QGridLayout(group);
        autoBox = Box(autoText);
        change = new QPushButton(changeText);
        label = new QLabel;
        label->setMinimumWidth(110);
        box->addWidget(autoBox, 0, 0);
        box->addWidget(change, 0, 1);
        box->addWidget(label, 1, 0, 1, 2);
        return group;
    };
    grid->addWidget(limitGroup("Maximum", autoMax_, "A&uto", changeMax_, "C&hange...", maxLabel_), 1, 0);
    grid->addWidget(limitGroup("Minimum", autoMin_, "Aut&o", changeMin_, "Cha&nge...", minLabel_), 1, 1);
    bindings_.Check(
        *autoMax_, [this] { return axis_->AutomaticMaximum(); },
        [this](bool on) {
            axis_->SetAutomaticMaximum(on);
            axis_->RecalcMinMax();
            Refresh();
        });
    bindings_.Check(
        *autoMin_, [this] { return axis_->AutomaticMinimum(); },
        [this](bool on) {
            axis_->SetAutomaticMinimum(on);
            axis_->RecalcMinMax();
            Refresh();
        });
    platform::Connect(changeMax_, &QPushButton::clicked, this, [this] { ChangeLimit(true); });
    platform::Connect(changeMin_, &QPushButton::clicked, this, [this] { ChangeLimit(false); });

    auto* increment = new QGroupBox("Desired Increment");
    auto* incrementBox = new QHBoxLayout(increment);
    incrementLabel_ = new QLabel;
    changeIncrement_ = new QPushButton("&Change...");
    incrementBox->addWidget(incrementLabel_, 1);
    incrementBox->addWidget(changeIncrement_);
    grid->addWidget(increment, 2, 0, 1, 2);
    platform::Connect(changeIncrement_, &QPushButton::clicked, this, [this] { ChangeIncrement(); });

    logarithmic_ = Box("Logarith&mic");
    // The axis refuses a date-time or negative range; the box then shows the axis' value and the refusal is shown.
    bindings_.Check(
        *logarithmic_, [this] { return axis_->Logarithmic(); }, [this](bool on) { axis_->SetLogarithmic(on); });
    logBase_ = MakeSpin(2, 1000);
    bindings_.Spin(
        *logBase_, [this] { return axis_->LogarithmicBase(); },
        [this](int value) { axis_->SetLogarithmicBase(value); });
    auto* inverted = Box("&Inverted");
    bindings_.Check(*inverted, [this] { return axis_->Inverted(); }, [this](bool on) { axis_->SetInverted(on); });
    auto* visible = Box("&Visible");
    bindings_.Check(*visible, [this] { return axis_->Visible(); }, [this](bool on) { axis_->SetVisible(on); });
    auto* base = new QHBoxLayout;
    auto* baseLabel = new QLabel("L&og Base:");
    baseLabel->setBuddy(logBase_);
    base->addWidget(logarithmic_);
    base->addWidget(baseLabel);
    base->addWidget(logBase_);
    base->addStretch();
    grid->addLayout(base, 3, 0, 1, 2);
    grid->addWidget(inverted, 4, 0);
    grid->addWidget(visible, 4, 1);
    grid->setRowStretch(5, 1);
    return tab;
}

QWidget* FormPlotAxis::TitleTab()
{
    auto* tabs = new QTabWidget;
    auto* style = new QWidget;
    auto* form = new QFormLayout(style);
    auto* caption = new QLineEdit;
    bindings_.Text(
        *caption, [this] { return axis_->Title().Caption(); },
        [this](const QString& text) { axis_->Title().SetCaption(text); });
    auto* angle = MakeSpin(0, 360, 90);
    bindings_.Spin(
        *angle, [this] { return axis_->Title().Angle(); }, [this](int value) { axis_->Title().SetAngle(value); });
    auto* size = MakeSpin(0, 1000);
    bindings_.Spin(*size, [this] { return axis_->TitleSize(); }, [this](int value) { axis_->SetTitleSize(value); });
    auto* visible = Box("&Visible");
    bindings_.Check(
        *visible, [this] { return axis_->Title().Visible(); }, [this](bool on) { axis_->Title().SetVisible(on); });
    form->addRow("T&itle:", caption);
    form->addRow("&Angle:", angle);
    form->addRow("Si&ze:", size);
    form->addRow(visible);
    tabs->addTab(style, "Style");
    auto* text = new QWidget;
    titleFont_ = EmbedFontEditor(*text);
    tabs->addTab(text, "Text");
    return tabs;
}

QWidget* FormPlotAxis::LabelsTab()
{
    auto* tabs = new QTabWidget;
    auto* style = new QWidget;
    auto* grid = new QGridLayout(style);
    auto* visible = Box("V&isible");
    bindings_.Check(*visible, [this] { return axis_->Labels(); }, [this](bool on) { axis_->SetLabels(on); });
    grid->addWidget(visible, 0, 0);
    defaultAlign_ = Box("&Default Alignment");
    bindings_.Check(
        *defaultAlign_, [this] { return axis_->LabelsAlign() == AxisLabelAlign::alDefault; },
        [this](bool on) { axis_->SetLabelsAlign(on ? AxisLabelAlign::alDefault : AxisLabelAlign::alOpposite); });
    grid->addWidget(defaultAlign_, 0, 1);
    auto* styleBox = new QGroupBox("St&yle:");
    auto* styles = MakeRadios(*styleBox, {"Auto", "None", "Value", "Mark", "Text"}, 3);
    bindings_.Radio(
        *styles, [this] { return static_cast<int>(axis_->LabelStyle()); },
        [this](int id) { axis_->SetLabelStyle(static_cast<AxisLabelStyle>(id)); });
    grid->addWidget(styleBox, 1, 0, 1, 2);
    auto* onAxis = Box("Label On A&xis");
    bindings_.Check(*onAxis, [this] { return axis_->LabelsOnAxis(); }, [this](bool on) { axis_->SetLabelsOnAxis(on); });
    auto* roundFirst = Box("Ro&und First");
    bindings_.Check(
        *roundFirst, [this] { return axis_->RoundFirstLabel(); }, [this](bool on) { axis_->SetRoundFirstLabel(on); });
    auto* multiLine = Box("Multi-lin&e");
    bindings_.Check(
        *multiLine, [this] { return axis_->LabelsMultiLine(); }, [this](bool on) { axis_->SetLabelsMultiLine(on); });
    auto* exponent = Box("&Exponential");
    bindings_.Check(
        *exponent, [this] { return axis_->LabelsExponent(); }, [this](bool on) { axis_->SetLabelsExponent(on); });
    grid->addWidget(onAxis, 2, 0);
    grid->addWidget(roundFirst, 2, 1);
    grid->addWidget(multiLine, 3, 0);
    grid->addWidget(exponent, 3, 1);
    auto* angle = MakeSpin(0, 360, 90);
    bindings_.Spin(
        *angle, [this] { return axis_->LabelsAngle(); }, [this](int value) { axis_->SetLabelsAngle(value); });
    auto* separation = MakeSpin(0, 1000, 10);
    bindings_.Spin(
        *separation, [this] { return axis_->LabelsSeparation(); },
        [this](int value) { axis_->SetLabelsSeparation(value); });
    auto* size = MakeSpin(0, 1000);
    bindings_.Spin(*size, [this] { return axis_->LabelsSize(); }, [this](int value) { axis_->SetLabelsSize(value); });
    auto* form = new QFormLayout;
    form->addRow("An&gle:", angle);
    form->addRow("Min. Se&paration %:", separation);
    form->addRow("Si&ze:", size);
    grid->addLayout(form, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    tabs->addTab(style, "Style");

    auto* formatTab = new QWidget;
    auto* formatLayout = new QVBoxLayout(formatTab);
    formatLabel_ = new QLabel;
    format_ = new QComboBox;
    format_->setEditable(true);
    formatLabel_->setBuddy(format_);
    formatLayout->addWidget(formatLabel_);
    formatLayout->addWidget(format_);
    formatLayout->addStretch();
    // The separators of this system are always "," and ".", so the text is stored as shown.
    bindings_.ComboText(
        *format_,
        [this] {
            if (axis_->IsDateTime()) {
                const std::string& format = axis_->DateTimeFormat();
                return QString::fromStdString(
                    format.empty() ? DateTimeDefaultFormat(axis_->Maximum() - axis_->Minimum()) : format);
            }
            const std::string& format = axis_->AxisValuesFormat();
            return QString::fromStdString(format.empty() ? texts::DefaultValueFormat : format);
        },
        [this](const QString& text) {
            if (axis_->IsDateTime())
                axis_->SetDateTimeFormat(text.toStdString());
            else
                axis_->SetAxisValuesFormat(text.toStdString());
        });
    tabs->addTab(formatTab, "Format");
    auto* text = new QWidget;
    labelsFont_ = EmbedFontEditor(*text);
    tabs->addTab(text, "Text");
    return tabs;
}

QWidget* FormPlotAxis::TicksTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    axisPen_ = new ButtonPen("&Axis...");
    ticksPen_ = new ButtonPen("T&icks...");
    innerPen_ = new ButtonPen("I&nner...");
    gridPen_ = new ButtonPen("&Grid...");
    auto* length = MakeSpin(0, 1000);
    bindings_.Spin(*length, [this] { return axis_->TickLength(); }, [this](int value) { axis_->SetTickLength(value); });
    auto* inner = MakeSpin(0, 1000);
    bindings_.Spin(
        *inner, [this] { return axis_->TickInnerLength(); }, [this](int value) { axis_->SetTickInnerLength(value); });
    auto* onlyLabels = Box("At Labels Onl&y");
    bindings_.Check(
        *onlyLabels, [this] { return axis_->TickOnLabelsOnly(); }, [this](bool on) { axis_->SetTickOnLabelsOnly(on); });
    auto* centered = Box("C&entered");
    bindings_.Check(
        *centered, [this] { return axis_->GridCentered(); }, [this](bool on) { axis_->SetGridCentered(on); });
    grid->addWidget(axisPen_, 0, 0);
    grid->addWidget(ticksPen_, 1, 0);
    grid->addWidget(new QLabel("Len:"), 1, 1);
    grid->addWidget(length, 1, 2);
    grid->addWidget(innerPen_, 2, 0);
    grid->addWidget(new QLabel("Len:"), 2, 1);
    grid->addWidget(inner, 2, 2);
    grid->addWidget(onlyLabels, 3, 0);
    grid->addWidget(gridPen_, 4, 0);
    grid->addWidget(centered, 4, 1, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(3, 1);
    return tab;
}

QWidget* FormPlotAxis::MinorTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    minorTicksPen_ = new ButtonPen("&Ticks...");
    minorGridPen_ = new ButtonPen("&Grid...");
    auto* length = MakeSpin(0, 1000);
    bindings_.Spin(
        *length, [this] { return axis_->MinorTickLength(); }, [this](int value) { axis_->SetMinorTickLength(value); });
    auto* count = MakeSpin(0, 1000);
    bindings_.Spin(
        *count, [this] { return axis_->MinorTickCount(); }, [this](int value) { axis_->SetMinorTickCount(value); });
    grid->addWidget(minorTicksPen_, 0, 0);
    grid->addWidget(new QLabel("Length:"), 0, 1);
    grid->addWidget(length, 0, 2);
    grid->addWidget(minorGridPen_, 1, 0);
    auto* countLabel = new QLabel("&Count:");
    countLabel->setBuddy(count);
    grid->addWidget(countLabel, 2, 0);
    grid->addWidget(count, 2, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);
    return tab;
}

QWidget* FormPlotAxis::PositionTab()
{
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    position_ = MakeSpin(-100, 100);
    bindings_.Spin(
        *position_, [this] { return platform::Round(axis_->PositionPercent()); },
        [this](int value) { axis_->SetPositionPercent(value); });
    start_ = MakeSpin(0, 100);
    end_ = MakeSpin(0, 100);
    // A start at or past the end is refused, and the other way round: the edit shows the axis' value again.
    bindings_.Spin(
        *start_, [this] { return platform::Round(axis_->StartPosition()); },
        [this](int value) {
            if (value < axis_->EndPosition())
                axis_->SetStartPosition(value);
            else
                bindings_.Fill();
        });
    bindings_.Spin(
        *end_, [this] { return platform::Round(axis_->EndPosition()); },
        [this](int value) {
            if (value > axis_->StartPosition())
                axis_->SetEndPosition(value);
            else
                bindings_.Fill();
        });
    otherSide_ = Box("&Other side");
    bindings_.Check(*otherSide_, [this] { return axis_->OtherSide(); }, [this](bool on) { axis_->SetOtherSide(on); });
    horizontal_ = Box("&Horizontal");
    bindings_.Check(
        *horizontal_, [this] { return axis_->Horizontal(); }, [this](bool on) { axis_->SetHorizontal(on); });
    form->addRow("&Position %:", position_);
    form->addRow("St&art %:", start_);
    form->addRow("&End %:", end_);
    form->addRow(otherSide_);
    form->addRow(horizontal_);
    return tab;
}

void FormPlotAxis::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FillList();
    Refresh();
}

void FormPlotAxis::FillList()
{
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (int i = 0; i < static_cast<int>(chart_.Axes().size()); ++i)
        list_->addItem(AxisListName(i));
    list_->setCurrentRow(ListIndexOf(chart_, *axis_));
}

void FormPlotAxis::FillFormats()
{
    const QSignalBlocker blocker(format_);
    format_->clear();
    QStringList formats;
    if (axis_->IsDateTime()) {
        formatLabel_->setText("DateTime For&mat:");
        if (axis_->Maximum() - axis_->Minimum() > 1)
            formats = {platform::ShortDateFormat,
                       platform::LongDateFormat,
                       "yyyy-mm-dd",
                       "mm-dd-yyyy",
                       "dd-mm-yyyy",
                       "ddd",
                       "dddd",
                       "mmm",
                       "mmmm"};
        else
            formats = {platform::ShortTimeFormat, platform::LongTimeFormat, "hh:mm", "hh:mm:ss", "hh:mm:ss.zzz"};
    } else {
        formatLabel_->setText("Values For&mat:");
        AddValueFormats(formats);
    }
    format_->addItems(formats);
}

void FormPlotAxis::Refresh()
{
    axisPen_->LinkPen(&axis_->Axis());
    ticksPen_->LinkPen(&axis_->Ticks());
    innerPen_->LinkPen(&axis_->TicksInner());
    gridPen_->LinkPen(&axis_->Grid());
    minorTicksPen_->LinkPen(&axis_->MinorTicks());
    minorGridPen_->LinkPen(&axis_->MinorGrid());
    titleFont_->RefreshControls(&axis_->Title().Font());
    labelsFont_->RefreshControls(&axis_->LabelsFont());
    FillFormats();
    bindings_.Fill();
}

void FormPlotAxis::SelectAxis(int index)
{
    if (index < 0 || index >= static_cast<int>(chart_.Axes().size()))
        return;
    axis_ = &AxisAt(chart_, index);
    {
        const QSignalBlocker blocker(list_);
        list_->setCurrentRow(index);
    }
    Refresh();
}

void FormPlotAxis::AddAxis()
{
    axis_ = &chart_.AddCustomAxis(false, false);
    FillList();
    Refresh();
}

void FormPlotAxis::DeleteAxis()
{
    const int index = ListIndexOf(chart_, *axis_);
    if (index <= 4)
        return;
    chart_.RemoveCustomAxis(*axis_);
    axis_ = &AxisAt(chart_, index - 1);
    FillList();
    Refresh();
}

void FormPlotAxis::ChangeLimit(bool maximum)
{
    AxisMaxMin dialog(this);
    dialog.setWindowTitle(QString(maximum ? "Maximum" : "Minimum") + " " + chart_.AxisTitleOrName(*axis_));
    dialog.isDateTime = axis_->IsDateTime();
    dialog.maxMin = maximum ? axis_->Maximum() : axis_->Minimum();
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (maximum) {
        axis_->SetMaximum(dialog.maxMin);
        axis_->SetAutomaticMaximum(false);
    } else {
        axis_->SetMinimum(dialog.maxMin);
        axis_->SetAutomaticMinimum(false);
    }
    Refresh();
}

void FormPlotAxis::ChangeIncrement()
{
    AxisIncrement dialog(this);
    dialog.setWindowTitle(
        QString::fromStdString(FormatText("Desired %s Increment", {chart_.AxisTitleOrName(*axis_).toStdString()})));
    dialog.isDateTime = axis_->IsDateTime();
    dialog.exactDateTime = axis_->ExactDateTime();
    dialog.increment = axis_->Increment();
    dialog.stepIndex = FindDateTimeStep(axis_->Increment());
    if (dialog.exec() != QDialog::Accepted)
        return;
    axis_->SetIncrement(dialog.increment);
    axis_->SetExactDateTime(dialog.exactDateTime);
    Refresh();
}

} // namespace chart::editors
