#include "platform/gui/dialogs.h"

#include "platform/connect.h"
#include "platform/gui/help_window.h"
#include "platform/scope.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <climits>

namespace gui {

namespace {

/// Whether two fonts are drawn alike: the same face, size and style, whatever else they say of themselves.
bool SameFace(const QFont& a, const QFont& b)
{
    const QFontInfo first(a);
    const QFontInfo second(b);
    return first.family() == second.family() && first.styleName() == second.styleName() &&
           first.pointSizeF() == second.pointSizeF() && first.weight() == second.weight() &&
           first.style() == second.style() && a.underline() == b.underline() && a.strikeOut() == b.strikeOut();
}

struct KindLook {
    QMessageBox::Icon icon;
    const char* title;
};

/// In the order of MessageKind.
constexpr std::array<KindLook, 5> KindLooks = {{
    {QMessageBox::NoIcon, nullptr},
    {QMessageBox::Information, "Information"},
    {QMessageBox::Question, "Confirm"},
    {QMessageBox::Warning, "Warning"},
    {QMessageBox::Critical, "Error"},
}};

/// In the order of Answer.
constexpr std::array AnswerButtons = {QMessageBox::Ok,    QMessageBox::Cancel,   QMessageBox::Yes,
                                      QMessageBox::No,    QMessageBox::YesToAll, QMessageBox::Abort,
                                      QMessageBox::Retry, QMessageBox::Ignore};

QMessageBox::StandardButton ButtonOf(Answer answer)
{
    return AnswerButtons[static_cast<std::size_t>(answer)];
}

Answer EscapeAnswer(const std::vector<Answer>& answers)
{
    for (const Answer wayOut : {Answer::Cancel, Answer::No}) {
        if (std::ranges::find(answers, wayOut) != answers.end())
            return wayOut;
    }
    return answers.back();
}

/// Runs a dialog over the active window. It lives on the stack, so it leaves that parent should the parent die first.
int RunModal(QDialog& dialog)
{
    QWidget* owner =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (owner) {
        dialog.setParent(owner, dialog.windowFlags());
        QObject::connect(owner, &QObject::destroyed, &dialog, [&] { dialog.setParent(nullptr); });
    }
    // The question may interrupt work that shows the busy cursor.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const platform::ScopeExit restoreCursor([]() noexcept { QGuiApplication::restoreOverrideCursor(); });
    return dialog.exec();
}

/// Shows `initial` in the dialog by the face that it is drawn in, since a family that the system replaces ("Courier
/// New") is in no list, and the dialog would take its first family with some style of it instead. OK on a font that
/// looks the same gives `initial` back as it was.
std::optional<QFont> RunFontDialog(QFontDialog& dialog, const QFont& initial)
{
    QFont shown = initial;
    shown.setFamilies({QFontInfo(initial).family()});
    dialog.setCurrentFont(shown);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    return SameFace(chosen, initial) ? initial : chosen;
}

void AddHelpButton(QMessageBox& box, const QString& topic)
{
    // Any button that the box knows of closes it, so the Help button is cut off from the box.
    QPushButton* button = box.addButton(QMessageBox::Help);
    QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
    platform::Connect(button, &QPushButton::clicked, &box, [topic] { ShowHelp(topic); });
    // F1 asks for the same help, whichever button has the focus, and leaves the question open.
    AddHelpKey(box, topic);
}

class QtDialogs : public Dialogs {
public:
    Answer Ask(const Question& question) override
    {
        const KindLook& look = KindLooks[static_cast<std::size_t>(question.kind)];
        const QString kindTitle = look.title ? look.title : QApplication::applicationName();
        QMessageBox box;
        box.setIcon(look.icon);
        box.setWindowTitle(question.title.isEmpty() ? kindTitle : question.title);
        box.setTextFormat(Qt::PlainText);
        box.setText(QString(question.text).replace("\r\n", "\n").replace('\r', '\n'));
        for (const Answer answer : question.answers)
            box.addButton(ButtonOf(answer));
        if (QAbstractButton* all = box.button(ButtonOf(Answer::All)))
            all->setText("&All");
        if (!question.helpTopic.isEmpty())
            AddHelpButton(box, question.helpTopic);
        box.setDefaultButton(ButtonOf(question.answers.front()));
        box.setEscapeButton(ButtonOf(EscapeAnswer(question.answers)));

        const auto chosen = std::ranges::find(question.answers, RunModal(box), ButtonOf);
        return chosen == question.answers.end() ? EscapeAnswer(question.answers) : *chosen;
    }

    std::optional<FileChoice> ChooseFile(const FileRequest& request) override
    {
        QFileDialog dialog;
        ConfigureFileDialog(dialog, request);
        if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const auto filter = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
        return FileChoice{dialog.selectedFiles().constFirst(), std::max(static_cast<int>(filter) + 1, 1)};
    }

    std::optional<QColor> ChooseColor(const QColor& initial) override
    {
        QColorDialog dialog(initial);
        return RunModal(dialog) == QDialog::Accepted ? std::optional(dialog.selectedColor()) : std::nullopt;
    }

    std::optional<QFont> ChooseFont(const QFont& initial) override
    {
        QFontDialog dialog;
        return RunFontDialog(dialog, initial);
    }

    std::optional<QFont> ChooseFixedPitchFont(const QFont& initial) override
    {
        QFontDialog dialog;
        dialog.setOption(QFontDialog::MonospacedFonts);
        // Qt 6.4 filters its family list only when it builds it; choosing the writing system again builds it anew.
        const auto boxes = dialog.findChildren<QComboBox*>();
        if (boxes.size() == 1)
            emit boxes.front()->activated(boxes.front()->currentIndex());
        return RunFontDialog(dialog, initial);
    }

