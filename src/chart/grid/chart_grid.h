// The data grid: a table view over a ChartGridModel whose keys follow a spreadsheet's. F2 or typing opens a cell,
// Enter posts it, Escape leaves the value as it was; Down on the last row appends a point, Up takes it back,
// Insert adds a point to every series, Ctrl+Delete deletes the current one.
#pragma once

#include "chart/grid/chart_grid_model.h"

#include <QTableView>

#include <functional>
#include <map>
#include <utility>

namespace chart {

class ChartGridNavigator;

class ChartGrid : public QTableView {
    Q_OBJECT

public:
    explicit ChartGrid(QWidget* parent = nullptr);
    ~ChartGrid() override;

    ChartGridModel& Model() { return model_; }
    const ChartGridModel& Model() const { return model_; }
    void SetChart(chart::Chart* chart);
    void SetSeries(ChartSeries* series);
    /// Back to column 1 (0 when it is the only one) of the first point row.
    void Refill();

    int Row() const { return currentIndex().isValid() ? currentIndex().row() : model_.HeaderRows(); }
    int Col() const { return currentIndex().isValid() ? currentIndex().column() : 0; }
    void MoveTo(int col, int row);
    bool EditorOpen() const { return state() == QAbstractItemView::EditingState; }
    bool Editing() const { return editing_; }
    void SetEditing(bool value) { editing_ = value; }

    /// Opens the cell for typing, unless it is read-only.
    void StartEdit();
    /// Closes the open cell: Post writes what was typed, Cancel leaves the value as it was.
    void StopEdit(bool cancel);
    void InsertRow();
    void DeleteRow();
    /// The colour dialog for the first series' point of the current row.
    void ChangeColor();

    /// The header rows, drawn above the point rows and scrolled only sideways with them.
    const QTableView& FixedRows() const { return *fixedRows_; }

    /// Set by a navigator: the layout, editing state or row changed, and a row is about to be selected.
    std::function<void()> OnChange;
    std::function<void(int row)> OnSelectRow;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void updateGeometries() override;

private:
    void Changed();
    /// Starts each column wide enough for its texts; a width the user dragged stays.
    void FitColumns();
    int FittingWidth(int column) const;
    /// Hides the header rows here, shows them in the fixed view and makes room for it.
    void FixHeaderRows();

    ChartGridModel model_;
    QTableView* fixedRows_ = nullptr;
    bool editing_ = true;
    /// What a column shows, whatever its place: the index, the colours, the labels, or a value list.
    using ColumnKey = std::pair<int, const void*>;
    ColumnKey KeyOf(int column) const;
    /// Widths that the user dragged, by what their column shows: the colours shown or hidden move the others.
    std::map<ColumnKey, int> userWidths_;
    static constexpr int GridLineWidth = 1;
};

} // namespace chart
