#include "platform/gui/qt_printer.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace gui {

QtPrinter::QtPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QtPrinter::~QtPrinter()
{
    if (painter_.isActive())
        AbortDoc();
}

void QtPrinter::PrintToPdf(const QString& fileName)
{
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(fileName);
}

void QtPrinter::SelectPrinter(const QString& name)
{
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(name);
}

QStringList QtPrinter::InstalledPrinters()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString standard = QPrinterInfo::defaultPrinterName();
    if (names.removeAll(standard) > 0)
        names.prepend(standard);
    return names;
}

bool QtPrinter::IsAvailable() const
{
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return !printer_->outputFileName().isEmpty();
    return printer_->isValid() && !printer_->printerName().isEmpty();
}

QString QtPrinter::Name() const
{
    return printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName() : printer_->printerName();
}

PrinterOrientation QtPrinter::Orientation() const
{
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? PrinterOrientation::Landscape
                                                                          : PrinterOrientation::Portrait;
}

void QtPrinter::SetOrientation(PrinterOrientation orientation)
{
    printer_->setPageOrientation(orientation == PrinterOrientation::Landscape ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait);
}

void QtPrinter::Apply(const PrinterSettings& settings)
{
    printer_->setColorMode(settings.colorMode == PrinterColorMode::Monochrome ? QPrinter::GrayScale : QPrinter::Color);
    // Qt leaves dithering to the driver; the choice is kept so that Settings reports what was asked.
    ditherType_ = settings.ditherType;
    SetOrientation(settings.orientation);
}

PrinterSettings QtPrinter::Settings() const
{
    return {printer_->colorMode() == QPrinter::GrayScale ? PrinterColorMode::Monochrome : PrinterColorMode::Color,
            ditherType_, Orientation()};
}

PrinterMetrics QtPrinter::Metrics() const
{
    const int resolution = printer_->resolution();
    const QPageLayout layout = printer_->pageLayout();
    const QRect sheet = layout.fullRectPixels(resolution);
    const QRect printable = layout.paintRectPixels(resolution);
    return {resolution, resolution, printable.topLeft() - sheet.topLeft(), sheet.size()};
}

QSizeF QtPrinter::PaperMillimetres() const
{
    return printer_->pageLayout().fullRect(QPageLayout::Millimeter).size();
}

int QtPrinter::JobCopies() const
{
    // A printer driver makes the copies itself; a PDF file holds the pages as often as they are printed.
    return printer_->supportsMultipleCopies() ? 1 : std::max(1, printer_->copyCount());
}

bool QtPrinter::CollateCopies() const
{
    return printer_->collateCopies();
}

bool QtPrinter::LastPageFirst() const
{
    return printer_->pageOrder() == QPrinter::LastPageFirst;
}

QPainter& QtPrinter::BeginDoc(const QString& title)
{
    if (!IsAvailable())
        throw ENoPrinter();
    printer_->setFullPage(false);
    printer_->setDocName(title);
    if (!painter_.begin(printer_.get()))
        throw platform::Exception("The printer \"" + Name().toStdString() + "\" could not start the job.");
    return painter_;
}

void QtPrinter::NewSheet()
{
    if (!printer_->newPage())
        throw platform::Exception("The printer \"" + Name().toStdString() + "\" refused a new sheet.");
}

void QtPrinter::EndDoc()
{
    if (!painter_.end())
        throw platform::Exception("The printer \"" + Name().toStdString() + "\" could not finish the job.");
}

void QtPrinter::AbortDoc() noexcept
{
    printer_->abort();
    if (painter_.isActive())
        painter_.end();
}

} // namespace gui
