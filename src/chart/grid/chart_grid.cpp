#include "chart/grid/chart_grid.h"

#include "chart/plot_button.h"
#include "platform/errors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace chart {

namespace {

/// Header cells take no selection, but are drawn as text and symbols to be read, not greyed out.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state |= QStyle::State_Enabled;
        // The index column and the value-list header take the button colours of the view itself, text and ground
        // alike, so that they read under a dark palette too.
        const auto* model = qobject_cast<const ChartGridModel*>(index.model());
        if (model && (index.column() == 0 || index.row() == model->HeaderRows() - 1)) {
            option->backgroundBrush = option->palette.button();
            option->palette.setBrush(QPalette::Text, option->palette.buttonText());
        }
    }
};

/// The header rows: never scrolled up or down, never focused; the wheel goes on to the grid. They stand where the
/// column header would, so a column is widened here: by dragging the line at its right edge.
class FixedRowsView : public QTableView {
public:
    using QTableView::QTableView;
    /// A column dragged to a new width.
    std::function<void(int column, int width)> OnResize;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void mousePressEvent(QMouseEvent* event) override
    {
        const int edge = EdgeAt(event->position().toPoint().x());
        if (event->button() != Qt::LeftButton || edge < 0)
            return QTableView::mousePressEvent(event);
        dragged_ = edge;
        dragStart_ = event->position().toPoint().x() - columnWidth(edge);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int x = event->position().toPoint().x();
        if (dragged_ >= 0) {
            if (OnResize)
                OnResize(dragged_, std::max(MinimumWidth, x - dragStart_));
            return;
        }
        if (EdgeAt(x) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        QTableView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (dragged_ < 0)
            return QTableView::mouseReleaseEvent(event);
        dragged_ = -1;
    }
    void leaveEvent(QEvent* event) override
    {
        if (dragged_ < 0)
            viewport()->unsetCursor();
        QTableView::leaveEvent(event);
    }

private:
    static constexpr int MinimumWidth = 8;
    static constexpr int Grip = 3;

    /// The column whose right edge lies within a few pixels of x, or -1.
    int EdgeAt(int x) const
    {
        for (int c = 0; c < model()->columnCount(); ++c) {
            const int right = columnViewportPosition(c) + columnWidth(c);
            if (std::abs(x - right) <= Grip)
                return c;
        }
        return -1;
    }

    int dragged_ = -1;
    int dragStart_ = 0;
};

/// The point rows measured for a column's width: the first and the last, where the widest texts of a series lie
/// (the earliest and latest times, the labels), without formatting every point of a long series.
constexpr int MeasuredRows = 100;

} // namespace

ChartGrid::ChartGrid(QWidget* parent) : QTableView(parent)
{
    setModel(&model_);
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(16 + 4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    auto* fixedRows = new FixedRowsView(this);
    fixedRows->OnResize = [this](int column, int width) {
        userWidths_[KeyOf(column)] = width;
        for (QTableView* view : {static_cast<QTableView*>(this), fixedRows_})
            view->setColumnWidth(column, width);
    };
    fixedRows_ = fixedRows;
    fixedRows_->setModel(&model_);
    fixedRows_->setItemDelegate(new GridDelegate(fixedRows_));
    fixedRows_->horizontalHeader()->hide();
    fixedRows_->verticalHeader()->hide();
    fixedRows_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    fixedRows_->setFrameShape(QFrame::NoFrame);
    fixedRows_->setFocusPolicy(Qt::NoFocus);
    fixedRows_->setSelectionMode(QAbstractItemView::NoSelection);
    fixedRows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixedRows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixedRows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixedRows_->setHorizontalScrollMode(horizontalScrollMode());
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, fixedRows_->horizontalScrollBar(), &QScrollBar::setValue);
    model_.OnChange = [this] { Changed(); };
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        FitColumns();
        FixHeaderRows();
    });
    FitColumns();
    FixHeaderRows();
}

ChartGrid::~ChartGrid()
{
    model_.OnChange = {};
    model_.SetChart(nullptr);
}

void ChartGrid::SetChart(chart::Chart* chart)
{
    model_.SetChart(chart);
    Refill();
}

void ChartGrid::SetSeries(ChartSeries* series)
{
    model_.SetSeries(series);
    Refill();
}

int ChartGrid::FittingWidth(int column) const
{
    const int rows = model_.RowCount();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    const auto measure = [&](int row) {
        const QModelIndex index = model_.index(row, column);
        width = std::max(width, itemDelegate()->sizeHint(option, index).width());
    };
    for (int r = 0; r < rows && r < model_.HeaderRows() + MeasuredRows; ++r)
        measure(r);
    for (int r = std::max(model_.HeaderRows() + MeasuredRows, rows - MeasuredRows); r < rows; ++r)
        measure(r);
    return width + 2 * GridLineWidth;
}

ChartGrid::ColumnKey ChartGrid::KeyOf(int column) const
{
    if (column == 0)
        return {0, nullptr};
    if (column == model_.ColorsColumn())
        return {1, nullptr};
    if (column == model_.LabelsColumn())
        return {2, nullptr};
    return {3, model_.SeriesAtColumn(column).list};
}

