#include "controls/spin_buttons.h"

#include "platform/connect.h"
#include "platform/errors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QStylePainter>

namespace controls {

namespace {

using namespace std::chrono_literals;

constexpr platform::Milliseconds FirstRepeat = 400ms;
constexpr platform::Milliseconds NextRepeat = 100ms;
constexpr int MinimumWidth = 15;

void Focus(QWidget* control)
{
    if (control && control->isEnabled() && control->focusPolicy() != Qt::NoFocus && !control->hasFocus())
        control->setFocus(Qt::MouseFocusReason);
}

} // namespace

TTimerSpeedButton::TTimerSpeedButton(QWidget* parent) : QToolButton(parent), repeat_([this] { Repeat(); }) {}

void TTimerSpeedButton::SetShowFocusRect(bool show)
{
    if (show != showFocusRect_) {
        showFocusRect_ = show;
        update();
    }
}

void TTimerSpeedButton::Click()
{
    if (!OnClick)
        return;
    try {
        OnClick();
    } catch (...) {
        repeat_.Stop();
        throw;
    }
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !isDown())
        return;
    if (StepsOnPress)
        platform::Guarded([&] { Click(); });
    if (repeatEnabled_)
        repeat_.StartOnce(FirstRepeat);
}

void TTimerSpeedButton::Repeat()
{
    repeat_.StartRepeating(NextRepeat);
    // Dragged off the button, it is no longer drawn pressed and pauses until the pointer comes back.
    if (isDown())
        Click();
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clicks = event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint());
    QToolButton::mouseReleaseEvent(event);
    repeat_.Stop();
    if (clicks && !StepsOnPress)
        platform::Guarded([&] { Click(); });
}

void TTimerSpeedButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!showFocusRect_)
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(3, 3, -3, -3).translated(isDown() ? QPoint(1, 1) : QPoint());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

TSpinButtonNew::TSpinButtonNew(QWidget* parent)
    : QWidget(parent), up_(CreateHalf(Qt::UpArrow)), down_(CreateHalf(Qt::DownArrow)), focused_(up_)
{
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(MinimumWidth);
    up_->OnClick = [this] {
        if (OnUpClick)
            OnUpClick();
    };
    down_->OnClick = [this] {
        if (OnDownClick)
            OnDownClick();
    };
    resize(20, 25);
}

TTimerSpeedButton* TSpinButtonNew::CreateHalf(Qt::ArrowType arrow)
{
    auto* half = new TTimerSpeedButton(this);
    half->SetRepeatEnabled(true);
    half->setFocusPolicy(Qt::NoFocus);
    half->setArrowType(arrow);
    half->setIconSize({8, 8});
    platform::Connect(half, &QAbstractButton::pressed, this, [this, half] { HalfPressed(half); });
    return half;
}

void TSpinButtonNew::SetGlyph(TTimerSpeedButton& half, const QPixmap& glyph, Qt::ArrowType arrow)
{
    if (glyph.isNull()) {
        half.setIcon({});
        half.setArrowType(arrow);
        return;
    }
    const int width = glyph.width() / 2;
    QIcon icon(glyph.copy(0, 0, width, glyph.height()));
    icon.addPixmap(glyph.copy(width, 0, width, glyph.height()), QIcon::Disabled);
    half.setArrowType(Qt::NoArrow);
    half.setIcon(icon);
    half.setIconSize({width, glyph.height()});
}

void TSpinButtonNew::SetVertical(bool vertical)
{
    vertical_ = vertical;
    FitButtons();
}

void TSpinButtonNew::resizeEvent(QResizeEvent* /*event*/)
{
    FitButtons();
}

void TSpinButtonNew::FitButtons()
{
    const int w = std::max(width(), MinimumWidth);
    const int h = height();
    if (vertical_) {
        // The halves overlap by a pixel, so that their frames make one line.
        up_->setGeometry(0, 0, w, h / 2);
        down_->setGeometry(0, up_->height() - 1, w, h - up_->height() + 1);
    } else {
        up_->setGeometry(0, 0, w / 2, h);
        down_->setGeometry(up_->width(), 0, w / 2, h);
    }
}

