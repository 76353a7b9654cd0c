#include "controls/file_name_edit.h"

#include "controls/control_utils.h"

#include "platform/connect.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/drawn_icon.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <QApplication>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStyle>
#include <QUrl>

namespace controls {

namespace {

constexpr int DefaultButtonWidth = 21;
constexpr int GlyphSide = 14;

/// A strip of the normal and the disabled look, sharp at the screen's scale.
QPixmap DrawnGlyph(const QIcon& icon)
{
    const qreal ratio = qApp->devicePixelRatio();
    const QSize size(GlyphSide, GlyphSide);
    QPixmap strip(QSize(2 * GlyphSide, GlyphSide) * ratio);
    strip.fill(Qt::transparent);
    strip.setDevicePixelRatio(ratio);
    QPainter painter(&strip);
    painter.drawPixmap(0, 0, icon.pixmap(size, ratio, QIcon::Normal));
    painter.drawPixmap(GlyphSide, 0, icon.pixmap(size, ratio, QIcon::Disabled));
    return strip;
}

QPixmap EllipsisGlyph()
{
    static const QIcon icon = gui::DrawnIcon([](QPainter& painter) {
        painter.setBrush(painter.pen().color());
        for (const double x : {3.5, 8.0, 12.5})
            painter.drawEllipse(QPointF(x, 11), 1, 1);
    });
    return DrawnGlyph(icon);
}

QPixmap DropDownGlyph()
{
    static const QIcon icon = gui::DrawnIcon([](QPainter& painter) {
        painter.setBrush(painter.pen().color());
        painter.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 10.5)}));
    });
    return DrawnGlyph(icon);
}

/// Shapes each file dialog that shows while it lives.
class FileDialogShaper : public QObject {
public:
    FileDialogShaper(TOpenOptions options, TFileEditStyle style, const std::vector<std::string>& history)
        : options_(options), style_(style)
    {
        for (const std::string& name : history)
            history_ << platform::FromUtf8(name);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && !shaped_.contains(dialog)) {
                shaped_.insert(dialog);
                Shape(*dialog);
            }
        }
        return false;
    }

private:
    void Shape(QFileDialog& dialog) const
    {
        if (dialog.acceptMode() == QFileDialog::AcceptOpen) {
            if (options_ & ofAllowMultiSelect)
                dialog.setFileMode(QFileDialog::ExistingFiles);
            else if (!(options_ & ofFileMustExist))
                dialog.setFileMode(QFileDialog::AnyFile);
        }
        dialog.setOption(QFileDialog::DontResolveSymlinks, (options_ & ofNoDereferenceLinks) != 0);
        if (style_ != TFileEditStyle::fsComboBox || history_.isEmpty())
            return;
        QStringList folders;
        for (const QString& name : history_) {
            const QString folder = QFileInfo(name).absolutePath();
            if (!folders.contains(folder))
                folders << folder;
        }
        dialog.setHistory(folders);
        if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            auto* names = new QCompleter(history_, field);
            names->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
            field->setCompleter(names);
        }
    }

    TOpenOptions options_;
    TFileEditStyle style_;
    QStringList history_;
    QSet<QObject*> shaped_;
};

} // namespace

void ShapeFileDialogs(TOpenOptions options, TFileEditStyle style, const std::vector<std::string>& history,
                      const std::function<void()>& run)
{
    const FileDialogShaper shaper(options, style, history);
    run();
}

std::string NormalizeFileName(const std::string& name)
{
    if (platform::FileExists(name))
        return name;
    return SplitCommand(name).program;
}

std::string QuoteFileName(const std::string& name)
{
    if (name.find(' ') == std::string::npos || name.starts_with('"'))
        return name;
    return "\"" + name + "\"";
}

TCustomComboEdit::TCustomComboEdit(QWidget* parent) : QLineEdit(parent), button_(new TExtSpeedButton(this))
{
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    button_->resize(DefaultButtonWidth, button_->height());
    button_->OnClick = [this] { EditButtonClick(); };
    platform::Connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
    PlaceButton();
}

void TCustomComboEdit::SetDirectInput(bool direct)
{
    directInput_ = direct;
    setReadOnly(readOnly_ || !directInput_);
}

void TCustomComboEdit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    setReadOnly(readOnly_ || !directInput_);
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind kind)
{
    if (kind == glyphKind_)
        return;
    glyphKind_ = kind;
    RecreateGlyph();
    // Room for the picture; the drop-down arrow is as wide as a scroll bar, as a combo box's is.
    if (kind == TGlyphKind::gkDefault && !button_->Glyph().isNull()) {
        const int glyphWidth = button_->Glyph().deviceIndependentSize().toSize().width() / button_->NumGlyphs();
        SetButtonWidth(std::max(glyphWidth + 6, ButtonWidth()));
    } else if (kind == TGlyphKind::gkDropDown) {
        SetButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    }
}

void TCustomComboEdit::SetGlyph(const QPixmap& glyph)
{
    glyphKind_ = TGlyphKind::gkCustom;
    button_->SetGlyph(glyph);
}

void TCustomComboEdit::RecreateGlyph()
{
    switch (glyphKind_) {
    case TGlyphKind::gkDefault: button_->SetGlyph(DefaultBitmap()); break;
    case TGlyphKind::gkDropDown: button_->SetGlyph(DropDownGlyph()); break;
    case TGlyphKind::gkEllipsis: button_->SetGlyph(EllipsisGlyph()); break;
    case TGlyphKind::gkCustom: break;
    }
}

void TCustomComboEdit::SetButtonWidth(int width)
{
    if (width >= 0 && width < this->width()) {
        button_->resize(width, button_->height());
        PlaceButton();
    }
}

