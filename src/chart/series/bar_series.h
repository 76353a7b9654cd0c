// Values drawn as bars from an origin: vertical bars on the horizontal axis, horizontal bars along the vertical
// axis. The bar series of one family in a chart share each position side by side, stacked, stacked to 100 % or
// one after the other along the axis.
#pragma once

#include "chart/panel/shapes.h"
#include "chart/series/series.h"

namespace chart {

enum class BarStyle { bsRectangle, bsPyramid, bsInvPyramid, bsCylinder, bsEllipse, bsArrow, bsRectGradient, bsCone };
enum class MultiBar { mbNone, mbSide, mbStacked, mbStacked100, mbSideAll };

class BarSeriesGradient : public PlotGradient {
public:
    explicit BarSeriesGradient(ChangeHandler onChange, GradientDirection direction);
    bool Relative() const { return relative_; }
    void SetRelative(bool value);
    void Assign(const BarSeriesGradient& source);
    void Describe(PropertySink& sink) const;

private:
    ChangeHandler onRelativeChange_;
    bool relative_ = false;
};

class CustomBarSeries : public ChartSeries {
public:
    CustomBarSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    ChartBrush& BarBrush() { return Brush(); }
    ChartPen& BarPen() { return Pen(); }
    const ChartPen& BarPen() const { return Pen(); }
    bool AutoBarSize() const { return autoBarSize_; }
    void SetAutoBarSize(bool value) { Change(autoBarSize_, value); }
    bool AutoMarkPosition() const { return autoMarkPosition_; }
    void SetAutoMarkPosition(bool value) { Change(autoMarkPosition_, value); }
    chart::BarStyle BarStyle() const { return barStyle_; }
    void SetBarStyle(chart::BarStyle value) { Change(barStyle_, value); }
    int BarWidthPercent() const { return barWidthPercent_; }
    void SetBarWidthPercent(int value) { Change(barWidthPercent_, value); }
    int CustomBarWidth() const { return customBarWidth_; }
    void SetCustomBarWidth(int value) { Change(customBarWidth_, value); }
    bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { Change(dark3D_, value); }
    BarSeriesGradient& Gradient() { return gradient_; }
    const BarSeriesGradient& Gradient() const { return gradient_; }
    chart::MultiBar MultiBar() const { return multiBar_; }
    /// Shared by every bar series of the family in the chart.
    void SetMultiBar(chart::MultiBar value);
    int OffsetPercent() const { return offsetPercent_; }
    void SetOffsetPercent(int value) { Change(offsetPercent_, value); }
    bool SideMargins() const { return sideMargins_; }
    /// Shared by every bar series of the family in the chart.
    void SetSideMargins(bool value);
    int StackGroup() const { return stackGroup_; }
    void SetStackGroup(int value) { Change(stackGroup_, value); }
    bool UseYOrigin() const { return useYOrigin_; }
    void SetUseYOrigin(bool value) { Change(useYOrigin_, value); }
    double YOrigin() const { return yOrigin_; }
    void SetYOrigin(double value) { Change(yOrigin_, value); }
    std::function<void(CustomBarSeries&, int, chart::BarStyle&)> OnGetBarStyle;

    // The drawing pass.
    Rect barBounds;
    TColor barColor = clNone;
    int NumBars() const { return numBars_; }
    int BarOrder() const { return barOrder_; }
    int MaxBarPoints() const { return maxBarPoints_; }
    int PointsBefore() const { return pointsBefore_; }
    int BarSize() const { return barSize_; }

