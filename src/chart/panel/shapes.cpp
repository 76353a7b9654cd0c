#include "chart/panel/shapes.h"

#include <cmath>
#include <numbers>

namespace chart {

namespace {

/// The keys to hold as the stream counts them: 1 Shift, 2 Alt, 4 Ctrl, whatever bits the toolkit gives them.
std::int64_t KeyShiftBits(int modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::AltModifier ? 2 : 0) |
           (modifiers & Qt::ControlModifier ? 4 : 0);
}

} // namespace

void PlotZoom::Assign(const PlotZoom& source)
{
    allow = source.allow;
    animated = source.animated;
    animatedSteps = source.animatedSteps;
    brush.Assign(source.brush);
    direction = source.direction;
    keyShift = source.keyShift;
    mouseButton = source.mouseButton;
    pen.Assign(source.pen);
}

void PlotZoom::Describe(PropertySink& sink) const
{
    sink.Boolean("Allow", allow);
    sink.Boolean("Animated", animated);
    sink.Integer("AnimatedSteps", animatedSteps);
    sink.Nested("Brush", brush);
    sink.Integer("Direction", static_cast<int>(direction));
    sink.Integer("KeyShift", KeyShiftBits(keyShift));
    sink.Integer("MinimumPixels", minimumPixels);
    sink.Integer("MouseButton", static_cast<int>(mouseButton));
    sink.Nested("Pen", pen);
}

PlotGradient::PlotGradient(ChangeHandler onChange, GradientDirection direction, TColor startColor, TColor endColor)
    : onChange_(std::move(onChange)), direction_(direction), startColor_(startColor), endColor_(endColor)
{}

void PlotGradient::SetMidColor(TColor value)
{
    if (hasMiddle_) {
        if (value == clNone) {
            hasMiddle_ = false;
            if (onChange_)
                onChange_();
        } else {
            ChangeValue(midColor_, value, onChange_);
        }
    } else if (value != clNone) {
        hasMiddle_ = true;
        midColor_ = value;
        if (onChange_)
            onChange_();
    }
}

void PlotGradient::UseMiddleColor()
{
    if (hasMiddle_)
        return;
    hasMiddle_ = true;
    if (onChange_)
        onChange_();
}

void PlotGradient::Assign(const PlotGradient& source)
{
    direction_ = source.direction_;
    startColor_ = source.startColor_;
    endColor_ = source.endColor_;
    midColor_ = source.midColor_;
    hasMiddle_ = source.hasMiddle_;
    visible_ = source.visible_;
    if (onChange_)
        onChange_();
}

void PlotGradient::Draw(PlotCanvas& canvas, const Rect& rect, int cornerRadius) const
{
    using enum GradientDirection;
    if (cornerRadius > 0)
        canvas.ClipRoundRect(rect, cornerRadius);
    const bool straight = direction_ == gdTopBottom || direction_ == gdBottomTop || direction_ == gdLeftRight ||
                          direction_ == gdRightLeft;
    if (hasMiddle_ && straight) {
        const int midY = static_cast<int>((std::int64_t(rect.top) + rect.bottom) / 2);
        const int midX = static_cast<int>((std::int64_t(rect.left) + rect.right) / 2);
        const Rect upper{rect.left, rect.top, rect.right, midY}, lower{rect.left, midY, rect.right, rect.bottom};
        const Rect left{rect.left, rect.top, midX, rect.bottom}, right{midX, rect.top, rect.right, rect.bottom};
        switch (direction_) {
        case gdTopBottom:
            canvas.GradientFill(upper, midColor_, endColor_, direction_);
            canvas.GradientFill(lower, startColor_, midColor_, direction_);
            break;
        case gdBottomTop:
            canvas.GradientFill(upper, startColor_, midColor_, direction_);
            canvas.GradientFill(lower, midColor_, endColor_, direction_);
            break;
        case gdLeftRight:
            canvas.GradientFill(left, midColor_, endColor_, direction_);
            canvas.GradientFill(right, startColor_, midColor_, direction_);
            break;
        default:
            canvas.GradientFill(left, startColor_, midColor_, direction_);
            canvas.GradientFill(right, midColor_, endColor_, direction_);
            break;
        }
    } else {
        canvas.GradientFill(rect, startColor_, endColor_, direction_);
    }
    if (cornerRadius > 0)
        canvas.RestoreClip();
}

void PlotGradient::Describe(PropertySink& sink) const
{
    sink.Integer("Direction", static_cast<int>(direction_));
    sink.Integer("EndColor", endColor_);
    sink.Integer("MidColor", MidColor());
    sink.Integer("StartColor", startColor_);
    sink.Boolean("Visible", visible_);
}

PlotShapeBrushPen::PlotShapeBrushPen(const ChangeHandler& onChange)
    : onChange_(onChange), brush_(onChange, clWhite), frame_(onChange)
{}

