#include "chart/editors/axis_limit_dialog.h"

#include "chart/chart_texts.h"
#include "chart/editors/axis_increment_dialog.h"
#include "controls/control_utils.h"
#include "platform/connect.h"
#include "platform/date_time.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "platform/numbers.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace chart::editors {

AxisMaxMin::AxisMaxMin(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Axis Maximum and Minimum"));
    dateLabel_ = new QLabel(tr("&Date:"));
    date_ = new QLineEdit;
    date_->setToolTip(tr("Enter Date"));
    dateLabel_->setBuddy(date_);
    timeLabel_ = new QLabel(tr("&Time:"));
    time_ = new QLineEdit;
    time_->setToolTip(tr("Enter Time"));
    timeLabel_->setBuddy(time_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(dateLabel_, 0, 0);
    layout->addWidget(date_, 0, 1);
    layout->addWidget(timeLabel_, 1, 0);
    layout->addWidget(time_, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnMinimumWidth(1, 160);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    platform::Connect(buttons, &QDialogButtonBox::accepted, this, &AxisMaxMin::Confirm);
    platform::Connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void AxisMaxMin::showEvent(QShowEvent* event)
{
    // The caller gives the title, so it is measured here.
    controls::FitTitle(*this);
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (isDateTime) {
        dateShown_ = maxMin >= 1;
        dateLabel_->setVisible(dateShown_);
        date_->setVisible(dateShown_);
        if (dateShown_)
            date_->setText(QString::fromStdString(platform::FormatDateTime(platform::ShortDateFormat, maxMin)));
        time_->setText(QString::fromStdString(platform::FormatDateTime(platform::LongTimeFormat, maxMin)));
        (dateShown_ ? date_ : time_)->setFocus();
    } else {
        date_->setToolTip({});
        time_->setToolTip({});
        dateLabel_->setText(tr("Value:"));
        date_->setText(QString::fromStdString(platform::FloatToStr(maxMin)));
        timeLabel_->hide();
        time_->hide();
        date_->setFocus();
    }
}

void AxisMaxMin::Confirm()
{
    try {
        const std::string date = date_->text().trimmed().toStdString();
        const std::string time = time_->text().trimmed().toStdString();
        const auto readTime = [&] {
            const auto value = platform::ParseTime(time);
            if (!value)
                throw platform::EConvertError("'" + time + "' is not a valid time");
            return *value;
        };
        if (!isDateTime) {
            maxMin = platform::StrToFloat(date);
        } else if (dateShown_) {
            const auto day = platform::ParseDate(date);
            if (!day)
                throw platform::EConvertError("'" + date + "' is not a valid date");
            maxMin = *day + readTime();
        } else {
            maxMin = readTime();
        }
    } catch (const platform::EConvertError& e) {
        gui::ShowError(QString::fromStdString(FormatText(IncorrectValue, {e.what()})));
        return;
    }
    accept();
}

} // namespace chart::editors
