#include "controls/speed_button.h"

#include "controls/control_utils.h"

#include "platform/connect.h"
#include "platform/errors.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace controls {

namespace {

using namespace std::chrono_literals;

constexpr int MaxGlyphs = 5;
constexpr int MarkWidth = 9; ///< The drop-down mark and the room around it.

} // namespace

TExtSpeedButton::TExtSpeedButton(QWidget* parent) : QToolButton(parent), repeat_([this] { Repeat(); })
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    resize(25, 25);
    platform::Connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
}

void TExtSpeedButton::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TExtSpeedButton::SetWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    update();
}

void TExtSpeedButton::SetGroupIndex(int index)
{
    groupIndex_ = index;
    setCheckable(index != 0);
    if (index == 0)
        setChecked(false);
    UpdateExclusive();
}

void TExtSpeedButton::SetAllowAllUp(bool allow)
{
    allowAllUp_ = allow;
    UpdateExclusive();
}

void TExtSpeedButton::SetDown(bool down)
{
    if (groupIndex_ == 0)
        down = false;
    if (down == Down() || (Down() && !allowAllUp_))
        return;
    setChecked(down);
    if (down)
        UpdateExclusive();
    update();
    CheckAction();
}

void TExtSpeedButton::CheckAction()
{
    if (action_ && action_->isCheckable() && groupIndex_ != 0 && action_->isChecked() != Down())
        action_->setChecked(Down());
}

void TExtSpeedButton::UpdateExclusive()
{
    if (groupIndex_ == 0 || !parentWidget())
        return;
    for (QObject* child : parentWidget()->children()) {
        auto* other = dynamic_cast<TExtSpeedButton*>(child);
        if (!other || other == this || other->groupIndex_ != groupIndex_)
            continue;
        if (Down() && other->Down()) {
            other->setChecked(false);
            other->update();
            other->CheckAction();
        }
        other->allowAllUp_ = allowAllUp_;
    }
}

void TExtSpeedButton::nextCheckState()
{
    SetDown(!Down());
}

void TExtSpeedButton::SetAllowTimer(bool allow)
{
    allowTimer_ = allow;
    if (!allow)
        repeat_.Stop();
}

void TExtSpeedButton::SetDropDownMenu(QMenu* menu)
{
    menu_ = menu;
    if (markDropDown_)
        update();
}

void TExtSpeedButton::SetMarkDropDown(bool mark)
{
    markDropDown_ = mark;
    update();
}

void TExtSpeedButton::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    update();
}

void TExtSpeedButton::SetGrayedInactive(bool grayed)
{
    grayedInactive_ = grayed;
    update();
}

void TExtSpeedButton::SetGlyph(const QPixmap& glyph)
{
    icon_ = QIcon();
    glyphPending_ = false;
    TakeGlyph(glyph);
}

void TExtSpeedButton::SetGlyphIcon(const QIcon& icon, QSize size)
{
    icon_ = icon;
    iconSize_ = size;
    DrawIconGlyph();
    updateGeometry();
}

void TExtSpeedButton::DrawIconGlyph()
{
    if (icon_.isNull() || iconSize_.isEmpty())
        return;
    glyphPending_ = true;
    update();
}

void TExtSpeedButton::DrawPendingGlyph() const
{
    if (!glyphPending_)
        return;
    glyphPending_ = false;
    const qreal ratio = devicePixelRatioF();
    QPixmap strip(QSize(2 * iconSize_.width(), iconSize_.height()) * ratio);
    strip.setDevicePixelRatio(ratio);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.drawPixmap(0, 0, icon_.pixmap(iconSize_, ratio, QIcon::Normal));
    painter.drawPixmap(iconSize_.width(), 0, icon_.pixmap(iconSize_, ratio, QIcon::Disabled));
    painter.end();
    // Its normal image and its disabled one.
    glyph_ = strip;
    numGlyphs_ = 2;
}

void TExtSpeedButton::TakeGlyph(const QPixmap& glyph)
{
    glyph_ = glyph;
    // A strip of square images says how many it holds; six or more is one wide image.
    const QSize size = glyph.deviceIndependentSize().toSize();
    if (size.height() > 0 && size.width() % size.height() == 0) {
        const int count = size.width() / size.height();
        numGlyphs_ = count > MaxGlyphs ? 1 : count;
    }
    updateGeometry();
    update();
}

void TExtSpeedButton::SetNumGlyphs(int count)
{
    numGlyphs_ = std::clamp(count, 1, MaxGlyphs);
    updateGeometry();
    update();
}