void PlotShapeBrushPen::SetOnChange(const ChangeHandler& handler)
{
    onChange_ = handler;
    brush_.SetOnChange(handler);
    frame_.SetOnChange(handler);
}

void PlotShapeBrushPen::Assign(const PlotShapeBrushPen& source)
{
    brush_.Assign(source.brush_);
    frame_.Assign(source.frame_);
    visible_ = source.visible_;
}

PlotCustomShape::PlotCustomShape(const ChangeHandler& onChange)
    : PlotShapeBrushPen(onChange), font_(onChange), gradient_(onChange)
{}

void PlotCustomShape::SetGradientDefaults(GradientDirection direction, TColor start, TColor end)
{
    const ChangeHandler handler = onChange_;
    gradient_ = PlotGradient(handler, direction, start, end);
}

void PlotCustomShape::Assign(const PlotCustomShape& source)
{
    bevel_ = source.bevel_;
    bevelWidth_ = source.bevelWidth_;
    color_ = source.color_;
    font_.Assign(source.font_);
    gradient_.Assign(source.gradient_);
    shapeStyle_ = source.shapeStyle_;
    shadowColor_ = source.shadowColor_;
    shadowSize_ = source.shadowSize_;
    transparent_ = source.transparent_;
    PlotShapeBrushPen::Assign(source);
}

void PlotCustomShape::Draw(PlotCanvas& canvas) const
{
    if (transparency_ > 0)
        canvas.BeginBlend(transparency_);
    DrawRectRotated(canvas, shapeRect, 0, 0);
    if (transparency_ > 0)
        canvas.EndBlend();
}

void PlotCustomShape::DrawRectRotated(PlotCanvas& canvas, const Rect& rect, int angle, int depth) const
{
    if (transparent_)
        return;
    const bool round = shapeStyle_ == chart::ShapeStyle::fosRoundRectangle;
    auto outline = [&](const Rect& r) {
        if (angle > 0) {
            const double a = angle * std::numbers::pi / 180;
            const int cx = static_cast<int>((std::int64_t(r.left) + r.right) / 2);
            const int cy = static_cast<int>((std::int64_t(r.top) + r.bottom) / 2);
            QPolygon points;
            for (const QPoint corner :
                 {QPoint(r.left, r.top), QPoint(r.right, r.top), QPoint(r.right, r.bottom), QPoint(r.left, r.bottom)}) {
                const double dx = corner.x() - cx, dy = corner.y() - cy;
                points.append(QPoint(cx + PixelOf(dx * std::cos(a) + dy * std::sin(a)),
                                     cy + PixelOf(-dx * std::sin(a) + dy * std::cos(a))));
            }
            canvas.Polygon3D(points, depth);
        } else if (round) {
            canvas.RoundRect(r.left, r.top, r.right, r.bottom, 16, 16);
        } else {
            canvas.DrawRect(r);
        }
    };
    if (shadowSize_ != 0 && brush_.Style() != BrushStyle::bsClear) {
        const int s = shadowSize_ + (shadowSize_ > 0 && frame_.Visible() ? frame_.Width() : 0);
        canvas.SetPenClear();
        canvas.SetBrushStyle(BrushStyle::bsSolid);
        canvas.SetBrushColor(shadowColor_);
        canvas.Brush().image = QImage();
        outline({rect.left + s, rect.top + s, rect.right + s, rect.bottom + s});
    }
    if (!gradient_.Visible() || angle != 0) {
        canvas.AssignBrush(brush_, color_);
    } else {
        gradient_.Draw(canvas, rect, round ? 16 : 0);
        canvas.SetBrushStyle(BrushStyle::bsClear);
        canvas.Brush().image = QImage();
    }
    canvas.AssignVisiblePen(frame_);
    outline(rect);
    if (bevel_ != BevelCut::bvNone) {
        const TColor light = clBtnHighlight, dark = clBtnShadow;
        if (bevel_ == BevelCut::bvRaised)
            canvas.Frame3D(rect, light, dark, bevelWidth_);
        else
            canvas.Frame3D(rect, dark, light, bevelWidth_);
    }
}

void PlotCustomShape::Describe(PropertySink& sink) const
{
    sink.Integer("Bevel", static_cast<int>(bevel_));
    sink.Integer("BevelWidth", bevelWidth_);
    sink.Nested("Brush", brush_);
    sink.Integer("Color", color_);
    sink.Nested("Font", font_);
    sink.Nested("Frame", frame_);
    sink.Nested("Gradient", gradient_);
    sink.Integer("ShadowColor", shadowColor_);
    sink.Integer("ShadowSize", shadowSize_);
    sink.Integer("ShapeStyle", static_cast<int>(shapeStyle_));
    sink.Integer("Transparency", transparency_);
    sink.Boolean("Transparent", transparent_);
    sink.Boolean("Visible", visible_);
}

} // namespace chart
