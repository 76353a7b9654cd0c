// Icons that are drawn rather than stored, so that they are sharp at any size and scale.
#pragma once

#include <QIcon>

#include <functional>

class QPainter;

namespace gui {

/// `draw` paints on a square of `grid` units, antialiased, starting with a round pen of one unit in the theme's text
/// colour and no brush. The disabled look is derived from it.
QIcon DrawnIcon(std::function<void(QPainter&)> draw, int grid = 16);

} // namespace gui