void TExtSpeedButton::SetLayout(TButtonLayout layout)
{
    layout_ = layout;
    update();
}

void TExtSpeedButton::SetMargin(int margin)
{
    if (margin >= -1) {
        margin_ = margin;
        update();
    }
}

void TExtSpeedButton::SetSpacing(int spacing)
{
    spacing_ = spacing;
    update();
}

QSize TExtSpeedButton::GlyphSize() const
{
    if (glyphPending_)
        return iconSize_;
    if (glyph_.isNull())
        return {0, 0};
    const QSize size = glyph_.deviceIndependentSize().toSize();
    return {size.width() / numGlyphs_, size.height()};
}

TExtGlyphState TExtSpeedButton::GlyphState() const
{
    TExtGlyphState state = !isEnabled() ? TExtGlyphState::gsDisabled
                           : isDown()   ? TExtGlyphState::gsDown
                           : Down()     ? TExtGlyphState::gsExclusive
                                        : TExtGlyphState::gsUp;
    const bool inactiveLook = Flat() && !mouseInControl_;
    if (inactiveLook && state != TExtGlyphState::gsDisabled && grayedInactive_)
        state = TExtGlyphState::gsInactive;
    return state;
}

QPixmap TExtSpeedButton::StateGlyph(TExtGlyphState state) const
{
    DrawPendingGlyph();
    if (glyph_.isNull() || glyph_.width() == 0 || glyph_.height() == 0)
        return {};
    if (state == TExtGlyphState::gsDown && numGlyphs_ < 3)
        state = TExtGlyphState::gsUp;
    const QColor face = palette().color(QPalette::Button);
    const QString key = QStringLiteral("controls-glyph-%1-%2-%3-%4")
                            .arg(glyph_.cacheKey())
                            .arg(numGlyphs_)
                            .arg(static_cast<int>(state))
                            .arg(face.rgb());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    const QImage strip = glyph_.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = strip.pixel(0, strip.height() - 1);
    const int width = strip.width() / numGlyphs_;
    const int index = static_cast<int>(state) < numGlyphs_ ? static_cast<int>(state) : 0;
    QImage image = strip.copy(index * width, 0, width, strip.height());
    QRgb clear = transparent;
    if (state == TExtGlyphState::gsDisabled && numGlyphs_ == 1) {
        image = MakeDisabledBitmap(image, Qt::black);
        clear = face.rgb();
    } else if (state == TExtGlyphState::gsInactive && numGlyphs_ < MaxGlyphs) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, MapToGray(image.pixelColor(x, y), QColor::fromRgb(transparent), face));
        }
    }
    // A glyph drawn on a transparent ground needs no colour of its own for it.
    for (int y = 0; y < image.height() && qAlpha(clear) != 0; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (clear & 0xFFFFFF))
                image.setPixel(x, y, 0);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(glyph_.devicePixelRatio());
    QPixmapCache::insert(key, result);
    return result;
}

