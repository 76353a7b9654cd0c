// An edit with a button inside its right edge, and the file-name edit whose button opens a file dialog. Names with
// blanks are shown in double quotes and read back without them.
#pragma once

#include "controls/speed_button.h"

#include "platform/errors.h"

#include <QKeySequence>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

namespace controls {

class EComboEditError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

enum class TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

/// The options of a file dialog. Those that the dialog here can honour are marked; the others are kept for the forms
/// that set them.
enum TOpenOption : unsigned {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1, ///< A save asks before it replaces a file.
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3, ///< The dialog never changes the working folder anyway.
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,   ///< Several files can be chosen; the edit takes the first.
    ofExtensionDifferent = 1u << 7, ///< Set after the dialog when the name's extension is not DefaultExt.
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9, ///< Without it, an open takes a name that no file has yet.
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15,
    ofOldStyleDialog = 1u << 16,
    ofNoDereferenceLinks = 1u << 17, ///< A link chosen is taken as the link, not as what it points to.
    ofEnableIncludeNotify = 1u << 18,
    ofEnableSizing = 1u << 19,
};
using TOpenOptions = unsigned;

/// fsComboBox offers the names of the history list in the dialog's name field, and their folders as its history.
enum class TFileEditStyle { fsEdit, fsComboBox };

/// Gives Qt's file dialog, when it shows during `run`, what a file request cannot say. Scripted dialogs never show.
void ShapeFileDialogs(TOpenOptions options, TFileEditStyle style, const std::vector<std::string>& history,
                      const std::function<void()>& run);

/// The name itself when such a file exists; else the first token of it as a command line, quotes taken off.
std::string NormalizeFileName(const std::string& name);
/// In double quotes when it holds a blank and does not begin with one.
std::string QuoteFileName(const std::string& name);

class TCustomComboEdit : public QLineEdit {
public:
    explicit TCustomComboEdit(QWidget* parent = nullptr);

    TExtSpeedButton* Button() const { return button_; }
    /// The key that clicks the button: Alt+Down.
    QKeySequence ClickKey = QKeySequence(Qt::AltModifier | Qt::Key_Down);
    /// Off, the user may not type, but the button still works.
    bool DirectInput() const { return directInput_; }
    void SetDirectInput(bool direct);
    /// On, neither typing nor the button changes the text.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TGlyphKind GlyphKind() const { return glyphKind_; }
    void SetGlyphKind(TGlyphKind kind);
    /// Makes the glyph kind gkCustom.
    void SetGlyph(const QPixmap& glyph);
    int ButtonWidth() const { return button_->width(); }
    void SetButtonWidth(int width);

    std::function<void()> OnButtonClick;
    std::function<void()> OnChange;
    std::function<void()> OnExit;
    /// Each typed character, Enter included; setting it to 0 drops it.
    std::function<void(QChar& key)> OnKeyPress;

    /// Clicks the button, unless the edit is read-only.
    void EditButtonClick();

protected:
    virtual void ButtonClick();
    /// The picture of gkDefault.
    virtual QPixmap DefaultBitmap() const { return {}; }
    void RecreateGlyph();

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButton();

    TExtSpeedButton* button_;
    bool directInput_ = true;
    bool readOnly_ = false;
    TGlyphKind glyphKind_ = TGlyphKind::gkCustom;
};

/// Adds dropped files and the events around a dialog.
class TFileDirEdit : public TCustomComboEdit {
public:
    explicit TFileDirEdit(QWidget* parent = nullptr);

    bool AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(bool accept);

    /// Before the dialog, with the name that it will show; clearing `action` stops it.
    std::function<void(std::string& name, bool& action)> OnBeforeDialog;
    /// After it, with the name chosen and whether it was; `action` true takes the name.
    std::function<void(std::string& name, bool& action)> OnAfterDialog;
    std::function<void()> OnDropFiles;

    virtual void AcceptFileName(const std::string& name) = 0;
    /// The name, without folder, of the file that the edit names; empty when there is none. Names have a single
    /// form here, so both give the same.
    virtual std::string LongName() const = 0;
    virtual std::string ShortName() const { return LongName(); }

protected:
    QPixmap DefaultBitmap() const override;
    void DoBeforeDialog(std::string& name, bool& action);
    void DoAfterDialog(std::string& name, bool& action);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptFiles_ = false;
};

class TFilenameEdit : public TFileDirEdit {
public:
    enum class TFileDialogKind { dkOpen, dkSave, dkOpenPicture, dkSavePicture };

    explicit TFilenameEdit(QWidget* parent = nullptr);

    /// The text without its quotes.
    std::string FileName() const;
    /// Raises EComboEditError "Invalid file name - <name>" for a name that no file has and no path can hold; the
    /// text is then left as it was.
    void SetFileName(const std::string& name);

    TFileDialogKind DialogKind = TFileDialogKind::dkOpen;
    std::string DefaultExt;
    std::string Filter = "All files (*.*)|*.*";
    int FilterIndex = 1;
    std::string InitialDir;
    std::string DialogTitle = "Browse";
    TOpenOptions DialogOptions = ofHideReadOnly;
    TFileEditStyle FileEditStyle = TFileEditStyle::fsEdit;
    std::vector<std::string> HistoryList;

    void AcceptFileName(const std::string& name) override { SetFileName(name); }
    std::string LongName() const override;

protected:
    void ButtonClick() override;
};

} // namespace controls
