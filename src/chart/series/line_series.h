// Values drawn as points joined by lines or areas: the point marker, the shared drawing engine, and the line,
// horizontal line, point and area series.
#pragma once

#include "chart/series/column_polyline.h"
#include "chart/series/series.h"

namespace chart {

enum class SeriesPointerStyle {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiagCross,
    psStar,
    psDiamond,
    psSmallDot,
    psNothing
};

enum class CustomSeriesStack { cssNone, cssOverlap, cssStack, cssStack100 };
enum class MultiArea { maNone, maStacked, maStacked100 };

class CustomSeries;

class SeriesPointer : public PlotShapeBrushPen {
public:
    explicit SeriesPointer(CustomSeries& series);

    ChartPen& Pen() { return Frame(); }
    bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { ChangeValue(dark3D_, value, onChange_); }
    bool Draw3D() const { return draw3D_; }
    void SetDraw3D(bool value) { ChangeValue(draw3D_, value, onChange_); }
    int HorizSize() const { return horizSize_; }
    void SetHorizSize(int value);
    int VertSize() const { return vertSize_; }
    void SetVertSize(int value);
    void ChangeHorizSize(int value) { horizSize_ = value; }
    void ChangeVertSize(int value) { vertSize_ = value; }
    bool InflateMargins() const { return inflateMargins_; }
    void SetInflateMargins(bool value) { ChangeValue(inflateMargins_, value, onChange_); }
    SeriesPointerStyle Style() const { return style_; }
    void SetStyle(SeriesPointerStyle value) { ChangeValue(style_, value, onChange_); }
    bool sizeEditable = true;

    void PrepareCanvas(PlotCanvas& canvas, TColor color) const;
    void Draw(PlotCanvas& canvas, int x, int y, TColor color, SeriesPointerStyle style) const;
    void DrawPointer(PlotCanvas& canvas, bool is3D, int x, int y, int hs, int vs, TColor color,
                     SeriesPointerStyle style) const;
    void DrawLegendSymbol(PlotCanvas& canvas, TColor color, const Rect& rect, bool lineVisible) const;
    void HorizMargins(int& left, int& right) const;
    void VertMargins(int& top, int& bottom) const;
    void Assign(const SeriesPointer& source);
    void Describe(PropertySink& sink) const;

private:
    CustomSeries& series_;
    bool dark3D_ = true;
    bool draw3D_ = true;
    int horizSize_ = 4;
    int vertSize_ = 4;
    bool inflateMargins_ = true;
    SeriesPointerStyle style_ = SeriesPointerStyle::psRectangle;
};

/// The engine under line, area and point series.
class CustomSeries : public ChartSeries {
public:
    CustomSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    ChartPen& LinePen() { return Pen(); }
    const ChartPen& LinePen() const { return Pen(); }
    BrushStyle LineBrush() const { return Brush().Style(); }
    void SetLineBrush(BrushStyle value) { Brush().SetStyle(value); }
    ChartBrush& AreaChartBrush() { return areaBrush_; }
    const ChartBrush& AreaChartBrush() const { return areaBrush_; }
    BrushStyle AreaBrush() const { return areaBrush_.Style(); }
    void SetAreaBrush(BrushStyle value) { areaBrush_.SetStyle(value); }
    TColor AreaColor() const { return areaColor_; }
    void SetAreaColor(TColor value) { Change(areaColor_, value); }
    ChartPen& AreaLinesPen() { return areaLinesPen_; }
    const ChartPen& AreaLinesPen() const { return areaLinesPen_; }
    bool clickableLine = true;
    bool colorEachLine = true;
    bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { Change(dark3D_, value); }
    bool DrawArea() const { return drawArea_; }
    void SetDrawArea(bool value) { Change(drawArea_, value); }
    bool DrawLine() const { return drawLine_; }
    void SetDrawLine(bool value) { Change(drawLine_, value); }
    bool InvertedStairs() const { return invertedStairs_; }
    void SetInvertedStairs(bool value) { Change(invertedStairs_, value); }
    int LineHeight() const { return lineHeight_; }
    void SetLineHeight(int value) { Change(lineHeight_, value); }
    ChartPen& OutLine() { return outLine_; }
    SeriesPointer& Pointer() { return pointer_; }
    const SeriesPointer& Pointer() const { return pointer_; }
    CustomSeriesStack Stacked() const { return stacked_; }
    void SetStacked(CustomSeriesStack value);
    bool Stairs() const { return stairs_; }
    void SetStairs(bool value) { Change(stairs_, value); }
    int Transparency() const { return transparency_; }
    void SetTransparency(int value) { Change(transparency_, std::clamp(value, 0, 100)); }
    bool UseYOrigin() const { return useYOrigin_; }
    void SetUseYOrigin(bool value) { Change(useYOrigin_, value); }
    double YOrigin() const { return yOrigin_; }
    void SetYOrigin(double value) { Change(yOrigin_, value); }
    std::function<void(CustomSeries&, int, int, int)> OnClickPointer;
    std::function<SeriesPointerStyle(ChartSeries&, int)> OnGetPointerStyle;

