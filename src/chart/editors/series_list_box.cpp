#include "chart/editors/series_list_box.h"
#include "chart/series/registry.h"

#include "chart/canvas/painter_canvas.h"
#include "chart/editors/editor_routines.h"
#include "chart/editors/series_operations.h"
#include "chart/plot_button.h"
#include "chart/series/series.h"
#include "chart/series_icons.h"
#include "platform/connect.h"
#include "platform/gui/colors.h"
#include "platform/gui/dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace chart::editors {
namespace {

constexpr int RowHeight = 24;

/// Rows are drawn by the list itself, column by column.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ChartListBox& list) : QStyledItemDelegate(&list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        list_.PaintRow(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
    }

private:
    ChartListBox& list_;
};

} // namespace

ChartListBox::ChartListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new RowDelegate(*this));
    setUniformItemSizes(true);
    setMouseTracking(true);
    platform::Connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            Fire();
    });
}

void ChartListBox::SetColumnVisible(ListColumn column, bool visible)
{
    columns_[static_cast<int>(column)].visible = visible;
    viewport()->update();
}

int ChartListBox::ColumnX(ListColumn column) const
{
    int x = 0;
    for (int i = 0; i < static_cast<int>(column); ++i)
        if (columns_[i].visible)
            x += columns_[i].width;
    return x;
}

ListColumn ChartListBox::ColumnAt(int x) const
{
    for (int i = 0; i < 3; ++i) {
        const auto column = static_cast<ListColumn>(i);
        if (columns_[i].visible && x >= ColumnX(column) && x < ColumnX(column) + columns_[i].width)
            return column;
    }
    return ListColumn::Title;
}

void ChartListBox::PaintRow(QPainter& painter, const QRect& rect, int row, bool selected) const
{
    const QPalette& colors = palette();
    const int titleX = rect.left() + ColumnX(ListColumn::Title);
    painter.fillRect(rect, selected ? colors.highlight() : colors.base());
    painter.fillRect(QRect(QPoint(titleX - 2, rect.top()), rect.bottomRight()), colors.base());
    ChartSeries* series = SeriesAt(row);
    if (!series)
        return;
    if (ColumnVisible(ListColumn::Icon)) {
        // The type's picture, centred in its column: the colour has a column of its own.
        const QPixmap icon = SeriesIcon(series->Type(), devicePixelRatioF());
        painter.drawPixmap(rect.left() + ColumnX(ListColumn::Icon) + (columns_[0].width - SeriesIconWidth) / 2,
                           rect.top() + (RowHeight - SeriesIconHeight) / 2, icon);
    }
    if (ColumnVisible(ListColumn::Color) && series->showsSeriesColor) {
        const int x = rect.left() + ColumnX(ListColumn::Color) - 2;
        const QRect symbol = QRect(x, rect.top(), columns_[2].width, RowHeight).adjusted(4, 4, -4, -4);
        painter.save();
        PainterCanvas canvas(painter);
        PaintSeriesLegend(*series, canvas, {symbol.left(), symbol.top(), symbol.right() + 1, symbol.bottom() + 1});
        painter.restore();
    }
    if (ColumnVisible(ListColumn::Active)) {
        QStyleOptionButton box;
        box.rect = QRect(rect.left() + ColumnX(ListColumn::Active) + 2, rect.top() + 6, 12, 12);
        box.state = QStyle::State_Enabled | (series->Active() ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    }
    if (ColumnVisible(ListColumn::Title)) {
        painter.setPen(colors.color(QPalette::Text));
        const QRect text(titleX + 1, rect.top(), rect.right() - titleX, RowHeight);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, SeriesTitleOrName(*series));
    }
}

ChartListBox::~ChartListBox()
{
    // Its owner may be partly gone already.
    OnRefresh = nullptr;
    OnRemovedSeries = nullptr;
    OnDblClickSeries = nullptr;
    SetChart(nullptr);
}

void ChartListBox::SetChart(chart::Chart* chart)
{
    if (chart == chart_)
        return;
    if (chart_)
        chart_->RemoveListener(*this);
    chart_ = chart;
    if (chart_)
        chart_->AddListener(*this);
    Refill();
}

void ChartListBox::ForgetChart()
{
    chart_ = nullptr;
    Refill();
}

