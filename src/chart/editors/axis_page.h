// The axis page of the chart editor: one axis at a time, chosen from the chart's axes, with its scales, title,
// labels, ticks, minor ticks and position, and the chart-wide axis switches. Every control writes at once.
#pragma once

#include "chart/editors/font_editor.h"
#include "chart/editors/page_bindings.h"
#include "chart/panel/chart.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace chart::editors {

/// "Custom " and the number for further axes.
QString AxisListName(int index);

class FormPlotAxis : public QWidget {
    Q_OBJECT

public:
    FormPlotAxis(QWidget* parent, ChartAxis& axis);

    ChartAxis& Axis() const { return *axis_; }
    /// Makes the axis at `index` of the list current.
    void SelectAxis(int index);
    void AddAxis();
    void DeleteAxis();

    QListWidget& AxisList() { return *list_; }
    QTabWidget& Pages() { return *pages_; }
    QCheckBox& AutomaticBox() { return *automatic_; }
    QCheckBox& AutoMaximumBox() { return *autoMax_; }
    QCheckBox& AutoMinimumBox() { return *autoMin_; }
    QPushButton& MaximumButton() { return *changeMax_; }
    QPushButton& MinimumButton() { return *changeMin_; }
    QPushButton& IncrementButton() { return *changeIncrement_; }
    QCheckBox& LogarithmicBox() { return *logarithmic_; }
    QSpinBox& LogBaseEdit() { return *logBase_; }
    QLabel& MaximumLabel() { return *maxLabel_; }
    QLabel& MinimumLabel() { return *minLabel_; }
    QLabel& IncrementLabel() { return *incrementLabel_; }
    QSpinBox& StartEdit() { return *start_; }
    QSpinBox& EndEdit() { return *end_; }
    QComboBox& FormatList() { return *format_; }
    QLabel& FormatLabel() { return *formatLabel_; }
    QPushButton& DeleteButton() { return *remove_; }
    PageBindings& Bindings() { return bindings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();
    void FillList();
    void FillFormats();
    void ChangeLimit(bool maximum);
    void ChangeIncrement();
    QWidget* ScalesTab();
    QWidget* TitleTab();
    QWidget* LabelsTab();
    QWidget* TicksTab();
    QWidget* MinorTab();
    QWidget* PositionTab();

    Chart& chart_;
    ChartAxis* axis_ = nullptr;
    PageBindings bindings_;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QCheckBox* autoMax_ = nullptr;
    QCheckBox* autoMin_ = nullptr;
    QPushButton* changeMax_ = nullptr;
    QPushButton* changeMin_ = nullptr;
    QPushButton* changeIncrement_ = nullptr;
    QLabel* maxLabel_ = nullptr;
    QLabel* minLabel_ = nullptr;
    QLabel* incrementLabel_ = nullptr;
    QCheckBox* logarithmic_ = nullptr;
    QSpinBox* logBase_ = nullptr;
    QCheckBox* defaultAlign_ = nullptr;
    QSpinBox* position_ = nullptr;
    QSpinBox* start_ = nullptr;
    QSpinBox* end_ = nullptr;
    QCheckBox* otherSide_ = nullptr;
    QCheckBox* horizontal_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QComboBox* format_ = nullptr;
    ButtonPen* axisPen_ = nullptr;
    ButtonPen* ticksPen_ = nullptr;
    ButtonPen* innerPen_ = nullptr;
    ButtonPen* gridPen_ = nullptr;
    ButtonPen* minorTicksPen_ = nullptr;
    ButtonPen* minorGridPen_ = nullptr;
    PlotFontEditor* titleFont_ = nullptr;
    PlotFontEditor* labelsFont_ = nullptr;
};

} // namespace chart::editors
