// Laying out a long document costs the same for each line however long it gets, and a page replays its objects
// about as fast as drawing the same texts directly.
#include "figures.h"
#include "printpreview/doc_canvas.h"

#include <QImage>
#include <QPainter>

namespace {

using namespace printpreview;

constexpr int LinesPerPage = 60;

QString LineText(int line)
{
    return QString("\"2026-12-08 14:%1:00\",%2,12.5,23.4,1013.2,0.004,\"OK\"")
        .arg(line % 60, 2, 10, QChar('0'))
        .arg(line);
}

/// What a printing thread does for each line: place it, and start a new page when the page is full.
Document Paginate(int lines)
{
    Document document;
    DocCanvas canvas(document);
    canvas.font = {"Courier New", 10, 0, gui::clBlack, 0};
    const std::int32_t lineHeight = canvas.TextHeight("A").value;
    for (int line = 0; line < lines; ++line) {
        if (line > 0 && line % LinesPerPage == 0)
            document.NewPage();
        canvas.TextOut(LineText(line), Units::Hundredths, 1500, 3000 + (line % LinesPerPage) * lineHeight,
                       TextTokens::Literal);
    }
    return document;
}

FIGURES(Pagination)
{
    constexpr int Short = 20'000;
    constexpr int Long = 200'000;
    // One run first, which loads the font; then runs of each by turns, so that a change in the machine's load falls on
    // both alike, in processor time, which leaves out the time that the one thread waits for a processor.
    Paginate(Short);
    const auto [shortRun, longRun] =
        bench::MedianInTurns([] { return bench::ProcessorSeconds([] { Paginate(Short); }); },
                             [] { return bench::ProcessorSeconds([] { Paginate(Long); }); }, 7);
    bench::Report(
        {"Paginating 200,000 lines, per line", longRun / Long, "20,000 lines, per line", shortRun / Short, "s", 1.2});
}

FIGURES(PagePainting)
{
    const Document document = Paginate(LinesPerPage);
    const DocValue width(21000);
    const DocValue height(29700);
    const DocMargins margins;
    const DocHeaderFooter header(DocHeaderFooter::Kind::Header);
    const DocHeaderFooter footer(DocHeaderFooter::Kind::Footer);
    const PageSetting setting{width, height, margins, header, footer, 1, 46'000};
    QImage image(794, 1123, QImage::Format_RGB32);

    const double replay = bench::MedianSeconds([&] {
        QPainter painter(&image);
        PlayPage(document.Page(1), painter, QRectF(image.rect()), setting);
    });
    const double direct = bench::MedianSeconds([&] {
        QPainter painter(&image);
        QFont font("Courier New");
        font.setPixelSize(13);
        painter.setFont(font);
        const QFontMetrics metrics = painter.fontMetrics();
        // Each text on its white background, as the canvas's default brush has it.
        for (int line = 0; line < LinesPerPage; ++line) {
            const QString text = LineText(line);
            painter.fillRect(QRect(57, 100 + line * 15, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
            painter.drawText(QPoint(57, 113 + line * 15), text);
        }
        painter.drawText(QPoint(57, 90), "Page 1 of 1");
        painter.drawLine(57, 93, 737, 93);
        painter.drawText(QPoint(57, 1020), "Page 1 of 1 - 08-Dec-2026  14:05");
        painter.drawLine(57, 1005, 737, 1005);
    });
    bench::Report(
        {"Painting a page of 60 lines from its objects", replay, "drawing the same directly", direct, "s", 1.5});
}

} // namespace
