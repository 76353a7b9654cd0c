#include "chart/grid/chart_grid_model.h"

#include "chart/canvas/painter_canvas.h"
#include "chart/chart_texts.h"
#include "chart/export/series_data.h"
#include "chart/series/registry.h"
#include "platform/date_time.h"
#include "platform/gui/colors.h"
#include "platform/numbers.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace chart {

namespace {

constexpr char IndexHeader[] = "#";
constexpr char ColorsHeader[] = "Colors";

std::optional<double> ParseDateTime(const std::string& text)
{
    if (auto date = platform::ParseDate(text))
        return date;
    if (auto time = platform::ParseTime(text))
        return time;
    // A date, then a time after the first blank.
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return std::nullopt;
    const auto date = platform::ParseDate(text.substr(0, blank));
    const auto time = platform::ParseTime(text.substr(text.find_first_not_of(' ', blank)));
    if (!date || !time)
        return std::nullopt;
    return *date + (*date < 0 ? -*time : *time);
}

} // namespace

double NextPosition(const ChartSeries& series)
{
    const ChartValueList& list = series.NotMandatoryList();
    if (list.Count() == 0)
        return 0;
    const double last = list.Last();
    return list.Order() == ChartListOrder::loDescending ? last - 1 : last + 1;
}

ChartGridModel::ChartGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    RecalcDimensions();
}

ChartGridModel::~ChartGridModel()
{
    if (chart_)
        chart_->RemoveListener(*this);
}

void ChartGridModel::SetChart(chart::Chart* chart)
{
    if (chart_)
        chart_->RemoveListener(*this);
    chart_ = chart;
    if (chart_) {
        chart_->AddListener(*this);
        series_.reset();
    }
    Reset();
}

void ChartGridModel::SetSeries(ChartSeries* series)
{
    series_ = series ? series->Handle() : std::weak_ptr<ChartSeries* const>();
    if (series)
        SetChart(nullptr);
    else
        Reset();
}

ChartSeries* ChartGridModel::Series() const
{
    const auto handle = series_.lock();
    return handle ? *handle : nullptr;
}

void ChartGridModel::SetShowLabels(bool value)
{
    if (value == showLabels_)
        return;
    showLabels_ = value;
    Reset();
}

void ChartGridModel::SetShowColors(bool value)
{
    if (value == showColors_)
        return;
    showColors_ = value;
    Reset();
}

void ChartGridModel::SetShowXValues(ChartGridShow value)
{
    showXValues_ = value;
    Reset();
}

void ChartGridModel::SetTwoHeaderRows(bool value)
{
    if (value == twoHeaderRows_)
        return;
    twoHeaderRows_ = value;
    Reset();
}

void ChartGridModel::Reset()
{
    beginResetModel();
    RecalcDimensions();
    endResetModel();
    if (OnChange)
        OnChange();
}

std::vector<ChartSeries*> ChartGridModel::ShownSeries() const
{
    if (ChartSeries* series = Series())
        return {series};
    if (chart_)
        return chart_->SeriesList();
    return {};
}

std::vector<ChartSeries*> ChartGridModel::Concerned() const
{
    std::vector<ChartSeries*> result;
    for (ChartSeries* s : ShownSeries()) {
        if (!s->DataSource())
            result.push_back(s);
    }
    return result;
}

ChartSeries* ChartGridModel::FirstSeries() const
{
    const std::vector<ChartSeries*> shown = ShownSeries();
    return shown.empty() ? nullptr : shown.front();
}

int ChartGridModel::IndexOf(const ChartSeries& series) const
{
    const std::vector<ChartSeries*> shown = ShownSeries();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == &series)
            return static_cast<int>(i);
    }
    return -1;
}

bool ChartGridModel::XValuesShown(int seriesIndex) const
{
    return seriesIndex >= 0 && static_cast<std::size_t>(seriesIndex) < xValuesShown_.size() &&
           xValuesShown_[static_cast<std::size_t>(seriesIndex)];
}

int ChartGridModel::SeriesColumns(std::size_t index, const ChartSeries& series) const
{
    return series.ValueListCount() - 1 + (index < xValuesShown_.size() && xValuesShown_[index] ? 1 : 0);
}

int ChartGridModel::MaxPointCount() const
{
    int result = 0;
    for (const ChartSeries* s : ShownSeries())
        result = std::max(result, s->Count());
    return result;
}

bool ChartGridModel::HasPoints() const
{
    return MaxPointCount() > 0;
}

