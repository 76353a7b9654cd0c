// The graph window: the chart of the selected columns, its tool bar (save as picture, customise, print preview,
// restore full view, points to show, one or two Y axes, keep on top) and the scroller that moves the viewer's top
// line. It holds no data of its own: the controller fills its chart and answers its buttons.
#pragma once

#include "chart/panel/chart_widget.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QScrollBar;
class QToolButton;

namespace controls {
class TExtSpeedButton;
}

namespace viewer {

inline constexpr const char* GraphCaption = "Lumo32 - Graph";
inline constexpr const char* PictureFilter =
    "Bitmaps (*.bmp)|*.bmp|Windows Metafile (*.wmf)|*.wmf|Enhanced Metafiles (*.emf)|*.emf";

/// The name a picture is saved under: the final extension is replaced by, or given, the one of the chosen type
/// (filter index 1 to 3: BMP, WMF, EMF). Empty for another index.
std::string PictureFileName(const std::string& chosen, int filterIndex);

class GraphWindow : public QWidget {
public:
    explicit GraphWindow(QWidget* parent = nullptr);

    chart::ChartWidget& ChartView() { return *chart_; }
    chart::Chart& Chart() { return chart_->Chart(); }
    QScrollBar& Scroller() { return *scroller_; }
    QComboBox& SeriesMaxSize() { return *maxSize_; }
    QToolButton* Button(const QString& name) const;
    /// The number chosen in "Max Points To Display"; 100 when its text is no number.
    int PointCount() const;

    /// Saves the chart in the format that the extension names; throws when the file cannot be written.
    static void SavePicture(chart::Chart& chart, const std::string& fileName);
    /// The save-as-picture command: asks for a name, confirms replacing a file, saves.
    void SaveAsPicture();
    void UndoZoomClick();
    /// Every series is emptied; the scroller and the points to show go back to their start.
    void ResetGraph();

    // The controller's handlers.
    std::function<void()> OnMaxSizeChange;
    std::function<void(bool down)> OnGraph1Y, OnGraph2Y;
    std::function<void(bool down)> OnChartOnTop, OnViewOnTop;
    std::function<void()> OnCustomise, OnPrintPreview;
    /// The scroller was let go at a new position (1-based line).
    std::function<void(int position)> OnScrolled;
    std::function<void()> OnClosed;
    /// Set while the window is being shown again after a change of its window flags.
    bool reshowing = false;
    int lastScrollPosition = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    /// The chart scrolls with the wheel only when it has the focus, and then before this window is asked: the turn
    /// towards the user is taken from it here, so that it does nothing over the graph wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    controls::TExtSpeedButton* AddButton(const QString& name, const QString& text, const QString& hint, bool checkable);
    void ScrollerMoved(int action);

    chart::ChartWidget* chart_ = nullptr;
    QScrollBar* scroller_ = nullptr;
    QComboBox* maxSize_ = nullptr;
};

} // namespace viewer
