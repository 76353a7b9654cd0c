// One-line numeric edits with a spin control at the right edge. Unlike Qt's spin boxes they let the user type any
// text, clamp it only on leaving (and on Enter), and take equal bounds to mean no range at all.
#pragma once

#include "controls/spin_buttons.h"

#include <QLineEdit>

#include <functional>

namespace controls {

/// What the two spin edits share: which keys pass, what paste and cut may do, where the buttons go.
class TSpinEditBase : public QLineEdit {
public:
    explicit TSpinEditBase(QWidget* parent = nullptr);
    ~TSpinEditBase() override;

    /// Off, the user may not type, paste or cut; the buttons and arrow keys still step.
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool enabled) { editorEnabled_ = enabled; }
    bool AutoSelect = true;

    /// Every change of the text, typed or written, except those inside a step.
    std::function<void()> OnChange;

    virtual bool AcceptsChar(QChar key) const = 0;
    virtual void StepUp() = 0;
    virtual void StepDown() = 0;

protected:
    /// Writes the value back when it is out of range.
    virtual void ClampText() = 0;
    /// The spin control, which the base places at the right edge inside the frame.
    void SetButtons(QWidget* buttons);
    QWidget* Buttons() const { return buttons_; }
    bool CanEditText() const { return editorEnabled_ && !isReadOnly(); }
    /// Refuses a step of a read-only edit with a beep.
    bool MayStep() const;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    /// The arrow keys step before the key's own handling in one edit and after it in the other.
    bool stepsBeforeKey_ = true;
    bool arrowKeys_ = true;
    bool changing_ = false;

private:
    void PlaceButtons();

    bool editorEnabled_ = true;
    QWidget* buttons_ = nullptr;
};

/// An integer edit with two halves that click on release. It starts disabled, as its forms expect.
class TSpinEditNew : public TSpinEditBase {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)

public:
    explicit TSpinEditNew(QWidget* parent = nullptr);

    int MinValue() const { return minValue_; }
    void SetMinValue(int value) { minValue_ = value; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value) { maxValue_ = value; }
    int Increment() const { return increment_; }
    void SetIncrement(int increment) { increment_ = increment; }

    /// Text that is no integer reads as MinValue.
    int Value() const;
    void SetValue(int value);
    int ClampValue(int value) const;
    /// The edit, its buttons and both halves.
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    TSpinButtonNew* SpinButton() const { return button_; }
    void SetGlyphUp(const QPixmap& glyph) { button_->SetUpGlyph(glyph); }
    void SetGlyphDown(const QPixmap& glyph) { button_->SetDownGlyph(glyph); }

    bool AcceptsChar(QChar key) const override;
    /// Raises "Integer overflow" when the step leaves the 32-bit range; the value stays.
    void StepUp() override { Step(increment_); }
    void StepDown() override { Step(-static_cast<long long>(increment_)); }

protected:
    void ClampText() override;

private:
    void Step(long long by);

    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
    TSpinButtonNew* button_;
};

/// A number shown as an integer, a fixed-point number or hexadecimal, with a diagonal button or an up-down pair.
class TExtSpinEdit : public TSpinEditBase {
    Q_OBJECT
    // Its forms keep whole numbers.
    Q_PROPERTY(int Value READ IntegerValue WRITE SetIntegerValue)

public:
    enum TValueType { vtInteger, vtFloat, vtHex };
    enum TSpinButtonKind { bkStandard, bkDiagonal };

    explicit TExtSpinEdit(QWidget* parent = nullptr);

    TValueType ValueType() const { return valueType_; }
    void SetValueType(TValueType type);
    int Decimal() const { return decimal_; }
    void SetDecimal(int decimal);
    double Increment() const { return increment_; }
    void SetIncrement(double increment) { increment_ = increment; }
    double MinValue() const { return minValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }
    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool on) { arrowKeys_ = on; }
    TSpinButtonKind ButtonKind() const { return buttonKind_; }
    void SetButtonKind(TSpinButtonKind kind);
    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment alignment) { setAlignment(alignment); }

    /// Text that does not convert reads as MinValue, whole for the integer types.
    double Value() const;
    void SetValue(double value);
    double ClampValue(double value) const;
    int IntegerValue() const;
    void SetIntegerValue(int value) { SetValue(value); }

    /// After each step, whether or not the value changed.
    std::function<void()> OnTopClick;
    std::function<void()> OnBottomClick;

    bool AcceptsChar(QChar key) const override;
    void StepUp() override { Step(increment_, OnTopClick); }
    void StepDown() override { Step(-increment_, OnBottomClick); }

protected:
    void ClampText() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Step(double by, const std::function<void()>& after);
    void BuildButton();

    TValueType valueType_ = vtInteger;
    int decimal_ = 2;
    double increment_ = 1;
    double minValue_ = 0;
    double maxValue_ = 0;
    TSpinButtonKind buttonKind_ = bkDiagonal;
};

/// Gives Enabled and a background colour in one go: the colour for the state that the control takes.
void EnableControl(QWidget* control, bool enabled, const QColor& enabledColor, const QColor& disabledColor);

} // namespace controls
