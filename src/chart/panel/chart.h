// The chart: the panel that owns the canvas settings, margins and 3D view; the axes and the list of series; the
// titles, legend and walls; the drawing order of one frame; and the mouse's zoom, scroll and clicks.
// It is no widget: ChartWidget shows one, and pictures and printers draw one through their own canvas.
#pragma once

#include "chart/axes/axis.h"
#include "chart/panel/legend.h"
#include "chart/panel/titles.h"
#include "chart/panel/tools.h"

#include <QImage>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace chart {

enum class PanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };
enum class BackImageMode { pbmStretch, pbmTile, pbmCenter };
enum class HitKind {
    hkNone,
    hkLegend,
    hkAxis,
    hkSeries,
    hkTitle,
    hkFoot,
    hkChartRect,
    hkSeriesMarks,
    hkSubTitle,
    hkSubFoot
};
/// Printing paints the panel's colour and bevels too; otherwise the paper shows around the chart.
inline bool PrintPanel = false;

enum class SeriesEventKind { Added, Removed, TitleChanged, ColorChanged, Swapped, ActiveChanged, Refreshed };

struct ChartHitPart {
    HitKind kind = HitKind::hkNone;
    int index = -1;
    ChartSeries* series = nullptr;
    ChartAxis* axis = nullptr;
};

struct AxisScale {
    bool automatic = true;
    bool automaticMinimum = true;
    bool automaticMaximum = true;
    double minimum = 0;
    double maximum = 0;
};

class Chart;

enum class PanelBorderStyle { bsNone, bsSingle };

/// What the chart tells its listeners (the editors' controls): mouse events, a change of the 3D view, series
/// events and page changes.
struct PlotEvent {
    enum Kind { Mouse, View3D, Series, ChangePage } kind = Mouse;
    int mouseEvent = 0; ///< 0 down, 1 up, 2 move.
    MouseButton button = MouseButton::mbLeft;
    int shift = 0;
    int x = 0, y = 0;
    SeriesEventKind seriesKind = SeriesEventKind::Added;
    ChartSeries* series = nullptr;
};

class PlotEventListener {
public:
    virtual ~PlotEventListener() = default;
    virtual void PlotEvent(Chart& sender, const chart::PlotEvent& event) = 0;
};

/// Keyboard state of a mouse event.
enum ShiftState { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssDouble = 8 };

// One per chart: its members stay in the order of the parts that they belong to.
class Chart { // NOLINT(clang-analyzer-optin.performance.Padding)
public:
    Chart();
    virtual ~Chart();
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;

