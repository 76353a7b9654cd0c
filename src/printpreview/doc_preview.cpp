#include "printpreview/doc_preview.h"

#include "platform/clock.h"
#include "platform/scope.h"
#include "printpreview/page_paint_box.h"
#include "printpreview/painter_state.h"
#include "printpreview/print_layout.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>

namespace printpreview {

namespace {

struct PaperDimensions {
    Units units;
    double longSide;
    double shortSide;
};

constexpr std::array<PaperDimensions, 4> Papers = {{
    {Units::Millimetres, 297, 210}, // A4
    {Units::Millimetres, 257, 182}, // B5
    {Units::Inches, 14, 8.5},       // Legal
    {Units::Inches, 11, 8.5},       // Letter
}};

/// The dither codes of the printer settings, by DocDitherType.
constexpr std::array<int, 5> DitherCodes = {1, 2, 3, 4, 10};

/// The sheet's border round the page, in pixels of the paint box.
constexpr int SheetBorder = 20;

} // namespace

DocPreview::DocPreview(QWidget* parent) : QScrollArea(parent), canvas_(document_)
{
    const platform::ScopedValue building(updating_, true);
    ScreenPixelsPerInch(); // read on this thread, for the workers that measure pages

    canvas_.OnChange = [this] {
        if (OnCanvasChange)
            OnCanvasChange();
    };
    header_.OnChange = [this] { HeaderFooterChanged(); };
    footer_.OnChange = [this] { HeaderFooterChanged(); };
    shadow_.OnChange = [this] { UpdatePageView(); };
    pageWidth_.SetAsMM(210);
    pageHeight_.SetAsMM(297);
    pageWidth_.OnChange = [this] { PageSizeChanged(); };
    pageHeight_.OnChange = [this] { PageSizeChanged(); };
    sheetBorder_.SetAsMM(12);

    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    resize(210, 297);
    paintBox_ = new PagePaintBox(*this);
    setWidget(paintBox_);
    UpdatePageView();
}

DocPreview::~DocPreview() = default;

QWidget& DocPreview::PaintBox()
{
    return *paintBox_;
}

void DocPreview::NewPage()
{
    document_.NewPage();
    GoToPage(document_.PageCount());
    if (OnNewPage)
        OnNewPage();
}

void DocPreview::Clear()
{
    FreePages();
    NewPage();
    UpdatePageView();
    if (OnClear)
        OnClear();
}

void DocPreview::FreePages()
{
    const platform::ScopedValue freeing(updating_, true);
    auto pages = document_.TakePages();
    for (auto& page : pages) {
        page->FreeObjects();
        if (OnCanvasChange)
            OnCanvasChange();
        page.reset();
    }
}

void DocPreview::AppendPages(Document&& pages)
{
    const int added = pages.PageCount();
    if (document_.IsBlank()) {
        document_ = std::move(pages);
        pages = Document();
        GoToPage(1);
    } else {
        document_.Append(std::move(pages));
        UpdatePageView();
    }
    for (int page = 0; page < added; ++page)
        if (OnNewPage)
            OnNewPage();
}

void DocPreview::GoToPage(int pageNumber)
{
    document_.SetCurrentPage(pageNumber);
    UpdatePageView();
    PageChanged(pageNumber);
}

void DocPreview::PageChanged(int pageNumber)
{
    if (OnPageChange)
        OnPageChange(pageNumber);
}

void DocPreview::FirstPage()
{
    if (CurrentPage() < 2)
        return;
    GoToPage(1);
    PageChanged(CurrentPage());
}

void DocPreview::PrevPage()
{
    if (CurrentPage() < 2)
        return;
    GoToPage(CurrentPage() - 1);
    PageChanged(CurrentPage());
}

void DocPreview::NextPage()
{
    if (CurrentPage() >= GetPageCount())
        return;
    GoToPage(CurrentPage() + 1);
    PageChanged(CurrentPage());
}

void DocPreview::LastPage()
{
    if (CurrentPage() >= GetPageCount())
        return;
    GoToPage(GetPageCount());
    PageChanged(CurrentPage());
}

void DocPreview::SetOrientation(DocOrientation orientation)
{
    if (orientation_ == orientation)
        return;
    orientation_ = orientation;
    const std::int32_t larger = std::max(pageWidth_.Value(), pageHeight_.Value());
    const std::int32_t smaller = std::min(pageWidth_.Value(), pageHeight_.Value());
    const bool landscape = orientation == DocOrientation::Landscape;
    pageWidth_.SetValue(landscape ? larger : smaller);
    pageHeight_.SetValue(landscape ? smaller : larger);
    RenderAllPages();
}

void DocPreview::SetPaperSize(DocPaperSize paperSize)
{
    const PaperDimensions& paper = Papers.at(static_cast<std::size_t>(paperSize));
    SetPaperDimensions(paper.units, paper.longSide, paper.shortSide);
    paperSize_ = paperSize;
}

void DocPreview::SetPaperDimensions(Units units, double a, double b)
{
    {
        const platform::ScopedValue changing(updating_, true);
        const double smaller = std::min(a, b);
        const double larger = std::max(a, b);
        const bool landscape = orientation_ == DocOrientation::Landscape;
        pageWidth_.SetValue(UnitsToValue(units, landscape ? larger : smaller));
        pageHeight_.SetValue(UnitsToValue(units, landscape ? smaller : larger));
    }
    RenderAllPages();
}

void DocPreview::SetBorderStyle(DocBorderStyle borderStyle)
{
    borderStyle_ = borderStyle;
    setFrameShape(borderStyle == DocBorderStyle::Single ? QFrame::StyledPanel : QFrame::NoFrame);
}

void DocPreview::PageSizeChanged()
{
    if (!updating_)
        RenderAllPages();
}

void DocPreview::RenderAllPages()
{
    // Pages are replayed whenever they are painted, so a new paper needs only a new view.
    UpdatePageView();
}

void DocPreview::HeaderFooterChanged()
{
    if (!updating_)
        UpdatePageView();
}

QSize DocPreview::PageBoxSize(int zoom) const
{
    const double pixelsPerInch = ScreenPixelsPerInch();
    return {RoundChecked(pageWidth_.AsInch() * pixelsPerInch * zoom / 100) + 2 * SheetBorder,
            RoundChecked(pageHeight_.AsInch() * pixelsPerInch * zoom / 100) + 2 * SheetBorder};
}

void DocPreview::UpdatePageView()
{
    paintBox_->resize(PageBoxSize(zoom_));
    paintBox_->update();
}

void DocPreview::SetZoom(int zoom)
{
    const int z = std::max(minZoom_, std::min(maxZoom_, zoom));
    const QSize box = PageBoxSize(z);

    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    const double across = horizontal->value() / (horizontal->maximum() - 0.1);
    const double down = vertical->value() / (vertical->maximum() - 0.1);

    paintBox_->resize(box);
    horizontal->setValue(0);
    vertical->setValue(0);
    if (parentWidget() != nullptr) {
        const QSize view = viewport()->size();
        if (box.width() >= view.width())
            horizontal->setValue(RoundChecked((box.width() - view.width()) * std::max(0.0, across)));
        if (box.height() >= view.height())
            vertical->setValue(RoundChecked((box.height() - view.height()) * std::max(0.0, down)));
    }

    const int former = zoom_;
    zoom_ = z;
    if (OnZoom)
        OnZoom(former, zoom);
    UpdatePageView();
}

void DocPreview::ZoomIn()
{
    SetZoom(zoom_ + zoomIncrement_);
}

void DocPreview::ZoomOut()
{
    SetZoom(zoom_ - zoomIncrement_);
}

int DocPreview::FitWidthZoom() const
{
    return TruncChecked((width() - 2 * SheetBorder) / (pageWidth_.AsInch() * ScreenPixelsPerInch()) * 100);
}

int DocPreview::FitHeightZoom() const
{
    return TruncChecked((height() - 2 * SheetBorder) / (pageHeight_.AsInch() * ScreenPixelsPerInch()) * 100);
}

void DocPreview::ZoomToWidth()
{
    SetZoom(FitWidthZoom());
}

void DocPreview::ZoomToPage()
{
    SetZoom(std::min(FitWidthZoom(), FitHeightZoom()));
}

PageSetting DocPreview::SettingForPainting() const
{
    return {pageWidth_, pageHeight_, margins_, header_, footer_, document_.PageCount(), platform::Now()};
}

void DocPreview::PaintPage(QPainter& painter, QSize size)
{
    if (!canvas_.TryLock())
        return;
    const platform::ScopeExit unlock([this]() noexcept { canvas_.Unlock(); });
    const SavedPainterState saved(painter);

    const int width = size.width();
    const int height = size.height();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    painter.drawRect(
        QRect(QPoint(SheetBorder, SheetBorder), QPoint(width - SheetBorder - 1, height - SheetBorder - 1)));

    const QRect sheet(QPoint(SheetBorder, SheetBorder), QPoint(width - SheetBorder - 1, height - SheetBorder - 1));
    if (document_.PageCount() > 0) {
        // A page made from lines that can no longer be read shows as far as it was made; printing it says why.
        try {
            PlayPage(document_.Page(document_.CurrentPageNumber()), painter, QRectF(sheet), SettingForPainting());
        } catch (const std::exception&) { // NOLINT(bugprone-empty-catch): a paint must not raise, and asks nothing
        }
    }

    if (margins_.visible) {
        const int pixelsPerInch = ScreenPixelsPerInch();
        const double f = zoom_ / 100.0;
        const auto scaled = [&](const DocValue& value) { return RoundChecked(value.AsPixels(pixelsPerInch) * f); };
        painter.setPen(ToQPen(margins_.pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(SheetBorder + scaled(margins_.left), SheetBorder + scaled(margins_.top)),
                               QPoint(width - SheetBorder - scaled(margins_.right) - 1,
                                      height - SheetBorder - scaled(margins_.bottom) - 1)));
    }

    if (shadow_.Visible()) {
        const int w = shadow_.Width();
        const QColor color = gui::ToQColor(shadow_.Color());
        painter.fillRect(QRect(sheet.right() + 1, sheet.top() + w, w, sheet.height()), color);
        painter.fillRect(QRect(sheet.left() + w, sheet.bottom() + 1, sheet.width() - w, w), color);
    }
}

void DocPreview::keyPressEvent(QKeyEvent* event)
{
    paintBox_->UpdateCursor(event->modifiers());
    QScrollArea::keyPressEvent(event);
}

void DocPreview::keyReleaseEvent(QKeyEvent* event)
{
    paintBox_->UpdateCursor(event->modifiers());
    QScrollArea::keyReleaseEvent(event);
}

gui::Printer& DocPreview::Printer() const
{
    return printer_ != nullptr ? *printer_ : gui::CurrentPrinter();
}

gui::PrinterSettings DocPreview::PrinterSettings() const
{
    return {options_.printColor == DocPrintColor::Monochrome ? gui::PrinterColorMode::Monochrome
                                                             : gui::PrinterColorMode::Color,
            DitherCodes.at(static_cast<std::size_t>(options_.ditherType)),
            orientation_ == DocOrientation::Landscape ? gui::PrinterOrientation::Landscape
                                                      : gui::PrinterOrientation::Portrait};
}

void DocPreview::ToggleOrientation()
{
    gui::Printer& printer = Printer();
    printer.SetOrientation(printer.Orientation() == gui::PrinterOrientation::Portrait
                               ? gui::PrinterOrientation::Landscape
                               : gui::PrinterOrientation::Portrait);
}

void DocPreview::Print()
{
    PrintRange(1, GetPageCount());
}

void DocPreview::PrintToSlot(const DocPage& page, int slot, int pagesPerSheet, QPainter& painter,
                             const gui::PrinterMetrics& metrics, gui::PrinterOrientation orientation) const
{
    const QRect target =
        SlotRectangle(slot, pagesPerSheet, metrics, orientation, {pageWidth_, pageHeight_, sheetBorder_});
    if (target.isEmpty())
        return;
    // The page keeps its proportions on any sheet. Laid out on the sheet's own paper it fills it at its own size.
    // It is fitted in inches, since a printer's dots need not be square.
    const double across = metrics.dotsPerInchX > 0 && metrics.dotsPerInchY > 0
                              ? static_cast<double>(metrics.dotsPerInchX) / metrics.dotsPerInchY
                              : 1.0;
    const QRectF fitted =
        FitPaper(QRectF(target.left() / across, target.top(), target.width() / across, target.height()), pageWidth_,
                 pageHeight_);
    PlayPage(page, painter, QRectF(fitted.left() * across, fitted.top(), fitted.width() * across, fitted.height()),
             SettingForPainting());
}

void DocPreview::PrintRange(int first, int last)
{
    if (first <= last && (first < 1 || last > GetPageCount()))
        throw platform::Exception("Pages " + std::to_string(first) + " to " + std::to_string(last) +
                                  " cannot be printed: the document has " + std::to_string(GetPageCount()) +
                                  (GetPageCount() == 1 ? " page." : " pages."));
    gui::Printer& printer = Printer();
    if (!printer.IsAvailable())
        throw gui::ENoPrinter();

    if (BeforePrint)
        BeforePrint();
    platform::WithCleanUp(
        [&] {
            const int n = static_cast<int>(pagesPerSheet_);
            // The job's settings last for the job: the printer keeps what the user chose for it. Two pages to a
            // sheet keep the pages' orientation, so that each half holds a page the right way up.
            const gui::PrinterSettings chosen = printer.Settings();
            platform::WithCleanUp(
                [&] {
                    printer.Apply(PrinterSettings());
                    const gui::PrinterOrientation orientation = printer.Orientation();
                    QPainter& painter = printer.BeginDoc(title_);
                    try {
                        const gui::PrinterMetrics metrics = printer.Metrics();
                        // The copies that the device cannot make are printed here too: collated, as further copies of
                        // the whole range; otherwise each sheet as often as asked before the next one.
                        const int deviceCopies = std::max(1, printer.JobCopies());
                        const bool collate = printer.CollateCopies() || n != 1;
                        const int copies = printCopies_ * (collate ? deviceCopies : 1);
                        const int repeats = collate ? 1 : deviceCopies;
                        const bool reverse = printer.LastPageFirst();
                        int index = 0; // runs on across copies
                        for (int copy = 1; copy <= copies; ++copy) {
                            for (int k = first; k <= last; ++k) {
                                const int page = reverse ? first + last - k : k;
                                for (int repeat = 1; repeat <= repeats; ++repeat) {
                                    PrintToSlot(document_.Page(page), SlotOf(index, n), n, painter, metrics,
                                                orientation);
                                    if ((k < last || repeat < repeats) && FillsSheet(index, n))
                                        printer.NewSheet();
                                    ++index;
                                }
                            }
                            if (copy < copies)
                                printer.NewSheet();
                        }
                    } catch (...) {
                        printer.AbortDoc();
                        throw;
                    }
                    printer.EndDoc();
                },
                [&] { printer.Apply(chosen); });
        },
        [&] {
            if (AfterPrint)
                AfterPrint();
        });
}

} // namespace printpreview
