// The graph's small axis editor: which vertical axis, whether it and all axes show, and its scale (automatic
// range, maximum, minimum, increment, logarithmic, inverted). Every change goes to the chart at once; there is no
// OK or Cancel.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace chart {
class ChartAxis;
}

namespace viewer {

inline constexpr const char* AxisDialogCaption = "Chart Axis Settings";

class AxisDialog : public QDialog {
public:
    AxisDialog(chart::ChartAxis& axis, QWidget* parent = nullptr);

    chart::ChartAxis& Axis() const { return *axis_; }
    /// Fills the Scales page from the axis.
    void ShowScales();

    // Tests reach the controls through these; the dialogs for the limits and the increment can be answered here.
    QCheckBox* Box(const QString& name) const;
    QRadioButton* Which(int index) const;
    QLabel* Label(const QString& name) const;
    QPushButton* ChangeButton(const QString& name) const;
    /// Runs a limit or increment dialog; returns whether it was confirmed.
    std::function<bool(QDialog& dialog)> ExecDialog;

private:
    void ChooseAxis(int index);
    void AutomaticClick();
    void AutoEndClick(bool maximum);
    void LimitClick(bool maximum);
    void IncrementClick();
    void LogarithmicClick();
    QCheckBox* AddBox(QWidget* parent, const QString& name, const QString& caption);
    QPushButton* AddChange(QWidget* parent, const QString& name, const QString& caption);

    chart::ChartAxis* axis_;
    bool updating_ = true;
    QTabWidget* pages_ = nullptr;
};

} // namespace viewer
