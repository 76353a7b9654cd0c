#include "controls/spin_edits.h"

#include "controls/hint_window.h"

#include "platform/connect.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

#include <cmath>
#include <limits>

namespace controls {

namespace {

constexpr int SpinButtonWidth = 20;

bool IsIntegerRange(double value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

TSpinEditBase::TSpinEditBase(QWidget* parent) : QLineEdit(parent)
{
    setText(QStringLiteral("0"));
    platform::Connect(this, &QLineEdit::textChanged, this, [this] {
        if (!changing_ && OnChange)
            OnChange();
    });
}

TSpinEditBase::~TSpinEditBase()
{
    // Nothing is told of the text's going.
    changing_ = true;
}

void TSpinEditBase::SetButtons(QWidget* buttons)
{
    delete buttons_;
    buttons_ = buttons;
    if (buttons_) {
        buttons_->setParent(this);
        buttons_->setCursor(Qt::ArrowCursor);
        buttons_->show();
    }
    PlaceButtons();
}

void TSpinEditBase::PlaceButtons()
{
    if (!buttons_)
        return;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int inner = std::max(height() - 2 * frame, 1);
    const bool square = dynamic_cast<TExtSpinButton*>(buttons_) != nullptr;
    const int width = square ? inner : SpinButtonWidth;
    buttons_->setGeometry(this->width() - frame - width, frame, width, inner);
    setTextMargins(0, 0, width, 0);
}

void TSpinEditBase::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButtons();
}

void TSpinEditBase::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        PlaceButtons();
}

bool TSpinEditBase::MayStep() const
{
    if (isReadOnly())
        QApplication::beep();
    return !isReadOnly();
}

void TSpinEditBase::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (CanEditText())
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const bool up = event->key() == Qt::Key_Up;
        if (stepsBeforeKey_) {
            up ? StepUp() : StepDown();
            QLineEdit::keyPressEvent(event);
        } else if (arrowKeys_) {
            up ? StepUp() : StepDown();
        } else {
            QLineEdit::keyPressEvent(event);
            return;
        }
        event->accept();
        return;
    }
    // The keys that type a character; Delete types none, but takes one away.
    const QString text = event->text();
    const bool deletes = event->key() == Qt::Key_Delete;
    if ((!text.isEmpty() && !(event->modifiers() & Qt::ControlModifier)) || deletes) {
        const QChar key = deletes ? QChar(0x7F) : text[0];
        const bool accepted = deletes ? editorEnabled_ : AcceptsChar(key);
        if (!accepted) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEditBase::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TSpinEditBase::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    platform::Guarded([&] { ClampText(); });
}

void TSpinEditBase::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection.
    if (event->button() == Qt::MiddleButton && !CanEditText()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TSpinEditBase::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!CanEditText()) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String("edit-paste") ||
                action->objectName() == QLatin1String("edit-cut"))
                action->setEnabled(false);
        }
    }
    menu->popup(event->globalPos());
}

// The integer edit.

TSpinEditNew::TSpinEditNew(QWidget* parent) : TSpinEditBase(parent), button_(new TSpinButtonNew(this))
{
    button_->SetFocusControl(this);
    button_->OnUpClick = [this] { StepUp(); };
    button_->OnDownClick = [this] { StepDown(); };
    SetButtons(button_);
    SetEnabled(false);
}

int TSpinEditNew::Value() const
{
    return platform::ParseInt(platform::ToUtf8(text())).value_or(minValue_);
}

void TSpinEditNew::SetValue(int value)
{
    setText(QString::number(ClampValue(value)));
}

int TSpinEditNew::ClampValue(int value) const
{
    if (maxValue_ == minValue_)
        return value;
    return value < minValue_ ? minValue_ : value > maxValue_ ? maxValue_ : value;
}

void TSpinEditNew::Step(long long by)
{
    if (!MayStep())
        return;
    const long long next = Value() + by;
    if (!IsIntegerRange(static_cast<double>(next)))
        throw platform::Exception("Integer overflow");
    SetValue(static_cast<int>(next));
}

bool TSpinEditNew::AcceptsChar(QChar key) const
{
    const char16_t c = key.unicode();
    const bool accepted = c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c < 32 && c != '\r');
    if (accepted && !EditorEnabled() && (c >= 32 || c == '\b'))
        return false;
    return accepted;
}

void TSpinEditNew::ClampText()
{
    if (const int value = Value(); ClampValue(value) != value)
        SetValue(value);
}

// The numeric edit.

TExtSpinEdit::TExtSpinEdit(QWidget* parent) : TSpinEditBase(parent)
{
    stepsBeforeKey_ = false;
    BuildButton();
}