void ChartGrid::FitColumns()
{
    // Widths that the user dragged stay with the columns that show the same; the others are forgotten.
    std::map<ColumnKey, int> kept;
    for (int c = 0; c < model_.ColCount(); ++c) {
        const auto user = userWidths_.find(KeyOf(c));
        if (user != userWidths_.end())
            kept.insert(*user);
    }
    userWidths_ = std::move(kept);
    for (int c = 0; c < model_.ColCount(); ++c) {
        const int least = c == 0 ? 30 : c == model_.ColorsColumn() ? 40 : 64;
        const auto user = userWidths_.find(KeyOf(c));
        const int width = user != userWidths_.end()    ? user->second
                          : c == model_.ColorsColumn() ? least
                                                       : std::max(least, FittingWidth(c));
        for (QTableView* view : {static_cast<QTableView*>(this), fixedRows_})
            view->setColumnWidth(c, width);
    }
    for (QTableView* view : {static_cast<QTableView*>(this), fixedRows_})
        view->setRowHeight(0, 20);
}

void ChartGrid::FixHeaderRows()
{
    const int headerRows = std::min(model_.HeaderRows(), model_.RowCount());
    int height = 0;
    // Hidden rows stay hidden through a reset of the model: the former second header row may be a point row now.
    for (int r = 0; r < model_.RowCount() && r < 2; ++r) {
        setRowHidden(r, false);
        if (r < headerRows) {
            fixedRows_->setRowHeight(r, rowHeight(r));
            height += rowHeight(r);
            setRowHidden(r, true);
        }
    }
    horizontalHeader()->setFixedHeight(height);
    horizontalHeader()->setVisible(height > 0);
    fixedRows_->setVisible(height > 0);
    updateGeometries();
}

void ChartGrid::updateGeometries()
{
    // The table keeps room at the top for its column header, sized to the header rows; the fixed view covers it.
    QTableView::updateGeometries();
    if (!fixedRows_)
        return;
    fixedRows_->setGeometry(horizontalHeader()->geometry());
    fixedRows_->raise();
    fixedRows_->horizontalScrollBar()->setRange(horizontalScrollBar()->minimum(), horizontalScrollBar()->maximum());
    fixedRows_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    fixedRows_->verticalScrollBar()->setValue(0);
}

void ChartGrid::Refill()
{
    // The points may have changed since the columns were counted: a series may have X values of its own now.
    model_.Reset();
    MoveTo(model_.ColCount() > 1 ? 1 : 0, model_.HeaderRows());
    Changed();
}

void ChartGrid::MoveTo(int col, int row)
{
    const QModelIndex index = model_.index(row, col);
    if (index.isValid())
        setCurrentIndex(index);
}

void ChartGrid::Changed()
{
    if (OnChange)
        OnChange();
}

void ChartGrid::StartEdit()
{
    if (!editing_ || EditorOpen() || Col() < 1)
        return;
    const QModelIndex index = currentIndex();
    if (!(model_.flags(index) & Qt::ItemIsEditable))
        return;
    QTableView::edit(index);
    Changed();
}

void ChartGrid::StopEdit(bool cancel)
{
    if (!EditorOpen())
        return;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) {
        Changed();
        return;
    }
    if (!cancel)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ChartGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    Changed();
}

bool ChartGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!editing_ && trigger != QAbstractItemView::AllEditTriggers)
        return false;
    return QTableView::edit(index, trigger, event);
}

void ChartGrid::InsertRow()
{
    model_.InsertRow();
    MoveTo(std::max(1, Col()), model_.RowCount() - 1);
    Changed();
}

void ChartGrid::DeleteRow()
{
    const int col = Col(), row = Row();
    model_.DeleteRow(row);
    MoveTo(col, std::min(row, model_.RowCount() - 1));
    Changed();
}

void ChartGrid::ChangeColor()
{
    const int row = Row();
    if (Col() != model_.ColorsColumn() || row < model_.HeaderRows())
        return;
    const ChartGridModel::Column first = model_.SeriesAtColumn(0);
    const int index = row - model_.HeaderRows();
    if (!first.series || index >= first.series->Count())
        return;
    const TColor old = first.series->ValueColor(index);
    const TColor chosen = EditColor(this, old);
    if (chosen != old)
        model_.SetCellColor(row, chosen);
}

void ChartGrid::keyPressEvent(QKeyEvent* event)
{
    platform::Guarded([&] {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        const int col = Col(), row = Row();
        const bool lastRow = row == model_.RowCount() - 1;
        if (ctrl) {
            if (event->key() == Qt::Key_Delete && editing_)
                DeleteRow();
            else
                QTableView::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Escape: StopEdit(true); return;
        case Qt::Key_F2: StartEdit(); return;
        case Qt::Key_Insert:
            if (editing_)
                InsertRow();
            return;
        case Qt::Key_Up:
            if (lastRow && editing_ && model_.RemoveLastRow(col)) {
                MoveTo(col, model_.RowCount() - 1);
                Changed();
                return;
            }
            break;
        case Qt::Key_Down:
            if (lastRow) {
                if (editing_ && model_.AppendRow(col)) {
                    MoveTo(col, model_.RowCount() - 1);
                    Changed();
                }
                return;
            }
            break;
        case Qt::Key_Delete:
            // The cell opens with its text selected, and the key clears it.
            if (!EditorOpen()) {
                StartEdit();
                if (auto* line = qobject_cast<QLineEdit*>(indexWidget(currentIndex())))
                    line->clear();
                return;
            }
            break;
        default: break;
        }
        QTableView::keyPressEvent(event);
    });
}

void ChartGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (editing_ && index.isValid() && index.column() == model_.ColorsColumn()) {
        setCurrentIndex(index);
        platform::Guarded([&] { ChangeColor(); });
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void ChartGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && OnSelectRow)
        OnSelectRow(current.row());
    Changed();
}

} // namespace chart
