#include "printpreview/print_layout.h"

namespace printpreview {

namespace {

QRect FromEdges(int left, int top, int right, int bottom)
{
    return {left, top, right - left, bottom - top};
}

} // namespace

int InchesToPrinterPixels(double inches, const gui::PrinterMetrics& metrics)
{
    return RoundChecked(inches * metrics.dotsPerInchX);
}

QRect SlotRectangle(int slot, int pagesPerSheet, const gui::PrinterMetrics& metrics,
                    gui::PrinterOrientation orientation, const SheetPaper& paper)
{
    const int offX = metrics.offset.x();
    const int offY = metrics.offset.y();
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    if (pagesPerSheet == 1) {
        l = -offX;
        t = -offY;
        r = metrics.physicalSize.width() - offX;
        b = metrics.physicalSize.height() - offY;
    } else {
        const int g = InchesToPrinterPixels(paper.border.AsInch(), metrics);
        l = g - offX;
        t = g - offY;
        r = RoundChecked(paper.width.AsInch() * metrics.dotsPerInchX) - g;
        b = RoundChecked(paper.height.AsInch() * metrics.dotsPerInchY) - g;
    }

    const bool portrait = orientation == gui::PrinterOrientation::Portrait;
    switch (slot) {
    case 0: return FromEdges(l, t, r, b);
    case 1: return portrait ? FromEdges(l, t, r, (b - t) / 2) : FromEdges(l, t, r / 2, b);
    case 2: return portrait ? FromEdges(l, (b - t) / 2, r, b) : FromEdges(r / 2, t, r, b);
    case 3: return FromEdges(l, t, (l + r) / 2, (t + b) / 2);
    case 4: return FromEdges((l + r) / 2, t, r, (t + b) / 2);
    case 5: return FromEdges(l, (t + b) / 2, (l + r) / 2, b);
    case 6: return FromEdges((l + r) / 2, (t + b) / 2, r, b);
    default: return {};
    }
}

int SlotOf(int index, int pagesPerSheet)
{
    switch (pagesPerSheet) {
    case 2: return index % 2 + 1;
    case 4: return index % 4 + 3;
    default: return 0;
    }
}

bool FillsSheet(int index, int pagesPerSheet)
{
    return index % pagesPerSheet == pagesPerSheet - 1;
}

} // namespace printpreview
