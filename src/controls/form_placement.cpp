#include "controls/form_placement.h"

#include "controls/control_utils.h"

#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <typeinfo>
#include <utility>

namespace controls {

namespace {

/// Windows have neither of these here, but the keys are kept for the files that hold them.
constexpr std::string_view FlagsValue = "0";
constexpr std::string_view MinMaxPosValue = "-1,-1,-1,-1";

std::string ScreenSuffix()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize size = screen->size() * screen->devicePixelRatio();
    return "(" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ")";
}

int PixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? platform::Round(screen->logicalDotsPerInch() * screen->devicePixelRatio()) : 96;
}

/// Words separated by blanks and commas, each read as a number; a missing or bad one takes its fallback.
std::array<int, 4> ReadNumbers(std::string_view text, std::array<int, 4> numbers)
{
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        if (const auto number = platform::ParseInt(DelimitedWord(static_cast<int>(index) + 1, text, " ,")))
            numbers[index] = *number;
    }
    return numbers;
}

std::string FormatNumbers(int a, int b, int c, int d)
{
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
}

/// What follows the key's "=", as it stands.
std::optional<std::string> RawValue(const platform::ProfileText& text, std::string_view section, std::string_view key)
{
    if (const auto* found = text.Find(section)) {
        for (const std::string& line : found->lines) {
            if (line.size() > key.size() && line[key.size()] == '=' &&
                platform::SameProfileKey(key, std::string_view(line).substr(0, key.size())))
                return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

bool IsQuoted(std::string_view value)
{
    return value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'');
}

QPointer<QWidget>& ChosenMainForm()
{
    static QPointer<QWidget> form;
    return form;
}

/// The windows that went down with the main window, to come back with it.
std::vector<QPointer<QWidget>>& Followers()
{
    static std::vector<QPointer<QWidget>> followers;
    return followers;
}

bool IsOwnWindow(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

/// After the main window's state changed: the others go down with it and come back with it.
void FollowMainForm(QWidget& form)
{
    static bool inside = false;
    if (inside || &form != MainForm())
        return;
    inside = true;
    if (form.isMinimized()) {
        MinimizeApplication();
    } else {
        for (const QPointer<QWidget>& follower : std::exchange(Followers(), {})) {
            if (follower && follower->isMinimized())
                follower->setWindowState(follower->windowState() & ~Qt::WindowMinimized);
        }
    }
    inside = false;
}

} // namespace

QWidget* MainForm()
{
    if (ChosenMainForm())
        return ChosenMainForm();
    QWidget* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget)) {
            if (found)
                return nullptr;
            found = widget;
        }
    }
    return found;
}

void SetMainForm(QWidget* form)
{
    ChosenMainForm() = form;
}

void MinimizeApplication()
{
    QWidget* main = MainForm();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!IsOwnWindow(*widget) || !widget->isVisible() || widget->isMinimized())
            continue;
        if (widget != main)
            Followers().emplace_back(widget);
        widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
    }
}

bool IsApplicationMinimized()
{
    const QWidget* main = MainForm();
    return main && main->isMinimized();
}

QRect ClampToScreen(const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return {};
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (const QRect area = screen->availableGeometry(); area.width() > 0 && area.height() > 0)
            areas.push_back(area);
    }
    if (areas.empty())
        return rect;
    const auto overlap = [&](const QRect& area) {
        const QRect common = area.intersected(rect);
        return common.isEmpty() ? 0LL : static_cast<long long>(common.width()) * common.height();
    };
    const QRect area = *std::ranges::max_element(areas, {}, overlap);
    QRect placed(rect.topLeft(), rect.size().boundedTo(area.size()));
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - placed.height() + 1));
    return placed;
}

std::optional<QMargins> KnownFrame(const QWidget& window)
{
    // Not the widget's frame geometry: that is a copy, renewed only when the window is moved or resized, and one taken
    // while the window manager is still building the frame is nonsense (an empty frame) that can stay for good.
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return std::nullopt;
    return frame;
}

void CentreOnOwner(QWidget& window)
{
    QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : MainForm();
    if (owner == &window || (owner && !owner->isVisible()))
        owner = nullptr;
    QRect around = owner ? owner->geometry().marginsAdded(KnownFrame(*owner).value_or(QMargins())) : QRect();
    if (around.isEmpty()) {
        const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        around = screen->availableGeometry();
    }
    QRect placed(QPoint(), window.size());
    placed.moveCenter(around.center());
    placed = ClampToScreen(placed);
    if (placed.isValid())
        window.setGeometry(placed);
}

