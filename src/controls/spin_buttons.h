// The buttons of the spin edits: a tool button that repeats while it is held, a pair of them as one control, and a
// square button split along its diagonal into an up half and a down half.
#pragma once

#include "platform/timer.h"

#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace controls {

/// A tool button whose click repeats while it is held: first after 400 ms, then every 100 ms, and once more on a
/// release inside. With StepsOnPress the press itself clicks and the release does not.
class TTimerSpeedButton : public QToolButton {
public:
    explicit TTimerSpeedButton(QWidget* parent = nullptr);

    bool RepeatEnabled() const { return repeatEnabled_; }
    void SetRepeatEnabled(bool enabled) { repeatEnabled_ = enabled; }
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool show);
    bool StepsOnPress = false;

    std::function<void()> OnClick;
    /// Runs OnClick; what it throws stops the repeating and goes on.
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Repeat();

    bool repeatEnabled_ = false;
    bool showFocusRect_ = false;
    platform::Timer repeat_;
};

/// Two repeating halves, up and down, one above the other or side by side. The halves click on release.
class TSpinButtonNew : public QWidget {
public:
    explicit TSpinButtonNew(QWidget* parent = nullptr);

    TTimerSpeedButton* UpButton() const { return up_; }
    TTimerSpeedButton* DownButton() const { return down_; }

    /// A glyph holds two images side by side, normal and disabled. None draws the style's arrow.
    void SetUpGlyph(const QPixmap& glyph) { SetGlyph(*up_, glyph, Qt::UpArrow); }
    void SetDownGlyph(const QPixmap& glyph) { SetGlyph(*down_, glyph, Qt::DownArrow); }
    bool UpButtonEnabled() const { return up_->isEnabled(); }
    void SetUpButtonEnabled(bool enabled) { up_->setEnabled(enabled); }
    bool DownButtonEnabled() const { return down_->isEnabled(); }
    void SetDownButtonEnabled(bool enabled) { down_->setEnabled(enabled); }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool vertical);
    /// Takes the focus when a half is pressed.
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control) { focusControl_ = control; }

    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

    QSize sizeHint() const override { return {20, 25}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static void SetGlyph(TTimerSpeedButton& half, const QPixmap& glyph, Qt::ArrowType arrow);
    TTimerSpeedButton* CreateHalf(Qt::ArrowType arrow);
    void FocusButton(TTimerSpeedButton* half);
    void HalfPressed(TTimerSpeedButton* half);
    void FitButtons();

    TTimerSpeedButton* up_;
    TTimerSpeedButton* down_;
    TTimerSpeedButton* focused_;
    bool vertical_ = true;
    QPointer<QWidget> focusControl_;
};

/// A square button split along the diagonal from bottom left to top right: the top-left half steps up, the other one
/// down. The press steps at once, and holding it steps again after 400 ms and then every 100 ms; a release, wherever
/// it is, ends the press and does not step.
class TExtSpinButton : public QWidget {
public:
    enum class Half { None, Top, Bottom };

    explicit TExtSpinButton(QWidget* parent = nullptr);

    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control) { focusControl_ = control; }
    Half Pressed() const { return pressed_; }
    /// Which half a point of the button lies in.
    Half HalfAt(QPoint point) const;

    std::function<void()> OnTopClick;
    std::function<void()> OnBottomClick;

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ClickHalf(Half half);
    void Repeat();
    void EndPress();

    Half pressed_ = Half::None;
    Half first_ = Half::None;
    bool dragging_ = false;
    platform::Timer repeat_;
    QPointer<QWidget> focusControl_;
};

} // namespace controls
