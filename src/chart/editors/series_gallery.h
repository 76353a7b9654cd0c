// The gallery: a grid of small live charts, one per series type (or function), from which the user picks the type
// of a new series or the new type of one, with a pop-up of the type's sub-styles.
#pragma once

#include "chart/editors/series_operations.h"
#include "chart/panel/chart_widget.h"
#include "chart/series/registry.h"

#include <QDialog>
#include <QFrame>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QTabBar;
class QTabWidget;

namespace chart::editors {

/// One sample chart of the gallery.
class GalleryChart : public ChartWidget {
    Q_OBJECT

public:
    GalleryChart(QWidget* parent, const SeriesType& type, bool view3D);
    const SeriesType& Type() const { return type_; }
    ChartSeries* FirstSeries() const;
    /// The sub-style chosen, 0 for the plain style.
    int subIndex = 0;
    bool Choosable() const { return choosable_; }
    /// A disabled chart greys out and answers no clicks.
    void SetChoosable(bool on);
    bool Highlighted() const { return highlighted_; }
    void SetHighlighted(bool on);
    /// Whether the highlighted chart marks the corner that opens its sub-styles.
    bool showsSubMarker = true;
    bool View3D() const { return view3D_; }
    /// Turns the samples to or from 3D, with the margins that go with it.
    void SetView3D(bool on);
    /// The left and bottom axis labels.
    void SetAxisLabels(bool on);
    /// Rebuilds the samples in the plain style.
    void RebuildSeries();
    /// The frame that the mouse leaves around the chart: none yet, entered, or left.
    enum class Hover { None, Entered, Left };
    Hover HoverFrame() const { return hover_; }

    std::function<void(GalleryChart&)> OnClicked;
    std::function<void(GalleryChart&)> OnChosen;
    std::function<void(GalleryChart&)> OnSubGallery;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SeriesType type_;
    bool view3D_;
    bool choosable_ = true;
    bool highlighted_ = false;
    Hover hover_ = Hover::None;
};

class ChartGalleryPanel : public QFrame {
    Q_OBJECT

public:
    explicit ChartGalleryPanel(QWidget* parent = nullptr);

    int NumCols() const { return numCols_; }
    int NumRows() const { return numRows_; }
    /// Either lays the grid out afresh.
    void SetNumCols(int value);
    void SetNumRows(int value);
    bool View3D() const { return view3D_; }
    /// Every chart of the panel, and those made later.
    void SetView3D(bool on);
    bool displaySub = true;
    /// Axis labels show on the charts only while the gallery fills the screen.
    void SetAxisLabels(bool on);
    /// In check mode the charts whose type cannot take the current series' place are disabled.
    bool checkMode = false;
    ChartSeries* currentSeries = nullptr;

    /// Fills the grid with the entries of one page: series types, or functions in functions mode.
    void FillPage(const QString& page, bool functions);
    void FillTypes(const std::vector<SeriesType>& types);
    const std::vector<GalleryChart*>& Charts() const { return charts_; }
    GalleryChart* Selected() const { return selected_; }
    void Highlight(GalleryChart* chart);
    /// The sub-gallery of the highlighted chart.
    void ShowSubGallery();
    void Layout();

    std::function<void()> OnSelectedChart;
    std::function<void()> OnChangeChart;
    std::function<void()> OnSubSelected;
    /// The sub-style chosen for the highlighted chart, as a choice in its pop-up makes it.
    void ChooseSubStyle(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Clear();
    void Add(const SeriesType& type);

    std::vector<GalleryChart*> charts_;
    GalleryChart* selected_ = nullptr;
    int numCols_ = 4;
    int numRows_ = 3;
    bool view3D_ = true;
    bool axisLabels_ = false;
};

class PlotGallery : public QDialog {
    Q_OBJECT

public:
    explicit PlotGallery(QWidget* parent = nullptr);

    QTabBar& TypeTabs() { return *types_; }
    QTabBar& PageTabs() { return *pages_; }
    ChartGalleryPanel& Panel() { return *panel_; }
    QCheckBox& View3DBox() { return *view3D_; }
    /// Lists the pages of the chosen type tab and shows the first.
    void FillPages();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PageChosen();

    QTabBar* types_;
    QTabBar* pages_;
    ChartGalleryPanel* panel_;
    QCheckBox* view3D_;
    QStringList pageNames_;
    bool forwarding_ = false;
};

struct GalleryChoice {
    const SeriesDescriptor* seriesClass = nullptr;
    const FunctionType* function = nullptr;
    int subIndex = 0;
    bool view3D = true;
};

/// Shows the gallery; the chosen type, or none when cancelled.
std::optional<GalleryChoice> ShowSeriesGallery(QWidget* owner, ChartSeries* series, bool allowFunctions, bool checkMode,
                                               bool view3D);
/// Answers the gallery in place of the user: it may highlight a chart and returns true for OK. Null: the user does.
inline std::function<bool(PlotGallery&)> AnswerGallery;

struct GallerySeries {
    /// Null when cancelled.
    ChartSeries* series = nullptr;
    /// The sub-style chosen, left for the caller to apply once the series has its place.
    int subIndex = 0;
};
/// A new series of the chosen type in the chart.
GallerySeries CreateSeriesFromGallery(QWidget* owner, ChartSeries* series, Chart& chart, bool allowFunctions,
                                      bool checkMode);
/// The series list's hooks: adding through the gallery, and changing a series' type through it.
void InstallGalleryHooks();

} // namespace chart::editors
