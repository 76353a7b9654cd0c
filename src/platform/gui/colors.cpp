#include "platform/gui/colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace gui {

namespace {

struct ThemeColor {
    TColor color = 0;
    QPalette::ColorRole role = QPalette::NoRole;
    QPalette::ColorGroup group = QPalette::Active;
    int lightness = 100;
};

constexpr std::array<ThemeColor, 19> ThemeColors = {{
    {clActiveCaption, QPalette::Highlight, QPalette::Active, 70},
    {clGradientActiveCaption, QPalette::Highlight, QPalette::Active, 115},
    {clCaptionText, QPalette::HighlightedText},
    {clInactiveCaption, QPalette::Dark, QPalette::Active, 80},
    {clGradientInactiveCaption, QPalette::Mid},
    {clInactiveCaptionText, QPalette::Window},
    {clWindow, QPalette::Base},
    {clWindowFrame, QPalette::Shadow},
    {clWindowText, QPalette::Text},
    {clAppWorkSpace, QPalette::Dark},
    {clHighlight, QPalette::Highlight},
    {clHighlightText, QPalette::HighlightedText},
    {clBtnFace, QPalette::Button},
    {clBtnShadow, QPalette::Dark},
    {clBtnHighlight, QPalette::Light},
    {clBtnText, QPalette::ButtonText},
    {clGrayText, QPalette::Text, QPalette::Disabled},
    {clInfoText, QPalette::ToolTipText, QPalette::Inactive},
    {clInfoBk, QPalette::ToolTipBase, QPalette::Inactive},
}};

} // namespace

QColor ToQColor(TColor color)
{
    if (color == clNone)
        return Qt::transparent;
    if (color >= 0)
        return {color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF};
    const QPalette palette = QGuiApplication::palette();
    for (const ThemeColor& theme : ThemeColors) {
        if (theme.color == color)
            return palette.color(theme.group, theme.role).lighter(theme.lightness).toRgb();
    }
    return palette.color(QPalette::Window);
}

TColor FromQColor(const QColor& color)
{
    return Rgb(color.red(), color.green(), color.blue());
}

TColor ColorToRgb(TColor color)
{
    return color < 0 ? FromQColor(ToQColor(color)) : color;
}

} // namespace gui
