// The preview control: a document of pages, the current one shown zoomed on a white sheet with an optional margin
// frame and a drop shadow, inside a scrolling area where the mouse zooms and pans. It also prints its pages.
//
// Everything here runs on the main thread. A worker that lays out a long document fills a Document of its own
// through a DocCanvas and hands the finished pages over (AppendPages); the preview's own canvas serves those who draw
// on the main thread, and its lock keeps painting away from a document that is being built.
#pragma once

#include "platform/gui/printer.h"
#include "printpreview/doc_canvas.h"

#include <QScrollArea>

#include <functional>
#include <memory>

namespace printpreview {

class PagePaintBox;

enum class DocOrientation { Portrait, Landscape };
enum class DocPaperSize { A4, B5, Legal, Letter };
enum class DocPagesPerSheet { One = 1, Two = 2, Four = 4 };
enum class DocPrintColor { Color, Monochrome };
enum class DocDitherType { None, Coarse, Fine, LineArt, Grayscale };
enum class DocBorderStyle { None, Single };

struct DocPreviewOptions {
    bool allowPanning = true;
    bool allowDragZoom = true;
    bool allowMouseZoom = true;
    DocPrintColor printColor = DocPrintColor::Color;
    DocDitherType ditherType = DocDitherType::None;
};

class DocPreview : public QScrollArea {
    Q_OBJECT

public:
    explicit DocPreview(QWidget* parent = nullptr);
    ~DocPreview() override;

    DocCanvas& Canvas() { return canvas_; }
    const Document& Pages() const { return document_; }

    // The document.
    int CurrentPage() const { return document_.CurrentPageNumber(); }
    int GetPageCount() const { return document_.PageCount(); }
    /// Makes a new, empty page current.
    void NewPage();
    /// Frees every page and starts an empty page 1.
    void Clear();
    void FreePages();
    /// Takes pages laid out elsewhere and puts them after the current ones, numbered on. When the preview holds
    /// only its empty first page, they take its place and the first of them becomes current.
    void AppendPages(Document&& pages);

    // Navigation. GoToPage takes 1 to the page count; the others do nothing where they cannot move.
    void GoToPage(int pageNumber);
    void FirstPage();
    void PrevPage();
    void NextPage();
    void LastPage();

    // The paper.
    DocValue& PageWidth() { return pageWidth_; }
    DocValue& PageHeight() { return pageHeight_; }
    DocOrientation Orientation() const { return orientation_; }
    /// Landscape makes the width the larger of width and height, portrait the smaller.
    void SetOrientation(DocOrientation orientation);
    DocPaperSize PaperSize() const { return paperSize_; }
    void SetPaperSize(DocPaperSize paperSize);
    /// The two sides in `units`, the wider one across for landscape.
    void SetPaperDimensions(Units units, double a, double b);
    DocMargins& Margins() { return margins_; }
    DocHeaderFooter& Header() { return header_; }
    DocHeaderFooter& Footer() { return footer_; }
    DocShadow& Shadow() { return shadow_; }
    DocPreviewOptions& Options() { return options_; }
    DocBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(DocBorderStyle borderStyle);
    /// True while the preview is made, while the paper changes and while pages are freed.
    bool Updating() const { return updating_; }

    // The view.
    int Zoom() const { return zoom_; }
    /// In percent, kept within MinZoom and MaxZoom.
    void SetZoom(int zoom);
    int MinZoom() const { return minZoom_; }
    void SetMinZoom(int zoom) { minZoom_ = zoom; }
    int MaxZoom() const { return maxZoom_; }
    void SetMaxZoom(int zoom) { maxZoom_ = zoom; }
    int ZoomIncrement() const { return zoomIncrement_; }
    void SetZoomIncrement(int increment) { zoomIncrement_ = increment; }
    void ZoomIn();
    void ZoomOut();
    /// The zoom at which the paper's width, or its height, fits the control.
    int FitWidthZoom() const;
    int FitHeightZoom() const;
    void ZoomToWidth();
    void ZoomToPage();
    /// The sheet with its border of 20 pixels at `zoom`.
    QSize PageBoxSize(int zoom) const;
    void UpdatePageView();
    QWidget& PaintBox();

    // Printing.
    DocPagesPerSheet PagesPerSheet() const { return pagesPerSheet_; }
    void SetPagesPerSheet(DocPagesPerSheet pagesPerSheet) { pagesPerSheet_ = pagesPerSheet; }
    int PrintCopies() const { return printCopies_; }
    void SetPrintCopies(int copies) { printCopies_ = copies; }
    QString Title() const { return title_; }
    /// Names the print job.
    void SetTitle(const QString& title) { title_ = title; }
    /// Null for the current printer, which is also the default.
    void SetPrinter(gui::Printer* printer) { printer_ = printer; }
    gui::Printer& Printer() const;
    /// Prints pages `first` to `last`. A page outside the document is refused before anything is printed; first
    /// above last prints an empty job.
    void PrintRange(int first, int last);
    void Print();
    /// Turns the printer from portrait to landscape or back.
    void ToggleOrientation();
    /// The device settings that a job asks of the printer.
    gui::PrinterSettings PrinterSettings() const;
    /// Prints one page into a slot of the sheet that the painter draws on.
    void PrintToSlot(const DocPage& page, int slot, int pagesPerSheet, QPainter& painter,
                     const gui::PrinterMetrics& metrics, gui::PrinterOrientation orientation) const;

    /// Paints the sheet, the current page, the margin frame and the shadow into a box of `size`. Nothing while
    /// someone else holds the canvas's lock.
    void PaintPage(QPainter& painter, QSize size);

    std::function<void()> AfterPrint;
    std::function<void()> BeforePrint;
    std::function<void()> OnCanvasChange;
    std::function<void()> OnChangePrinter; ///< Kept for the owner; the preview never calls it.
    std::function<void()> OnClear;
    std::function<void()> OnNewPage;
    std::function<void(int pageNumber)> OnPageChange;
    /// `newZoom` is what was asked for, before it was kept within the limits.
    std::function<void(int oldZoom, int newZoom)> OnZoom;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void PageSizeChanged();
    void RenderAllPages();
    void PageChanged(int pageNumber);
    void HeaderFooterChanged();
    PageSetting SettingForPainting() const;

    Document document_;
    DocCanvas canvas_;
    DocHeaderFooter footer_{DocHeaderFooter::Kind::Footer};
    DocHeaderFooter header_{DocHeaderFooter::Kind::Header};
    DocMargins margins_;
    DocPreviewOptions options_;
    DocOrientation orientation_ = DocOrientation::Portrait;
    DocPaperSize paperSize_ = DocPaperSize::A4;
    DocValue pageWidth_;
    DocValue pageHeight_;
    DocPagesPerSheet pagesPerSheet_ = DocPagesPerSheet::One;
    DocValue sheetBorder_;
    DocShadow shadow_;
    DocBorderStyle borderStyle_ = DocBorderStyle::Single;
    int maxZoom_ = 100;
    int minZoom_ = 10;
    int zoom_ = 20;
    int zoomIncrement_ = 10;
    int printCopies_ = 1;
    QString title_;
    bool updating_ = false;
    gui::Printer* printer_ = nullptr;
    PagePaintBox* paintBox_;
};

} // namespace printpreview
