#include "platform/gui/qt_printer.h"
#include "platform/gui/recording_printer.h"
#include "printpreview/doc_preview.h"
#include "printpreview/print_layout.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/virtual_clock.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gmock/gmock.h>

namespace printpreview {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

/// A preview whose pages say "Body 1", "Body 2" ..., printed on a recording printer.
class Printing : public testing::Test {
protected:
    explicit Printing(int pages = 3)
    {
        preview.SetPrinter(&printer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                preview.NewPage();
            preview.Canvas().TextOut("Body " + QString::number(page), Units::Millimetres, 30, 100, TextTokens::Literal);
        }
        preview.BeforePrint = [this] { events.push_back("before"); };
        preview.AfterPrint = [this] { events.push_back("after"); };
    }

    void HideHeaderAndFooter()
    {
        preview.Header().SetVisible(false);
        preview.Footer().SetVisible(false);
    }

    /// Per sheet, the bodies in each slot from the first; "-" for an empty slot.
    std::vector<std::string> Sheets(int slotCount) const
    {
        std::vector<std::string> sheets;
        const gui::RecordedJob& job = printer.jobs.back();
        for (const gui::RecordedSheet& sheet : job.sheets) {
            std::vector<std::string> inSlot(static_cast<std::size_t>(slotCount), "-");
            for (const gui::RecordedText& text : sheet.texts) {
                const int printable = job.metrics.physicalSize.height() - 2 * job.metrics.offset.y();
                const int across = job.metrics.physicalSize.width() - 2 * job.metrics.offset.x();
                const bool lower = text.position.y() > printable / 2;
                const bool right = text.position.x() > across / 2;
                const int slot = slotCount == 1   ? 0
                                 : slotCount == 2 ? (lower ? 1 : 0)
                                                  : (lower ? 2 : 0) + (right ? 1 : 0);
                inSlot[static_cast<std::size_t>(slot)] = text.text.mid(5).toStdString();
            }
            std::string joined;
            for (const std::string& body : inSlot)
                joined += (joined.empty() ? "" : ",") + body;
            sheets.push_back(joined);
        }
        return sheets;
    }

