// A series that draws one geometric shape, with optional lines of text, between two corner points: point 0 is one
// corner, point 1 the other. The corners are axis values, so the shape scrolls and zooms with the chart, or pixels.
#pragma once

#include "chart/panel/shapes.h"
#include "chart/series/series.h"

#include <QStringList>

namespace chart {

enum class ChartShapeStyle {
    chasRectangle,
    chasCircle,
    chasVertLine,
    chasHorizLine,
    chasTriangle,
    chasInvertTriangle,
    chasLine,
    chasDiamond,
    chasCube,
    chasCross,
    chasDiagCross,
    chasStar,
    chasPyramid,
    chasInvertPyramid
};
enum class ChartShapeXYStyle { xysPixels, xysAxis, xysAxisOrigin };
enum class PlotVertAlign { vaTop, vaCenter, vaBottom };
enum class TextAlignment { taLeftJustify, taRightJustify, taCenter };

class ChartShape : public ChartSeries {
public:
    ChartShape();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment value) { Change(alignment_, value); }
    PlotFont& Font() { return font_; }
    const PlotFont& Font() const { return font_; }
    PlotGradient& Gradient() { return gradient_; }
    const PlotGradient& Gradient() const { return gradient_; }
    bool RoundRectangle() const { return roundRectangle_; }
    void SetRoundRectangle(bool value) { Change(roundRectangle_, value); }
    ChartShapeStyle Style() const { return style_; }
    void SetStyle(ChartShapeStyle value) { Change(style_, value); }
    const QStringList& Text() const { return text_; }
    void SetText(const QStringList& value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { Change(transparent_, value); }
    PlotVertAlign VertAlign() const { return vertAlign_; }
    void SetVertAlign(PlotVertAlign value) { Change(vertAlign_, value); }
    ChartShapeXYStyle XYStyle() const { return xyStyle_; }
    void SetXYStyle(ChartShapeXYStyle value) { Change(xyStyle_, value); }

    /// The corners. A shape that has lost its two points (Clear, Delete) raises a range error.
    double X0() const { return Corner(0, true); }
    double Y0() const { return Corner(0, false); }
    double X1() const { return Corner(1, true); }
    double Y1() const { return Corner(1, false); }
    void SetX0(double value) { SetCorner(0, true, value); }
    void SetY0(double value) { SetCorner(0, false, value); }
    void SetX1(double value) { SetCorner(1, true, value); }
    void SetY1(double value) { SetCorner(1, false, value); }

    /// The rectangle as the corners give it, not ordered; pixel values saturate at the axis pixel limit.
    virtual Rect GetShapeRectangle() const;
    /// Ordered corners, and an empty side one pixel wide.
    Rect NormalizedRectangle() const;

    bool DrawsOnAxes() const override { return xyStyle_ != ChartShapeXYStyle::xysPixels; }
    void CalcZOrder() override;
    bool SharesZOrder() const override { return false; }
    void SetSeriesColor(TColor value) override;
    void DrawPoint(int index) override;
    void DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect) override;
    int PointAt(int x, int y) override;
    void PrepareForGallery(bool enabled) override;
    bool IsValidSourceOf(const ChartSeries& series) const override;
    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;
    void ApplySubStyle(int index);
    static std::vector<const char*> SubStyles();

private:
    double Corner(int point, bool x) const;
    void SetCorner(int point, bool x, double value);
    void AddSampleValues(int count) override;
    void DrawShape(PlotCanvas& canvas, bool is3D, const Rect& rect);
    void DrawText(PlotCanvas& canvas, const Rect& rect);

    TextAlignment alignment_ = TextAlignment::taCenter;
    PlotFont font_;
    PlotGradient gradient_;
    bool roundRectangle_ = false;
    ChartShapeStyle style_ = ChartShapeStyle::chasCircle;
    QStringList text_;
    bool transparent_ = false;
    PlotVertAlign vertAlign_ = PlotVertAlign::vaCenter;
    ChartShapeXYStyle xyStyle_ = ChartShapeXYStyle::xysAxis;
};

} // namespace chart
