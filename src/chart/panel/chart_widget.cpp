#include "chart/panel/chart_widget.h"

#include "chart/canvas/painter_canvas.h"
#include "chart/panel/routines.h"
#include "platform/errors.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace chart {

namespace {

MouseButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return MouseButton::mbRight;
    case Qt::MiddleButton: return MouseButton::mbMiddle;
    default: return MouseButton::mbLeft;
    }
}

int ShiftOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? ssShift : 0) | (modifiers & Qt::AltModifier ? ssAlt : 0) |
           (modifiers & Qt::ControlModifier ? ssCtrl : 0);
}

} // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent), OnContextMenu()
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The menu comes from the release of the button, not from the platform's press.
    setContextMenuPolicy(Qt::PreventContextMenu);
    chart_.SetSize(width(), height());
    chart_.OnInvalidate = [this] {
        dirty_ = true;
        update();
    };
    chart_.OnZoomRectangle = [this] { update(); };
    chart_.OnSetCursor = [this](int cursor) {
        if (cursor == 0)
            unsetCursor();
        else
            setCursor(ChartCursor(cursor));
    };
}

ChartWidget::~ChartWidget()
{
    chart_.OnInvalidate = nullptr;
    chart_.OnZoomRectangle = nullptr;
    chart_.OnSetCursor = nullptr;
}

void ChartWidget::Relayout()
{
    dirty_ = true;
    update();
}

void ChartWidget::Render()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(std::max(1, qRound(width() * ratio)), std::max(1, qRound(height() * ratio)));
    if (buffer_.size() != pixels)
        buffer_ = QImage(pixels, QImage::Format_RGB32);
    buffer_.setDevicePixelRatio(ratio);
    chart_.SetSize(width(), height());
    QPainter painter(&buffer_);
    PainterCanvas canvas(painter);
    chart_.Draw(canvas, chart_.GetRectangle());
    dirty_ = false;
    ++frames_;
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    platform::Guarded([&] {
        if (dirty_)
            Render();
        QPainter painter(this);
        const PlotZoom& zoom = chart_.Zoom();
        // Combined with the picture by not-xor: drawn twice at one place it leaves the picture as it was.
        const auto drawZoom = [this](QPainter& on) {
            PainterCanvas overlay(on);
            overlay.BeginDraw(nullptr, false, chart_.GetRectangle());
            chart_.DrawZoomRectangle(overlay);
        };
        if (zoom.active && ZoomGoesInBuffer(painter)) {
            // So it goes into the buffer, where its lines are written straight into the pixels, is shown with it,
            // and is taken out again.
            const auto drawInBuffer = [&] {
                QPainter on(&buffer_);
                drawZoom(on);
            };
            drawInBuffer();
            painter.drawImage(QPoint(0, 0), buffer_);
            drawInBuffer();
            return;
        }
        painter.drawImage(QPoint(0, 0), buffer_);
        if (zoom.active)
            drawZoom(painter);
    });
}

bool ChartWidget::ZoomGoesInBuffer(const QPainter& screen) const
{
    // The rectangle in the buffer is the rectangle on the screen where the buffer's pixels are the screen's, and it
    // can be taken out again where it only inverts: a thin solid pen with no fill, at least three pixels each way,
    // for the sides of a narrower one are single pixels in the pen's own colour.
    const PlotZoom& zoom = chart_.Zoom();
    const QTransform device = screen.deviceTransform();
    const qreal ratio = buffer_.devicePixelRatio();
    return std::abs(zoom.x1 - zoom.x0) >= 3 && std::abs(zoom.y1 - zoom.y0) >= 3 &&
           zoom.brush.Style() == BrushStyle::bsClear && zoom.pen.Style() == PenStyle::psSolid &&
           !zoom.pen.SmallDots() && zoom.pen.Width() <= 1 && device.type() <= QTransform::TxScale &&
           device.m11() == ratio && device.m22() == ratio && device.dx() == std::floor(device.dx()) &&
           device.dy() == std::floor(device.dy());
}

void ChartWidget::resizeEvent(QResizeEvent*)
{
    chart_.SetSize(width(), height());
    dirty_ = true;
}

void ChartWidget::mousePressEvent(QMouseEvent* event)
{
    platform::Guarded([&] {
        pressAt_ = event->position().toPoint();
        scrolledSincePress_ = false;
        chart_.MouseDown(ButtonOf(event->button()), ShiftOf(event->modifiers()), pressAt_.x(), pressAt_.y());
    });
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    platform::Guarded([&] {
        const QPoint p = event->position().toPoint();
        chart_.MouseDown(ButtonOf(event->button()), ShiftOf(event->modifiers()) | ssDouble, p.x(), p.y());
    });
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    platform::Guarded([&] {
        const QPoint p = event->position().toPoint();
        const bool panning = chart_.Panning().active;
        chart_.MouseMove(ShiftOf(event->modifiers()), p.x(), p.y());
        if (panning && p != pressAt_)
            scrolledSincePress_ = true;
    });
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    platform::Guarded([&] {
        const QPoint p = event->position().toPoint();
        chart_.MouseUp(ButtonOf(event->button()), ShiftOf(event->modifiers()), p.x(), p.y());
        // The context menu opens on release, and only when the press scrolled nothing.
        if (event->button() == Qt::RightButton && !scrolledSincePress_ && OnContextMenu)
            OnContextMenu(p);
    });
}

void ChartWidget::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    // A touchpad turns the wheel in small steps: they add up to notches, each of which shifts the axes once, and a
    // turn the other way starts afresh.
    const int delta = event->angleDelta().y();
    if ((delta > 0 && wheelRest_ < 0) || (delta < 0 && wheelRest_ > 0))
        wheelRest_ = 0;
    wheelRest_ += delta;
    const int notches = wheelRest_ / WheelNotch;
    wheelRest_ -= notches * WheelNotch;
    platform::Guarded([&] {
        for (int i = 0; i < std::abs(notches); ++i)
            chart_.MouseWheel(notches > 0);
    });
    event->accept();
}

void ChartWidget::leaveEvent(QEvent*)
{
    chart_.Panning().active = false;
    unsetCursor();
}

void ChartWidget::changeEvent(QEvent* event)
{
    // The system colours that the chart paints with may have changed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        Relayout();
    QWidget::changeEvent(event);
}

} // namespace chart
