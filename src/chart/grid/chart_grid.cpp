#include "chart/grid/chart_grid.h"

#include "chart/plot_button.h"
#include "platform/errors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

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
    }
};

} // namespace

ChartGrid::ChartGrid(QWidget* parent) : QTableView(parent)
{
    setModel(&model_);
    setItemDelegate(new GridDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(16 + 4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    model_.OnChange = [this] { Changed(); };
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { FitColumns(); });
    FitColumns();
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

void ChartGrid::FitColumns()
{
    setColumnWidth(0, 30);
    for (int c = 1; c < model_.ColCount(); ++c)
        setColumnWidth(c, c == model_.ColorsColumn() ? 40 : 64);
    setRowHeight(0, 20);
}

void ChartGrid::Refill()
{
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
