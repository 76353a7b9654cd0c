// Where pages go on the printer's sheets: one to a sheet filling it, two or four to a sheet inside a border.
#pragma once

#include "platform/gui/printer.h"
#include "printpreview/doc_value.h"

#include <QRect>

namespace printpreview {

/// At the printer's horizontal resolution, which also serves for vertical distances.
int InchesToPrinterPixels(double inches, const gui::PrinterMetrics& metrics);

/// The paper of the pages, and the border kept round the sheet when several pages share it.
struct SheetPaper {
    const DocValue& width;
    const DocValue& height;
    const DocValue& border;
};

/// Slot 0 is the whole sheet; 1 and 2 the halves (top and bottom in portrait, left and right in landscape); 3 to 6
/// the quarters top left, top right, bottom left, bottom right. In printer pixels from the printable corner; empty
/// for any other slot.
QRect SlotRectangle(int slot, int pagesPerSheet, const gui::PrinterMetrics& metrics,
                    gui::PrinterOrientation orientation, const SheetPaper& paper);

/// The slot of the `index`th page printed in a job (counted from 0, across copies).
int SlotOf(int index, int pagesPerSheet);
/// Whether the sheet is full after that page.
bool FillsSheet(int index, int pagesPerSheet);

} // namespace printpreview
