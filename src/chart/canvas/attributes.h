// The small objects that say how a chart element is drawn: pens, brushes, fonts, shadows and the 3D view.
// They draw nothing themselves; a setter that really changes a value calls the owner's change handler.
#pragma once

#include "chart/canvas/property_sink.h"
#include "platform/gui/colors.h"

#include <QImage>

#include <functional>
#include <string>

namespace chart {

using gui::TColor;
using namespace gui::colors;

/// Take the colour of the series or point being drawn.
inline constexpr TColor clAutoColor = 0x20000000;

using ChangeHandler = std::function<void()>;

enum class PenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class PenMode { pmCopy, pmNotXor, pmXor };
enum class PenEndStyle { esRound, esSquare, esFlat };
enum class BrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
/// The name that the chart stream gives a brush style.
const char* BrushStyleName(BrushStyle style);

/// Stores `value` in `field` when it differs and then calls `handler`; true when it changed.
template <typename T>
bool ChangeValue(T& field, const T& value, const ChangeHandler& handler)
{
    if (field == value)
        return false;
    field = value;
    if (handler)
        handler();
    return true;
}

class ChartPen {
public:
    explicit ChartPen(ChangeHandler onChange = {}, TColor color = clBlack, int width = 1,
                      PenStyle style = PenStyle::psSolid, bool visible = true);

    TColor Color() const { return color_; }
    void SetColor(TColor value) { ChangeValue(color_, value, onChange_); }
    int Width() const { return width_; }
    void SetWidth(int value) { ChangeValue(width_, value, onChange_); }
    PenStyle Style() const { return style_; }
    void SetStyle(PenStyle value) { ChangeValue(style_, value, onChange_); }
    PenMode Mode() const { return mode_; }
    void SetMode(PenMode value) { ChangeValue(mode_, value, onChange_); }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { ChangeValue(visible_, value, onChange_); }
    bool SmallDots() const { return smallDots_; }
    void SetSmallDots(bool value) { ChangeValue(smallDots_, value, onChange_); }
    PenEndStyle EndStyle() const { return endStyle_; }
    void SetEndStyle(PenEndStyle value) { ChangeValue(endStyle_, value, onChange_); }

    /// Copies every value but the handler, and notifies once.
    void Assign(const ChartPen& source);
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    void Describe(PropertySink& sink) const;

private:
    ChangeHandler onChange_;
    TColor color_;
    int width_;
    PenStyle style_;
    PenMode mode_ = PenMode::pmCopy;
    bool visible_;
    bool smallDots_ = false;
    PenEndStyle endStyle_ = PenEndStyle::esRound;
};

/// The pens that differ only in their defaults.
inline ChartPen HiddenPen(ChangeHandler h = {})
{
    return ChartPen(std::move(h), clBlack, 1, PenStyle::psSolid, false);
}
inline ChartPen DottedGrayPen(ChangeHandler h = {})
{
    return ChartPen(std::move(h), clGray, 1, PenStyle::psDot);
}
inline ChartPen DarkGrayPen(ChangeHandler h = {})
{
    return ChartPen(std::move(h), clGray);
}
inline ChartPen AxisPen(ChangeHandler h = {})
{
    return ChartPen(std::move(h), clBlack, 2);
}
inline ChartPen ArrowPen(ChangeHandler h = {})
{
    return ChartPen(std::move(h), clWhite);
}

class ChartBrush {
public:
    explicit ChartBrush(ChangeHandler onChange = {}, TColor color = clAutoColor,
                        BrushStyle style = BrushStyle::bsSolid);

    TColor Color() const { return color_; }
    void SetColor(TColor value) { ChangeValue(color_, value, onChange_); }
    BrushStyle Style() const { return style_; }
    void SetStyle(BrushStyle value) { ChangeValue(style_, value, onChange_); }
    /// A pattern that replaces the style when it is not null.
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& value);

    void Assign(const ChartBrush& source);
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    void Describe(PropertySink& sink) const;

private:
    ChangeHandler onChange_;
    TColor color_;
    BrushStyle style_;
    QImage image_;
};

class PlotShadow {
public:
    explicit PlotShadow(ChangeHandler onChange = {}) : onChange_(std::move(onChange)) {}
    TColor Color() const { return color_; }
    void SetColor(TColor value) { ChangeValue(color_, value, onChange_); }
    int HorizSize() const { return horizSize_; }
    void SetHorizSize(int value) { ChangeValue(horizSize_, value, onChange_); }
    int VertSize() const { return vertSize_; }
    void SetVertSize(int value) { ChangeValue(vertSize_, value, onChange_); }
    /// Copies the three values without notifying.
    void Assign(const PlotShadow& source);
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    void Describe(PropertySink& sink) const;

private:
    ChangeHandler onChange_;
    TColor color_ = clSilver;
    int horizSize_ = 0;
    int vertSize_ = 0;
};

