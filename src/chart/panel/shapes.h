// Zoom and panning records, gradients, and the framed shape that titles, legend, marks and walls are built on.
#pragma once

#include "chart/canvas/canvas.h"

namespace chart {

struct ZoomPanning {
    bool active = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void Activate(int x, int y)
    {
        x0 = x1 = x;
        y0 = y1 = y;
        active = true;
    }
    void Normalize()
    {
        if (x0 > x1)
            std::swap(x0, x1);
        if (y0 > y1)
            std::swap(y0, y1);
    }
};

enum class ZoomDirection { zdHorizontal, zdVertical, zdBoth };
enum class MouseButton { mbLeft, mbRight, mbMiddle };

struct PlotZoom : ZoomPanning {
    bool allow = true;
    bool animated = false;
    int animatedSteps = 8;
    ChartBrush brush{{}, clWhite, BrushStyle::bsClear};
    ZoomDirection direction = ZoomDirection::zdBoth;
    int keyShift = 0; ///< Qt keyboard modifiers that must be held.
    int minimumPixels = 16;
    MouseButton mouseButton = MouseButton::mbLeft;
    ChartPen pen{{}, clWhite};
    void Assign(const PlotZoom& source);
    void Describe(PropertySink& sink) const;
};

class PlotGradient {
public:
    explicit PlotGradient(ChangeHandler onChange, GradientDirection direction = GradientDirection::gdTopBottom,
                          TColor startColor = clWhite, TColor endColor = clYellow);

    GradientDirection Direction() const { return direction_; }
    void SetDirection(GradientDirection value) { ChangeValue(direction_, value, onChange_); }
    TColor StartColor() const { return startColor_; }
    void SetStartColor(TColor value) { ChangeValue(startColor_, value, onChange_); }
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor value) { ChangeValue(endColor_, value, onChange_); }
    TColor MidColor() const { return hasMiddle_ ? midColor_ : clNone; }
    void SetMidColor(TColor value);
    void UseMiddleColor();
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { ChangeValue(visible_, value, onChange_); }

    void Assign(const PlotGradient& source);
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    void Draw(PlotCanvas& canvas, const Rect& rect, int cornerRadius = 0) const;
    void Describe(PropertySink& sink) const;

private:
    ChangeHandler onChange_;
    GradientDirection direction_;
    TColor startColor_;
    TColor endColor_;
    TColor midColor_ = clNone;
    bool hasMiddle_ = false;
    bool visible_ = false;
};

enum class BevelCut { bvNone, bvLowered, bvRaised };
enum class ShapeStyle { fosRectangle, fosRoundRectangle };

/// Brush, frame pen and visibility; changes repaint the chart through the handler.
class PlotShapeBrushPen {
public:
    explicit PlotShapeBrushPen(const ChangeHandler& onChange);
    virtual ~PlotShapeBrushPen() = default;

    ChartBrush& Brush() { return brush_; }
    const ChartBrush& Brush() const { return brush_; }
    ChartPen& Frame() { return frame_; }
    const ChartPen& Frame() const { return frame_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { ChangeValue(visible_, value, onChange_); }
    void SetOnChange(const ChangeHandler& handler);
    void Assign(const PlotShapeBrushPen& source);

protected:
    ChangeHandler onChange_;
    ChartBrush brush_;
    ChartPen frame_;
    bool visible_ = true;
};

class PlotCustomShape : public PlotShapeBrushPen {
public:
    explicit PlotCustomShape(const ChangeHandler& onChange);

    BevelCut Bevel() const { return bevel_; }
    void SetBevel(BevelCut value) { ChangeValue(bevel_, value, onChange_); }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value) { ChangeValue(bevelWidth_, value, onChange_); }
    TColor Color() const { return color_; }
    void SetColor(TColor value) { ChangeValue(color_, value, onChange_); }
    PlotFont& Font() { return font_; }
    const PlotFont& Font() const { return font_; }
    PlotGradient& Gradient() { return gradient_; }
    const PlotGradient& Gradient() const { return gradient_; }
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor value) { ChangeValue(shadowColor_, value, onChange_); }
    int ShadowSize() const { return shadowSize_; }
    void SetShadowSize(int value) { ChangeValue(shadowSize_, value, onChange_); }
    chart::ShapeStyle ShapeStyle() const { return shapeStyle_; }
    void SetShapeStyle(chart::ShapeStyle value) { ChangeValue(shapeStyle_, value, onChange_); }
    int Transparency() const { return transparency_; }
    void SetTransparency(int value) { ChangeValue(transparency_, std::clamp(value, 0, 100), onChange_); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { ChangeValue(transparent_, value, onChange_); }

    Rect shapeRect;

    /// Leaves Transparency as it is.
    void Assign(const PlotCustomShape& source);
    void Draw(PlotCanvas& canvas) const;
    void DrawRectRotated(PlotCanvas& canvas, const Rect& rect, int angle, int depth) const;
    void Describe(PropertySink& sink) const;

protected:
    void SetGradientDefaults(GradientDirection direction, TColor start, TColor end);

private:
    BevelCut bevel_ = BevelCut::bvNone;
    int bevelWidth_ = 2;
    TColor color_ = clWhite;
    PlotFont font_;
    PlotGradient gradient_;
    TColor shadowColor_ = clBlack;
    int shadowSize_ = 3;
    chart::ShapeStyle shapeStyle_ = chart::ShapeStyle::fosRectangle;
    int transparency_ = 0;
    bool transparent_ = false;
};

} // namespace chart
