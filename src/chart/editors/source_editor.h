// The base of the editors that choose where a series takes its data from: a source list and an Apply button, and a
// question on closing while a change has not been applied.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace chart {
class ChartSeries;
}

namespace chart::editors {

inline constexpr char ApplyChangesQuestion[] = "Apply Changes ?";

class BaseSourceEditor : public QDialog {
    Q_OBJECT

public:
    explicit BaseSourceEditor(QWidget* parent = nullptr);

    /// The series edited, set before showing.
    void SetSeries(ChartSeries* series) { series_ = series; }
    ChartSeries* Series() const { return series_; }

    QComboBox& SourceList() { return *source_; }
    QPushButton& ApplyButton() { return *apply_; }
    /// Where a derived editor puts its own controls, below the source list.
    QVBoxLayout& Body() { return *body_; }
    /// True when nothing waits to be applied, or the user applied or dropped it; asks "Apply Changes ?" first.
    bool AgreesToClose();

protected:
    /// Applies the change; the base only marks it as done.
    virtual void Apply();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ChartSeries* series_ = nullptr;
    QComboBox* source_;
    QPushButton* apply_;
    QVBoxLayout* body_;
};

} // namespace chart::editors
