// The printer as the print code sees it. The Qt printer stands behind it in the programs, a recording one in tests.
#pragma once

#include "platform/errors.h"

#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>

class QPainter;

namespace gui {

enum class PrinterOrientation { Portrait = 1, Landscape = 2 };
enum class PrinterColorMode { Monochrome = 1, Color = 2 };

/// The device settings that a print job asks for. The dither codes are the usual ones: 1 none, 2 coarse, 3 fine,
/// 4 line art, 10 greyscale; a printer that cannot dither ignores them.
struct PrinterSettings {
    PrinterColorMode colorMode = PrinterColorMode::Color;
    int ditherType = 1;
    PrinterOrientation orientation = PrinterOrientation::Portrait;
    bool operator==(const PrinterSettings&) const = default;
};

/// Sizes in printer pixels. The painter of a job has its origin at the corner of the printable area, which lies
/// `offset` from the corner of the sheet.
struct PrinterMetrics {
    int dotsPerInchX = 0;
    int dotsPerInchY = 0;
    QPoint offset;
    QSize physicalSize;
};

/// Raised when there is nothing to print on; its text says what the user can do.
class ENoPrinter : public platform::Exception {
public:
    ENoPrinter();
};

class Printer {
public:
    virtual ~Printer() = default;

    /// False when no printer is installed and no file has been chosen to print to.
    virtual bool IsAvailable() const = 0;
    virtual QString Name() const = 0;

    virtual PrinterOrientation Orientation() const = 0;
    virtual void SetOrientation(PrinterOrientation orientation) = 0;

    /// Writes the three settings over what the user chose, keeping the rest (printer, file, paper). It never raises.
    virtual void Apply(const PrinterSettings& settings) = 0;
    virtual PrinterSettings Settings() const = 0;

    /// Of the job that is about to begin, or that runs.
    virtual PrinterMetrics Metrics() const = 0;
    /// The sheet chosen, in millimetres, as it lies in the printer's orientation.
    virtual QSizeF PaperMillimetres() const;
    /// The copies that a job must print itself, since the device makes no copies of its own (a PDF file); and
    /// whether they are collated (1, 2, 3, 1, 2, 3) or not (1, 1, 2, 2, 3, 3).
    virtual int JobCopies() const { return 1; }
    virtual bool CollateCopies() const { return true; }
    /// Whether the pages of each copy go from the last to the first.
    virtual bool LastPageFirst() const { return false; }

    /// Raises ENoPrinter, or the reason why the job could not begin. The painter lives until EndDoc or AbortDoc.
    virtual QPainter& BeginDoc(const QString& title) = 0;
    virtual void NewSheet() = 0;
    /// Raises when the job could not be finished.
    virtual void EndDoc() = 0;
    /// Drops a job that failed half-way; it never raises.
    virtual void AbortDoc() noexcept = 0;
};

/// The printer that printing uses: the Qt printer unless a test or the program has set another.
Printer& CurrentPrinter();
/// Null brings the Qt printer back. Returns what was set before.
Printer* SetCurrentPrinter(Printer* printer);

} // namespace gui