    const support::VirtualClock clock;
    gui::RecordingPrinter printer;
    DocPreview preview;
    std::vector<std::string> events;
};

class PrintingFivePages : public Printing {
protected:
    PrintingFivePages() : Printing(5) {}
};

class PrintingEmptyPreview : public Printing {
protected:
    PrintingEmptyPreview() : Printing(0) {}
};

TEST_F(Printing, OnePageToASheetFillsEachSheetForEveryCopy)
{
    HideHeaderAndFooter();
    preview.SetPrintCopies(2);
    preview.Print();
    EXPECT_THAT(Sheets(1), ElementsAre("1", "2", "3", "1", "2", "3"));
    EXPECT_THAT(events, ElementsAre("before", "after"));
    const gui::RecordedJob& job = printer.jobs.back();
    EXPECT_TRUE(job.finished);
    // The page fills the sheet: 30 mm in from the paper's edge at 300 dpi is 354 pixels, less the offset of 50.
    EXPECT_NEAR(job.sheets[0].texts[0].position.x(), 354 - 50, 3);
}

TEST_F(Printing, TwoPagesToASheetRunTheSlotsOnAcrossCopies)
{
    HideHeaderAndFooter();
    preview.SetPagesPerSheet(DocPagesPerSheet::Two);
    preview.SetPrintCopies(2);
    printer.SetOrientation(gui::PrinterOrientation::Landscape);
    preview.Print();
    EXPECT_THAT(Sheets(2), ElementsAre("1,2", "3,-", "-,1", "2,3"));
    // The sheets keep the pages' orientation, and the printer its own afterwards.
    EXPECT_EQ(printer.jobs.back().settings.orientation, gui::PrinterOrientation::Portrait);
    EXPECT_EQ(printer.Orientation(), gui::PrinterOrientation::Landscape);
}

TEST_F(PrintingFivePages, FourPagesToASheetFillTheQuarters)
{
    HideHeaderAndFooter();
    preview.SetPagesPerSheet(DocPagesPerSheet::Four);
    preview.Print();
    EXPECT_THAT(Sheets(4), ElementsAre("1,2,3,4", "5,-,-,-"));
}

TEST_F(Printing, ARangeAndItsRefusals)
{
    HideHeaderAndFooter();
    preview.PrintRange(2, 3);
    EXPECT_THAT(Sheets(1), ElementsAre("2", "3"));

    for (const auto& [first, last] : {std::pair{0, 2}, std::pair{2, 4}, std::pair{5, 5}, std::pair{-1, 0}}) {
        events.clear();
        EXPECT_EQ(support::ErrorOf([&] { preview.PrintRange(first, last); }),
                  "Pages " + std::to_string(first) + " to " + std::to_string(last) +
                      " cannot be printed: the document has 3 pages.");
        EXPECT_THAT(events, ElementsAre()) << "refused before the job began";
    }
    EXPECT_EQ(printer.jobs.size(), 1U);

    // A reversed range is an empty job.
    events.clear();
    preview.PrintRange(3, 2);
    EXPECT_THAT(events, ElementsAre("before", "after"));
    ASSERT_EQ(printer.jobs.size(), 2U);
    EXPECT_THAT(printer.jobs.back().sheets[0].texts, testing::IsEmpty());
}

TEST_F(Printing, TokensReadTheDrawnPageAndTheFinalCount)
{
    preview.GoToPage(3); // the page shown is not the page printed
    preview.Footer().SetCaption("{PAGE}/{NUMPAGES} {DATE} {TIME}");
    preview.Header().SetLiteralCaption("/data/{PAGE}.dat");
    preview.Print();
    const auto& sheets = printer.jobs.back().sheets;
    ASSERT_EQ(sheets.size(), 3U);
    for (int page = 1; page <= 3; ++page)
        EXPECT_THAT(sheets[static_cast<std::size_t>(page - 1)].Texts(),
                    ElementsAre("Body " + QString::number(page), "/data/{PAGE}.dat",
                                QString("%1/3 08-Dec-2026 14:05").arg(page)));
}

TEST_F(Printing, HeaderAndFooterStandInsideTheMargins)
{
    preview.Header().SetAlignment(Alignment::Right);
    preview.PrintRange(1, 1);
    const gui::RecordedJob& job = printer.jobs.back();
    const auto& texts = job.sheets[0].texts;
    ASSERT_EQ(texts.size(), 3U);
    const double pixelsPerMm = 300 / 25.4;
    const double offset = 50;
    // The header's top is 20 mm down, so its base line is a little further; the footer ends 25 mm from the bottom.
    EXPECT_GT(texts[1].position.y(), 20 * pixelsPerMm - offset);
    EXPECT_LT(texts[1].position.y(), 28 * pixelsPerMm - offset);
    EXPECT_LT(texts[2].position.y(), (297 - 25) * pixelsPerMm - offset);
    EXPECT_GT(texts[2].position.y(), (297 - 32) * pixelsPerMm - offset);
    // Right-aligned: it ends at the right margin, 15 mm from the right side.
    EXPECT_GT(texts[1].position.x(), 100 * pixelsPerMm - offset);
    EXPECT_LT(texts[1].position.x(), (210 - 15) * pixelsPerMm - offset);
    EXPECT_NEAR(texts[2].position.x(), 15 * pixelsPerMm - offset, 5) << "the footer is left-aligned";
    EXPECT_EQ(job.sheets[0].lines, 2) << "each with its line";
}

TEST_F(PrintingEmptyPreview, OnlyTheVisibleOfHeaderAndFooterArePrinted)
{
    preview.Header().SetVisible(false);
    preview.Footer().SetCaption("");
    preview.Print();
    ASSERT_EQ(printer.jobs.back().sheets.size(), 1U) << "one blank sheet";
    const gui::RecordedSheet& sheet = printer.jobs.back().sheets[0];
    EXPECT_THAT(sheet.Texts(), testing::IsEmpty());
    EXPECT_EQ(sheet.lines, 1) << "an empty caption still has its line";
}

TEST_F(Printing, ColourModeAndDitherGoToThePrinter)
{
    preview.Options().printColor = DocPrintColor::Monochrome;
    preview.Options().ditherType = DocDitherType::Grayscale;
    preview.SetOrientation(DocOrientation::Landscape);
    preview.PrintRange(1, 1);
    EXPECT_EQ(printer.jobs.back().settings,
              (gui::PrinterSettings{gui::PrinterColorMode::Monochrome, 10, gui::PrinterOrientation::Landscape}));
    EXPECT_EQ(printer.Settings(), gui::PrinterSettings()) << "what the printer had before";
}

TEST_F(Printing, NoPrinterGivesAClearError)
{
    printer.available = false;
    EXPECT_EQ(support::ErrorOf([&] { preview.Print(); }), "No printer is installed. Choose a PDF file to print to.");
    EXPECT_THAT(events, ElementsAre());
    EXPECT_TRUE(printer.jobs.empty());
}

TEST_F(Printing, APrinterThatFailsHalfWayAbortsTheJob)
{
    printer.failAtSheet = 2;
    EXPECT_EQ(support::ErrorOf([&] { preview.Print(); }), "The recording printer jammed.");
    EXPECT_THAT(events, ElementsAre("before", "after"));
    EXPECT_TRUE(printer.jobs.back().aborted);
    EXPECT_FALSE(printer.jobs.back().finished);
    EXPECT_EQ(printer.jobs.back().sheets.size(), 1U);
    printer.failAtSheet = 0;
    preview.Print(); // and the printer is free for the next job
    EXPECT_TRUE(printer.jobs.back().finished);
}

TEST_F(PrintingEmptyPreview, PicturesLandOnTheirRectangleAtThePrintersResolution)
{
    HideHeaderAndFooter();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPicture vector;
    {
        QPainter painter(&vector);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::green);
        painter.drawRect(QRectF(5, 5, 400, 200));
    }
    preview.Canvas().Draw(image, Units::Millimetres, 10, 20, 60, 45);
    preview.Canvas().Draw(image, Units::Millimetres, 60, 70, 10, 95); // mirrored across
    preview.Canvas().Draw(vector, Units::Millimetres, 10, 120, 60, 145);
    preview.Print();
    const gui::RecordedSheet& sheet = printer.jobs.back().sheets[0];
    ASSERT_EQ(sheet.images.size(), 2U);
    ASSERT_EQ(sheet.shapes.size(), 1U);
    const double pixelsPerMm = 300 / 25.4;
    const QRectF expected(10 * pixelsPerMm - 50, 20 * pixelsPerMm - 50, 50 * pixelsPerMm, 25 * pixelsPerMm);
    for (const QRectF& actual : {sheet.images[0], sheet.images[1].translated(0, -50 * pixelsPerMm),
                                 sheet.shapes[0].translated(0, -100 * pixelsPerMm)}) {
        EXPECT_NEAR(actual.left(), expected.left(), 4);
        EXPECT_NEAR(actual.top(), expected.top(), 4);
        EXPECT_NEAR(actual.width(), expected.width(), 4);
        EXPECT_NEAR(actual.height(), expected.height(), 4);
    }
}

