#include "chart/preview_panel.h"

#include "chart/export/picture_export.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

namespace chart {

namespace {

constexpr int Near = 4;

QColor Qt(TColor color)
{
    return gui::ToQColor(gui::ColorToRgb(color));
}

/// How many pixels of the chart the print resolution asks for: fewer than on the screen give coarser detail.
QSize ResolutionSize(const chart::Chart& chart)
{
    const int w = chart.Width() - platform::MulDiv(chart.Width(), chart.printResolution, 100);
    const int h = chart.Height() - platform::MulDiv(chart.Height(), chart.printResolution, 100);
    return {std::max(1, w), std::max(1, h)};
}

} // namespace

Rect PaperRect(int clientWidth, int clientHeight, int paperWidth, int paperHeight)
{
    Rect r;
    if (std::int64_t(clientHeight) * paperWidth < std::int64_t(clientWidth) * paperHeight) {
        const int h = clientHeight - platform::Round(clientHeight / 5.0);
        r.top = platform::Round(clientHeight / 10.0);
        r.bottom = r.top + h;
        const int w = paperHeight > 0 ? platform::MulDiv(h, paperWidth, paperHeight) : clientWidth;
        r.left = (clientWidth - w) / 2;
        r.right = r.left + w;
    } else {
        const int w = clientWidth - platform::Round(clientWidth / 5.0);
        r.left = platform::Round(clientWidth / 10.0);
        r.right = r.left + w;
        const int h = paperWidth > 0 ? platform::MulDiv(w, paperHeight, paperWidth) : clientHeight;
        r.top = (clientHeight - h) / 2;
        r.bottom = r.top + h;
    }
    return r;
}

Rect ImageRect(const Rect& paper, const Rect& margins)
{
    const int w = paper.Width(), h = paper.Height();
    return {paper.left + platform::MulDiv(margins.left, w, 100), paper.top + platform::MulDiv(margins.top, h, 100),
            paper.right - platform::MulDiv(margins.right, w, 100),
            paper.bottom - platform::MulDiv(margins.bottom, h, 100)};
}

DragPart DragPartAt(const Rect& image, int x, int y, bool allowMove, bool allowResize)
{
    const bool left = std::abs(x - image.left) <= Near;
    const bool right = std::abs(x - image.right) <= Near;
    const bool top = std::abs(y - image.top) <= Near;
    const bool bottom = std::abs(y - image.bottom) <= Near;
    DragPart part = dpNone;
    if (left && top)
        part = dpTopLeft;
    else if (left && bottom)
        part = dpBottomLeft;
    else if (right && top)
        part = dpTopRight;
    else if (right && bottom)
        part = dpBottomRight;
    else if (left)
        part = dpLeft;
    else if (right)
        part = dpRight;
    else if (top)
        part = dpTop;
    else if (bottom)
        part = dpBottom;
    else if (allowMove && image.Contains(x, y))
        return dpMove;
    return allowResize ? part : dpNone;
}

Rect DragImageRect(DragPart part, const Rect& image, const Rect& paper, int x, int y, QPoint pressed,
                   const Rect& atPress)
{
    Rect r = image;
    const auto moveLeft = [&] {
        if (paper.left <= x && x < r.right)
            r.left = x;
    };
    const auto moveTop = [&] {
        if (paper.top <= y && y < r.bottom)
            r.top = y;
    };
    const auto moveRight = [&] {
        if (r.left < x && x <= paper.right)
            r.right = x;
    };
    const auto moveBottom = [&] {
        if (r.top < y && y <= paper.bottom)
            r.bottom = y;
    };
    switch (part) {
    case dpNone: break;
    case dpLeft: moveLeft(); break;
    case dpTop: moveTop(); break;
    case dpRight: moveRight(); break;
    case dpBottom: moveBottom(); break;
    case dpTopLeft:
        moveLeft();
        moveTop();
        break;
    case dpTopRight:
        moveRight();
        moveTop();
        break;
    case dpBottomLeft:
        moveLeft();
        moveBottom();
        break;
    case dpBottomRight:
        moveRight();
        moveBottom();
        break;
    case dpMove: {
        Rect m;
        m.left = std::max(paper.left, atPress.left + x - pressed.x());
        m.top = std::max(paper.top, atPress.top + y - pressed.y());
        m.right = std::min(paper.right, m.left + atPress.Width());
        m.bottom = std::min(paper.bottom, m.top + atPress.Height());
        if (paper.Contains(m.left, m.top) && paper.Contains(m.right - 1, m.bottom - 1))
            r = m;
        break;
    }
    }
    return r;
}

Rect MarginsOf(const Rect& image, const Rect& paper)
{
    const int w = std::max(1, paper.Width()), h = std::max(1, paper.Height());
    return {platform::MulDiv(image.left - paper.left, 100, w), platform::MulDiv(image.top - paper.top, 100, h),
            platform::MulDiv(paper.right - image.right, 100, w), platform::MulDiv(paper.bottom - image.bottom, 100, h)};
}

PlotPreviewPanel::PlotPreviewPanel(QWidget* parent) : QWidget(parent)
{
    resize(432, 312);
    setMouseTracking(true);
    setAttribute(::Qt::WA_OpaquePaintEvent);
}

PlotPreviewPanel::~PlotPreviewPanel() = default;

gui::Printer& PlotPreviewPanel::Printer() const
{
    return printer_ ? *printer_ : gui::CurrentPrinter();
}

bool PlotPreviewPanel::PrinterReady() const
{
    return HasPrinter ? HasPrinter() : Printer().IsAvailable();
}

void PlotPreviewPanel::SetOrientation(PreviewOrientation value)
{
    orientation_ = value;
    update();
}

void PlotPreviewPanel::ApplyOrientation()
{
    if (orientation_ == PreviewOrientation::ppoDefault || !PrinterReady())
        return;
    Printer().SetOrientation(orientation_ == PreviewOrientation::ppoPortrait ? gui::PrinterOrientation::Portrait
                                                                             : gui::PrinterOrientation::Landscape);
}

void PlotPreviewPanel::SetPanel(chart::Chart* chart)
{
    if (chart == Panel())
        return;
    if (!chart) {
        if (!panels_.empty())
            panels_.erase(panels_.begin());
    } else if (std::find(panels_.begin(), panels_.end(), chart) == panels_.end()) {
        panels_.push_back(chart);
    }
    cache_ = {};
    update();
}

void PlotPreviewPanel::AddPanel(chart::Chart& chart)
{
    if (std::find(panels_.begin(), panels_.end(), &chart) == panels_.end())
        panels_.push_back(&chart);
    update();
}

void PlotPreviewPanel::RemovePanel(chart::Chart& chart)
{
    std::erase(panels_, &chart);
    cache_ = {};
    update();
}

QSize PlotPreviewPanel::PaperSize() const
{
    if (!PrinterReady()) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize(1024, 768);
    }
    const gui::PrinterMetrics m = Printer().Metrics();
    return {m.physicalSize.width() - 2 * m.offset.x(), m.physicalSize.height() - 2 * m.offset.y()};
}

