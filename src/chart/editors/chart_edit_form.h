// The tabbed chart editor: one page per aspect of the chart, each made the first time its tab shows and editing the
// chart in place. It is a plain window, so that a host can also hold it.
#pragma once

#include "chart/panel/chart_widget.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QPushButton;
class QToolButton;
class QTabWidget;

namespace chart {
class ChartGrid;
class ChartPreview;
class PlotExportForm;
} // namespace chart

namespace chart::editors {

class ChartListBox;
class FormPlotSeries;
class FormPlotTools;

enum ChartEditorOption : unsigned {
    ceAdd = 1u << 0,
    ceDelete = 1u << 1,
    ceChange = 1u << 2,
    ceClone = 1u << 3,
    ceDataSource = 1u << 4,
    ceTitle = 1u << 5,
    ceHelp = 1u << 6,
};
using ChartEditorOptions = unsigned;
inline constexpr ChartEditorOptions AllChartEditorOptions = (1u << 7) - 1;

enum ChartEditorTab {
    cetMain,
    cetGeneral,
    cetAxis,
    cetTitles,
    cetLegend,
    cetPanel,
    cetPaging,
    cetWalls,
    cet3D,
    cetSeriesGeneral,
    cetSeriesMarks,
    cetAllSeries,
    cetSeriesData,
    cetExport,
    cetTools,
    cetPrintPreview,
};
/// Bit n stands for tab n.
using ChartEditorHiddenTabs = unsigned;
constexpr ChartEditorHiddenTabs TabBit(ChartEditorTab tab)
{
    return 1u << tab;
}

/// The tabs of the form, in order; the tools tab stays hidden while no tool type is registered.
enum OuterTab { otChart, otSeries, otData, otTools, otExport, otPrint };

/// The sub-pages of the "Chart" tab, in order.
inline constexpr const char* SubPageNames[] = {"Series", "General", "Axis",  "Titles", "Legend",
                                               "Panel",  "Paging",  "Walls", "3D"};

class ChartEditForm : public QDialog {
    Q_OBJECT

public:
    explicit ChartEditForm(QWidget* parent = nullptr);
    ~ChartEditForm() override;

    void SetChart(ChartWidget* chart);
    ChartWidget* ChartView() const { return chart_; }
    void SetOptions(ChartEditorOptions options);
    ChartEditorOptions Options() const { return options_; }
    int defaultTab = -1;
    ChartEditorHiddenTabs hiddenTabs = 0;

    QTabWidget& Tabs() { return *tabs_; }
    QTabWidget& SubPages() { return *subPages_; }
    QPushButton& HelpButton() { return *help_; }
    ChartListBox& SeriesList() { return *list_; }
    /// Add, delete, title, clone, change.
    QPushButton& SeriesButton(int index) { return *seriesButtons_[index]; }
    QToolButton& UpButton() { return *up_; }
    QToolButton& DownButton() { return *down_; }
    /// Enables the series list's buttons by the selection and the options.
    void RefreshButtons();
    QPushButton& CloseButton() { return *close_; }
    /// The page of a sub-page, once it was shown; null before.
    QWidget* SubPage(int index) const;
    /// Whether the sub-page's tab is shown.
    bool SubPageVisible(int index) const;
    /// Activates a sub-page and makes its page.
    void ShowSubPage(int index);
    /// The series page, once the Series tab was shown; null before.
    FormPlotSeries* SeriesPage() const { return seriesPage_; }
    /// The data grid, once the Data tab was shown; null before.
    ChartGrid* DataGrid() const { return grid_; }
    /// The export form on the "Export" tab, made when the tab is first shown.
    PlotExportForm* ExportForm() const { return export_; }
    /// The tools page, once the Tools tab was shown; null before.
    FormPlotTools* ToolsPage() const { return tools_; }
    /// The embedded print preview, once the Print tab was shown; null before.
    ChartPreview* PrintPage() const { return preview_; }
    /// Shows the Series tab on the list's selected series.
    void ShowSeriesTab();
    /// As the buttons of the series list.
    void AddSeries();
    void DeleteSeries();
    void CloneSeries();
    void ChangeSeries();

    /// Closing waits for the series page's consent.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SubPageChanged(int index);
    void ApplyHiddenTabs();
    void ApplyDefaultTab();
    QWidget* SeriesListPage();
    void OuterTabChanged(int index);
    void ShowSeriesPage();
    void ListSelectionChanged();
    void ShowDataGrid();
    void ShowExportPage();
    void ShowToolsPage();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<ChartWidget> chart_;
    ChartEditorOptions options_ = AllChartEditorOptions;
    QTabWidget* tabs_;
    QTabWidget* subPages_;
    QWidget* sheets_[9] = {};
    ChartListBox* list_ = nullptr;
    QPushButton* seriesButtons_[5] = {};
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QPushButton* help_;
    QPushButton* close_;
    bool shown_ = false;
    FormPlotSeries* seriesPage_ = nullptr;
    ChartPreview* preview_ = nullptr;
    PlotExportForm* export_ = nullptr;
    ChartGrid* grid_ = nullptr;
    FormPlotTools* tools_ = nullptr;
    int currentTab_ = otChart;
    /// The pages in the order made, freed last to first.
    std::vector<QPointer<QWidget>> made_;
};

} // namespace chart::editors
