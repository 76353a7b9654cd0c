// Makes a window remember where it was: shown, it takes its position, size and state from a section of a settings
// file; closed, it writes them back. TFormStorage also keeps chosen properties of the window's controls there.
#pragma once

#include "controls/window_hook.h"

#include "platform/profile.h"

#include <QMargins>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace controls {

enum PlacementOption { fpState = 1, fpPosition = 2, fpActiveControl = 4 };
using TPlacementOptions = int;

/// Limits of the window's size; 0 leaves a limit alone. The maximised size is the largest one while the window is
/// maximised; where a maximised window goes is the window manager's alone, so the maximised position is only kept.
struct TWinMinMaxInfo {
    int MaxPosLeft = 0;
    int MaxPosTop = 0;
    int MaxSizeHeight = 0;
    int MaxSizeWidth = 0;
    int MaxTrackHeight = 0;
    int MaxTrackWidth = 0;
    int MinTrackHeight = 0;
    int MinTrackWidth = 0;

    bool IsSet() const { return *this != TWinMinMaxInfo(); }
    bool operator==(const TWinMinMaxInfo&) const = default;
};

/// The program's main window: the one set, else its only top-level QMainWindow, else none. Minimising it minimises
/// every window of the program, and restoring it brings them back.
QWidget* MainForm();
void SetMainForm(QWidget* form);
/// Minimises every visible window of the program.
void MinimizeApplication();
/// True when the main window is minimised, and with it the program.
bool IsApplicationMinimized();

/// Where registry keys are kept. There is one registry for the user, so every root names the same keys.
enum class TPlacementRegRoot { prCurrentUser, prLocalMachine, prCurrentConfig, prClassesRoot, prUsers, prDynData };

/// The rectangle shrunk to the available area of the screen that holds most of it (the first one when none does) and
/// moved wholly onto it, so that a place stored at another scale or on a bigger screen neither opens off the screen
/// nor larger than it. A rectangle without width or height gives an empty one: there is nothing to restore.
QRect ClampToScreen(const QRect& rect);

/// The frame that the window manager has put around the window, as its native window knows it now: none while the
/// window is not yet framed, or when it is framed without borders.
std::optional<QMargins> KnownFrame(const QWidget& window);

/// Moves a window that is about to be shown for the first time to the middle of its owner: the window of its parent,
/// else the program's main window when that is shown; a window without either goes to the middle of its screen. The
/// result is clamped to the screen.
void CentreOnOwner(QWidget& window);

class TFormPlacement : public QObject {
public:
    /// Keep it as a member of the form's class: freed before the form's controls, it can still read them.
    explicit TFormPlacement(QWidget* form);
    ~TFormPlacement() override;

    QWidget* Form() const { return form_; }

    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    /// Empty: the program's name with ".INI", in the current folder; with UseRegistry the key "Software\" and the
    /// program's name.
    std::string IniFileName() const;
    void SetIniFileName(std::string name) { iniFileName_ = std::move(name); }
    /// Empty: the form's class name, without namespace.
    std::string IniSection() const;
    void SetIniSection(std::string section) { iniSection_ = std::move(section); }
    /// Keeps the keys in the registry, under the key IniFileName "\" IniSection, rather than in a settings file.
    /// Values are stored as they are.
    bool UseRegistry() const { return useRegistry_; }
    void SetUseRegistry(bool use) { useRegistry_ = use; }
    TPlacementRegRoot RegistryRoot() const { return registryRoot_; }
    void SetRegistryRoot(TPlacementRegRoot root) { registryRoot_ = root; }
    TPlacementOptions Options() const { return options_; }
    void SetOptions(TPlacementOptions options) { options_ = options; }
    int Version() const { return version_; }
    void SetVersion(int version) { version_ = version; }
    bool PreventResize() const { return preventResize_; }
    void SetPreventResize(bool prevent);
    const TWinMinMaxInfo& MinMaxInfo() const { return minMaxInfo_; }
    void SetMinMaxInfo(const TWinMinMaxInfo& info);

    std::function<void()> OnSavePlacement;
    std::function<void()> OnRestorePlacement;

    /// Does nothing before the first restore, so that a form that was never shown keeps what is stored.
    void SavePlacement();
    void RestorePlacement();

