// Pictures and paper from a chart: a bitmap, the two metafile formats, and a print onto part of a page.
#pragma once

#include "chart/panel/chart.h"

#include <QImage>

#include <string>

class QPainter;

namespace gui {
class Printer;
}
class QPicture;

namespace chart {

/// The chart drawn at its own size over `backColor`.
QImage CreateBitmap(Chart& chart, TColor backColor);
void SaveToBitmapFile(Chart& chart, const std::string& fileName);
/// The chart recorded as drawing operations, one pixel smaller than the chart.
QPicture CreateMetafile(Chart& chart);
void SaveToWindowsMetafile(Chart& chart, const std::string& fileName);
void SaveToEnhancedMetafile(Chart& chart, const std::string& fileName);

struct PrintPage {
    int width = 0; ///< Printer pixels.
    int height = 0;
    int dpiX = 600;
    int dpiY = 600;
};

/// Where the chart goes on the page, in printer pixels; proportional print margins are worked out first.
Rect ChartPrintRect(Chart& chart, const PrintPage& page);
/// Lays the chart out at about its screen size and scales it into `printerRect` of the painter's device.
void PrintPartialCanvas(Chart& chart, QPainter& painter, const Rect& printerRect);

/// Prints pages `from` to `to` (0: the first and the last) of a paged chart, one to a sheet; the chart's page is
/// put back whatever happens.
void PrintPages(Chart& chart, gui::Printer& printer, int from = 0, int to = 0, const QString& title = {});

} // namespace chart
