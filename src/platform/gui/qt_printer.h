// The system's printer, or a PDF file, through Qt.
#pragma once

#include "platform/gui/printer.h"

#include <QPainter>
#include <QStringList>

#include <memory>

class QPrinter;

namespace gui {

class QtPrinter : public Printer {
public:
    QtPrinter();
    ~QtPrinter() override;

    /// For Qt's print dialog, which chooses the printer or a PDF file and its paper.
    QPrinter& Device() { return *printer_; }
    /// Has the jobs written to a PDF file from now on; a PDF file can always be chosen, printer or none.
    void PrintToPdf(const QString& fileName);
    /// Sends the jobs to an installed printer from now on.
    void SelectPrinter(const QString& name);
    /// The names of the installed printers, the default one first.
    static QStringList InstalledPrinters();

    bool IsAvailable() const override;
    QString Name() const override;
    PrinterOrientation Orientation() const override;
    void SetOrientation(PrinterOrientation orientation) override;
    void Apply(const PrinterSettings& settings) override;
    PrinterSettings Settings() const override;
    PrinterMetrics Metrics() const override;
    QSizeF PaperMillimetres() const override;
    int JobCopies() const override;
    bool CollateCopies() const override;
    bool LastPageFirst() const override;
    QPainter& BeginDoc(const QString& title) override;
    void NewSheet() override;
    void EndDoc() override;
    void AbortDoc() noexcept override;

private:
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    int ditherType_ = 1;
};

} // namespace gui
