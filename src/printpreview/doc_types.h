// The drawing attributes of printed pages (brush, font, pen) as plain values, which a worker thread may fill, and the
// preview's margin and shadow records.
#pragma once

#include "platform/gui/colors.h"
#include "printpreview/doc_value.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QString>

#include <cstdint>
#include <functional>

namespace printpreview {

/// The codes are those of the page stream.
enum class BrushStyle : std::uint8_t {
    Solid = 0,
    Clear = 1,
    Horizontal = 2,
    Vertical = 3,
    ForwardDiagonal = 4,
    BackwardDiagonal = 5,
    Cross = 6,
    DiagonalCross = 7,
};

struct DocBrush {
    gui::TColor color = gui::clWhite;
    BrushStyle style = BrushStyle::Solid;
    bool operator==(const DocBrush&) const = default;
};

/// The bits of the page stream.
enum FontStyle : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

struct DocFont {
    QString name = "Arial";
    /// Points, used when `height` is 0.
    int size = 12;
    /// Pixels at the screen's resolution, when not 0; for fonts that are given as so many pixels high.
    int height = 0;
    gui::TColor color = gui::clBlack;
    std::uint8_t style = 0;

    /// In points either way.
    int Size() const;
    /// Pixels at `pixelsPerInch`.
    int PixelHeight(int pixelsPerInch) const;
    bool operator==(const DocFont&) const = default;
};

enum class PenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

struct DocPen {
    gui::TColor color = gui::clBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    bool operator==(const DocPen&) const = default;
};

QBrush ToQBrush(const DocBrush& brush);
/// Sized in pixels of a device of `pixelsPerInch`.
QFont ToQFont(const DocFont& font, int pixelsPerInch);
QColor FontColor(const DocFont& font);
QPen ToQPen(const DocPen& pen);

/// Where headers, footers and the margin frame stand: `left` in from the paper's left side, `right` in from its
/// right side, the header below `top`, the footer above `bottom`. A change shows at the next painting.
struct DocMargins {
    DocMargins();

    DocValue bottom;
    DocValue left;
    DocPen pen = {gui::clSilver, 1, PenStyle::Dot}; ///< Of the frame drawn on the preview.
    DocValue right;
    DocValue top;
    bool visible = false; ///< Whether the preview draws the frame.
};

/// The shadow of the sheet on the preview. Changes tell OnChange.
class DocShadow {
public:
    gui::TColor Color() const { return color_; }
    void SetColor(gui::TColor color);
    /// Pixels.
    int Width() const { return width_; }
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    std::function<void()> OnChange;

private:
    template <typename T>
    void Store(T& field, T value);

    gui::TColor color_ = gui::clBlack;
    int width_ = 3;
    bool visible_ = true;
};

} // namespace printpreview
