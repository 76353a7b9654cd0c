// Paints a window's caption bar itself: a colour gradient, the small icon, a list of caption pieces, each with its own
// font and inactive colour, and the caption text, shortened with "..." when the bar is too narrow. The window loses the
// window manager's bar and is moved and sized through the window system; inactive, it gives that bar back.
#pragma once

#include "controls/window_hook.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

namespace controls {

/// One piece of the caption, drawn before the caption text.
struct TExtCaption {
    QString Caption;
    QFont Font;
    bool ParentFont = true; ///< Takes the component's font.
    QColor InactiveColor;   ///< Invalid: the inactive caption text colour.
    bool GlueNext = false;  ///< The next piece goes, and stays, with this one.
    bool Visible = true;
};

enum class THideDirection { hdLeftToRight, hdRightToLeft };

/// A text as the bar draws it: where it starts, in which font and colour.
struct TCaptionSegment {
    QString text;
    int left;
    int width;
    QFont font;
    QColor color;
};

class TExtGradientCaption : public QObject {
public:
    explicit TExtGradientCaption(QWidget* form);
    ~TExtGradientCaption() override;

    QWidget* Form() const { return form_; }
    bool Active() const { return active_ && form_; }
    void SetActive(bool active);
    const std::vector<TExtCaption>& Captions() const { return captions_; }
    void SetCaptions(std::vector<TExtCaption> captions);
    /// The caption text, which is always the window's title too.
    const QString& FormCaption() const { return formCaption_; }
    void SetFormCaption(const QString& caption);
    /// True: the font follows the desktop's title font.
    bool DefaultFont() const { return defaultFont_; }
    void SetDefaultFont(bool system);
    const QFont& Font() const { return font_; }
    void SetFont(const QFont& font);
    QColor FontInactiveColor;
    bool GradientActive = true;
    bool GradientInactive = false;
    int GradientSteps = 64;
    THideDirection HideDirection = THideDirection::hdLeftToRight;
    /// Shown by a right click on the bar.
    QPointer<QMenu> PopupMenu;
    QColor StartColor;

    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;

    /// Whether the bar is drawn in its active colours.
    bool WindowActive() const { return windowActive_; }
    void Redraw();
    /// The bar, while the component is active.
    QWidget* Bar() const;
    /// What the bar's texts would be on `room` pixels.
    std::vector<TCaptionSegment> LayoutCaption(int room) const;

private:
    class CaptionBar;

    bool BeforeEvent(QEvent& event);
    void Attach();
    void Detach();
    void PlaceBar();
    QFont PieceFont(int index) const;
    QColor PieceColor(int index) const;

    QPointer<QWidget> form_;
    TExtWindowHook hook_;
    CaptionBar* bar_ = nullptr;
    bool active_ = true;
    bool attached_ = false;
    bool windowActive_ = false;
    std::vector<TExtCaption> captions_;
    QString formCaption_;
    bool defaultFont_ = true;
    QFont font_;
    QMargins formerMargins_;
};

} // namespace controls