void ChartGridModel::RecalcDimensions()
{
    const std::vector<ChartSeries*> shown = ShownSeries();
    xValuesShown_.assign(shown.size(), false);
    if (shown.empty() && !chart_) {
        columns_ = 1;
        rows_ = HeaderRows() + 1;
        return;
    }
    columns_ = 1 + (showLabels_ ? 1 : 0) + (showColors_ ? 1 : 0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        switch (showXValues_) {
        case ChartGridShow::cgsYes: xValuesShown_[i] = true; break;
        case ChartGridShow::cgsNo: xValuesShown_[i] = false; break;
        case ChartGridShow::cgsAuto: xValuesShown_[i] = (SeriesDataFlags(*shown[i]) & sdfOwnX) != 0; break;
        }
        columns_ += SeriesColumns(i, *shown[i]);
    }
    rows_ = std::max(HeaderRows() + 1, HeaderRows() + MaxPointCount());
}

ChartGridModel::Column ChartGridModel::SeriesAtColumn(int col) const
{
    if (showLabels_)
        --col;
    if (showColors_)
        --col;
    const std::vector<ChartSeries*> shown = ShownSeries();
    if (col < 1)
        return {shown.empty() ? nullptr : shown.front(), nullptr};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ChartSeries& s = *shown[i];
        const int n = SeriesColumns(i, s);
        if (col <= n) {
            // Without its column the position list is skipped; a horizontal series leads with its X list.
            const bool all = xValuesShown_[i] || !s.YMandatory();
            int list = all ? col - 1 : col;
            if (!s.YMandatory() && !xValuesShown_[i] && list >= 1)
                ++list;
            return {&s, &s.ValueList(list)};
        }
        col -= n;
    }
    return {};
}

QString ChartGridModel::PointLabelText(int index) const
{
    for (const ChartSeries* s : ShownSeries()) {
        if (index < s->Count() && s->HasLabels())
            return s->PointLabel(index);
        if (Series())
            break;
    }
    return {};
}

QString ChartGridModel::GetEditText(int col, int row) const
{
    const int headers = HeaderRows();
    if (col == 0)
        return row >= headers ? QString::number(row - headers) : row == headers - 1 ? QString(IndexHeader) : QString();
    if (row == headers - 1) {
        if (col == LabelsColumn())
            return QString::fromLatin1(texts::DataText);
        if (col == ColorsColumn())
            return QString::fromLatin1(ColorsHeader);
        if (!twoHeaderRows_)
            return {};
        const Column c = SeriesAtColumn(col);
        return c.list ? QString::fromStdString(c.list->Name()) : QString();
    }
    if (row < headers) {
        // The series row.
        const Column c = SeriesAtColumn(col);
        if (!c.list)
            return {};
        if (Series())
            return QString::fromStdString(c.list->Name());
        const Column before = SeriesAtColumn(col - 1);
        return before.series != c.series || !before.list ? SeriesTitleOrName(*c.series) : QString();
    }
    const int index = row - headers;
    if (col == LabelsColumn())
        return PointLabelText(index);
    if (col == ColorsColumn())
        return {};
    const Column c = SeriesAtColumn(col);
    if (!c.list || index >= c.series->Count() || c.series->IsNull(index))
        return {};
    const double value = c.list->Value(index);
    if (c.list->DateTime())
        return QString::fromStdString(platform::FormatDateTime(value >= 1 ? "c" : "tt", value));
    return QString::fromStdString(platform::FormatFloat(c.series->ValueFormat(), value));
}

void ChartGridModel::AppendNull(ChartSeries& series) const
{
    const double position = NextPosition(series);
    if (series.YMandatory())
        series.AddXY(position, 0, {}, clNone);
    else
        series.AddXY(0, position, {}, clNone);
}

bool ChartGridModel::CanEdit(int col, int row) const
{
    if (col < 1 || row < HeaderRows() || col == ColorsColumn() || col >= columns_)
        return false;
    if (col == LabelsColumn())
        return !Concerned().empty();
    const Column c = SeriesAtColumn(col);
    return c.list && !c.series->DataSource();
}

bool ChartGridModel::SetEditText(int col, int row, const QString& text)
{
    if (!CanEdit(col, row))
        return true;
    const int index = row - HeaderRows();
    const int rowsBefore = rows_;
    if (col == LabelsColumn()) {
        for (ChartSeries* s : Concerned()) {
            while (s->Count() <= index)
                AppendNull(*s);
            s->SetPointLabel(index, text);
        }
    } else {
        const Column c = SeriesAtColumn(col);
        ChartSeries& s = *c.series;
        while (s.Count() <= index)
            AppendNull(s);
        const std::string typed = text.trimmed().toStdString();
        if (typed.empty()) {
            s.SetValueColor(index, clNone);
        } else {
            const std::optional<double> value = c.list->DateTime() ? ParseDateTime(typed) : platform::ParseFloat(typed);
            if (!value) {
                if (rows_ != rowsBefore || MaxPointCount() + HeaderRows() > rows_)
                    Reset();
                return false;
            }
            const bool wasNull = s.IsNull(index);
            c.list->SetValue(index, *value);
            if (wasNull)
                s.SetValueColor(index, clAutoColor);
        }
        s.Repaint();
    }
    if (HeaderRows() + MaxPointCount() > rows_) {
        Reset();
    } else {
        emit dataChanged(this->index(row, 0), this->index(row, columns_ - 1));
        if (OnChange)
            OnChange();
    }
    if (OnSetEditText)
        OnSetEditText(col, row, text);
    return true;
}