enum FontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

/// The default size in points and name, from the chart texts.
int DefaultFontSize();
const std::string& DefaultFontName();

class PlotFont {
public:
    explicit PlotFont(const ChangeHandler& onChange = {});
    PlotFont(const PlotFont&) = delete;
    PlotFont& operator=(const PlotFont&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& value) { ChangeValue(name_, value, onChange_); }
    /// In points; the canvas draws at 96 pixels per inch.
    int Size() const { return size_; }
    void SetSize(int value) { ChangeValue(size_, value, onChange_); }
    TColor Color() const { return color_; }
    void SetColor(TColor value) { ChangeValue(color_, value, onChange_); }
    int Style() const { return style_; }
    void SetStyle(int value) { ChangeValue(style_, value, onChange_); }
    int Charset() const { return charset_; }
    void SetCharset(int value) { ChangeValue(charset_, value, onChange_); }
    int InterCharSize() const { return interCharSize_; }
    void SetInterCharSize(int value) { ChangeValue(interCharSize_, value, onChange_); }
    ChartPen& OutLine() { return outLine_; }
    const ChartPen& OutLine() const { return outLine_; }
    PlotShadow& Shadow() { return shadow_; }
    const PlotShadow& Shadow() const { return shadow_; }

    /// What an owner calls the standard colour and style of its texts: they are not stored.
    void SetDefaultColor(TColor value) { defaultColor_ = value; }
    void SetDefaultStyle(int value) { defaultStyle_ = value; }

    void Assign(const PlotFont& source);
    void SetOnChange(const ChangeHandler& handler);
    void Describe(PropertySink& sink) const;

private:
    ChangeHandler onChange_;
    std::string name_;
    int size_;
    TColor color_ = clBlack;
    int style_ = 0;
    int charset_ = 1;
    int interCharSize_ = 0;
    ChartPen outLine_;
    PlotShadow shadow_;
    TColor defaultColor_ = clBlack;
    int defaultStyle_ = 0;
};

class View3DOptions {
public:
    explicit View3DOptions(ChangeHandler onChange = {}) : onChange_(std::move(onChange)) {}
    View3DOptions(const View3DOptions&) = delete;
    View3DOptions& operator=(const View3DOptions&) = delete;

    int Elevation() const { return elevation_; }
    void SetElevation(int value) { ChangeValue(elevation_, value, onChange_); }
    int HorizOffset() const { return horizOffset_; }
    void SetHorizOffset(int value) { ChangeValue(horizOffset_, value, onChange_); }
    int OrthoAngle() const { return orthoAngle_; }
    void SetOrthoAngle(int value) { ChangeValue(orthoAngle_, value, onChange_); }
    bool Orthogonal() const { return orthogonal_; }
    void SetOrthogonal(bool value) { ChangeValue(orthogonal_, value, onChange_); }
    int Perspective() const { return perspective_; }
    void SetPerspective(int value) { ChangeValue(perspective_, value, onChange_); }
    int Rotation() const { return rotation_; }
    void SetRotation(int value) { ChangeValue(rotation_, value, onChange_); }
    int Tilt() const { return tilt_; }
    void SetTilt(int value) { ChangeValue(tilt_, value, onChange_); }
    int VertOffset() const { return vertOffset_; }
    void SetVertOffset(int value) { ChangeValue(vertOffset_, value, onChange_); }
    int Zoom() const { return zoom_; }
    void SetZoom(int value) { ChangeValue(zoom_, value, onChange_); }
    bool ZoomText() const { return zoomText_; }
    void SetZoomText(bool value) { ChangeValue(zoomText_, value, onChange_); }

    /// Copies the ten values without repainting.
    void Assign(const View3DOptions& source);
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    void Describe(PropertySink& sink) const;

private:
    ChangeHandler onChange_;
    int elevation_ = 345;
    int horizOffset_ = 0;
    int orthoAngle_ = 45;
    bool orthogonal_ = true;
    int perspective_ = 15;
    int rotation_ = 345;
    int tilt_ = 0;
    int vertOffset_ = 0;
    int zoom_ = 100;
    bool zoomText_ = true;
};

} // namespace chart