TFormPlacement::TFormPlacement(QWidget* form)
    : form_(form), options_(form && form->isWindow() ? fpState | fpPosition : 0)
{
    hook_.BeforeMessage = [this](QEvent& event) { return BeforeEvent(event); };
    hook_.AfterMessage = [this](QEvent& event) { return AfterEvent(event); };
    hook_.AfterEvents = {QEvent::Close};
    if (form) {
        hadMaximizeButton_ = form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
        hook_.SetWinControl(form);
    }
}

TFormPlacement::~TFormPlacement()
{
    SaveOnDestruction();
}

void TFormPlacement::SaveOnDestruction()
{
    if (form_ && active_ && !saved_) {
        destroying_ = true;
        platform::Guarded([&] { SavePlacement(); });
        saved_ = true;
    }
}

std::string TFormPlacement::IniFileName() const
{
    if (!iniFileName_.empty())
        return iniFileName_;
    const std::string program = platform::ExtractFileName(platform::ProgramPath());
    if (useRegistry_)
        return "Software\\" + platform::ChangeFileExt(program, "");
    return platform::ChangeFileExt(program, ".INI");
}

platform::ProfileFile TFormPlacement::Store() const
{
    return useRegistry_ ? platform::Registry() : platform::ProfileFile(IniFileName());
}

std::string TFormPlacement::StoreSection() const
{
    return useRegistry_ ? IniFileName() + "\\" + IniSection() : IniSection();
}

