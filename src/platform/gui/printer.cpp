#include "platform/gui/printer.h"

#include "platform/gui/qt_printer.h"

namespace gui {

ENoPrinter::ENoPrinter() : Exception("No printer is installed. Choose a PDF file to print to.") {}

QSizeF Printer::PaperMillimetres() const
{
    const PrinterMetrics metrics = Metrics();
    if (metrics.dotsPerInchX <= 0 || metrics.dotsPerInchY <= 0)
        return {};
    return {metrics.physicalSize.width() * 25.4 / metrics.dotsPerInchX,
            metrics.physicalSize.height() * 25.4 / metrics.dotsPerInchY};
}

namespace {

Printer* chosenPrinter = nullptr;

} // namespace

Printer& CurrentPrinter()
{
    if (chosenPrinter != nullptr)
        return *chosenPrinter;
    static QtPrinter systemPrinter;
    return systemPrinter;
}

Printer* SetCurrentPrinter(Printer* printer)
{
    return std::exchange(chosenPrinter, printer);
}

} // namespace gui