void TCustomComboEdit::PlaceButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int width = button_->width();
    button_->setGeometry(this->width() - frame - width, frame, width, std::max(height() - 2 * frame, 1));
    button_->setVisible(width > 0);
    setTextMargins(0, 0, width, 0);
}

void TCustomComboEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TCustomComboEdit::EditButtonClick()
{
    if (!readOnly_)
        ButtonClick();
}

void TCustomComboEdit::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick();
}

void TCustomComboEdit::keyPressEvent(QKeyEvent* event)
{
    if (QKeySequence(event->keyCombination()) == ClickKey && button_->width() > 0) {
        event->accept();
        EditButtonClick();
        return;
    }
    QString text = event->text();
    if (!text.isEmpty() && OnKeyPress && !(event->modifiers() & Qt::ControlModifier)) {
        QChar key = text[0];
        OnKeyPress(key);
        if (key.isNull()) {
            event->accept();
            return;
        }
    }
    // Enter and Escape go on to the window, for its default and cancel buttons.
    QLineEdit::keyPressEvent(event);
}

void TCustomComboEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (OnExit)
        platform::Guarded(OnExit);
}

TFileDirEdit::TFileDirEdit(QWidget* parent) : TCustomComboEdit(parent)
{
    setAcceptDrops(false);
    SetGlyphKind(TGlyphKind::gkDefault);
}

QPixmap TFileDirEdit::DefaultBitmap() const
{
    static const QIcon icon = gui::DrawnIcon([](QPainter& painter) {
        // A folder with a sheet in it.
        painter.drawPath([] {
            QPainterPath folder;
            folder.moveTo(1.5, 13.5);
            folder.lineTo(1.5, 3.5);
            folder.lineTo(5.5, 3.5);
            folder.lineTo(7, 5);
            folder.lineTo(14.5, 5);
            folder.lineTo(14.5, 13.5);
            folder.closeSubpath();
            return folder;
        }());
        painter.drawRect(QRectF(5.5, 7.5, 6, 4));
    });
    return DrawnGlyph(icon);
}

void TFileDirEdit::SetAcceptFiles(bool accept)
{
    acceptFiles_ = accept;
    setAcceptDrops(accept);
}

void TFileDirEdit::DoBeforeDialog(std::string& name, bool& action)
{
    if (OnBeforeDialog)
        OnBeforeDialog(name, action);
}

void TFileDirEdit::DoAfterDialog(std::string& name, bool& action)
{
    if (OnAfterDialog)
        OnAfterDialog(name, action);
}

void TFileDirEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptFiles_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        TCustomComboEdit::dragEnterEvent(event);
}

void TFileDirEdit::dropEvent(QDropEvent* event)
{
    if (!acceptFiles_ || !event->mimeData()->hasUrls()) {
        TCustomComboEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    platform::Guarded([&] {
        AcceptFileName(platform::ToUtf8(urls.front().toLocalFile()));
        if (OnDropFiles)
            OnDropFiles();
    });
}

TFilenameEdit::TFilenameEdit(QWidget* parent) : TFileDirEdit(parent) {}

std::string TFilenameEdit::FileName() const
{
    return NormalizeFileName(platform::ToUtf8(text()));
}

std::string TFilenameEdit::LongName() const
{
    const std::string name = FileName();
    return platform::FileExists(name) || platform::FolderExists(name) ? platform::ExtractFileName(name) : std::string();
}

void TFilenameEdit::SetFileName(const std::string& name)
{
    if (!name.empty() && !platform::FileExists(name) && !IsValidFileName(NormalizeFileName(name)))
        throw EComboEditError("Invalid file name - " + name);
    setText(platform::FromUtf8(QuoteFileName(name)));
}

void TFilenameEdit::ButtonClick()
{
    TFileDirEdit::ButtonClick();
    std::string name = FileName();
    bool action = true;
    DoBeforeDialog(name, action);
    if (!action)
        return;

    gui::FileRequest request;
    const bool saving = DialogKind == TFileDialogKind::dkSave || DialogKind == TFileDialogKind::dkSavePicture;
    request.purpose = saving ? gui::FileRequest::Purpose::Save : gui::FileRequest::Purpose::Open;
    request.title = platform::FromUtf8(DialogTitle);
    request.filter = platform::FromUtf8(Filter);
    request.filterIndex = FilterIndex;
    request.defaultExtension = platform::FromUtf8(DefaultExt);
    request.confirmOverwrite = (DialogOptions & ofOverwritePrompt) != 0;
    if (IsValidFileName(name)) {
        if (const std::string folder = platform::ExtractFilePath(name);
            !folder.empty() && platform::FolderExists(folder))
            InitialDir = folder;
        request.fileName = platform::FromUtf8(name);
    }
    request.folder = platform::FromUtf8(InitialDir);

    std::optional<gui::FileChoice> choice;
    ShapeFileDialogs(DialogOptions, FileEditStyle, HistoryList, [&] { choice = gui::ChooseFile(request); });
    action = choice.has_value();
    if (action) {
        name = platform::ToUtf8(choice->fileName);
        const std::string extension = platform::ExtractFileExt(name);
        const bool different =
            !DefaultExt.empty() && !platform::SameText(extension.empty() ? "" : extension.substr(1), DefaultExt);
        DialogOptions = different ? DialogOptions | ofExtensionDifferent : DialogOptions & ~ofExtensionDifferent;
        FilterIndex = choice->filterIndex;
        if (isEnabled() && isVisible())
            setFocus();
    }
    DoAfterDialog(name, action);
    if (action) {
        setText(platform::FromUtf8(QuoteFileName(name)));
        if (choice)
            InitialDir = platform::ExtractFilePath(platform::ToUtf8(choice->fileName));
    }
}

} // namespace controls
