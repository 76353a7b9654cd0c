#include "chart/grid/chart_grid.h"

#include "chart/plot_button.h"
#include "platform/errors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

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

/// The header rows: never scrolled up or down, never focused; the wheel goes on to the grid.
class FixedRowsView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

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
    fixedRows_ = new FixedRowsView(this);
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

void ChartGrid::FitColumns()
{
    for (QTableView* view : {static_cast<QTableView*>(this), fixedRows_}) {
        view->setColumnWidth(0, 30);
        for (int c = 1; c < model_.ColCount(); ++c)
            view->setColumnWidth(c, c == model_.ColorsColumn() ? 40 : 64);
        view->setRowHeight(0, 20);
    }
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
