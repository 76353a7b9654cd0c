#include "printpreview/page_paint_box.h"

#include "platform/errors.h"
#include "printpreview/doc_preview.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRubberBand>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>

namespace printpreview {

namespace {

/// A magnifying glass with a plus or a minus in it, sharp at twice the size too.
QCursor ZoomCursor(bool zoomIn)
{
    constexpr int Size = 32;
    const qreal ratio = 2;
    QPixmap pixmap(static_cast<int>(Size * ratio), static_cast<int>(Size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [color, width] : {std::pair{QColor(Qt::white), 4.0}, std::pair{QColor(Qt::black), 2.0}}) {
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(12, 12), 8, 8);
        painter.drawLine(QPointF(18, 18), QPointF(27, 27));
        painter.drawLine(QPointF(8, 12), QPointF(16, 12));
        if (zoomIn)
            painter.drawLine(QPointF(12, 8), QPointF(12, 16));
    }
    painter.end();
    return QCursor(pixmap, 12, 12);
}

const QCursor& ZoomInCursor()
{
    static const QCursor cursor = ZoomCursor(true);
    return cursor;
}

const QCursor& ZoomOutCursor()
{
    static const QCursor cursor = ZoomCursor(false);
    return cursor;
}

} // namespace

PagePaintBox::PagePaintBox(DocPreview& preview)
    : preview_(preview), band_(new QRubberBand(QRubberBand::Rectangle, this))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PagePaintBox::UpdateCursor(Qt::KeyboardModifiers modifiers)
{
    if (!inside_) {
        mode_ = Mode::None;
        unsetCursor();
        return;
    }
    const DocPreviewOptions& options = preview_.Options();
    if (rightDown_ && options.allowPanning) {
        mode_ = Mode::Pan;
        setCursor(Qt::PointingHandCursor);
    } else if ((modifiers & Qt::ControlModifier) != 0 && options.allowDragZoom) {
        mode_ = Mode::DragZoom;
        setCursor(ZoomInCursor());
    } else if ((modifiers & Qt::ShiftModifier) != 0 && options.allowMouseZoom) {
        mode_ = Mode::ZoomOut;
        setCursor(ZoomOutCursor());
    } else if (options.allowMouseZoom) {
        mode_ = Mode::ZoomIn;
        setCursor(ZoomInCursor());
    } else {
        // A mode left over from keys held earlier would zoom although zooming is off now.
        mode_ = Mode::None;
        unsetCursor();
    }
}

void PagePaintBox::paintEvent(QPaintEvent* /*event*/)
{
    platform::Guarded([&] {
        QPainter painter(this);
        preview_.PaintPage(painter, size());
    });
}

void PagePaintBox::enterEvent(QEnterEvent* event)
{
    inside_ = true;
    UpdateCursor(event->modifiers());
}

void PagePaintBox::leaveEvent(QEvent* /*event*/)
{
    inside_ = false;
    unsetCursor();
}

void PagePaintBox::mousePressEvent(QMouseEvent* event)
{
    platform::Guarded([&] {
        const QPoint point = event->position().toPoint();
        down_ = start_ = point;
        dragged_ = false;
        rightDown_ = (event->buttons() & Qt::RightButton) != 0;
        inside_ = true;
        UpdateCursor(event->modifiers());
        if ((mode_ == Mode::ZoomIn || mode_ == Mode::ZoomOut) && event->button() == Qt::LeftButton) {
            // The clicked point comes to the middle first, so that zooming keeps it in view.
            const QWidget* view = preview_.viewport();
            preview_.horizontalScrollBar()->setValue(point.x() - view->width() / 2);
            preview_.verticalScrollBar()->setValue(point.y() - view->height() / 2);
            if (mode_ == Mode::ZoomIn)
                preview_.ZoomIn();
            else
                preview_.ZoomOut();
        }
    });
}

void PagePaintBox::mouseMoveEvent(QMouseEvent* event)
{
    platform::Guarded([&] {
        const QPoint point = event->position().toPoint();
        inside_ = true;
        rightDown_ = (event->buttons() & Qt::RightButton) != 0;
        UpdateCursor(event->modifiers());
        if (mode_ == Mode::Pan) {
            QScrollBar* horizontal = preview_.horizontalScrollBar();
            QScrollBar* vertical = preview_.verticalScrollBar();
            horizontal->setValue(horizontal->value() - (point.x() - down_.x()));
            vertical->setValue(vertical->value() - (point.y() - down_.y()));
        } else if (mode_ == Mode::DragZoom && (event->buttons() & Qt::LeftButton) != 0) {
            last_ = point;
            dragged_ = true;
            band_->setGeometry(QRect(start_, last_).normalized());
            band_->show();
        }
    });
}

void PagePaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    platform::Guarded([&] {
        band_->hide();
        if (mode_ == Mode::DragZoom && dragged_)
            FinishDragZoom();
        dragged_ = false;
        rightDown_ = false;
        mode_ = Mode::None;
        UpdateCursor(event->modifiers());
    });
}

void PagePaintBox::FinishDragZoom()
{
    const int dx = std::abs(last_.x() - start_.x());
    const int dy = std::abs(last_.y() - start_.y());
    // A rubber band without width or height names no zoom.
    if (dx == 0 || dy == 0)
        return;
    const QSize before = size();
    const double fx = (std::min(start_.x(), last_.x()) - 20) / static_cast<double>(before.width() - 40);
    const double fy = (std::min(start_.y(), last_.y()) - 20) / static_cast<double>(before.height() - 40);
    const double across = static_cast<double>(preview_.width()) / dx;
    const double down = static_cast<double>(preview_.height()) / dy;
    preview_.SetZoom(RoundChecked(std::min(across, down) * preview_.Zoom()));
    const QSize after = size();
    preview_.horizontalScrollBar()->setValue(RoundChecked(after.width() * fx) + 20);
    preview_.verticalScrollBar()->setValue(RoundChecked(after.height() * fy) + 20);
}

} // namespace printpreview
