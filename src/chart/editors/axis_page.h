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
    ChartAxis* axis_;
    PageBindings bindings_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QTabWidget* pages_;
    QCheckBox* automatic_;
    QCheckBox* autoMax_;
    QCheckBox* autoMin_;
    QPushButton* changeMax_;
    QPushButton* changeMin_;
    QPushButton* changeIncrement_;
    QLabel* maxLabel_;
    QLabel* minLabel_;
    QLabel* incrementLabel_;
    QCheckBox* logarithmic_;
    QSpinBox* logBase_;
    QCheckBox* defaultAlign_;
    QSpinBox* position_;
    QSpinBox* start_;
    QSpinBox* end_;
    QCheckBox* otherSide_;
    QCheckBox* horizontal_;
    QLabel* formatLabel_;
    QComboBox* format_;
    ButtonPen* axisPen_;
    ButtonPen* ticksPen_;
    ButtonPen* innerPen_;
    ButtonPen* gridPen_;
    ButtonPen* minorTicksPen_;
    ButtonPen* minorGridPen_;
    PlotFontEditor* titleFont_;
    PlotFontEditor* labelsFont_;
};

} // namespace chart::editors