TEST(PrintLayout, SlotRectangles)
{
    const gui::PrinterMetrics metrics{300, 300, {50, 40}, {2480, 3508}};
    DocValue width;
    width.SetAsMM(210);
    DocValue height;
    height.SetAsMM(297);
    DocValue border;
    border.SetAsMM(12);
    const SheetPaper paper{width, height, border};
    const auto edges = [](const QRect& r) {
        return std::array{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    };
    const gui::PrinterOrientation portrait = gui::PrinterOrientation::Portrait;
    const gui::PrinterOrientation landscape = gui::PrinterOrientation::Landscape;

    // The whole sheet, from the printable corner.
    EXPECT_EQ(edges(SlotRectangle(0, 1, metrics, portrait, paper)), (std::array{-50, -40, 2430, 3468}));
    // Several to a sheet: a border of 12 mm (142 pixels), the right and bottom edges from the paper's size.
    EXPECT_EQ(edges(SlotRectangle(0, 2, metrics, portrait, paper)), (std::array{92, 102, 2338, 3366}));
    // The halves split at (B - T) div 2 in portrait, R div 2 in landscape.
    EXPECT_EQ(edges(SlotRectangle(1, 2, metrics, portrait, paper)), (std::array{92, 102, 2338, 1632}));
    EXPECT_EQ(edges(SlotRectangle(2, 2, metrics, portrait, paper)), (std::array{92, 1632, 2338, 3366}));
    EXPECT_EQ(edges(SlotRectangle(1, 2, metrics, landscape, paper)), (std::array{92, 102, 1169, 3366}));
    EXPECT_EQ(edges(SlotRectangle(2, 2, metrics, landscape, paper)), (std::array{1169, 102, 2338, 3366}));
    // The quarters split at the midpoints.
    EXPECT_EQ(edges(SlotRectangle(3, 4, metrics, portrait, paper)), (std::array{92, 102, 1215, 1734}));
    EXPECT_EQ(edges(SlotRectangle(4, 4, metrics, portrait, paper)), (std::array{1215, 102, 2338, 1734}));
    EXPECT_EQ(edges(SlotRectangle(5, 4, metrics, portrait, paper)), (std::array{92, 1734, 1215, 3366}));
    EXPECT_EQ(edges(SlotRectangle(6, 4, metrics, portrait, paper)), (std::array{1215, 1734, 2338, 3366}));
    EXPECT_TRUE(SlotRectangle(7, 4, metrics, portrait, paper).isEmpty());

    const int twoUp[] = {1, 2, 1, 2};
    const int fourUp[] = {3, 4, 5, 6, 3};
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(SlotOf(index, 2), twoUp[index]);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(SlotOf(index, 4), fourUp[index]);
    EXPECT_EQ(SlotOf(3, 1), 0);
}

TEST_F(PrintingFivePages, APrinterOfTwoResolutionsPrintsWhatOneOfOneResolutionDoes)
{
    // An A4 sheet at 600 dots per inch across and 300 down.
    HideHeaderAndFooter();
    const gui::PrinterMetrics even = {300, 300, {50, 50}, {2480, 3508}};
    const gui::PrinterMetrics uneven = {600, 300, {100, 50}, {4960, 3508}};
    const auto texts = [&](const gui::PrinterMetrics& metrics) {
        printer.portrait = metrics;
        preview.Print();
        std::vector<gui::RecordedText> all;
        for (const gui::RecordedSheet& sheet : printer.jobs.back().sheets)
            all.insert(all.end(), sheet.texts.begin(), sheet.texts.end());
        return all;
    };
    // A page to a sheet lies where it lies at 300 by 300: at twice the dots across and the same dots down.
    const std::vector<gui::RecordedText> reference = texts(even);
    const std::vector<gui::RecordedText> placed = texts(uneven);
    ASSERT_EQ(placed.size(), reference.size());
    for (std::size_t text = 0; text < reference.size(); ++text) {
        SCOPED_TRACE(reference[text].text.toStdString());
        EXPECT_NEAR(placed[text].position.x(), 2 * reference[text].position.x(), 4);
        EXPECT_NEAR(placed[text].position.y(), reference[text].position.y(), 2);
    }
    // Several to a sheet: each page in its own slot, and every body on the sheet.
    const std::pair<DocPagesPerSheet, std::vector<std::string>> layouts[] = {
        {DocPagesPerSheet::Two, {"1,2", "3,4", "5,-"}},
        {DocPagesPerSheet::Four, {"1,2,3,4", "5,-,-,-"}},
    };
    for (const auto& [perSheet, sheets] : layouts) {
        SCOPED_TRACE(static_cast<int>(perSheet));
        preview.SetPagesPerSheet(perSheet);
        for (const gui::RecordedText& text : texts(uneven)) {
            EXPECT_GT(text.position.x(), 0);
            EXPECT_LT(text.position.x(), 4960 - 2 * 100);
            EXPECT_GT(text.position.y(), 0);
            EXPECT_LT(text.position.y(), 3508 - 2 * 50);
        }
        EXPECT_EQ(Sheets(static_cast<int>(perSheet)), sheets);
    }
}

TEST(PrintOnAnySheet, APageKeepsItsProportionsOnASheetOfOtherPaper)
{
    // An A4 page with a square of 50 mm, 15 mm from the top-left corner, printed on sheets of other paper at 300
    // dots per inch: scaled by one factor and centred, never stretched in one direction alone.
    struct Case {
        const char* paper;
        QSize sheet; // in printer dots
        double scale;
    };
    const Case cases[] = {
        {"A4", {2480, 3508}, 1.0},
        {"Letter", {2550, 3300}, 3300.0 / 3508},
        {"A3", {3508, 4961}, 3508.0 / 2480},
        {"A5", {1748, 2480}, 1748.0 / 2480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        gui::RecordingPrinter printer;
        printer.portrait = {300, 300, {50, 50}, c.sheet};
        DocPreview preview;
        preview.SetPrinter(&printer);
        preview.Header().SetVisible(false);
        preview.Footer().SetVisible(false);
        QImage square(20, 20, QImage::Format_RGB32);
        square.fill(Qt::black);
        preview.Canvas().Draw(square, Units::Millimetres, 15, 15, 65, 65);
        preview.Print();
        ASSERT_EQ(printer.jobs.size(), 1u);
        ASSERT_EQ(printer.jobs[0].sheets.size(), 1u);
        ASSERT_EQ(printer.jobs[0].sheets[0].images.size(), 1u);
        const QRectF placed = printer.jobs[0].sheets[0].images[0];
        const double side = 50 / 25.4 * 300 * c.scale;
        // The screen's pixel that the page is drawn in, seen at the printer's resolution.
        const double pixel = 300.0 / 96 * c.scale + 1;
        EXPECT_NEAR(placed.width(), side, pixel);
        EXPECT_NEAR(placed.height(), side, pixel);
        EXPECT_NEAR(placed.width(), placed.height(), 1);
        // Centred on the sheet: what the page leaves free is shared between both sides.
        const double pageWidth = 2480 * c.scale;
        const double pageHeight = 3508 * c.scale;
        const QPointF corner((c.sheet.width() - pageWidth) / 2 - 50, (c.sheet.height() - pageHeight) / 2 - 50);
        EXPECT_NEAR(placed.left(), corner.x() + 15 / 25.4 * 300 * c.scale, pixel);
        EXPECT_NEAR(placed.top(), corner.y() + 15 / 25.4 * 300 * c.scale, pixel);
    }
}

TEST(PrintOnAnySheet, ABitmapMadeAtTwiceTheScaleFillsItsRectangle)
{
    gui::RecordingPrinter printer;
    DocPreview preview;
    preview.SetPrinter(&printer);
    preview.Header().SetVisible(false);
    preview.Footer().SetVisible(false);
    // An icon taken from a screen at a scale of 2: 128 pixels that draw as 64.
    QImage icon(128, 128, QImage::Format_RGB32);
    icon.fill(Qt::black);
    icon.setDevicePixelRatio(2);
    preview.Canvas().Draw(icon, Units::Millimetres, 15, 15, 65, 65);
    preview.Print();
    ASSERT_EQ(printer.jobs.size(), 1u);
    ASSERT_EQ(printer.jobs[0].sheets[0].images.size(), 1u);
    const QRectF placed = printer.jobs[0].sheets[0].images[0];
    const double side = 50 / 25.4 * 300;
    EXPECT_NEAR(placed.width(), side, 300.0 / 96 + 1);
    EXPECT_NEAR(placed.height(), side, 300.0 / 96 + 1);
}

TEST(PrintToPdf, WithoutAFileOrWhereItCannotBeWrittenPrintingFails)
{
    gui::QtPrinter printer;
    DocPreview preview;
    preview.SetPrinter(&printer);
    int jobs = 0;
    preview.BeforePrint = [&] { ++jobs; };

    printer.PrintToPdf("");
    EXPECT_EQ(support::ErrorOf([&] { preview.Print(); }), "No printer is installed. Choose a PDF file to print to.");
    printer.SelectPrinter("No such printer");
    EXPECT_FALSE(printer.IsAvailable());
    EXPECT_FALSE(gui::QtPrinter::InstalledPrinters().contains("No such printer"));
    EXPECT_EQ(jobs, 0);

    const std::string path = support::WorkPath("missing/folder/out.pdf");
    printer.PrintToPdf(QString::fromStdString(path));
    EXPECT_EQ(support::ErrorOf([&] { preview.Print(); }), "The printer \"" + path + "\" could not start the job.");
    // The preview stays usable, and so does the printer once it has a file it can write.
    preview.NextPage();
    printer.PrintToPdf(QString::fromStdString(support::WorkPath("out.pdf")));
    preview.Print();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(support::WorkPath("out.pdf"))));
}

