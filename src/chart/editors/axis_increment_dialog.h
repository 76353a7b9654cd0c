// The dialog that edits an axis increment, as a number or, on a date-time axis, as a standard step or as days and a
// time of day; and the text that shows an increment the same way elsewhere.
#pragma once

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace chart::editors {

/// The names of the standard date-time steps, in the order of the step table.
extern const std::array<const char*, 26> DateTimeStepNames;

/// Days as a number, then a blank and the time of day when there is one; below a day the time alone; nothing
/// positive reads as one second. Times are on the 24-hour clock, so that the text reads back.
std::string CustomIncrementText(double increment);
/// Reads what CustomIncrementText writes: "days hh:mm:ss", a number of days, or a time. Raises EConvertError.
double ParseCustomIncrement(const std::string& text);

/// The increment's text for a label: a standard step's name when it is exact, the custom text on a date-time axis,
/// else the number in the axis' value format.
std::string GetIncrementText(bool isDateTime, bool exactDateTime, double increment, const std::string& format);

inline constexpr char IncorrectValue[] = "Incorrect value. Reason: %s";

class AxisIncrement : public QDialog {
    Q_OBJECT

public:
    explicit AxisIncrement(QWidget* parent = nullptr);

    // Set before showing; read back after OK.
    bool isDateTime = false;
    bool exactDateTime = false;
    /// Days on a date-time axis.
    double increment = 0;
    /// The standard step equal to the increment, 26 for none.
    int stepIndex = 26;

    QRadioButton& StandardButton() { return *standard_; }
    QRadioButton& CustomButton() { return *custom_; }
    QComboBox& Steps() { return *steps_; }
    QLineEdit& CustomEdit() { return *edit_; }
    QCheckBox& ExactBox() { return *exact_; }
    QGroupBox& IncrementGroup() { return *group_; }
    /// As the OK button: closes with Accepted only when the text reads.
    void Confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChooseStandard();
    void ChooseCustom();
    void ExactClicked(bool checked);

    QGroupBox* group_;
    QRadioButton* standard_;
    QRadioButton* custom_;
    QComboBox* steps_;
    QLabel* label_;
    QLineEdit* edit_;
    QCheckBox* exact_;
    bool shown_ = false;
};

} // namespace chart::editors