TColor ChartGridModel::CellColor(int row) const
{
    const ChartSeries* first = FirstSeries();
    const int index = row - HeaderRows();
    if (!first || index < 0 || index >= first->Count() || !first->HasColors())
        return clNone;
    const TColor own = first->OwnColor(index);
    return own == clAutoColor ? clNone : own;
}

bool ChartGridModel::SetCellColor(int row, TColor color)
{
    ChartSeries* first = FirstSeries();
    const int index = row - HeaderRows();
    if (!first || first->DataSource() || index < 0 || index >= first->Count() || first->ValueColor(index) == color)
        return false;
    first->SetValueColor(index, color);
    first->Repaint();
    emit dataChanged(this->index(row, 0), this->index(row, columns_ - 1));
    return true;
}

void ChartGridModel::InsertRow()
{
    bool hadPoints = false;
    for (ChartSeries* s : Concerned()) {
        hadPoints = hadPoints || s->Count() > 0;
        AppendNull(*s);
    }
    if (hadPoints || rows_ < HeaderRows() + MaxPointCount())
        Reset();
}

void ChartGridModel::DeleteRow(int row)
{
    const int index = row - HeaderRows();
    if (index < 0)
        return;
    for (ChartSeries* s : Concerned()) {
        if (index >= s->Count())
            continue;
        s->Delete(index);
        if (!XValuesShown(IndexOf(*s)))
            s->NotMandatoryList().FillSequence();
        s->Repaint();
    }
    Reset();
}

bool ChartGridModel::AppendRow(int col)
{
    ChartSeries* s = SeriesAtColumn(col).series;
    if (!s || s->DataSource())
        return false;
    AppendNull(*s);
    Reset();
    return true;
}

bool ChartGridModel::RemoveLastRow(int col)
{
    ChartSeries* s = SeriesAtColumn(col).series;
    const int index = rows_ - 1 - HeaderRows();
    // A point beyond a shorter series is not there to remove.
    if (!s || s->DataSource() || index < 0 || index >= s->Count() || index != s->Count() - 1)
        return false;
    if (!s->IsNull(index) || !s->PointLabel(index).isEmpty())
        return false;
    s->Delete(index);
    s->Repaint();
    Reset();
    return true;
}

int ChartGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int ChartGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant ChartGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column(), row = index.row();
    const int headers = HeaderRows();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return GetEditText(col, row);
    case Qt::TextAlignmentRole:
        if (col == LabelsColumn() || (row < headers - 1 && col > 0) || (row == headers - 1 && col == ColorsColumn()))
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (col == 0 || row == headers - 1)
            return QPalette().color(QPalette::Button);
        if (row >= headers && col == ColorsColumn()) {
            const TColor color = CellColor(row);
            if (color != clNone)
                return gui::ToQColor(color);
        }
        return {};
    case Qt::DecorationRole: {
        // A chart's series row shows each series' legend symbol over its first column.
        if (row >= headers - 1 || Series() || !chart_)
            return {};
        const Column c = SeriesAtColumn(col), before = SeriesAtColumn(col - 1);
        if (!c.list || (before.series == c.series && before.list))
            return {};
        QPixmap symbol(12, 12);
        symbol.fill(Qt::transparent);
        QPainter painter(&symbol);
        PainterCanvas canvas(painter);
        canvas.BeginDraw(nullptr, false, Rect{0, 0, 12, 12});
        PaintSeriesLegend(*c.series, canvas, Rect{0, 0, 12, 12});
        return symbol;
    }
    default: return {};
    }
}

bool ChartGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // An untouched cell is left alone: its text is the value rounded for display, not the value.
    const QString text = value.toString();
    if (text == GetEditText(index.column(), index.row()))
        return true;
    return SetEditText(index.column(), index.row(), text);
}

Qt::ItemFlags ChartGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() < 1 || index.row() < HeaderRows())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (CanEdit(index.column(), index.row()))
        result |= Qt::ItemIsEditable;
    return result;
}

void ChartGridModel::PlotEvent(chart::Chart&, const chart::PlotEvent& event)
{
    if (event.kind != PlotEvent::Series)
        return;
    switch (event.seriesKind) {
    case SeriesEventKind::TitleChanged:
    case SeriesEventKind::ColorChanged:
    case SeriesEventKind::ActiveChanged:
        if (rows_ > 0 && columns_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        break;
    default: Reset(); break;
    }
}

} // namespace chart
