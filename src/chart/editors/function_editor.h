// The data-source editor of a function series: which function, over which source series, and for a function with
// a period, how many points or what range each result covers. Changes wait for "&Apply".
#pragma once

#include "chart/editors/source_editor.h"
#include "chart/series/functions.h"

#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace chart::editors {

struct FunctionType;

/// Two lists, the available items and the chosen ones in their order, with buttons that move items between them.
class SelectListForm : public QWidget {
    Q_OBJECT

public:
    explicit SelectListForm(QWidget* parent = nullptr);

    QListWidget& Available() { return *from_; }
    QListWidget& Selected() { return *to_; }
    /// ">", ">>", "<", "<<".
    QPushButton& MoveButton(int index) { return *move_[index]; }
    QToolButton& UpButton() { return *up_; }
    QToolButton& DownButton() { return *down_; }
    void EnableButtons();
    std::function<void()> OnChange;

private:
    void Moved();

    QListWidget* from_;
    QListWidget* to_;
    QPushButton* move_[4] = {};
    QToolButton* up_;
    QToolButton* down_;
};

/// The period of a function: a number of points or a range of values, and where each result is placed.
class FormPeriod : public QWidget {
    Q_OBJECT

public:
    FormPeriod(QWidget* parent, PlotFunction& function, bool sourceDateTime);

    QRadioButton& PointsButton() { return *points_; }
    QRadioButton& RangeButton() { return *range_; }
    QLineEdit& PeriodEdit() { return *edit_; }
    QCheckBox& AllPointsBox() { return *all_; }
    QPushButton& ChangeButton() { return *change_; }
    QLabel& ResultLabel() { return *result_; }
    QButtonGroup& AlignGroup() { return *align_; }
    void SetCaption(const QString& description);
    /// Writes the values to `function`, which recalculates.
    void WriteTo(PlotFunction& function) const;
    std::function<void()> OnChange;

private:
    void Refresh();
    void Changed();
    void ChangeRange();
    double Value() const;

    bool dateTime_;
    QLabel* caption_;
    QRadioButton* points_;
    QRadioButton* range_;
    QLineEdit* edit_;
    QCheckBox* all_;
    QPushButton* change_;
    QLabel* result_;
    QButtonGroup* align_;
};

class PlotFuncEditor : public BaseSourceEditor {
    Q_OBJECT

public:
    PlotFuncEditor(QWidget* parent, ChartSeries& series);

    QTabWidget& Pages() { return *pages_; }
    SelectListForm& Sources() { return *select_; }
    /// Null until the "Options" page was shown.
    FormPeriod* Period() const { return period_; }
    /// The function type chosen in the list; null for "Copy".
    const FunctionType* ChosenFunction() const;

protected:
    void Apply() override;

private:
    void Fill();
    void Changed();
    void FunctionChosen();
    void OptionsShown();
    ChartSeries* Candidate(int index) const;

    ChartSeries& series_;
    std::vector<ChartSeries*> candidates_;
    QTabWidget* pages_;
    SelectListForm* select_;
    QWidget* options_;
    FormPeriod* period_ = nullptr;
};

} // namespace chart::editors
