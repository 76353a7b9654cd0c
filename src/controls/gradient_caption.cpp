#include "controls/gradient_caption.h"

#include "controls/control_utils.h"

#include "platform/connect.h"
#include "platform/errors.h"
#include "platform/gui/colors.h"
#include "platform/gui/drawn_icon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <utility>

namespace controls {

namespace {

/// Where the pointer takes hold of the window's edge to size it.
constexpr int Border = 4;

/// The desktop's font in bold, as window managers draw their titles. Each attribute is set, so that a painter takes
/// the font as it is measured here rather than filling in the widget's own.
QFont TitleFont()
{
    const QFont desktop = QApplication::font();
    QFont font(desktop.family(), -1, QFont::Bold);
    if (desktop.pixelSize() > 0)
        font.setPixelSize(desktop.pixelSize());
    else
        font.setPointSizeF(desktop.pointSizeF());
    return font;
}

enum class Glyph { Minimize, Maximize, Restore, Close };

/// The window buttons, drawn in the caption's text colour so that they stand out on the bar as its text does.
QIcon ButtonIcon(Glyph glyph)
{
    return gui::DrawnIcon([glyph](QPainter& painter) {
        QPen pen = painter.pen();
        pen.setColor(gui::ToQColor(gui::clCaptionText));
        pen.setWidthF(1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (glyph) {
        case Glyph::Minimize: painter.drawLine(QPointF(4, 12), QPointF(12, 12)); break;
        case Glyph::Maximize: painter.drawRect(QRectF(3.5, 3.5, 9, 9)); break;
        case Glyph::Restore:
            painter.drawRect(QRectF(3.5, 6.5, 6, 6));
            painter.drawPolyline(QPolygonF(
                {QPointF(6.5, 6.5), QPointF(6.5, 3.5), QPointF(12.5, 3.5), QPointF(12.5, 9.5), QPointF(9.5, 9.5)}));
            break;
        case Glyph::Close:
            painter.drawLine(QPointF(4, 4), QPointF(12, 12));
            painter.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        }
    });
}

bool IsToolWindow(const QWidget& form)
{
    return (form.windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
}

bool IsDialog(const QWidget& form)
{
    return (form.windowFlags() & Qt::WindowType_Mask) == Qt::Dialog;
}

} // namespace

/// The bar itself, with the window's buttons at its right end.
class TExtGradientCaption::CaptionBar : public QWidget {
public:
    explicit CaptionBar(TExtGradientCaption& owner) : QWidget(owner.form_), owner_(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QWidget& form = *owner.form_;
        const bool small = IsToolWindow(form) || IsDialog(form);
        if (!small) {
            // With one of the two, both are shown: the other one disabled.
            const bool minimize = form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
            const bool maximize = form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
            if (minimize || maximize) {
                AddButton(Glyph::Minimize, minimize, [this] { owner_.form_->showMinimized(); });
                maximize_ = AddButton(Glyph::Maximize, maximize, [this] {
                    QWidget& window = *owner_.form_;
                    window.isMaximized() ? window.showNormal() : window.showMaximized();
                });
            }
        }
        AddButton(Glyph::Close, true, [this] { owner_.form_->close(); });
    }

    int Height() const
    {
        const int text = QFontMetrics(owner_.font_, this).height();
        return std::max({text + 8, style()->pixelMetric(QStyle::PM_TitleBarHeight), 22});
    }

    /// The room that the buttons leave.
    int TextRight() const { return width() - static_cast<int>(buttons_.size()) * (height() - 2) - 2; }

    void Place()
    {
        const int side = height() - 4;
        int right = width() - 2;
        for (auto button = buttons_.rbegin(); button != buttons_.rend(); ++button) {
            right -= side + 2;
            (*button)->setGeometry(right, 2, side, side);
            (*button)->setIconSize(QSize(side - 6, side - 6));
        }
        if (maximize_) {
            const bool maximized = owner_.form_->isMaximized();
            maximize_->setIcon(
                style()->standardIcon(maximized ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
        }
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        const bool active = owner_.windowActive_;
        const QColor caption = gui::ToQColor(active ? gui::clActiveCaption : gui::clInactiveCaption);
        const QRect fill(-width() / 4, 0, width() + width() / 4, height());
        if (active ? owner_.GradientActive : owner_.GradientInactive)
            FillGradient(painter, fill, owner_.StartColor, caption, TFillDirection::LeftToRight, owner_.GradientSteps);
        else
            painter.fillRect(rect(), caption);

        int left = 0;
        const QWidget& form = *owner_.form_;
        if (!IsToolWindow(form) && !IsDialog(form)) {
            const QIcon icon = form.windowIcon().isNull() ? QApplication::windowIcon() : form.windowIcon();
            const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
            if (!icon.isNull())
                icon.paint(&painter, QRect(left + 1 + (height() - side) / 2, (height() - side) / 2, side, side));
            left += height();
        }
        const bool rightToLeft = form.layoutDirection() == Qt::RightToLeft;
        for (const TCaptionSegment& segment : owner_.LayoutCaption(TextRight() - left - 2)) {
            painter.setFont(segment.font);
            painter.setPen(segment.color);
            const int x = left + 2 + segment.left;
            const QRect box = rightToLeft
                                  ? QRect(TextRight() - segment.left - segment.width, 0, segment.width, height())
                                  : QRect(x, 0, segment.width, height());
            painter.drawText(box,
                             Qt::AlignVCenter | Qt::TextSingleLine | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                             segment.text);
        }
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && owner_.form_->windowHandle())
            owner_.form_->windowHandle()->startSystemMove();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QWidget& form = *owner_.form_;
        if (event->button() == Qt::LeftButton && form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
            form.isMaximized() ? form.showNormal() : form.showMaximized();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (owner_.PopupMenu)
            owner_.PopupMenu->popup(event->globalPos());
    }

private:
    QToolButton* AddButton(Glyph glyph, bool enabled, std::function<void()> action)
    {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(ButtonIcon(glyph));
        button->setEnabled(enabled);
        platform::Connect(button, &QToolButton::clicked, this, std::move(action));
        buttons_.push_back(button);
        return button;
    }

    TExtGradientCaption& owner_;
    std::vector<QToolButton*> buttons_;
    QToolButton* maximize_ = nullptr;
};

TExtGradientCaption::TExtGradientCaption(QWidget* form)
    : FontInactiveColor(gui::ToQColor(gui::clInactiveCaptionText)),
      StartColor(gui::ToQColor(gui::clWindowText)),
      form_(form)
{
    font_ = TitleFont();
    hook_.BeforeMessage = [this](QEvent& event) { return BeforeEvent(event); };
    hook_.AfterEvents = {QEvent::Paint};
    hook_.AfterMessage = [this](QEvent& /*paint*/) {
        if (attached_ && !form_->isMaximized()) {
            // A thin frame round the window, where the window manager's would be.
            QPainter painter(form_);
            painter.setPen(form_->palette().color(QPalette::Dark));
            painter.drawRect(form_->rect().adjusted(0, 0, -1, -1));
        }
        return false;
    };
    if (form_) {
        hook_.SetWinControl(form_);
        Attach();
    }
}

TExtGradientCaption::~TExtGradientCaption()
{
    // The window goes too, as a rule, so it keeps its flags rather than coming back with a frame.
    OnActivate = nullptr;
    OnDeactivate = nullptr;
    hook_.SetActive(false);
    if (form_ && attached_) {
        attached_ = false;
        delete std::exchange(bar_, nullptr);
        form_->setContentsMargins(formerMargins_);
    }
}

void TExtGradientCaption::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    active ? Attach() : Detach();
    const auto& handler = active ? OnActivate : OnDeactivate;
    if (handler)
        handler();
}

void TExtGradientCaption::Attach()
{
    if (!form_ || !form_->isWindow() || attached_)
        return;
    attached_ = true;
    const bool visible = form_->isVisible();
    form_->setWindowFlag(Qt::FramelessWindowHint, true);
    bar_ = new CaptionBar(*this);
    formerMargins_ = form_->contentsMargins();
    PlaceBar();
    bar_->show();
    if (visible)
        form_->show();
    Redraw();
}

void TExtGradientCaption::Detach()
{
    if (!attached_)
        return;
    attached_ = false;
    delete std::exchange(bar_, nullptr);
    if (form_) {
        const bool visible = form_->isVisible();
        form_->setContentsMargins(formerMargins_);
        form_->setWindowFlag(Qt::FramelessWindowHint, false);
        if (visible)
            form_->show();
    }
}

QWidget* TExtGradientCaption::Bar() const
{
    return bar_;
}

void TExtGradientCaption::PlaceBar()
{
    if (!bar_)
        return;
    const int height = bar_->Height();
    const int border = form_->isMaximized() ? 0 : 1;
    bar_->setGeometry(border, border, form_->width() - 2 * border, height);
    form_->setContentsMargins(formerMargins_.left() + border, formerMargins_.top() + height + border,
                              formerMargins_.right() + border, formerMargins_.bottom() + border);
    bar_->Place();
    bar_->raise();
}

bool TExtGradientCaption::BeforeEvent(QEvent& event)
{
    if (!attached_)
        return false;
    switch (event.type()) {
    case QEvent::Resize:
    case QEvent::WindowStateChange: PlaceBar(); break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Show: Redraw(); break;
    case QEvent::MouseButtonPress: {
        const auto& mouse = static_cast<QMouseEvent&>(event);
        const QPoint at = mouse.position().toPoint();
        Qt::Edges edges;
        if (at.x() < Border)
            edges |= Qt::LeftEdge;
        if (at.x() >= form_->width() - Border)
            edges |= Qt::RightEdge;
        if (at.y() < Border)
            edges |= Qt::TopEdge;
        if (at.y() >= form_->height() - Border)
            edges |= Qt::BottomEdge;
        const bool sizeable = form_->minimumSize() != form_->maximumSize();
        if (edges && sizeable && mouse.button() == Qt::LeftButton && form_->windowHandle())
            return form_->windowHandle()->startSystemResize(edges);
        break;
    }
    default: break;
    }
    return false;
}

void TExtGradientCaption::Redraw()
{
    windowActive_ = Active() && form_->isActiveWindow();
    if (bar_)
        bar_->update();
}

void TExtGradientCaption::SetCaptions(std::vector<TExtCaption> captions)
{
    captions_ = std::move(captions);
    Redraw();
}

void TExtGradientCaption::SetFormCaption(const QString& caption)
{
    formCaption_ = caption;
    if (form_)
        form_->setWindowTitle(caption);
    Redraw();
}

void TExtGradientCaption::SetDefaultFont(bool system)
{
    defaultFont_ = system;
    if (system)
        font_ = TitleFont();
    Redraw();
}

void TExtGradientCaption::SetFont(const QFont& font)
{
    font_ = font;
    defaultFont_ = false;
    if (bar_)
        PlaceBar();
    Redraw();
}

QFont TExtGradientCaption::PieceFont(int index) const
{
    return index < 0 || captions_[index].ParentFont ? font_ : captions_[index].Font;
}

QColor TExtGradientCaption::PieceColor(int index) const
{
    if (windowActive_)
        return gui::ToQColor(gui::clCaptionText);
    if (index < 0)
        return FontInactiveColor;
    const QColor& color = captions_[index].InactiveColor;
    return color.isValid() ? color : gui::ToQColor(gui::clInactiveCaptionText);
}

std::vector<TCaptionSegment> TExtGradientCaption::LayoutCaption(int room) const
{
    std::vector<TCaptionSegment> segments;
    if (formCaption_.isEmpty() && captions_.empty())
        return segments;
    const int count = static_cast<int>(captions_.size());
    const auto textOf = [&](int index) { return index < 0 ? formCaption_ : captions_[index].Caption; };
    // Measured for the window's screen, as the bar draws.
    const auto metricsOf = [&](const QFont& font) { return form_ ? QFontMetrics(font, form_) : QFontMetrics(font); };
    const auto widthOf = [&](int index) { return metricsOf(PieceFont(index)).horizontalAdvance(textOf(index)); };
    int left = 0;
    // Draws one text at the running position, and tells whether it was drawn whole.
    const auto draw = [&](int index, bool continued, bool glued, int previous) {
        const QString whole = textOf(index);
        if (whole.isEmpty())
            return true;
        QFont font = PieceFont(index);
        QColor color = PieceColor(index);
        const QFontMetrics metrics = metricsOf(font);
        const int space = room - left;
        QString text = EllipsizeText(whole, metrics, space);
        if (glued && text == whole && metrics.horizontalAdvance(text + ".") >= space)
            text = continued ? QStringLiteral("...") : text + QStringLiteral("...");
        if (text == QStringLiteral("...")) {
            if (!continued)
                return false;
            font = font_;
            if (previous > 0)
                color = PieceColor(previous);
        }
        const int width = metricsOf(font).horizontalAdvance(text);
        segments.push_back({text, left, width, font, color});
        left += width;
        return text == whole;
    };

    int used = 2;
    if (HideDirection == THideDirection::hdLeftToRight) {
        for (int index = 0; index < count; ++index)
            used += captions_[index].Visible ? widthOf(index) : 0;
        used += widthOf(-1);
        // Pieces give way from the start, each with those glued after it, and no further than the last one.
        int first = 0;
        while (used > room && first < count) {
            bool glued = true;
            while (glued && first < count) {
                used -= captions_[first].Visible ? widthOf(first) : 0;
                glued = captions_[first].GlueNext;
                ++first;
            }
        }
        for (int index = first; index < count; ++index) {
            if (captions_[index].Visible)
                draw(index, false, false, -1);
        }
        draw(-1, true, false, -1);
        return segments;
    }

    int counted = 0;
    while (counted < count && used < room) {
        bool glued = true;
        while (glued && counted < count) {
            used += captions_[counted].Visible ? widthOf(counted) : 0;
            glued = captions_[counted].GlueNext;
            ++counted;
        }
    }
    bool goOn = true;
    bool afterGlued = true;
    for (int index = 0; index < counted && goOn; ++index) {
        const TExtCaption& piece = captions_[index];
        if (!piece.Visible || piece.Caption.isEmpty())
            continue;
        const bool whole = draw(index, index == 0 || afterGlued, piece.GlueNext, index - 1);
        goOn = whole && (piece.GlueNext || left < room);
        afterGlued = piece.GlueNext;
    }
    if (goOn && left < room)
        draw(-1, false, false, -1);
    return segments;
}

} // namespace controls
