// The graph of the viewer's column selections: one line series per selected column, kept in step with the
// viewer, and the filler that reads the values and times of the first two series from the viewer's top line on.
//
// The fill runs on the main thread in short slices from the event loop, never inside a handler, so stopping it
// only cancels the next slice: closing the graph, changing the selection or opening another file never waits for
// it. Every value and time is read through the engine's own locking calls; no lock is held between points.
#pragma once

#include "chart/series/line_series.h"
#include "viewer/main_window/graph_link.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace chart {
class ChartPreview;
}

namespace controls {
class TFormPlacement;
}

namespace viewer {

class AxisDialog;
class GraphWindow;
class PrintPreviewWindow;
class MainWindow;

/// What the main window keeps of each series: its selection and, for each point, the array line it came from.
struct SeriesRecord {
    Address address;
    std::int64_t firstLine = -1;
    int pointCount = 0;
    std::vector<std::int64_t> pointLines;
    /// The position of the selected line among the points, -1 when it is not one of them.
    int SelectedPoint() const;
};

/// The bottom axis's date-time format for the parts present (`flags`: 0x01 year, 0x02 month, 0x04 day, 0x08 hour,
/// 0x10 minute, 0x20 second); `headerValid` for a table file, whose time stamps are complete.
std::string BuildTimeFormat(int flags, bool headerValid, bool fractionalSeconds);

class GraphController : public GraphLink {
public:
    explicit GraphController(MainWindow& main);
    ~GraphController() override;

    // GraphLink
    bool Available() const override { return true; }
    bool Shown() const override { return graphShown_; }
    void AddSelection(const Address& selection) override;
    void RemoveSelection(const Address& selection) override;
    void ChangingSelection(const Address& oldSelection, const Address& selection) override;
    void SelectionChanged() override;
    void StopWork() override;
    bool Idle() const override { return !filling_; }
    void CloseGraph() override;
    void ResetGraph() override;
    void SetFileCaption(const QString& caption) override;
    void ClearTitles() override;

    GraphWindow& Window() { return *window_; }
    PrintPreviewWindow& Printing() { return *printing_; }
    /// (Re)fills the graph from the viewer's top line.
    void UpdateGraph(bool repaint);
    void ShowGraph(bool show);
    void SetSeparateAxis(bool separate);
    bool SeparateAxis() const { return separateAxis_; }
    bool GraphShown() const { return graphShown_; }
    void SyncGraphScroller();
    void Graph1YButtonClick(bool down);
    void Graph2YButtonClick(bool down);
    void GraphMenuClick();
    void AxisMenuClick();
    void ChartOnTopClick(bool down);
    void ViewOnTopClick(bool down);
    void CustomiseClick();
    void PrintGraphClick();
    /// Runs the axis dialog of Customise; tests drive it here.
    std::function<void(AxisDialog& dialog)> OnAxisDialog;
    /// Sees the chart's print preview while it is open; tests close it from here.
    std::function<void(chart::ChartPreview& preview)> OnChartPreview;

    /// The record of a series of the chart, null for another.
    SeriesRecord* RecordOf(const chart::ChartSeries& series);
    int SeriesCount() const { return static_cast<int>(entries_.size()); }
    /// Whether a fill is under way, and how many fills ran to their end.
    bool Filling() const { return filling_; }
    int FillsDone() const { return fillsDone_; }
    std::int64_t VisibleStart() const { return visibleStart_; }
    std::int64_t VisibleEnd() const { return visibleEnd_; }
    /// A click on a point of a series: the viewer's selection goes to its line.
    void ChartSeriesClick(chart::ChartSeries& series, int valueIndex, chart::MouseButton button, int shift);
    QString MarkText(chart::ChartSeries& series, int valueIndex, const QString& text);

private:
    struct Entry {
        std::unique_ptr<chart::LineSeries> series;
        SeriesRecord record;
    };
    struct Job;

    void RemoveSeries(chart::ChartSeries& series);
    void RemoveAllSeries();
    void StopFill();
    void FillSlice();
    void FinishFill();
    void ApplyOnTop(QWidget& window, bool onTop);
    void SyncButtons();
    void SavePlacements();
    /// Keeps the form's place in the viewer's settings under `section`; none when they cannot be written.
    std::unique_ptr<controls::TFormPlacement> MakePlacement(QWidget* form, const char* section) const;

    MainWindow& main_;
    GraphWindow* window_ = nullptr;
    PrintPreviewWindow* printing_ = nullptr;
    std::unique_ptr<controls::TFormPlacement> windowPlacement_;
    std::unique_ptr<controls::TFormPlacement> printingPlacement_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unique_ptr<Job> job_;
    QTimer sliceTimer_;
    QTimer restartTimer_;
    bool filling_ = false;
    bool restart_ = false;
    bool seriesClickActive_ = false;
    bool graphShown_ = false;
    bool separateAxis_ = false;
    int fillsDone_ = 0;
    std::int64_t visibleStart_ = -1;
    std::int64_t visibleEnd_ = -1;
};

} // namespace viewer
