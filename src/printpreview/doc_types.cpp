#include "printpreview/doc_types.h"

#include "platform/numbers.h"

#include <array>

namespace printpreview {

namespace {

constexpr std::array<Qt::BrushStyle, 8> BrushStyles = {
    Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
    Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern,
};

constexpr std::array<Qt::PenStyle, 6> PenStyles = {
    Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
};

} // namespace

int DocFont::Size() const
{
    return height > 0 ? platform::MulDiv(height, 72, ScreenPixelsPerInch()) : size;
}

int DocFont::PixelHeight(int pixelsPerInch) const
{
    const int pixels = height > 0 ? platform::MulDiv(height, pixelsPerInch, ScreenPixelsPerInch())
                                  : platform::MulDiv(size, pixelsPerInch, 72);
    return std::max(1, pixels);
}

QBrush ToQBrush(const DocBrush& brush)
{
    const auto style = static_cast<std::size_t>(brush.style);
    return {gui::ToQColor(brush.color), style < BrushStyles.size() ? BrushStyles[style] : Qt::SolidPattern};
}

QFont ToQFont(const DocFont& font, int pixelsPerInch)
{
    QFont result(font.name);
    result.setPixelSize(font.PixelHeight(pixelsPerInch));
    result.setBold((font.style & Bold) != 0);
    result.setItalic((font.style & Italic) != 0);
    result.setUnderline((font.style & Underline) != 0);
    result.setStrikeOut((font.style & StrikeOut) != 0);
    return result;
}

QColor FontColor(const DocFont& font)
{
    return gui::ToQColor(font.color);
}

QPen ToQPen(const DocPen& pen)
{
    const auto style = static_cast<std::size_t>(pen.style);
    QPen result(gui::ToQColor(pen.color));
    result.setWidth(std::max(0, pen.width));
    result.setStyle(style < PenStyles.size() ? PenStyles[style] : Qt::SolidLine);
    return result;
}

DocMargins::DocMargins()
{
    bottom.SetAsMM(25);
    left.SetAsMM(15);
    right.SetAsMM(15);
    top.SetAsMM(20);
}

template <typename T>
void DocShadow::Store(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange();
}

void DocShadow::SetColor(gui::TColor color)
{
    Store(color_, color);
}

void DocShadow::SetWidth(int width)
{
    Store(width_, width);
}

void DocShadow::SetVisible(bool visible)
{
    Store(visible_, visible);
}

} // namespace printpreview
