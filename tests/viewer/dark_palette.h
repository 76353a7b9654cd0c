// A dark palette as a desktop's dark theme sets one on the application, with its own hint colours.
#pragma once

#include <QColor>
#include <QPalette>

#include <utility>
#include <vector>

namespace viewer {

inline QPalette DarkPalette()
{
    QPalette dark;
    for (const auto& [role, colour] :
         std::vector<std::pair<QPalette::ColorRole, QColor>>{{QPalette::Window, QColor(0x35, 0x35, 0x35)},
                                                             {QPalette::Base, QColor(0x2A, 0x2A, 0x2A)},
                                                             {QPalette::Button, QColor(0x35, 0x35, 0x35)},
                                                             {QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE)},
                                                             {QPalette::Text, QColor(0xEE, 0xEE, 0xEE)},
                                                             {QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE)},
                                                             {QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20)},
                                                             {QPalette::ToolTipText, QColor(0xEE, 0xEE, 0xEE)}})
        dark.setColor(role, colour);
    return dark;
}

} // namespace viewer