void TSpinButtonNew::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        FocusButton(up_);
        up_->Click();
        break;
    case Qt::Key_Down:
        FocusButton(down_);
        down_->Click();
        break;
    case Qt::Key_Space: focused_->Click(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TSpinButtonNew::focusInEvent(QFocusEvent* event)
{
    focused_->SetShowFocusRect(true);
    QWidget::focusInEvent(event);
}

void TSpinButtonNew::focusOutEvent(QFocusEvent* event)
{
    focused_->SetShowFocusRect(false);
    QWidget::focusOutEvent(event);
}

void TSpinButtonNew::FocusButton(TTimerSpeedButton* half)
{
    if (focusPolicy() == Qt::NoFocus || half == focused_)
        return;
    focused_->SetShowFocusRect(false);
    focused_ = half;
    if (hasFocus())
        focused_->SetShowFocusRect(true);
}

void TSpinButtonNew::HalfPressed(TTimerSpeedButton* half)
{
    FocusButton(half);
    if (focusControl_)
        Focus(focusControl_);
    else if (focusPolicy() != Qt::NoFocus)
        Focus(this);
}

TExtSpinButton::TExtSpinButton(QWidget* parent) : QWidget(parent), repeat_([this] { Repeat(); })
{
    setFocusPolicy(Qt::NoFocus);
    resize(20, 20);
}

TExtSpinButton::Half TExtSpinButton::HalfAt(QPoint point) const
{
    const double height = this->height();
    const double width = std::max(this->width(), 1);
    return point.y() > height - height / width * point.x() ? Half::Bottom : Half::Top;
}

void TExtSpinButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRectF area = rect();
    const QPolygonF top({area.topLeft(), area.topRight(), area.bottomLeft()});
    const QPolygonF bottom({area.topRight(), area.bottomRight(), area.bottomLeft()});
    const struct {
        const QPolygonF& shape;
        Half half{};
        QStyle::PrimitiveElement arrow{};
        QRect arrowRect;
    } halves[] = {
        {top, Half::Top, QStyle::PE_IndicatorArrowUp, QRect(0, 0, width() / 2, height() / 2)},
        {bottom, Half::Bottom, QStyle::PE_IndicatorArrowDown,
         QRect(width() - width() / 2, height() - height() / 2, width() / 2, height() / 2)},
    };
    for (const auto& piece : halves) {
        QStyleOptionToolButton option;
        option.initFrom(this);
        option.rect = rect();
        const bool sunken = pressed_ == piece.half;
        option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        painter.save();
        QPainterPath clip;
        clip.addPolygon(piece.shape);
        painter.setClipPath(clip);
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
        painter.restore();
        option.rect = piece.arrowRect.translated(sunken ? QPoint(1, 1) : QPoint());
        style()->drawPrimitive(piece.arrow, &option, &painter, this);
    }
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(QPointF(0, height()), QPointF(width(), 0));
}

void TExtSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    Focus(focusControl_);
    if (pressed_ == Half::None) {
        const Half half = HalfAt(event->position().toPoint());
        pressed_ = first_ = half;
        update();
        dragging_ = true;
        repeat_.StartOnce(FirstRepeat);
        platform::Guarded([&] { ClickHalf(half); });
    }
}

void TExtSpinButton::ClickHalf(Half half)
{
    const auto& handler = half == Half::Top ? OnTopClick : OnBottomClick;
    try {
        if (handler)
            handler();
    } catch (...) {
        repeat_.Stop();
        throw;
    }
}

void TExtSpinButton::Repeat()
{
    repeat_.StartRepeating(NextRepeat);
    if (pressed_ != Half::None)
        ClickHalf(pressed_);
}

void TExtSpinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const QPoint point = event->position().toPoint();
    const bool inside = point.x() >= 0 && point.y() >= 0 && point.x() <= width() && point.y() <= height();
    const Half shown = inside && HalfAt(point) == first_ ? first_ : Half::None;
    if (shown != pressed_) {
        pressed_ = shown;
        update();
    }
}

void TExtSpinButton::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    EndPress();
}

void TExtSpinButton::EndPress()
{
    repeat_.Stop();
    dragging_ = false;
    first_ = Half::None;
    if (pressed_ != Half::None) {
        pressed_ = Half::None;
        update();
    }
}

void TExtSpinButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            EndPress();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace controls