    void HorizMargins(int& left, int& right) const override;
    void VertMargins(int& top, int& bottom) const override;
    void CalcZOrder() override;
    void DrawPoints() override;
    void DrawPoint(int index) override;
    void DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect) override;
    void DrawMark(int index, const QString& text, SeriesMarkPosition& position) override;
    double HighestY() const override;
    double LowestY() const override;
    int PointY(int index) const override;
    int PointAt(int x, int y) override;
    virtual bool ClickedPointer(int index, int pointX, int pointY, int x, int y) const;
    virtual void DrawValuePointer(int x, int y, int index, TColor color);
    virtual int GetOriginPos(int index) const;

    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;

protected:
    double SumStackedValues(int index, bool includeSelf) const;
    int StackedPos(int index, double value) const;

private:
    void DrawEachPoint();
    void DrawPlainLine();
    /// Sets the previous point to where the line enters the chart before the first visible point; false when the
    /// point before that is not drawn.
    bool LeadsIn(int index);
    void SegmentStep(QPoint p, QPoint c, TColor color, bool markers, int index, bool last);
    void AreaStep(QPoint p, QPoint c, bool last);
    TColor AreaFill(TColor color) const;

    ChartBrush areaBrush_;
    TColor areaColor_ = clAutoColor;
    ChartPen areaLinesPen_;
    bool dark3D_ = true;
    bool drawArea_ = false;
    bool drawLine_ = false;
    bool invertedStairs_ = false;
    int lineHeight_ = 0;
    ChartPen outLine_;
    SeriesPointer pointer_;
    CustomSeriesStack stacked_ = CustomSeriesStack::cssNone;
    bool stairs_ = false;
    int transparency_ = 0;
    bool useYOrigin_ = false;
    double yOrigin_ = 0;

    int previousX_ = 0, previousY_ = 0;
    int previousBottom_ = 0, currentBottom_ = 0;
    TColor previousColor_ = clNone;
    int previousIndex_ = -1;
    double slopeLimit_ = 1;
    ColumnPolyline line_;
};

class LineSeries : public CustomSeries {
public:
    LineSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }
    void PrepareLegendCanvas(PlotCanvas& canvas, int index, TColor& backColor, BrushStyle& style) override;
    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;
    void ApplySubStyle(int index);
    static std::vector<const char*> SubStyles();
};

class HorizLineSeries : public LineSeries {
public:
    HorizLineSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }
};

class PointSeries : public CustomSeries {
public:
    PointSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }
    void SetColorEachPoint(bool value) override;
    void Assign(const ChartSeries& source) override;
    void PrepareForGallery(bool enabled) override;
    void ApplySubStyle(int index);
    static std::vector<const char*> SubStyles();
};

class AreaSeries : public CustomSeries {
public:
    AreaSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }
    chart::MultiArea MultiArea() const;
    void SetMultiArea(chart::MultiArea value);
    void PrepareLegendCanvas(PlotCanvas& canvas, int index, TColor& backColor, BrushStyle& style) override;
    double HighestY() const override;
    double LowestY() const override;
    int GetOriginPos(int index) const override;
    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;
    void ApplySubStyle(int index);
    static std::vector<const char*> SubStyles();
};

} // namespace chart
