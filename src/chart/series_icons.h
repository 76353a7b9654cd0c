// The small pictures that stand for a series type in the series list and over the series' own page: drawn here,
// at the screen's scale, one for each type and one for a type that has none of its own.
#pragma once

#include <QPixmap>

namespace chart {

struct SeriesDescriptor;

/// The size of every series icon, in device-independent pixels.
inline constexpr int SeriesIconWidth = 16;
inline constexpr int SeriesIconHeight = 16;

/// The icon of a series type: its own, else the nearest ancestor's, else the plain chart's. Drawn at `scale`
/// device pixels to a pixel.
QPixmap SeriesIcon(const SeriesDescriptor& type, qreal scale);

} // namespace chart