TExtSpeedButton::Placed TExtSpeedButton::CalcLayout(const QRect& client, bool popupMark) const
{
    Placed result;
    QSize glyph = GlyphSize();
    const bool sideways = layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphRight;
    int margin = margin_;
    int spacing = spacing_;
    QSize room =
        sideways ? QSize(client.width() - glyph.width() - std::max(margin, 0) - std::max(spacing, 0) -
                             (popupMark ? MarkWidth : 0),
                         client.height())
                 : QSize(client.width(), client.height() - glyph.height() - std::max(margin, 0) - std::max(spacing, 0));
    room = room.expandedTo({0, 0});

    QString caption = text();
    if (!wordWrap_) {
        QStringList lines = caption.split('\n');
        for (QString& line : lines) {
            // "&" marks the accelerator and takes no room.
            if (fontMetrics().size(Qt::TextShowMnemonic, line).width() > room.width())
                line = EllipsizeText(line, fontMetrics(), room.width());
        }
        caption = lines.join('\n');
    }
    while (!caption.isEmpty() && caption.back().isSpace())
        caption.chop(1);
    result.text = caption;
    QSize text(0, 0);
    if (!caption.isEmpty()) {
        const int flags =
            Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic | (wordWrap_ ? Qt::TextWordWrap : 0);
        text = fontMetrics().boundingRect(QRect(0, 0, room.width(), room.height()), flags, caption).size();
        text = text.boundedTo(room);
    }
    if (popupMark) {
        if (glyph.isEmpty() || layout_ == TButtonLayout::blGlyphLeft)
            text.rwidth() += MarkWidth;
        else
            glyph.rwidth() += 6;
    }

    QPoint glyphAt;
    QPoint textAt;
    if (sideways) {
        glyphAt.setY(client.height() / 2 - glyph.height() / 2);
        textAt.setY(client.height() / 2 - text.height() / 2);
    } else {
        glyphAt.setX(client.width() / 2 - glyph.width() / 2);
        textAt.setX(client.width() / 2 - text.width() / 2);
    }
    if (text.width() == 0 || glyph.width() == 0)
        spacing = 0;
    const int extent = sideways ? client.width() : client.height();
    const int glyphExtent = sideways ? glyph.width() : glyph.height();
    const int textExtent = sideways ? text.width() : text.height();
    if (margin == -1 && spacing == -1) {
        margin = spacing = (extent - glyphExtent - textExtent) / 3;
    } else if (margin == -1) {
        margin = extent / 2 - (glyphExtent + spacing + textExtent) / 2;
    } else if (spacing == -1) {
        spacing = (extent - margin - glyphExtent) / 2 - textExtent / 2;
    }
    switch (layout_) {
    case TButtonLayout::blGlyphLeft:
        glyphAt.setX(margin);
        textAt.setX(margin + glyph.width() + spacing);
        break;
    case TButtonLayout::blGlyphRight:
        glyphAt.setX(client.width() - margin - glyph.width());
        textAt.setX(glyphAt.x() - spacing - text.width());
        break;
    case TButtonLayout::blGlyphTop:
        glyphAt.setY(margin);
        textAt.setY(margin + glyph.height() + spacing);
        break;
    case TButtonLayout::blGlyphBottom:
        glyphAt.setY(client.height() - margin - glyph.height());
        textAt.setY(glyphAt.y() - spacing - text.height());
        break;
    }
    result.glyph = QRect(glyphAt + client.topLeft(), GlyphSize());
    result.caption = QRect(textAt + client.topLeft(), text);
    return result;
}

void TExtSpeedButton::paintEvent(QPaintEvent* /*event*/)
{
    // On a screen of another pixel density the icon is drawn for it.
    if (!icon_.isNull() && !glyphPending_ && glyph_.devicePixelRatio() != devicePixelRatioF())
        glyphPending_ = true;
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    option.arrowType = Qt::NoArrow;
    option.features &= ~(QStyleOptionToolButton::Menu | QStyleOptionToolButton::HasMenu);
    option.subControls = QStyle::SC_ToolButton;
    if (!mouseInControl_)
        option.state &= ~QStyle::State_MouseOver;
    if (!transparent_ && Flat())
        painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (transparent_ && (!Flat() || mouseInControl_ || isDown() || Down())) {
        // Inside the frame, what lies behind the button in place of its face.
        painter.save();
        painter.setClipRect(rect().adjusted(2, 2, -2, -2));
        PaintParentBackground(*this, painter);
        painter.restore();
    }

    QRect client = rect().adjusted(2, 2, -2, -2);
    if (isDown() || Down())
        client.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                         style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    const bool mark = markDropDown_ && menu_;
    const Placed placed = CalcLayout(client, mark);
    if (const QPixmap glyph = StateGlyph(GlyphState()); !glyph.isNull())
        painter.drawPixmap(placed.glyph.topLeft(), glyph);
    if (!placed.text.isEmpty()) {
        const int flags =
            static_cast<int>(alignment_) | Qt::AlignVCenter | Qt::TextShowMnemonic | (wordWrap_ ? Qt::TextWordWrap : 0);
        style()->drawItemText(&painter, placed.caption.adjusted(0, 0, mark ? -MarkWidth : 0, 0), flags, palette(),
                              isEnabled(), placed.text, QPalette::ButtonText);
    }
    if (mark) {
        QPoint at;
        if (layout_ != TButtonLayout::blGlyphLeft && !placed.glyph.isEmpty())
            at = QPoint(placed.glyph.right() + 2, placed.glyph.center().y());
        else if (!placed.text.isEmpty())
            at = QPoint(placed.caption.right() - MarkWidth + 3, placed.caption.center().y());
        else
            at = QPoint((client.left() + client.right() - 7) / 2, client.center().y());
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(at.x(), at.y() - 3, 7, 7);
        painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
    }
}