    bool SameFamily(const ChartSeries& other) const;
    void PrepareDraw() override;
    void AddedToChart() override;
    void CalcZOrder() override;
    double PointOrigin(int index, bool sumAll) const;
    /// The pixel on the value axis where the bar at `index` starts.
    int OriginPixel(int index) const;
    /// The pixel on the value axis where the bar at `index` ends.
    int ValueEndPixel(int index) const;
    virtual int MaxMarkExtent(int index) = 0;
    virtual bool BarClicked(int, QPoint) const { return false; }
    virtual bool StackedInGallery() const { return true; }
    int PointAt(int x, int y) override;
    void DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect) override;
    void PrepareLegendCanvas(PlotCanvas& canvas, int index, TColor& backColor, BrushStyle& style) override;
    void PrepareForGallery(bool enabled) override;
    int NumSampleValues() const override;
    std::vector<const char*> SubStyles() const;
    void ApplySubStyle(int index);

    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;

protected:
    /// The bar of the point in its box, in its style; `vertical` for an upright bar.
    void DrawBarShape(int index, const Rect& box, bool vertical);
    /// The bar width from the axis that carries the positions; kept for the rest of the pass.
    void CalcBarSize(const ChartAxis* positionAxis) const;
    /// Room for the marks on the value axis: (low side, high side) in value terms.
    void ValueMargins(int extent, const ChartAxis* valueAxis, int& lowSide, int& highSide) const;
    void PositionMargins(int& a, int& b) const;
    int PositionOffset(int basePixel, int index) const;
    chart::BarStyle StyleAt(int index);
    void PrepareBarCanvas();
    TColor GradientEnd(int index) const;
    bool Is3D() const;
    double StackedExtreme(bool highest) const;
    /// Rectangles of earlier marks that this one must not cover.
    void AvoidEarlierMarks(int index, SeriesMarkPosition& position);

private:
    double StackSum(int index, bool sumAll) const;

    bool autoBarSize_ = false;
    bool autoMarkPosition_ = true;
    chart::BarStyle barStyle_ = chart::BarStyle::bsRectangle;
    int barWidthPercent_ = 70;
    /// The top of a cone bar, in percent of its base; 0 draws the canvas's own 10 percent. Nothing sets it.
    int conePercent_ = 0;
    bool dark3D_ = true;
    BarSeriesGradient gradient_;
    chart::MultiBar multiBar_ = chart::MultiBar::mbSide;
    int offsetPercent_ = 0;
    bool sideMargins_ = true;
    int stackGroup_ = 0;
    bool useYOrigin_ = true;
    double yOrigin_ = 0;
    int customBarWidth_ = 0;

    int numBars_ = 0;
    int maxBarPoints_ = 0;
    int barOrder_ = 0;
    int pointsBefore_ = 0;
    mutable int barSize_ = 0;

    friend class BarSeries;
    friend class HorizBarSeries;
};

class BarSeries : public CustomBarSeries {
public:
    BarSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    void HorizMargins(int& left, int& right) const override;
    void VertMargins(int& top, int& bottom) const override;
    void DrawMark(int index, const QString& text, SeriesMarkPosition& position) override;
    void DrawPoint(int index) override;
    bool SharesZOrder() const override;
    double HighestX() const override;
    double HighestY() const override;
    double LowestY() const override;
    int PointX(int index) const override;
    int PointY(int index) const override;
    bool ForwardAtIndex(int index) const override;
    int MaxMarkExtent(int index) override;
    bool BarClicked(int index, QPoint p) const override;
    virtual void DrawBar(int index, int start, int end);
};

class HorizBarSeries : public CustomBarSeries {
public:
    HorizBarSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    int CustomBarHeight() const { return CustomBarWidth(); }
    void SetCustomBarHeight(int value) { SetCustomBarWidth(value); }
    void HorizMargins(int& left, int& right) const override;
    void VertMargins(int& top, int& bottom) const override;
    void DrawMark(int index, const QString& text, SeriesMarkPosition& position) override;
    void DrawPoint(int index) override;
    double HighestX() const override;
    double LowestX() const override;
    double HighestY() const override;
    int PointX(int index) const override;
    int PointY(int index) const override;
    bool ForwardAtIndex(int index) const override;
    int MaxMarkExtent(int index) override;
    bool BarClicked(int index, QPoint p) const override;
    virtual void DrawBar(int index, int start, int end);
};

} // namespace chart