std::string TFormPlacement::IniSection() const
{
    if (!iniSection_.empty() || !form_)
        return iniSection_;
    // The C++ class, which a form's meta-object names only when the class declares one of its own.
    std::string name = form_->metaObject()->className();
    const QWidget& form = *form_;
    if (int status = 0; char* demangled = abi::__cxa_demangle(typeid(form).name(), nullptr, nullptr, &status)) {
        name = demangled;
        std::free(demangled);
    }
    if (const std::size_t colons = name.rfind("::"); colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

bool TFormPlacement::BeforeEvent(QEvent& event)
{
    if (event.type() == QEvent::Show && !event.spontaneous() && active_)
        platform::Guarded([&] { RestorePlacement(); });
    // The window manager tells the frame without moving the window: the first repaint after it has framed it knows.
    if (clampFramed_ && form_ && form_->isVisible() &&
        (event.type() == QEvent::Move || event.type() == QEvent::Resize || event.type() == QEvent::UpdateRequest))
        ClampFramed();
    if (event.type() == QEvent::WindowStateChange && form_) {
        if (minMaxInfo_.MaxSizeWidth > 0 || minMaxInfo_.MaxSizeHeight > 0)
            ApplySizeLimits();
        FollowMainForm(*form_);
    }
    return false;
}

bool TFormPlacement::AfterEvent(QEvent& event)
{
    // After the form's own handling, which may have refused to close.
    if (event.type() == QEvent::Close && event.isAccepted() && active_)
        platform::Guarded([&] { SavePlacement(); });
    return false;
}

std::string TFormPlacement::ReadString(std::string_view key, std::string_view fallback) const
{
    const std::string section = StoreSection();
    const auto read = [&](const platform::ProfileText& text) {
        return (useRegistry_ ? RawValue(text, section, key) : text.Value(section, key)).value_or(std::string(fallback));
    };
    return open_ ? read(*open_) : read(Store().Read());
}

void TFormPlacement::WriteString(std::string_view key, std::string_view value)
{
    // The profile functions take one pair of quotes off; the registry keeps the value as it is.
    const std::string stored = !useRegistry_ && IsQuoted(value) ? "\"" + std::string(value) + "\"" : std::string(value);
    const std::string section = StoreSection();
    if (open_)
        open_->SetValue(section, key, stored);
    else
        Store().Update([&](platform::ProfileText& text) { text.SetValue(section, key, stored); });
}

int TFormPlacement::ReadInteger(std::string_view key, int fallback) const
{
    return platform::ParseInt(ReadString(key, {})).value_or(fallback);
}

void TFormPlacement::WriteInteger(std::string_view key, int value)
{
    WriteString(key, std::to_string(value));
}

void TFormPlacement::SavePlacement()
{
    if (!form_ || (active_ && !restored_))
        return;
    Store().Update([&](platform::ProfileText& text) {
        open_ = &text;
        platform::WithCleanUp(
            [&] {
                WriteInteger("FormVersion", version_);
                SavePlacementKeys();
                if (OnSavePlacement)
                    OnSavePlacement();
            },
            [&] { open_ = nullptr; });
    });
    saved_ = true;
}

void TFormPlacement::SavePlacementKeys()
{
    const Qt::WindowStates state = form_->windowState();
    const int showCommand = state.testFlag(Qt::WindowMinimized) ? 2 : state.testFlag(Qt::WindowMaximized) ? 3 : 1;
    QRect normal = form_->geometry();
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (const QRect restored = form_->normalGeometry(); restored.isValid())
            normal = restored;
    }
    const std::string suffix = ScreenSuffix();
    const std::string position =
        FormatNumbers(normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height());
    WriteString("Flags", FlagsValue);
    WriteInteger("ShowCmd", showCommand);
    WriteInteger("PixelsPerInch", PixelsPerInch());
    WriteString("MinMaxPos" + suffix, MinMaxPosValue);
    WriteString("MinMaxPos", MinMaxPosValue);
    WriteString("NormPos" + suffix, position);
    WriteString("NormPos", position);
    if (options_ & fpActiveControl) {
        const QWidget* focused = form_->focusWidget();
        if (focused && focused != form_ && form_->isAncestorOf(focused))
            WriteString("ActiveControl", platform::ToUtf8(focused->objectName()));
    }
    WriteString("Visible", destroying_ ? "1" : "0");
}

void TFormPlacement::RestorePlacement()
{
    if (!form_)
        return;
    saved_ = false;
    platform::ProfileText text = Store().Read();
    open_ = &text;
    platform::WithCleanUp(
        [&] {
            if (ReadInteger("FormVersion", 0) >= version_) {
                RestorePlacementKeys();
                restored_ = true;
                if (OnRestorePlacement)
                    OnRestorePlacement();
                if (options_ & fpActiveControl) {
                    const std::string name = ReadString("ActiveControl", {});
                    auto* control = name.empty() ? nullptr : form_->findChild<QWidget*>(platform::FromUtf8(name));
                    if (control && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
                        control->setFocus();
                }
            }
        },
        [&] {
            restored_ = true;
            open_ = nullptr;
        });
    ApplySizeLimits();
    // Nothing stored and no place given by the program: the first time, the window opens where its user looks.
    if (!placedOnce_ && form_->isWindow() && !form_->testAttribute(Qt::WA_Moved))
        CentreOnOwner(*form_);
    placedOnce_ = true;
    clampFramed_ = form_->isWindow() && !KnownFrame(*form_);
}

void TFormPlacement::ClampFramed()
{
    if (form_->isMaximized() || form_->isFullScreen())
        return;
    const std::optional<QMargins> frame = KnownFrame(*form_);
    if (!frame)
        return;
    clampFramed_ = false;
    const QRect outer = form_->geometry().marginsAdded(*frame);
    if (const QRect clamped = ClampToScreen(outer); clamped.isValid() && clamped != outer)
        form_->setGeometry(clamped.marginsRemoved(*frame));
}

void TFormPlacement::RestorePlacementKeys()
{
    if (options_ & fpPosition) {
        const std::string suffix = ScreenSuffix();
        std::string position = ReadString("NormPos" + suffix, {});
        if (position.empty())
            position = ReadString("NormPos", {});
        const int pixelsPerInch = ReadInteger("PixelsPerInch", PixelsPerInch());
        if (!position.empty() && pixelsPerInch == PixelsPerInch()) {
            const QRect now = form_->geometry();
            const auto [left, top, right, bottom] =
                ReadNumbers(position, {now.left(), now.top(), now.left() + now.width(), now.top() + now.height()});
            QRect stored(left, top, right - left, bottom - top);
            const bool sizeable = !preventResize_ && form_->minimumSize() != form_->maximumSize();
            if (!sizeable)
                stored.setSize(now.size());
            if (left < right) {
                if (const QRect placed = ClampToScreen(stored); placed.isValid()) {
                    form_->setGeometry(placed);
                    // A window shown again gets a new native window, which the widget's unchanged geometry does
                    // not reach: without a position of its own, the window manager would place it as a new one.
                    if (QWindow* window = form_->windowHandle())
                        window->setGeometry(placed);
                }
            }
        }
    }
    if (options_ & fpState) {
        const int showCommand = ReadInteger("ShowCmd", 1);
        Qt::WindowStates state = form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        const bool minimized = showCommand == 2 || showCommand == 6 || showCommand == 7;
        if (minimized && form_ == MainForm())
            // The program goes down as a whole, once its windows are up.
            QTimer::singleShot(0, form_, [] { MinimizeApplication(); });
        else if (minimized)
            state |= Qt::WindowMinimized;
        else if (showCommand == 3)
            state |= Qt::WindowMaximized;
        form_->setWindowState(state);
    }
    form_->update();
}

void TFormPlacement::SetPreventResize(bool prevent)
{
    if (prevent == preventResize_)
        return;
    preventResize_ = prevent;
    ApplySizeLimits();
    if (!form_ || !form_->isWindow())
        return;
    const bool maximizeButton = !prevent && hadMaximizeButton_ && form_->windowType() != Qt::Dialog;
    if (form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint) != maximizeButton) {
        // Qt hides a window whose flags change.
        const bool visible = form_->isVisible();
        const bool wasActive = active_;
        active_ = false;
        form_->setWindowFlag(Qt::WindowMaximizeButtonHint, maximizeButton);
        if (visible)
            form_->show();
        active_ = wasActive;
    }
}

void TFormPlacement::SetMinMaxInfo(const TWinMinMaxInfo& info)
{
    if (info == minMaxInfo_)
        return;
    minMaxInfo_ = info;
    ApplySizeLimits();
}

void TFormPlacement::ApplySizeLimits()
{
    if (!form_)
        return;
    if (preventResize_) {
        form_->setFixedSize(form_->size());
        return;
    }
    const TWinMinMaxInfo& info = minMaxInfo_;
    form_->setMinimumSize(info.MinTrackWidth, info.MinTrackHeight);
    // The window manager sizes a maximised window itself, within the largest size it is given.
    const bool maximized = form_->isMaximized();
    const auto largest = [&](int track, int whenMaximized) {
        const int limit = track > 0 ? track : QWIDGETSIZE_MAX;
        return maximized && whenMaximized > 0 ? std::min(limit, whenMaximized) : limit;
    };
    form_->setMaximumSize(largest(info.MaxTrackWidth, info.MaxSizeWidth),
                          largest(info.MaxTrackHeight, info.MaxSizeHeight));
}

// Stored properties.

namespace {

enum class Kind { None, Text, Integer, Flag, Enumeration, Number, Single, Character };

Kind KindOf(const QMetaProperty& property)
{
    if (property.isEnumType())
        return Kind::Enumeration;
    switch (property.metaType().id()) {
    case QMetaType::QString: return Kind::Text;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return Kind::Integer;
    case QMetaType::Bool: return Kind::Flag;
    case QMetaType::Double: return Kind::Number;
    case QMetaType::Float: return Kind::Single;
    case QMetaType::QChar:
    case QMetaType::Char: return Kind::Character;
    default: return Kind::None;
    }
}

std::string PropertyText(const QObject& object, const QMetaProperty& property)
{
    const QVariant value = property.read(&object);
    switch (KindOf(property)) {
    case Kind::Text: return platform::ToUtf8(value.toString());
    case Kind::Integer: return std::to_string(value.toLongLong());
    case Kind::Flag: return value.toBool() ? "True" : "False";
    case Kind::Enumeration: {
        const QMetaEnum enumeration = property.enumerator();
        const char* name = enumeration.valueToKey(value.toInt());
        return name ? name : std::to_string(value.toInt());
    }
    case Kind::Number: return platform::FloatToStr(value.toDouble(), 15);
    case Kind::Single: return platform::FloatToStr(value.toFloat(), 7);
    case Kind::Character: return platform::ToUtf8(QString(value.toChar()));
    case Kind::None: break;
    }
    return {};
}

/// Text that does not fit the kind leaves the value as it is, except that a bad integer is 0.
void SetPropertyText(QObject& object, const QMetaProperty& property, const std::string& text)
{
    switch (KindOf(property)) {
    case Kind::Text: property.write(&object, platform::FromUtf8(text)); break;
    case Kind::Integer: property.write(&object, QVariant::fromValue(platform::ParseInt64(text).value_or(0))); break;
    case Kind::Flag:
        if (platform::SameText(text, "True") || platform::SameText(text, "False"))
            property.write(&object, platform::SameText(text, "True"));
        break;
    case Kind::Enumeration: {
        const QMetaEnum enumeration = property.enumerator();
        for (int index = 0; index < enumeration.keyCount(); ++index) {
            if (platform::SameText(text, enumeration.key(index))) {
                property.write(&object, enumeration.value(index));
                break;
            }
        }
        break;
    }
    case Kind::Number:
    case Kind::Single:
        if (const auto number = platform::ParseFloat(text))
            property.write(&object, *number);
        break;
    case Kind::Character:
        if (const QString characters = platform::FromUtf8(text); !characters.isEmpty())
            property.write(&object, characters[0]);
        break;
    case Kind::None: break;
    }
}

} // namespace

TFormStorage::~TFormStorage()
{
    SaveOnDestruction();
}

std::vector<TFormStorage::Stored> TFormStorage::Resolve()
{
    std::vector<Stored> stored;
    std::vector<std::string> kept;
    for (const std::string& line : storedProps_) {
        const std::size_t dot = line.find('.');
        if (dot == std::string::npos)
            continue;
        const std::string name(platform::Trim(std::string_view(line).substr(0, dot)));
        const std::string propertyName(platform::Trim(std::string_view(line).substr(dot + 1)));
        QObject* object = name.empty() || propertyName.empty() || !Form()
                              ? nullptr
                              : Form()->findChild<QObject*>(platform::FromUtf8(name));
        if (!object)
            continue;
        kept.push_back(line);
        const QMetaObject* meta = object->metaObject();
        for (int index = 0; index < meta->propertyCount(); ++index) {
            const QMetaProperty property = meta->property(index);
            if (platform::SameText(property.name(), propertyName) && KindOf(property) != Kind::None) {
                std::string key = name + '_';
                key += propertyName;
                stored.push_back({object, std::move(key), property});
                break;
            }
        }
    }
    storedProps_ = std::move(kept);
    return stored;
}

void TFormStorage::SaveProperties()
{
    for (const Stored& stored : Resolve()) {
        const std::string text(platform::Trim(PropertyText(*stored.object, stored.property)));
        if (!text.empty() || KindOf(stored.property) == Kind::Text)
            WriteString(stored.key, text);
    }
}

void TFormStorage::RestoreProperties()
{
    for (const Stored& stored : Resolve()) {
        // One property that fails keeps its value, and the others are still restored.
        try {
            const std::string current = PropertyText(*stored.object, stored.property);
            const std::string text(platform::Trim(ReadString(stored.key, current)));
            SetPropertyText(*stored.object, stored.property, text);
        } catch (...) { // NOLINT(bugprone-empty-catch): the form shows all the same
        }
    }
}

void TFormStorage::SavePlacementKeys()
{
    TFormPlacement::SavePlacementKeys();
    SaveProperties();
    storedValues_.SaveValues(*this);
}

void TFormStorage::RestorePlacementKeys()
{
    TFormPlacement::RestorePlacementKeys();
    try {
        RestoreProperties();
    } catch (...) { // NOLINT(bugprone-empty-catch): stored properties never keep the form from showing
    }
    storedValues_.RestoreValues(*this);
}

// Stored values.

namespace {

std::string ValueText(const QVariant& value)
{
    return platform::ToUtf8(value.toString());
}

} // namespace

void TStoredValue::SetName(std::string name)
{
    if (const TStoredValue* other = owner_->Find(name); other && other != this && !name.empty())
        throw platform::Exception("String list does not allow duplicates");
    name_ = std::move(name);
}

void TStoredValue::Save(TFormPlacement& placement) const
{
    if (name_.empty())
        return;
    QVariant copy = Value;
    if (OnSave)
        OnSave(copy);
    const std::string text = ValueText(copy);
    placement.WriteString(name_, KeyString.empty() ? text : HexXorEncode(KeyString, text));
}

void TStoredValue::Restore(const TFormPlacement& placement)
{
    if (name_.empty())
        return;
    const std::string current = ValueText(Value);
    std::string text = placement.ReadString(name_, KeyString.empty() ? current : HexXorEncode(KeyString, current));
    if (!KeyString.empty())
        text = HexXorDecode(KeyString, text);
    QVariant restored(platform::FromUtf8(text));
    if (OnRestore)
        OnRestore(restored);
    Value = restored;
}

TStoredValue& TStoredValues::Add(std::string name)
{
    auto value = std::unique_ptr<TStoredValue>(new TStoredValue(*this));
    value->SetName(std::move(name));
    return *values_.emplace_back(std::move(value));
}

void TStoredValues::Remove(const TStoredValue& value)
{
    std::erase_if(values_, [&](const std::unique_ptr<TStoredValue>& item) { return item.get() == &value; });
}

TStoredValue* TStoredValues::Find(std::string_view name) const
{
    const auto found = std::ranges::find_if(
        values_, [&](const std::unique_ptr<TStoredValue>& value) { return platform::SameText(value->Name(), name); });
    return found == values_.end() ? nullptr : found->get();
}

void TStoredValues::SaveValues(TFormPlacement& placement) const
{
    for (const auto& value : values_)
        value->Save(placement);
}

void TStoredValues::RestoreValues(const TFormPlacement& placement)
{
    for (const auto& value : values_)
        value->Restore(placement);
}

} // namespace controls