QSize TExtSpeedButton::sizeHint() const
{
    const QSize glyph = GlyphSize();
    const QString caption = text();
    const QSize words = caption.isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextShowMnemonic, caption);
    const int gap = glyph.isEmpty() || words.isEmpty() ? 0 : std::max(spacing_, 0) + 2;
    const bool sideways = layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphRight;
    QSize content = sideways ? QSize(glyph.width() + gap + words.width(), std::max(glyph.height(), words.height()))
                             : QSize(std::max(glyph.width(), words.width()), glyph.height() + gap + words.height());
    if (markDropDown_ && menu_)
        content.rwidth() += MarkWidth;
    return (content + QSize(12, 10)).expandedTo({25, 25});
}

QPoint TExtSpeedButton::DropDownMenuPos() const
{
    return MenuPosition == TExtDropDownMenuPos::dmpBottom ? QPoint(-1, height()) : QPoint(width(), -1);
}

void TExtSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && menu_ && isEnabled()) {
        // The menu takes the place of the click.
        menuTracking_ = true;
        setDown(true);
        repaint();
        // Qt keeps the press that closes the menu from the button, so that it does not open the menu again.
        menu_->exec(mapToGlobal(DropDownMenuPos()));
        setDown(false);
        menuTracking_ = false;
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown() && allowTimer_)
        repeat_.StartOnce(std::chrono::milliseconds(InitPause));
}

void TExtSpeedButton::Repeat()
{
    repeat_.StartRepeating(std::chrono::milliseconds(RepeatInterval));
    if (isDown()) {
        try {
            if (OnClick)
                OnClick();
        } catch (...) {
            repeat_.Stop();
            throw;
        }
    }
}

void TExtSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    repeat_.Stop();
    SetMouseInControl(rect().contains(event->position().toPoint()) && isEnabled());
}

void TExtSpeedButton::Clicked()
{
    if (menuTracking_)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && ModalResult != 0)
        dialog->done(ModalResult);
    if (OnClick) {
        OnClick();
    } else if (action_) {
        // Triggering turns a checkable action over; it is to end where the button is.
        if (action_->isCheckable()) {
            const QSignalBlocker quiet(action_.data());
            action_->setChecked(!Down());
        }
        action_->trigger();
    }
}

void TExtSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (menuTracking_)
        return;
    QToolButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && Down() && OnDblClick)
        OnDblClick();
}

void TExtSpeedButton::SetAction(QAction* action)
{
    if (action == action_)
        return;
    disconnect(actionChanged_);
    action_ = action;
    if (!action)
        return;
    actionChanged_ = platform::Connect(action, &QAction::changed, this, [this] { ActionChange(false); });
    ActionChange(true);
}

void TExtSpeedButton::ActionChange(bool checkDefaults)
{
    if (!action_)
        return;
    if (!checkDefaults || text().isEmpty())
        setText(action_->text());
    if (!checkDefaults || toolTip().isEmpty())
        setToolTip(action_->toolTip());
    if (!checkDefaults || isEnabled())
        setEnabled(action_->isEnabled());
    if (!checkDefaults || !action_->isVisible())
        setVisible(action_->isVisible());
    if (action_->isCheckable() && groupIndex_ != 0 && (!checkDefaults || !Down()))
        SetDown(action_->isChecked());
    if (glyph_.isNull() && !glyphPending_ && !action_->icon().isNull()) {
        // On fuchsia, which then stands for the transparent ground.
        const qreal ratio = devicePixelRatioF();
        const QSize size(16, 16);
        QPixmap glyph(size * ratio);
        glyph.setDevicePixelRatio(ratio);
        glyph.fill(QColor(255, 0, 255));
        QPainter painter(&glyph);
        action_->icon().paint(&painter, QRect(QPoint(), size));
        painter.end();
        SetGlyph(glyph);
    }
}

void TExtSpeedButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    if (isEnabled() && ThreadOwnsActiveWindow())
        SetMouseInControl(true);
}

void TExtSpeedButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    // While the button is held, the leave waits for the release.
    if (!isDown())
        SetMouseInControl(false);
}

void TExtSpeedButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        SetMouseInControl(false);
    if (event->type() == QEvent::PaletteChange) {
        DrawIconGlyph();
        update();
    }
}

void TExtSpeedButton::SetMouseInControl(bool inside)
{
    if (inside == mouseInControl_)
        return;
    mouseInControl_ = inside;
    update();
    const auto& handler = inside ? OnMouseEnter : OnMouseLeave;
    if (handler)
        platform::Guarded(handler);
}

} // namespace controls