void PlotPreviewPanel::RecalcProportional(chart::Chart& chart)
{
    if (!chart.printProportional || !PrinterReady())
        return;
    const gui::PrinterMetrics m = Printer().Metrics();
    const QSize page = PaperSize();
    ChartPrintRect(chart, {page.width(), page.height(), std::max(1, m.dotsPerInchX), std::max(1, m.dotsPerInchY)});
}

void PlotPreviewPanel::Relayout()
{
    ApplyOrientation();
    const QSize size = PaperSize();
    paper_ = PaperRect(width(), height(), size.width(), size.height());
    if (chart::Chart* first = Panel()) {
        RecalcProportional(*first);
        image_ = ImageRect(paper_, first->printMargins);
    } else {
        image_ = ImageRect(paper_, {15, 15, 15, 15});
    }
}

QRect PlotPreviewPanel::DevicePixels(const Rect& rect) const
{
    // At a scale such as 125 % an edge of the image falls inside a screen pixel: the image takes that pixel
    // rather than leaving it to the paper, which showed as a white line along a dark chart.
    const qreal ratio = devicePixelRatioF();
    const int left = qFloor(rect.left * ratio + 1e-9), top = qFloor(rect.top * ratio + 1e-9);
    const int right = qCeil(rect.right * ratio - 1e-9), bottom = qCeil(rect.bottom * ratio - 1e-9);
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

void PlotPreviewPanel::DrawChartImage(QPainter& painter, const Rect& rect, const QPixmap& picture) const
{
    const qreal ratio = devicePixelRatioF();
    const QRect device = DevicePixels(rect);
    painter.drawPixmap(QPointF(device.left() / ratio, device.top() / ratio), picture);
}

QPixmap PlotPreviewPanel::RenderChart(chart::Chart& chart, const Rect& rect)
{
    const qreal ratio = devicePixelRatioF();
    const QSize device = DevicePixels(rect).size();
    QImage image;
    if (asBitmap) {
        image = QImage(ResolutionSize(chart), QImage::Format_RGB32);
        image.fill(Qt(paperColor));
        QPainter painter(&image);
        PrintPartialCanvas(chart, painter, {0, 0, image.width(), image.height()});
    } else {
        image = QImage(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt(paperColor));
        QPainter painter(&image);
        PrintPartialCanvas(chart, painter, {0, 0, image.width(), image.height()});
    }
    QPixmap pixmap = QPixmap::fromImage(image.scaled(device, ::Qt::IgnoreAspectRatio, ::Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void PlotPreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient background(0, 0, width(), height());
    background.setColorAt(0, ::Qt::white);
    background.setColorAt(1, ::Qt::gray);
    painter.fillRect(rect(), background);

    const bool dragOnly = dragging_ != dpNone && !dragImage;
    if (!dragOnly)
        Relayout();
    const Rect& p = paper_;
    painter.fillRect(QRect(p.left + shadowSize, p.bottom, p.Width(), shadowSize), Qt(shadowColor));
    painter.fillRect(QRect(p.right, p.top + shadowSize, shadowSize, p.Height()), Qt(shadowColor));
    painter.setPen(QPen(::Qt::black, 1));
    painter.setBrush(Qt(paperColor));
    painter.drawRect(QRect(p.left, p.top, p.Width() - 1, p.Height() - 1));

    if (showImage) {
        painter.save();
        painter.setClipRect(p.ToQRect());
        bool first = true;
        for (chart::Chart* chart : panels_) {
            // While only the margin lines follow the mouse, the first chart stays where it was drawn.
            if (first && dragOnly && !cache_.isNull()) {
                DrawChartImage(painter, atPress_, cache_);
            } else {
                RecalcProportional(*chart);
                const Rect r = ImageRect(p, chart->printMargins);
                const QPixmap picture = RenderChart(*chart, r);
                DrawChartImage(painter, r, picture);
                if (first)
                    cache_ = picture;
            }
            first = false;
        }
        painter.restore();
    }
    if (showMargins) {
        QPen pen(::Qt::darkGray, 1, ::Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(::Qt::NoBrush);
        painter.drawLine(image_.left - 1, p.top + 1, image_.left - 1, p.bottom - 1);
        painter.drawLine(image_.right, p.top + 1, image_.right, p.bottom - 1);
        painter.drawLine(p.left + 1, image_.top - 1, p.right - 1, image_.top - 1);
        painter.drawLine(p.left + 1, image_.bottom, p.right - 1, image_.bottom);
    }
}

void PlotPreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void PlotPreviewPanel::SetCursorFor(int x, int y)
{
    if (!paper_.Contains(x, y)) {
        unsetCursor();
        return;
    }
    switch (DragPartAt(image_, x, y, allowMove, allowResize)) {
    case dpNone: unsetCursor(); break;
    case dpLeft:
    case dpRight: setCursor(::Qt::SplitHCursor); break;
    case dpTop:
    case dpBottom: setCursor(::Qt::SplitVCursor); break;
    case dpMove: setCursor(::Qt::OpenHandCursor); break;
    case dpTopLeft:
    case dpBottomRight: setCursor(::Qt::SizeFDiagCursor); break;
    case dpTopRight:
    case dpBottomLeft: setCursor(::Qt::SizeBDiagCursor); break;
    }
}

void PlotPreviewPanel::mousePressEvent(QMouseEvent* event)
{
    // Without a chart there are no margins to change.
    if (!Panel() || event->button() != ::Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    dragging_ = DragPartAt(image_, at.x(), at.y(), allowMove, allowResize);
    pressed_ = at;
    atPress_ = image_;
}

void PlotPreviewPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (dragging_ == dpNone) {
        SetCursorFor(at.x(), at.y());
        return;
    }
    chart::Chart* first = Panel();
    if (!first || !paper_.Contains(at.x(), at.y()))
        return;
    const Rect moved = DragImageRect(dragging_, image_, paper_, at.x(), at.y(), pressed_, atPress_);
    if (moved == image_)
        return;
    image_ = moved;
    first->printMargins = MarginsOf(image_, paper_);
    first->printProportional = false;
    if (OnChangeMargins)
        OnChangeMargins(true, first->printMargins);
    update();
}

void PlotPreviewPanel::mouseReleaseEvent(QMouseEvent*)
{
    if (dragging_ == dpNone)
        return;
    dragging_ = dpNone;
    update();
}

void PlotPreviewPanel::PrintOn(gui::Printer& printer,
                               const std::function<void(QPainter&, const gui::PrinterMetrics&)>& sheets)
{
    QApplication::setOverrideCursor(::Qt::WaitCursor);
    platform::WithCleanUp(
        [&] {
            ApplyOrientation();
            const QString jobTitle = title.isEmpty() ? QStringLiteral("Chart") : title;
            QPainter& painter = printer.BeginDoc(jobTitle);
            try {
                sheets(painter, printer.Metrics());
                printer.EndDoc();
            } catch (...) {
                printer.AbortDoc();
                throw;
            }
        },
        [] { QApplication::restoreOverrideCursor(); });
}

void PlotPreviewPanel::PrintChart(chart::Chart& chart, QPainter& painter, const gui::PrinterMetrics& metrics)
{
    const QSize page = PaperSize();
    const Rect r = ChartPrintRect(
        chart, {page.width(), page.height(), std::max(1, metrics.dotsPerInchX), std::max(1, metrics.dotsPerInchY)});
    if (asBitmap) {
        QImage image(ResolutionSize(chart), QImage::Format_RGB32);
        image.fill(Qt(paperColor));
        QPainter bitmap(&image);
        PrintPartialCanvas(chart, bitmap, {0, 0, image.width(), image.height()});
        bitmap.end();
        painter.drawImage(r.ToQRect(), image);
    } else {
        PrintPartialCanvas(chart, painter, r);
    }
}

void PlotPreviewPanel::Print()
{
    if (panels_.empty())
        return;
    PrintOn(Printer(), [this](QPainter& painter, const gui::PrinterMetrics& metrics) {
        for (chart::Chart* chart : panels_)
            PrintChart(*chart, painter, metrics);
    });
}

void PlotPreviewPanel::PrintPages(int from, int to)
{
    chart::Chart* chart = Panel();
    if (!chart)
        return;
    const int former = chart->Page();
    platform::WithCleanUp(
        [&] {
            PrintOn(Printer(), [&](QPainter& painter, const gui::PrinterMetrics& metrics) {
                for (int page = from; page <= to; ++page) {
                    if (page > from)
                        Printer().NewSheet();
                    chart->SetPage(page);
                    PrintChart(*chart, painter, metrics);
                }
            });
        },
        [&] { chart->SetPage(former); });
}

} // namespace chart
