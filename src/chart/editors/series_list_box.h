// The list of a chart's series with their active check box, colour and title, and the operations of the editor's
// series list: delete, rename, move, and add or change type through the gallery once one is installed. It follows
// the chart's series events, so that changes made anywhere show.
#pragma once

#include "chart/panel/chart.h"

#include <QListWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace chart::editors {

/// The restrictions of a series, bits of its style flags.
enum SeriesRestriction : int {
    tssIsTemplate = 1,
    tssDenyDelete = 2,
    tssDenyClone = 4,
    tssDenyChangeType = 8,
    tssHideDataSource = 16,
};

/// The columns of a row, from the left.
enum class ListColumn { Icon, Active, Color, Title };

class ChartListBox : public QListWidget, public PlotEventListener {
    Q_OBJECT

public:
    explicit ChartListBox(QWidget* parent = nullptr);
    ~ChartListBox() override;

    void SetChart(chart::Chart* chart);
    chart::Chart* Chart() const { return chart_; }
    /// The chart is going away and calls on no one: let it go without unregistering.
    void ForgetChart();

    bool askDelete = true;
    bool allowDeleteSeries = true;
    bool allowAddSeries = true;
    bool enableChangeType = true;
    bool enableChangeColor = true;
    bool enableDragSeries = true;
    bool ColumnVisible(ListColumn column) const { return columns_[static_cast<int>(column)].visible; }
    void SetColumnVisible(ListColumn column, bool visible);
    /// The left edge of a column: the widths of the visible columns before it.
    int ColumnX(ListColumn column) const;
    /// The visible column at `x`; the title for anything to its right.
    ListColumn ColumnAt(int x) const;
    /// Draws one row: the type's swatch, the active box, the legend symbol and the title.
    void PaintRow(QPainter& painter, const QRect& rect, int row, bool selected) const;

    /// Installed by the gallery: a new series for the chart, or null when the user cancelled.
    static inline std::function<ChartSeries*(chart::Chart&, ChartSeries*)> AddSeriesHook;
    /// Installed by the gallery: replaces the series by one of the type chosen and returns that type; null when the
    /// user cancelled, and the series is then left as it was.
    static inline std::function<const SeriesDescriptor*(ChartSeries*&)> ChangeTypeHook;

    /// Empties the list and fills it from the chart, selecting `select` (else the first row).
    void Refill(ChartSeries* select = nullptr);
    ChartSeries* CurrentSeries() const;
    ChartSeries* SeriesAt(int row) const;
    /// The selected series in the order of the rows.
    std::vector<ChartSeries*> SelectedSeries() const;
    void FindAndSelect(ChartSeries* series);

    ChartSeries* AddFromGallery();
    /// Asks first when so set; true when it deleted.
    bool DeleteSelected();
    /// True when the shown name changed.
    bool RetitleSelected();
    /// The clone, selected; null without a selection.
    ChartSeries* CloneSelected();
    /// Through the gallery for the first selected series; the others follow to the type chosen. Cancel changes
    /// nothing. True when the types changed.
    bool ChangeSelectedType();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void ExchangeRows(int a, int b);

    std::function<void(int row)> OnDblClickSeries;
    std::function<void()> OnRefresh;
    std::function<void(ChartSeries&)> OnRemovedSeries;

    void PlotEvent(chart::Chart& sender, const chart::PlotEvent& event) override;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void AddRow(ChartSeries& series);
    void ShowRow(int row);
    void Fire();

    struct Column {
        int width;
        bool visible;
    };
    Column columns_[4] = {{26, true}, {16, true}, {26, true}, {216, true}};
    chart::Chart* chart_ = nullptr;
    std::vector<ChartSeries*> rows_;
    bool filling_ = false;
    /// Where a press in a title started a drag that has not yet passed the threshold; none without one.
    std::optional<QPoint> dragFrom_;
    bool dragging_ = false;
};

} // namespace chart::editors