    // The panel.
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rect GetRectangle() const { return {0, 0, width_, height_}; }
    TColor Color() const { return color_; }
    void SetColor(TColor value) { Change(color_, value); }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value) { Change(borderWidth_, value); }
    /// The panel's edge, from the outside in: a single line, the outer bevel, the border in the panel colour
    /// and the inner bevel.
    BevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(BevelCut value) { Change(bevelInner_, value); }
    BevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(BevelCut value) { Change(bevelOuter_, value); }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value) { Change(bevelWidth_, std::max(1, value)); }
    PanelBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(PanelBorderStyle value) { Change(borderStyle_, value); }
    int Chart3DPercent() const { return chart3DPercent_; }
    void SetChart3DPercent(int value);
    int Margin(int index) const;
    void SetMargin(int index, int value);
    bool View3D() const { return view3D_; }
    void SetView3D(bool value);
    chart::View3DOptions& View3DOptions() { return view3DOptions_; }
    const chart::View3DOptions& View3DOptions() const { return view3DOptions_; }
    bool Monochrome() const { return monochrome_; }
    void SetMonochrome(bool value) { Change(monochrome_, value); }
    Rect printMargins{15, 15, 15, 15};
    bool printProportional = true;
    int printResolution = 0;
    PlotGradient& Gradient() { return gradient_; }
    PlotZoom& Zoom() { return zoom_; }
    const PlotZoom& Zoom() const { return zoom_; }
    ZoomPanning& Panning() { return panning_; }
    PanningMode allowPanning = PanningMode::pmBoth;
    QImage backImage;
    /// Whether the back image leaves out the colour of its bottom-left pixel; never while there is no image.
    bool BackImageTransp() const { return !backImage.isNull() && backImageTransp_; }
    void SetBackImageTransp(bool value) { Change(backImageTransp_, value); }
    bool backImageInside = false;
    BackImageMode backImageMode = BackImageMode::pbmStretch;
    bool Zoomed() const { return zoomed_; }

    /// False: Invalidate does nothing.
    bool autoRepaint = true;
    void Invalidate();
    /// The view learns here that the picture is out of date.
    std::function<void()> OnInvalidate;
    bool printing = false;

    /// Lays out and draws one frame onto `canvas` within `rect`.
    void Draw(PlotCanvas& canvas, const Rect& rect);
    /// Runs `draw` with `canvas` as the chart's canvas, and puts the former one back, also when it fails.
    void WithCanvas(PlotCanvas& canvas, const std::function<void()>& draw);
    /// The canvas of the frame being drawn; between frames one that measures with the screen's fonts.
    PlotCanvas& Canvas();
    TColor BackgroundColor() const;
    void DrawZoomRectangle(PlotCanvas& canvas);

    // Layout results of the last frame.
    Rect chartBounds;
    Rect chartRect;
    int chartWidth = 0, chartHeight = 0, chartXCenter = 0, chartYCenter = 0;
    int width3D = 0, height3D = 0;
    int maxZOrder = 0;
    int seriesDepth3D = 0, seriesHeight3D = 0;
    void RecalcWidthHeight();

    // Series.
    ChartSeries& AddSeries(ChartSeries& series);
    /// The chart owns this one.
    ChartSeries& AddSeries(std::unique_ptr<ChartSeries> series);
    void RemoveSeries(ChartSeries& series);
    /// Hands back a series that the chart owns, still in the chart; null for a series that another owns.
    std::unique_ptr<ChartSeries> ReleaseOwned(ChartSeries& series);
    void RemoveAllSeries();
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    ChartSeries& GetSeries(int index) const { return *series_[static_cast<std::size_t>(index)]; }
    const std::vector<ChartSeries*>& SeriesList() const { return series_; }
    int ActiveSeriesCount() const;
    ChartSeries* FirstActiveSeries() const;
    void ExchangeSeries(int index1, int index2);
    ChartSeries* SeriesForLegend(int index, bool onlyActive) const;
    QString SeriesTitleForLegend(int index, bool onlyActive) const;
    int IndexOf(const ChartSeries& series) const;
    void AttachSeries(ChartSeries& series);
    void DetachSeries(ChartSeries& series);
    void SeriesEvent(SeriesEventKind kind, ChartSeries* series);
    std::function<void(SeriesEventKind, ChartSeries*)> OnSeriesEvent;

    // Axes.
    ChartAxis& BottomAxis() { return *axes_[0]; }
    ChartAxis& TopAxis() { return *axes_[1]; }
    ChartAxis& LeftAxis() { return *axes_[2]; }
    ChartAxis& RightAxis() { return *axes_[3]; }
    ChartAxis& DepthAxis() { return *axes_[4]; }
    const std::vector<std::unique_ptr<ChartAxis>>& Axes() const { return axes_; }
    ChartAxis& AddCustomAxis(bool horizontal, bool otherSide);
    void RemoveCustomAxis(ChartAxis& axis);
    bool IsAxisVisible(const ChartAxis& axis) const;
    QString AxisTitleOrName(const ChartAxis& axis) const;
    double AxisValueLimit(ChartAxis& axis, bool isMinimum, bool isX);
    ChartSeries* FirstSeriesOnAxis(const ChartAxis& axis) const;
    bool NoActiveSeriesOnAxis(const ChartAxis& axis) const;
    int MaxPointCount() const;
    int MultiLineTextWidth(const QString& text, int& numLines);
    int MaxLabelsWidth();
    int MaxMarkWidth();
    bool ChartUsesAxes() const;
    int WallSizeForAxis(const ChartAxis& axis) const;

    bool axisBehind = true;
    bool AxisVisible() const { return axisVisible_; }
    void SetAxisVisible(bool value) { Change(axisVisible_, value); }
    bool clipPoints = true;
    bool view3DWalls = true;
    bool separateDepthRows = true;

    // Paging.
    int MaxPointsPerPage() const { return maxPointsPerPage_; }
    void SetMaxPointsPerPage(int value);
    int Page() const { return page_; }
    void SetPage(int value);
    bool ScaleLastPage() const { return scaleLastPage_; }
    void SetScaleLastPage(bool value) { Change(scaleLastPage_, value); }
    int NumPages() const;
    std::function<void()> OnPageChange;

    // Sources.
    void CheckCircularSource(const ChartSeries& source, const ChartSeries& series) const;
    bool IsValidDataSource(const ChartSeries& series, const ChartSeries& source) const;
    void CheckDataSource(ChartSeries& series);

    TColor FirstUnusedColor(bool checkBackground) const;
    bool IsColorUnused(TColor color, bool checkBackground) const;

    // Titles, legend, walls.
    ChartTitle& Title() { return title_; }
    ChartTitle& SubTitle() { return subTitle_; }
    ChartTitle& Foot() { return foot_; }
    ChartTitle& SubFoot() { return subFoot_; }
    ChartLegend& Legend() { return legend_; }
    ChartWall& BackWall() { return backWall_; }
    ChartWall& LeftWall() { return leftWall_; }
    ChartWall& BottomWall() { return bottomWall_; }
    ChartWall& RightWall() { return rightWall_; }
    QString FormattedLegend(int index) const;
    QString ValueLegendText(ChartSeries* series, int valueIndex) const;
    /// The legend colour of the frame, for series symbols.
    TColor legendColor = clWhite;

    // Events.
    std::function<void(ChartAxis&, ChartSeries*, int, QString&)> OnGetAxisLabel;
    std::function<void(ChartAxis&, int, double&, bool&)> OnGetNextAxisLabel;
    std::function<void()> OnBeforeDrawChart, OnBeforeDrawAxes, OnBeforeDrawSeries, OnAfterDraw;
    std::function<void()> OnZoom, OnUndoZoom, OnScroll;
    std::function<void(ChartSeries&, int, MouseButton, int, int, int)> OnClickSeries;
    std::function<void(ChartAxis&, MouseButton, int, int, int)> OnClickAxis;
    std::function<void(MouseButton, int, int, int)> OnClickBackground, OnClickLegend;
    std::function<void(ChartTitle&, MouseButton, int, int, int)> OnClickTitle;
    std::function<void(ChartAxis&, double&, double&, bool&)> OnAllowScroll;
    std::function<void(LegendStyle, int, QString&)> OnGetLegendText;
    std::function<void(Rect&)> OnGetLegendRect;
    std::function<void(int, int&, int&, int&)> OnGetLegendPos;
    /// The cursor to show: a series' own, or 0 for the chart's.
    std::function<void(int)> OnSetCursor;

    // Tools, called at the start of a frame, before the series, at its end and for each mouse event.
    ChartTools& Tools() { return tools_; }
    const ChartTools& Tools() const { return tools_; }

    // Listeners, called in the order they were added.
    int AddListener(PlotEventListener& listener);
    /// The index that the listener had, or -1.
    int RemoveListener(PlotEventListener& listener);
    /// A mouse event stops going round once a listener sets cancelMouse.
    void Broadcast(const chart::PlotEvent& event);

    // Mouse.
    MouseButton scrollMouseButton = MouseButton::mbRight;
    bool cancelMouse = false;
    void HitTest(int x, int y, bool onlyWithEvents, ChartHitPart& part);
    void MouseDown(MouseButton button, int shift, int x, int y);
    void MouseMove(int shift, int x, int y);
    void MouseUp(MouseButton button, int shift, int x, int y);
    void MouseWheel(bool up);
    void ZoomRect();
    void ZoomValues(double leftMin, double leftMax, double rightMin, double rightMax, double topMin, double topMax,
                    double bottomMin, double bottomMax);
    void UndoZoom();
    void SaveAxisScales();
    void RestoreAxisScales();
    bool RestorePending() const { return restorePending_; }
    /// The zoom rectangle moved: only the overlay needs drawing.
    std::function<void()> OnZoomRectangle;

    /// Takes over the other chart's appearance: titles, legend, walls, axes, paging, background, zoom and panel
    /// settings. Series, tools and events stay as they are.
    void Assign(const Chart& source);

    virtual void Describe(PropertySink& sink) const;