void TExtSpinEdit::BuildButton()
{
    if (buttonKind_ == bkDiagonal) {
        auto* button = new TExtSpinButton(this);
        button->SetFocusControl(this);
        button->OnTopClick = [this] { StepUp(); };
        button->OnBottomClick = [this] { StepDown(); };
        SetButtons(button);
    } else {
        auto* upDown = new TSpinButtonNew(this);
        upDown->UpButton()->StepsOnPress = upDown->DownButton()->StepsOnPress = true;
        upDown->SetFocusControl(this);
        upDown->OnUpClick = [this] { StepUp(); };
        upDown->OnDownClick = [this] { StepDown(); };
        SetButtons(upDown);
    }
}

void TExtSpinEdit::SetButtonKind(TSpinButtonKind kind)
{
    if (kind != buttonKind_) {
        buttonKind_ = kind;
        BuildButton();
    }
}

double TExtSpinEdit::Value() const
{
    const std::string text = platform::ToUtf8(this->text());
    switch (valueType_) {
    case vtFloat: return platform::ParseFloat(text).value_or(minValue_);
    case vtHex: return platform::ParseInt("$" + text).value_or(platform::Trunc(minValue_));
    case vtInteger: break;
    }
    return platform::ParseInt(text).value_or(platform::Trunc(minValue_));
}

void TExtSpinEdit::SetValue(double value)
{
    const double clamped = ClampValue(value);
    switch (valueType_) {
    case vtFloat: setText(platform::FromUtf8(platform::FormatFixed(clamped, decimal_))); return;
    case vtHex:
        setText(platform::FromUtf8(platform::IntToHex(static_cast<std::uint64_t>(platform::Round64(clamped)), 1)));
        return;
    case vtInteger: break;
    }
    setText(QString::number(platform::Round64(clamped)));
}

double TExtSpinEdit::ClampValue(double value) const
{
    if (maxValue_ == minValue_)
        return value;
    return value < minValue_ ? minValue_ : value > maxValue_ ? maxValue_ : value;
}

int TExtSpinEdit::IntegerValue() const
{
    return platform::Round(Value());
}

void TExtSpinEdit::SetValueType(TValueType type)
{
    if (type == valueType_)
        return;
    valueType_ = type;
    SetValue(Value());
    if (type != vtFloat) {
        increment_ = std::round(increment_);
        if (increment_ == 0)
            increment_ = 1;
    }
}

void TExtSpinEdit::SetDecimal(int decimal)
{
    if (decimal != decimal_) {
        decimal_ = decimal;
        SetValue(Value());
    }
}

void TExtSpinEdit::Step(double by, const std::function<void()>& after)
{
    if (!MayStep())
        return;
    const double next = ClampValue(Value() + by);
    // A whole number beyond 32 bits would read back as MinValue.
    if (valueType_ != vtFloat && !IsIntegerRange(platform::Round64(next) * 1.0)) {
        QApplication::beep();
        return;
    }
    const QString before = text();
    changing_ = true;
    platform::WithCleanUp([&] { SetValue(next); }, [&] { changing_ = false; });
    if (text().compare(before, Qt::CaseInsensitive) != 0) {
        setModified(true);
        if (OnChange)
            OnChange();
    }
    if (after)
        after();
}

bool TExtSpinEdit::AcceptsChar(QChar key) const
{
    const char16_t c = key.unicode();
    bool accepted = c == '+' || c == '-' || (c >= '0' && c <= '9') || c < 32;
    if (valueType_ == vtFloat) {
        accepted = accepted || (c == '.' && !text().contains('.')) ||
                   ((c == 'e' || c == 'E') && !text().contains('E', Qt::CaseInsensitive));
    } else if (valueType_ == vtHex) {
        accepted = accepted || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    }
    if (accepted && !EditorEnabled() && (c >= 32 || c == '\b' || c == '.'))
        return false;
    return accepted;
}

void TExtSpinEdit::ClampText()
{
    if (const double value = Value(); ClampValue(value) != value)
        SetValue(value);
}

void TExtSpinEdit::keyPressEvent(QKeyEvent* event)
{
    // The form's default button acts on what the edit shows, so the value is in range before it is handed on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ClampText();
    TSpinEditBase::keyPressEvent(event);
}

void EnableControl(QWidget* control, bool enabled, const QColor& enabledColor, const QColor& disabledColor)
{
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    const QColor& color = enabled ? enabledColor : disabledColor;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, color);
        palette.setColor(group, QPalette::Window, color);
    }
    control->setPalette(palette);
}

// A program that enables its controls through EnableControl shows its hints through the hint window from the start:
// the two are one piece, so nothing else has to remember to install it.
Q_COREAPP_STARTUP_FUNCTION(InstallHintWindow)

} // namespace controls