ChartSeries* ChartListBox::SeriesAt(int index) const
{
    return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(index)] : nullptr;
}

ChartSeries* ChartListBox::CurrentSeries() const
{
    return SeriesAt(currentRow());
}

std::vector<ChartSeries*> ChartListBox::SelectedSeries() const
{
    std::vector<ChartSeries*> selected;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            selected.push_back(rows_[static_cast<std::size_t>(i)]);
    return selected;
}

void ChartListBox::AddRow(ChartSeries& series)
{
    rows_.push_back(&series);
    new QListWidgetItem(this);
    ShowRow(count() - 1);
}

void ChartListBox::ShowRow(int index)
{
    ChartSeries* series = SeriesAt(index);
    if (!series)
        return;
    const bool former = filling_;
    filling_ = true;
    QListWidgetItem* row = item(index);
    // Titles are the user's text, drawn as it stands.
    row->setText(SeriesTitleOrName(*series));
    filling_ = former;
}

void ChartListBox::Refill(ChartSeries* select)
{
    filling_ = true;
    clear();
    rows_.clear();
    if (chart_)
        for (ChartSeries* series : chart_->SeriesList())
            AddRow(*series);
    const auto found = std::find(rows_.begin(), rows_.end(), select);
    const int index = found != rows_.end() ? static_cast<int>(found - rows_.begin()) : (rows_.empty() ? -1 : 0);
    if (index >= 0)
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    filling_ = false;
    Fire();
}

void ChartListBox::FindAndSelect(ChartSeries* series)
{
    const auto found = std::find(rows_.begin(), rows_.end(), series);
    if (found != rows_.end())
        setCurrentRow(static_cast<int>(found - rows_.begin()), QItemSelectionModel::ClearAndSelect);
}

void ChartListBox::Fire()
{
    if (OnRefresh)
        OnRefresh();
}

ChartSeries* ChartListBox::AddFromGallery()
{
    if (!chart_ || !AddSeriesHook)
        return nullptr;
    ChartSeries* added = AddSeriesHook(*chart_, CurrentSeries());
    if (added) {
        Refill(added);
    }
    return added;
}

bool ChartListBox::DeleteSelected()
{
    // The series go first into a list of their own: every removal takes its row away at once.
    const std::vector<ChartSeries*> selected = SelectedSeries();
    if (selected.empty() || !chart_)
        return false;
    if (askDelete &&
        !ConfirmDelete(selected.size() > 1 ? QString("(Selected Series)") : SeriesTitleOrName(*selected.front())))
        return false;
    for (ChartSeries* series : selected)
        FreeSeries(*series);
    if (count() > 0)
        setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    Fire();
    return true;
}

bool ChartListBox::RetitleSelected()
{
    ChartSeries* series = CurrentSeries();
    if (!series)
        return false;
    const QString former = SeriesTitleOrName(*series);
    const std::optional<QString> text =
        gui::CurrentDialogs().InputText("Change Series Title", "New Series Title:", former);
    if (!text || text->isEmpty())
        return false;
    // The component's own name means no title of its own.
    series->SetTitle(*text == QString::fromStdString(series->name) ? QString() : *text);
    ShowRow(currentRow());
    return SeriesTitleOrName(*series) != former;
}

ChartSeries* ChartListBox::CloneSelected()
{
    ChartSeries* series = CurrentSeries();
    if (!series)
        return nullptr;
    ChartSeries& clone = CloneSeries(*series);
    Refill(&clone);
    return &clone;
}

bool ChartListBox::ChangeSelectedType()
{
    // Collected first: each replacement takes a row away and puts another in its place.
    std::vector<ChartSeries*> selected = SelectedSeries();
    if (selected.empty() || !chart_ || !ChangeTypeHook)
        return false;
    const SeriesDescriptor* type = ChangeTypeHook(selected.front());
    if (!type)
        return false;
    for (std::size_t i = 1; i < selected.size(); ++i)
        selected[i] = &ChangeSeriesType(*selected[i], *type);
    filling_ = true;
    Refill(selected.front());
    for (ChartSeries* series : selected) {
        const auto found = std::find(rows_.begin(), rows_.end(), series);
        if (found != rows_.end())
            item(static_cast<int>(found - rows_.begin()))->setSelected(true);
    }
    filling_ = false;
    Fire();
    return true;
}

