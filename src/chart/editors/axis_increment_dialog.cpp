#include "chart/editors/axis_increment_dialog.h"

#include "chart/chart_texts.h"
#include "chart/panel/routines.h"
#include "controls/control_utils.h"
#include "platform/connect.h"
#include "platform/date_time.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "platform/numbers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace chart::editors {

const std::array<const char*, 26> DateTimeStepNames = {
    "One Millisecond", "One Second",   "Five Seconds", "Ten Seconds",     "Fifteen Seconds", "Thirty Seconds",
    "One Minute",      "Five Minutes", "Ten Minutes",  "Fifteen Minutes", "Thirty Minutes",  "One Hour",
    "Two Hours",       "Six Hours",    "Twelve Hours", "One Day",         "Two Days",        "Three Days",
    "One Week",        "Half Month",   "One Month",    "Two Months",      "Three Months",    "Four Months",
    "Six Months",      "One Year"};

namespace {

constexpr char EnterIncrementHint[] = "Enter [Number of Days] [hh:mm:ss]";
// The longest time of day that is read after the days.
constexpr std::size_t MaxTimeText = 255;

std::string TimeText(double value)
{
    return platform::FormatDateTime(platform::LongTimeFormat, value);
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

double ParseTimeOfDay(const std::string& text)
{
    if (const auto time = platform::ParseTime(text))
        return *time;
    throw platform::EConvertError("'" + text + "' is not a valid time");
}

} // namespace

std::string CustomIncrementText(double increment)
{
    if (!(increment > 0))
        return TimeText(DateTimeSteps[1]);
    // To the millisecond first, so that the time of day never reads as a whole day.
    const double ms = platform::MillisecondsPerDay;
    const double value = std::isfinite(increment * ms) ? std::round(increment * ms) / ms : increment;
    if (value < 1)
        return TimeText(value);
    const double days = std::floor(value);
    std::string text = platform::FloatToStr(days);
    if (value - days != 0)
        text += " " + TimeText(value - days);
    return text;
}

double ParseCustomIncrement(const std::string& input)
{
    const std::string text = Trimmed(input);
    if (const auto blank = text.find(' '); blank != std::string::npos) {
        const double days = platform::StrToFloat(text.substr(0, blank));
        return days + ParseTimeOfDay(Trimmed(text.substr(blank + 1, MaxTimeText)));
    }
    if (const auto days = platform::ParseFloat(text))
        return *days;
    if (const auto time = platform::ParseTime(text))
        return *time;
    return platform::StrToFloat(text);
}

std::string GetIncrementText(bool isDateTime, bool exactDateTime, double increment, const std::string& format)
{
    if (!isDateTime)
        return platform::FormatFloat(format, increment);
    if (exactDateTime) {
        const int step = FindDateTimeStep(increment);
        if (step != NoDateTimeStep)
            return DateTimeStepNames[static_cast<std::size_t>(step)];
    }
    return CustomIncrementText(increment);
}

AxisIncrement::AxisIncrement(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Axis Increment"));
    group_ = new QGroupBox(tr("Increment:"));
    standard_ = new QRadioButton(tr("&Standard:"));
    custom_ = new QRadioButton(tr("&Custom:"));
    steps_ = new QComboBox;
    for (const char* name : DateTimeStepNames)
        steps_->addItem(tr(name));
    steps_->setMaxVisibleItems(18);
    auto* groupLayout = new QGridLayout(group_);
    groupLayout->addWidget(standard_, 0, 0);
    groupLayout->addWidget(steps_, 0, 1);
    groupLayout->addWidget(custom_, 1, 0);
    groupLayout->setColumnStretch(1, 1);

    label_ = new QLabel(tr("&Increment:"));
    edit_ = new QLineEdit;
    label_->setBuddy(edit_);
    exact_ = new QCheckBox(tr("&Exact Date Time"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(exact_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    platform::Connect(standard_, &QRadioButton::clicked, this, &AxisIncrement::ChooseStandard);
    platform::Connect(custom_, &QRadioButton::clicked, this, &AxisIncrement::ChooseCustom);
    platform::Connect(exact_, &QCheckBox::clicked, this, &AxisIncrement::ExactClicked);
    platform::Connect(steps_, &QComboBox::activated, this, [this](int index) { stepIndex = index; });
    platform::Connect(buttons, &QDialogButtonBox::accepted, this, &AxisIncrement::Confirm);
    platform::Connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void AxisIncrement::showEvent(QShowEvent* event)
{
    // The caller gives the title, so it is measured here.
    controls::FitTitle(*this);
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    exact_->setVisible(isDateTime);
    exact_->setChecked(exactDateTime);
    if (isDateTime) {
        edit_->setToolTip(tr(EnterIncrementHint));
        edit_->setText(QString::fromStdString(CustomIncrementText(increment)));
        if (exactDateTime && stepIndex >= 0 && stepIndex < NoDateTimeStep) {
            standard_->setChecked(true);
            steps_->setEnabled(true);
            steps_->setCurrentIndex(stepIndex);
            edit_->clear();
            edit_->setEnabled(false);
            exact_->setEnabled(true);
            steps_->setFocus();
        } else {
            custom_->setChecked(true);
            steps_->setCurrentIndex(-1);
            steps_->setEnabled(false);
            exact_->setEnabled(false);
            edit_->setFocus();
        }
    } else {
        group_->hide();
        custom_->setChecked(true);
        edit_->setToolTip({});
        edit_->setText(QString::fromStdString(platform::FloatToStr(increment)));
        edit_->setFocus();
    }
}

void AxisIncrement::ChooseStandard()
{
    standard_->setChecked(true);
    edit_->setEnabled(false);
    exact_->setEnabled(true);
    exact_->setChecked(true);
    exactDateTime = true;
    steps_->setEnabled(true);
    steps_->setCurrentIndex(stepIndex >= 0 && stepIndex < NoDateTimeStep ? stepIndex : 0);
    steps_->setFocus();
}

void AxisIncrement::ChooseCustom()
{
    custom_->setChecked(true);
    edit_->setEnabled(true);
    exact_->setChecked(false);
    exact_->setEnabled(false);
    exactDateTime = false;
    steps_->setEnabled(false);
    edit_->setText(QString::fromStdString(CustomIncrementText(increment)));
    edit_->setFocus();
}

void AxisIncrement::ExactClicked(bool checked)
{
    exactDateTime = checked;
    if (!checked)
        ChooseCustom();
}

void AxisIncrement::Confirm()
{
    try {
        const std::string text = edit_->text().toStdString();
        if (!isDateTime) {
            increment = platform::StrToFloat(Trimmed(text));
        } else if (standard_->isChecked()) {
            const int index = std::max(0, steps_->currentIndex());
            increment = DateTimeSteps[static_cast<std::size_t>(index)];
            stepIndex = index;
        } else {
            increment = ParseCustomIncrement(text);
        }
    } catch (const platform::EConvertError& e) {
        gui::ShowError(QString::fromStdString(FormatText(IncorrectValue, {e.what()})));
        return;
    }
    accept();
}

} // namespace chart::editors