TEST(PrintToPdf, ThePdfHoldsEveryLineOnceAndInOrder)
{
    const support::VirtualClock clock;
    gui::QtPrinter printer;
    printer.PrintToPdf("");
    EXPECT_FALSE(printer.IsAvailable()) << "a PDF file without a name";
    const std::string path = support::WorkPath("lines.pdf");
    printer.PrintToPdf(QString::fromStdString(path));
    ASSERT_TRUE(printer.IsAvailable());

    DocPreview preview;
    preview.SetPrinter(&printer);
    preview.Header().SetLiteralCaption("/data/station {1}.dat");
    preview.Footer().SetCaption("Page {PAGE}  {DATE}  {TIME}");
    DocCanvas& canvas = preview.Canvas();
    canvas.font = {"Courier New", 10, 0, gui::clBlack, 0};
    const std::int32_t lineHeight = canvas.TextHeight("A").value;
    std::vector<std::string> lines;
    for (int line = 0; line < 90; ++line) {
        if (line == 45)
            preview.NewPage();
        const QString text = QString("%1,2026-12-08 14:%2,{PAGE} value %3").arg(line).arg(line % 60).arg(line * 7);
        canvas.TextOut(text, Units::Hundredths, 1500, 3500 + (line % 45) * lineHeight, TextTokens::Literal);
        lines.push_back(text.toStdString());
    }
    preview.Print();

    QProcess reader;
    reader.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    ASSERT_TRUE(reader.waitForFinished(60'000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    qsizetype from = 0;
    for (const std::string& line : lines) {
        const qsizetype at = text.indexOf(QString::fromStdString(line), from);
        ASSERT_GE(at, 0) << line << " missing or out of order in\n" << text.toStdString();
        EXPECT_EQ(text.indexOf(QString::fromStdString(line + "\n"), at + 1), -1) << line << " twice";
        from = at + 1;
    }
    EXPECT_EQ(text.count("/data/station {1}.dat"), 2);
    // The layout of pdftotext puts one blank where there are two.
    EXPECT_TRUE(text.contains(QRegularExpression("Page 1 +08-Dec-2026 +14:05")));
    EXPECT_TRUE(text.contains(QRegularExpression("Page 2 +08-Dec-2026 +14:05")));
    EXPECT_EQ(text.count(u'\f'), 2) << "two pages";
}

} // namespace
} // namespace printpreview