void ChartListBox::MoveSelectedUp()
{
    if (currentRow() > 0)
        ExchangeRows(currentRow(), currentRow() - 1);
}

void ChartListBox::MoveSelectedDown()
{
    if (currentRow() >= 0 && currentRow() < count() - 1)
        ExchangeRows(currentRow(), currentRow() + 1);
}

void ChartListBox::ExchangeRows(int a, int b)
{
    if (!chart_ || !SeriesAt(a) || !SeriesAt(b))
        return;
    ChartSeries* selected = SeriesAt(a);
    // The chart tells of the swap, and the list refills from it.
    chart_->ExchangeSeries(chart_->IndexOf(*SeriesAt(a)), chart_->IndexOf(*SeriesAt(b)));
    Refill(selected);
    setFocus();
}

void ChartListBox::PlotEvent(chart::Chart&, const chart::PlotEvent& event)
{
    if (event.kind != chart::PlotEvent::Series)
        return;
    switch (event.seriesKind) {
    case SeriesEventKind::Added:
    case SeriesEventKind::Swapped: Refill(CurrentSeries()); break;
    case SeriesEventKind::Removed: {
        const auto found = std::find(rows_.begin(), rows_.end(), event.series);
        if (found == rows_.end())
            break;
        const int index = static_cast<int>(found - rows_.begin());
        rows_.erase(found);
        filling_ = true;
        delete takeItem(index);
        filling_ = false;
        if (OnRemovedSeries && event.series)
            OnRemovedSeries(*event.series);
        break;
    }
    default: {
        const auto found = std::find(rows_.begin(), rows_.end(), event.series);
        if (found != rows_.end())
            ShowRow(static_cast<int>(found - rows_.begin()));
        else
            viewport()->update();
        break;
    }
    }
}

void ChartListBox::keyReleaseEvent(QKeyEvent* event)
{
    platform::Guarded([&] {
        if (event->key() == Qt::Key_Insert && allowAddSeries)
            AddFromGallery();
        else if (event->key() == Qt::Key_Delete && allowDeleteSeries)
            DeleteSelected();
    });
    QListWidget::keyReleaseEvent(event);
}

void ChartListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    dragFrom_.reset();
    dragging_ = false;
    const QPoint at = event->position().toPoint();
    ChartSeries* series = SeriesAt(indexAt(at).row());
    if (currentRow() < 0 || !series)
        return;
    const ListColumn column = ColumnAt(at.x());
    if (column == ListColumn::Active) {
        platform::Guarded([&] { series->SetActive(!series->Active()); });
        viewport()->update();
    } else if (column == ListColumn::Title && event->button() == Qt::LeftButton && enableDragSeries &&
               !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        dragFrom_ = at;
    }
}

void ChartListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
        // A drag moves no selection: the row goes where it is dropped.
        if (!dragging_ && (at - *dragFrom_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        return;
    }
    const ListColumn column = ColumnAt(at.x());
    const bool hand = SeriesAt(indexAt(at).row()) && ((column == ListColumn::Icon && enableChangeType) ||
                                                      (column == ListColumn::Color && enableChangeColor));
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListWidget::mouseMoveEvent(event);
}

void ChartListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool dropped = dragging_;
    dragFrom_.reset();
    dragging_ = false;
    if (dropped) {
        viewport()->setCursor(Qt::ArrowCursor);
        const int target = indexAt(event->position().toPoint()).row();
        if (target >= 0 && target != currentRow())
            platform::Guarded([&] { ExchangeRows(currentRow(), target); });
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void ChartListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    ChartSeries* series = CurrentSeries();
    if (!series)
        return;
    switch (ColumnAt(static_cast<int>(event->position().x()))) {
    case ListColumn::Icon:
        if (enableChangeType)
            platform::Guarded([&] { ChangeSelectedType(); });
        return;
    case ListColumn::Color:
        if (enableChangeColor && series->showsSeriesColor)
            platform::Guarded([&] {
                series->SetSeriesColor(EditColor(this, series->SeriesColor()));
                series->SetColorEachPoint(false);
            });
        return;
    case ListColumn::Active: return;
    case ListColumn::Title:
        if (OnDblClickSeries)
            platform::Guarded([&] { OnDblClickSeries(currentRow()); });
        return;
    }
}

} // namespace chart::editors