    /// In the placement's section. A value in quotes gets one more pair, which reading takes off again.
    virtual std::string ReadString(std::string_view key, std::string_view fallback) const;
    virtual void WriteString(std::string_view key, std::string_view value);
    int ReadInteger(std::string_view key, int fallback) const;
    void WriteInteger(std::string_view key, int value);

protected:
    virtual void SavePlacementKeys();
    virtual void RestorePlacementKeys();
    /// The save of a form that goes without having been closed; each class's destructor calls it while its keys
    /// are still its own.
    void SaveOnDestruction();

private:
    bool BeforeEvent(QEvent& event);
    bool AfterEvent(QEvent& event);
    void ApplySizeLimits();
    void ClampFramed();
    platform::ProfileFile Store() const;
    std::string StoreSection() const;

    QPointer<QWidget> form_;
    TExtWindowHook hook_;
    bool active_ = true;
    std::string iniFileName_;
    std::string iniSection_;
    bool useRegistry_ = false;
    TPlacementRegRoot registryRoot_ = TPlacementRegRoot::prCurrentUser;
    TPlacementOptions options_;
    int version_ = 0;
    bool preventResize_ = false;
    bool hadMaximizeButton_ = true;
    TWinMinMaxInfo minMaxInfo_;
    bool saved_ = false;
    bool restored_ = false;
    bool placedOnce_ = false;
    /// Set when a place is given before the window manager has framed the window: once the frame is known, the
    /// framed window is clamped to the screen as well.
    bool clampFramed_ = false;
    bool destroying_ = false;
    /// While a save or a restore runs, the whole section at once.
    platform::ProfileText* open_ = nullptr;
};

class TStoredValues;

/// A named value kept in the placement's section, under its name.
class TStoredValue {
public:
    const std::string& Name() const { return name_; }
    /// Raises platform::Exception "String list does not allow duplicates" for a name that another value of its list
    /// has, in any case. A value without a name is neither stored nor read.
    void SetName(std::string name);

    QVariant Value;
    /// Not empty: the text is stored XORed with it, in hexadecimal, so that it does not stand in the file as it is.
    std::string KeyString;
    /// With a copy of Value, just before it is stored; what it leaves is stored.
    std::function<void(QVariant& value)> OnSave;
    /// With the text read, as a string, just before it becomes Value.
    std::function<void(QVariant& value)> OnRestore;

    void Save(TFormPlacement& placement) const;
    void Restore(const TFormPlacement& placement);

private:
    friend class TStoredValues;
    explicit TStoredValue(TStoredValues& owner) : owner_(&owner) {}

    TStoredValues* owner_;
    std::string name_;
};

/// The named values of a TFormStorage, stored and restored in their order.
class TStoredValues {
public:
    /// Raises as TStoredValue::SetName does.
    TStoredValue& Add(std::string name);
    void Remove(const TStoredValue& value);
    std::size_t Count() const { return values_.size(); }
    TStoredValue& Item(std::size_t index) { return *values_[index]; }
    /// By name, in any case.
    TStoredValue* Find(std::string_view name) const;

    void SaveValues(TFormPlacement& placement) const;
    void RestoreValues(const TFormPlacement& placement);

private:
    std::vector<std::unique_ptr<TStoredValue>> values_;
};

/// Also stores the properties named by "Control.Property" lines, under the key Control_Property. Integers, flags,
/// enumerations, numbers, characters and texts are stored; a line that names no control is dropped.
class TFormStorage : public TFormPlacement {
public:
    using TFormPlacement::TFormPlacement;
    ~TFormStorage() override;

    const std::vector<std::string>& StoredProps() const { return storedProps_; }
    void SetStoredProps(std::vector<std::string> lines) { storedProps_ = std::move(lines); }

    /// Stored after the properties.
    TStoredValues& StoredValues() { return storedValues_; }

    virtual void SaveProperties();
    virtual void RestoreProperties();

protected:
    void SavePlacementKeys() override;
    void RestorePlacementKeys() override;

private:
    struct Stored {
        QObject* object;
        std::string key;
        QMetaProperty property;
    };
    std::vector<Stored> Resolve();

    std::vector<std::string> storedProps_;
    TStoredValues storedValues_;
};

} // namespace controls
