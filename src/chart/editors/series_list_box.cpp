#include "chart/editors/series_list_box.h"

#include "chart/editors/editor_routines.h"
#include "chart/editors/series_operations.h"
#include "chart/series/series.h"
#include "platform/connect.h"
#include "platform/gui/colors.h"
#include "platform/gui/dialogs.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace chart::editors {
namespace {

QIcon Swatch(const ChartSeries& series)
{
    return QIcon(SwatchPixmap(gui::ToQColor(series.SeriesColor()), series.showsSeriesColor));
}

} // namespace

ChartListBox::ChartListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    platform::Connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_)
            return;
        if (ChartSeries* series = SeriesAt(row(item)))
            series->SetActive(item->checkState() == Qt::Checked);
    });
    platform::Connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            Fire();
    });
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
    auto* row = new QListWidgetItem(this);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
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
    // Titles are the user's text, shown as it stands.
    row->setText(SeriesTitleOrName(*series));
    row->setIcon(Swatch(*series));
    row->setCheckState(series->Active() ? Qt::Checked : Qt::Unchecked);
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

void ChartListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (!CurrentSeries())
        return;
    // The swatch at the row's start, 26 pixels wide, stands for the type, as in the gallery.
    if (event->position().x() < 26 && enableChangeType) {
        platform::Guarded([&] { ChangeSelectedType(); });
        return;
    }
    if (OnDblClickSeries)
        platform::Guarded([&] { OnDblClickSeries(currentRow()); });
}

} // namespace chart::editors
