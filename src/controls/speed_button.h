// A tool button with up to five glyph states, a grey look for flat buttons that the mouse is not over, groups in which
// all buttons may be up, aligned and wrapped captions, a drop-down menu and click repeat.
#pragma once

#include "platform/timer.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <functional>

namespace controls {

enum class TExtGlyphState { gsUp, gsDisabled, gsDown, gsExclusive, gsInactive };
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class TExtDropDownMenuPos { dmpBottom, dmpRight };

class TExtSpeedButton : public QToolButton {
public:
    explicit TExtSpeedButton(QWidget* parent = nullptr);

    /// Left, right or centred.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);

    /// Buttons of one parent with the same GroupIndex are down one at a time; 0 is no group, and never down.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    /// Lets a click raise the group's down button, so that all are up. The whole group follows the last setting.
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow);
    bool Down() const { return isChecked(); }
    /// Does nothing to the down button of a group that must keep one down.
    void SetDown(bool down);

    bool AllowTimer() const { return allowTimer_; }
    void SetAllowTimer(bool allow);
    int InitPause = 500;
    int RepeatInterval = 100;

    QMenu* DropDownMenu() const { return menu_; }
    void SetDropDownMenu(QMenu* menu);
    TExtDropDownMenuPos MenuPosition = TExtDropDownMenuPos::dmpBottom;
    bool MarkDropDown() const { return markDropDown_; }
    void SetMarkDropDown(bool mark);

    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }
    /// Draws no face of its own: what lies behind shows through.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool GrayedInactive() const { return grayedInactive_; }
    void SetGrayedInactive(bool grayed);

    /// Up to five images side by side, in the order of TExtGlyphState; the missing ones are derived. The colour of the
    /// bottom-left pixel is transparent.
    const QPixmap& Glyph() const
    {
        DrawPendingGlyph();
        return glyph_;
    }
    void SetGlyph(const QPixmap& glyph);
    /// The glyph drawn from an icon at `size`: its normal and its disabled image, at the button's pixel density.
    /// A drawn icon takes its strokes from the palette, so they are drawn again when the palette changes.
    void SetGlyphIcon(const QIcon& icon, QSize size);
    int NumGlyphs() const { return numGlyphs_; }
    /// Taken as 1 to 5.
    void SetNumGlyphs(int count);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    /// -1 centres.
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    /// -1 spreads glyph and caption evenly.
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);

    /// Ends the window's dialog with this result when the button is clicked; 0 leaves it open.
    int ModalResult = 0;
    /// For the form's own use, such as telling which of several buttons a shared handler serves.
    int Tag = 0;

    /// The action that a click carries out when there is no OnClick. The button takes its caption, hint, state and
    /// visibility, and its icon when the button has no glyph; a checkable action sets Down in a group.
    QAction* Action() const { return action_; }
    void SetAction(QAction* action);

    std::function<void()> OnClick;
    /// Only for a button that is down.
    std::function<void()> OnDblClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    /// The image of a state, built on first use and kept in the pixmap cache.
    QPixmap StateGlyph(TExtGlyphState state) const;
    /// The look of the moment.
    TExtGlyphState GlyphState() const;
    bool MouseInControl() const { return mouseInControl_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override;

private:
    struct Placed {
        QRect glyph;
        QRect caption;
        QString text;
    };
    Placed CalcLayout(const QRect& client, bool popupMark) const;
    QSize GlyphSize() const;
    void UpdateExclusive();
    void Clicked();
    void Repeat();
    void SetMouseInControl(bool inside);
    QPoint DropDownMenuPos() const;
    /// At the first, only what the button still has at its default is taken.
    void ActionChange(bool checkDefaults);
    /// A grouped button's checkable action shows whether it is down.
    void CheckAction();
    /// The icon's glyph is drawn again when it is next shown or asked for.
    void DrawIconGlyph();
    /// Draws the icon's glyph where it waits to be drawn: a window of many buttons shows before their icons are drawn.
    void DrawPendingGlyph() const;
    void TakeGlyph(const QPixmap& glyph);

    Qt::Alignment alignment_ = Qt::AlignHCenter;
    bool wordWrap_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool allowTimer_ = false;
    QPointer<QMenu> menu_;
    bool markDropDown_ = true;
    bool transparent_ = false;
    bool grayedInactive_ = true;
    mutable QPixmap glyph_;
    QIcon icon_;
    QSize iconSize_;
    mutable int numGlyphs_ = 1;
    /// The glyph of icon_ is still to be drawn.
    mutable bool glyphPending_ = false;
    TButtonLayout layout_ = TButtonLayout::blGlyphTop;
    int margin_ = -1;
    int spacing_ = 1;
    bool mouseInControl_ = false;
    bool menuTracking_ = false;
    platform::Timer repeat_;
    QPointer<QAction> action_;
    QMetaObject::Connection actionChanged_;
};

} // namespace controls
