// The dialog that edits one end of an axis: a number, or on a date-time axis a date and a time of day.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace chart::editors {

class AxisMaxMin : public QDialog {
    Q_OBJECT

public:
    explicit AxisMaxMin(QWidget* parent = nullptr);

    bool isDateTime = false;
    /// In: the limit shown; out after OK: the value entered.
    double maxMin = 0;

    QLabel& DateLabel() { return *dateLabel_; }
    QLineEdit& DateEdit() { return *date_; }
    QLabel& TimeLabel() { return *timeLabel_; }
    QLineEdit& TimeEdit() { return *time_; }
    /// As the OK button: closes with Accepted only when the text reads.
    void Confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* dateLabel_;
    QLineEdit* date_;
    QLabel* timeLabel_;
    QLineEdit* time_;
    bool dateShown_ = false;
    bool shown_ = false;
};

} // namespace chart::editors