private:
    template <typename T>
    void Change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Invalidate();
    }
    ChangeHandler Changed();
    void InternalDraw(const Rect& rect);
    void PaintPanelBackground(const Rect& rect);
    void FillPanelRect(const Rect& rect);
    void DrawBackImage(const Rect& rect, int depth);
    void DrawPanelBevels(const Rect& rect);
    void Compute3DSize();
    void PrepareChartRect();
    void DrawTitlesAndLegend(bool beforeSeries);
    void DrawTitle(ChartTitle& title);
    void DrawWalls();
    void DrawWall(ChartWall& wall, int which);
    bool RightWallFacing();
    void DrawAxes();
    void DrawSeries(ChartSeries& series);
    void DrawSharedSeries(ChartSeries& first);
    bool LegendDrawn() const;
    void ScrollAxisByPixels(bool horizontal, int current, int last, bool& scrolled);
    void ScrollOneAxis(ChartAxis& axis, int last, int current);

    // First of all: the members after it already notify while they are made.
    bool destroying_ = false;
    int width_ = 400, height_ = 250;
    TColor color_ = clBtnFace;
    int borderWidth_ = 0;
    BevelCut bevelInner_ = BevelCut::bvNone;
    BevelCut bevelOuter_ = BevelCut::bvRaised;
    int bevelWidth_ = 1;
    PanelBorderStyle borderStyle_ = PanelBorderStyle::bsNone;
    bool backImageTransp_ = false;
    int chart3DPercent_ = 15;
    int margins_[4] = {3, 4, 3, 4};
    bool view3D_ = true;
    chart::View3DOptions view3DOptions_;
    bool monochrome_ = false;
    PlotGradient gradient_;
    PlotZoom zoom_;
    ZoomPanning panning_;
    bool zoomed_ = false;
    bool axisVisible_ = true;
    int maxPointsPerPage_ = 0;
    int page_ = 1;
    bool scaleLastPage_ = true;

    PlotCanvas* canvas_ = nullptr;
    std::unique_ptr<PlotCanvas> measure_;
    std::vector<ChartSeries*> series_;
    std::vector<std::unique_ptr<ChartSeries>> owned_;
    std::vector<std::unique_ptr<ChartAxis>> axes_;

    ChartTitle title_;
    ChartTitle subTitle_;
    ChartTitle foot_;
    ChartTitle subFoot_;
    ChartLegend legend_;
    ChartWall backWall_;
    ChartWall leftWall_;
    ChartWall bottomWall_;
    ChartWall rightWall_;

    AxisScale savedScales_[4];
    bool restorePending_ = true;
    QPoint lastScroll_;
    std::vector<PlotEventListener*> listeners_;
    // Last, so that the tools go first and still find the whole chart.
    ChartTools tools_{*this};
};

} // namespace chart
