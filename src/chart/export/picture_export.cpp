#include "chart/export/picture_export.h"

#include "chart/canvas/painter_canvas.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/metafile_writer.h"
#include "platform/gui/printer.h"
#include "platform/numbers.h"

#include <QBuffer>
#include <QPainter>
#include <QPicture>

#include <cmath>

namespace chart {

namespace {

/// Bitmaps and metafiles are drawn unbuffered and, like paper, without the panel's own colour work on the screen.
class ExportScope {
public:
    explicit ExportScope(Chart& chart) : chart_(chart) {}
    ~ExportScope() { chart_.Invalidate(); }

private:
    Chart& chart_;
};

int ProportionalMargin(int a, int b, double ratio, int dpiX, int dpiY)
{
    if (b == 0)
        return 15;
    return platform::Round(100.0 * (b - 0.6 * a * ratio * dpiX / dpiY) / b) / 2;
}

} // namespace

QImage CreateBitmap(Chart& chart, TColor backColor)
{
    ExportScope scope(chart);
    const Rect r = chart.GetRectangle();
    QImage image(std::max(1, r.Width()), std::max(1, r.Height()), QImage::Format_RGB32);
    image.fill(gui::ToQColor(gui::ColorToRgb(backColor)));
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    chart.Draw(canvas, r);
    return image;
}

void SaveToBitmapFile(Chart& chart, const std::string& fileName)
{
    const QImage image = CreateBitmap(chart, clWhite).convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw platform::Exception("The picture could not be made into a bitmap");
    platform::WriteFileAtomically(fileName,
                                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QPicture CreateMetafile(Chart& chart)
{
    ExportScope scope(chart);
    const Rect r = chart.GetRectangle();
    QPicture picture;
    picture.setBoundingRect(QRect(0, 0, std::max(1, r.Width() - 1), std::max(1, r.Height() - 1)));
    QPainter painter(&picture);
    PainterCanvas canvas(painter);
    canvas.SetMetafiling(true);
    chart.Draw(canvas, r);
    painter.end();
    return picture;
}

void SaveToWindowsMetafile(Chart& chart, const std::string& fileName)
{
    const QPicture picture = CreateMetafile(chart);
    platform::WriteFileAtomically(fileName, gui::WriteMetafile(picture, gui::MetafileFormat::PlaceableWmf));
}

void SaveToEnhancedMetafile(Chart& chart, const std::string& fileName)
{
    const QPicture picture = CreateMetafile(chart);
    platform::WriteFileAtomically(fileName, gui::WriteMetafile(picture, gui::MetafileFormat::Emf));
}

Rect ChartPrintRect(Chart& chart, const PrintPage& page)
{
    Rect& m = chart.printMargins;
    // An empty panel has no proportions: its margins stay as they are.
    if (chart.printProportional && chart.Width() > 0 && chart.Height() > 0) {
        const int w = chart.Width(), h = chart.Height();
        if (w > h) {
            const int margin =
                ProportionalMargin(page.width, page.height, h / double(std::max(1, w)), page.dpiX, page.dpiY);
            m = {15, margin, 15, margin};
        } else {
            const int margin =
                ProportionalMargin(page.height, page.width, w / double(std::max(1, h)), page.dpiX, page.dpiY);
            m = {margin, 15, margin, 15};
        }
    }
    return {platform::Round(page.width * m.left / 100.0), platform::Round(page.height * m.top / 100.0),
            page.width - platform::Round(page.width * m.right / 100.0),
            page.height - platform::Round(page.height * m.bottom / 100.0)};
}

void PrintPartialCanvas(Chart& chart, QPainter& painter, const Rect& printerRect)
{
    const Rect r{std::min(printerRect.left, printerRect.right), std::min(printerRect.top, printerRect.bottom),
                 std::max(printerRect.left, printerRect.right), std::max(printerRect.top, printerRect.bottom)};
    const int pw = r.Width(), ph = r.Height();
    // Margins that meet leave nothing to print on.
    if (pw <= 0 || ph <= 0)
        return;
    const int cw = chart.Width(), ch = chart.Height();
    const int lw = cw - platform::MulDiv(cw, chart.printResolution, 100);
    const int lh = ch - platform::MulDiv(ch, chart.printResolution, 100);
    if (lw <= 0 || lh <= 0)
        return;
    // The chart is laid out at about its screen size and scaled onto the paper alike in both directions: a scale of
    // its own for each would squeeze or stretch every text. So the layout takes the shape of the paper's rectangle,
    // with the area that the screen gives it.
    const double scale = std::sqrt(double(pw) * ph / (double(lw) * lh));
    const int layoutWidth = std::max(1, platform::Round(pw / scale));
    const int layoutHeight = std::max(1, platform::Round(ph / scale));
    painter.save();
    platform::WithCleanUp(
        [&] {
            painter.translate(r.left, r.top);
            painter.scale(double(pw) / layoutWidth, double(ph) / layoutHeight);
            painter.setClipRect(QRect(0, 0, layoutWidth, layoutHeight));
            chart.printing = true;
            PainterCanvas canvas(painter);
            canvas.SetMetafiling(true);
            chart.Draw(canvas, {0, 0, layoutWidth, layoutHeight});
        },
        [&] {
            chart.printing = false;
            painter.restore();
            chart.Invalidate();
        });
}

void PrintPages(Chart& chart, gui::Printer& printer, int from, int to, const QString& title)
{
    if (to == 0)
        to = chart.NumPages();
    if (from == 0)
        from = 1;
    const int saved = chart.Page();
    QPainter& painter = printer.BeginDoc(title);
    try {
        const gui::PrinterMetrics metrics = printer.Metrics();
        const PrintPage page{metrics.physicalSize.width() - 2 * metrics.offset.x(),
                             metrics.physicalSize.height() - 2 * metrics.offset.y(), metrics.dotsPerInchX,
                             metrics.dotsPerInchY};
        for (int p = from; p <= to; ++p) {
            if (p > from)
                printer.NewSheet();
            chart.SetPage(p);
            PrintPartialCanvas(chart, painter, ChartPrintRect(chart, page));
        }
        chart.SetPage(saved);
        printer.EndDoc();
    } catch (...) {
        chart.SetPage(saved);
        printer.AbortDoc();
        throw;
    }
}

} // namespace chart
