// The points of one series, or of every series of a chart, as a table: header rows, then one row per point index;
// a column for the index, the point colours, the labels and each series' value lists. It converts what is typed
// into a cell and grows, shrinks and renumbers the series as rows are added and deleted.
#pragma once

#include "chart/panel/chart.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <vector>

namespace chart {

enum class ChartGridShow { cgsAuto, cgsNo, cgsYes };

class ChartGridModel : public QAbstractTableModel, public PlotEventListener {
    Q_OBJECT

public:
    explicit ChartGridModel(QObject* parent = nullptr);
    ~ChartGridModel() override;

    /// The grid listens to the chart until it is given another one; the chart must outlive it or be replaced.
    void SetChart(chart::Chart* chart);
    chart::Chart* GetChart() const { return chart_; }
    /// One series alone, instead of a chart; a series that dies is forgotten.
    void SetSeries(ChartSeries* series);
    ChartSeries* Series() const;

    bool ShowLabels() const { return showLabels_; }
    void SetShowLabels(bool value);
    bool ShowColors() const { return showColors_; }
    void SetShowColors(bool value);
    ChartGridShow ShowXValues() const { return showXValues_; }
    void SetShowXValues(ChartGridShow value);
    bool TwoHeaderRows() const { return twoHeaderRows_; }
    void SetTwoHeaderRows(bool value);

    int HeaderRows() const { return twoHeaderRows_ ? 2 : 1; }
    int ColorsColumn() const { return showColors_ ? 1 : -1; }
    int LabelsColumn() const { return showLabels_ ? (showColors_ ? 2 : 1) : -1; }
    int RowCount() const { return rows_; }
    int ColCount() const { return columns_; }
    int MaxPointCount() const;
    bool HasPoints() const;
    /// Whether the position list of the series has a column.
    bool XValuesShown(int seriesIndex) const;

    void RecalcDimensions();

    struct Column {
        ChartSeries* series = nullptr;
        ChartValueList* list = nullptr; ///< None for the labels and colour columns.
    };
    Column SeriesAtColumn(int col) const;

    QString GetEditText(int col, int row) const;
    /// Writes a cell as typed. False when the text is no number (or date-time) for its list: the value stays.
    bool SetEditText(int col, int row, const QString& text);
    /// Whether the cell takes typing: a point cell of a series without a data source, outside the colour column.
    bool CanEdit(int col, int row) const;
    /// The colour column of a point row: the first series' point colour, clNone for none of its own.
    TColor CellColor(int row) const;
    bool SetCellColor(int row, TColor color);

    /// A null point at the end of every series concerned; one row more when any of them had points.
    void InsertRow();
    /// The point of the row out of every series concerned; one row fewer while more than one point row is left.
    void DeleteRow(int row);
    /// Down on the last row: a null point at the end of the column's series. False when there is nothing to grow.
    bool AppendRow(int col);
    /// Up on the last row: its point goes again when it is null and has no label. False when nothing was removed.
    bool RemoveLastRow(int col);

    /// Layout or contents changed: the navigator refreshes its buttons.
    std::function<void()> OnChange;
    std::function<void(int col, int row, const QString& text)> OnSetEditText;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void PlotEvent(chart::Chart& sender, const chart::PlotEvent& event) override;
    /// Counts the columns and rows again, from the points as they are now.
    void Reset();

private:
    std::vector<ChartSeries*> ShownSeries() const;
    /// The series that labels, inserts and deletes reach: every shown series without a data source.
    std::vector<ChartSeries*> Concerned() const;
    ChartSeries* FirstSeries() const;
    int SeriesColumns(std::size_t index, const ChartSeries& series) const;
    int IndexOf(const ChartSeries& series) const;
    QString PointLabelText(int index) const;
    void AppendNull(ChartSeries& series) const;

    chart::Chart* chart_ = nullptr;
    std::weak_ptr<ChartSeries* const> series_;
    bool showLabels_ = true;
    bool showColors_ = false;
    ChartGridShow showXValues_ = ChartGridShow::cgsAuto;
    bool twoHeaderRows_ = true;
    std::vector<bool> xValuesShown_;
    int rows_ = 2;
    int columns_ = 1;
};

/// The next position of a point appended to `series`: after the last one, before it in a descending list.
double NextPosition(const ChartSeries& series);

} // namespace chart