    std::optional<QString> InputText(const QString& title, const QString& prompt, const QString& initial) override
    {
        QInputDialog dialog;
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(initial);
        return RunModal(dialog) == QDialog::Accepted ? std::optional(dialog.textValue()) : std::nullopt;
    }
};

Dialogs* injectedDialogs = nullptr;

} // namespace

Dialogs& CurrentDialogs()
{
    static QtDialogs realDialogs;
    return injectedDialogs ? *injectedDialogs : realDialogs;
}

Dialogs* SetCurrentDialogs(Dialogs* dialogs)
{
    return std::exchange(injectedDialogs, dialogs);
}

Answer Ask(const Question& question)
{
    return CurrentDialogs().Ask(question);
}

void ShowMessage(const QString& text, MessageKind kind)
{
    Ask({.kind = kind, .text = text});
}

void ShowError(const QString& text)
{
    ShowMessage(text, MessageKind::Error);
}

bool Confirm(const QString& text, MessageKind kind)
{
    return Ask({.kind = kind, .text = text, .answers = {Answer::Yes, Answer::No}}) == Answer::Yes;
}

std::optional<FileChoice> ChooseFile(const FileRequest& request)
{
    return CurrentDialogs().ChooseFile(request);
}

QStringList ToNameFilters(const QString& filter)
{
    QStringList filters;
    const QStringList pieces = filter.split('|');
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        // Qt shows the patterns itself, so a description loses its own list of them.
        const QString description = pieces[i].left(pieces[i].indexOf("(*")).trimmed();
        QStringList patterns = pieces[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed() == "*.*" ? "*" : pattern.trimmed();
        filters << description + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileRequest& request)
{
    const bool saving = request.purpose == FileRequest::Purpose::Save;
    // Qt's own dialog ignores case in its filters, as names like DATA000.DAT need; a desktop's may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (const QStringList filters = ToNameFilters(request.filter); !filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.filterIndex - 1, filters.first()));
    }
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    dialog.selectFile(request.fileName);
    ShowFileColumnsWhole(dialog);
}

namespace {

/// One step of ShowFileColumnsWhole: true when the dialog grew, and its layout is to be measured again.
bool WidenFileColumns(QFileDialog& dialog, QTreeView& list)
{
    QHeaderView* header = list.header();
    const QAbstractItemModel& model = *list.model();
    const QModelIndex folder = list.rootIndex();
    const QFontMetrics metrics(list.font());
    // What an item adds to its text: the margins around it, as the style draws them.
    const int margins = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1) + 8;
    int needed = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // The names keep the room that they have; the others take what their widest text needs.
        int width = header->sectionSize(column);
        if (column > 0) {
            width = std::max(width, header->sectionSizeHint(column));
            for (int row = 0; row < model.rowCount(folder); ++row)
                width = std::max(width, metrics.horizontalAdvance(model.index(row, column, folder).data().toString()) +
                                            margins);
            header->resizeSection(column, width);
        }
        needed += width;
    }
    // Before the dialog is shown its layout has not yet given the list its width.
    if (!dialog.isVisible())
        return false;
    int grow = std::max(needed - list.viewport()->width(), 0);
    if (auto* places = dialog.findChild<QListView*>("sidebar")) {
        const int lacking = static_cast<const QAbstractItemView*>(places)->sizeHintForColumn(0) +
                            2 * places->frameWidth() + 4 - places->width();
        if (lacking > 0) {
            places->setMinimumWidth(places->width() + lacking);
            grow += lacking;
        }
    }
    const QScreen* screen = dialog.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, INT_MAX / 2, INT_MAX / 2);
    const int width = std::min(dialog.width() + grow, area.width());
    if (width <= dialog.width()) {
        // A dialog as wide as the screen gives the names less room, so that the other columns show whole.
        const int lacking = needed - list.viewport()->width();
        const int shortest = 16 * metrics.averageCharWidth();
        if (lacking > 0 && header->sectionSize(0) > shortest)
            header->resizeSection(0, std::max(header->sectionSize(0) - lacking, shortest));
        return false;
    }
    // It grows on both sides, so that it stays over its owner, and on the screen.
    QRect placed = dialog.geometry();
    placed.setWidth(width);
    placed.moveCenter(dialog.geometry().center());
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - width + 1));
    dialog.setGeometry(placed);
    return true;
}

/// Measures the list after the events that are due, and again after each widening, which the dialog's layout shares
/// out among its parts.
void WidenFileColumnsSoon(QFileDialog& dialog, QTreeView& list, int turns)
{
    QTimer::singleShot(0, &dialog, [&dialog, &list, turns] {
        if (WidenFileColumns(dialog, list) && turns > 1)
            WidenFileColumnsSoon(dialog, list, turns - 1);
    });
}

/// Widens the list when the dialog is shown, laid out at its size, and when a folder has been read.
class FileColumnsFitter : public QObject {
public:
    FileColumnsFitter(QFileDialog& dialog, QTreeView& list) : QObject(&dialog), dialog_(dialog), list_(list)
    {
        dialog.installEventFilter(this);
    }

    void Fit() { WidenFileColumnsSoon(dialog_, list_, 3); }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Fit();
        return false;
    }

private:
    QFileDialog& dialog_;
    QTreeView& list_;
};

} // namespace

void ShowFileColumnsWhole(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>("treeView");
    auto* model = dialog.findChild<QFileSystemModel*>();
    constexpr auto Name = "FileColumnsFitter";
    if (!list || !model || dialog.findChild<QObject*>(Name, Qt::FindDirectChildrenOnly))
        return;
    auto* fitter = new FileColumnsFitter(dialog, *list);
    fitter->setObjectName(Name);
    // The folder's files are read on a thread of the model's own.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, fitter, [fitter] { fitter->Fit(); });
}

} // namespace gui
