#include "modapp/directory_window.h"

#include "modapp/window_place.h"

#include "modapp/help_topics.h"

#include "modules/stream_file.h"
#include "platform/connect.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "viewerlink/lumo_map_client.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace modapp {

EntryChoice ClassifyEntry(const std::string& kind)
{
    EntryChoice choice;
    if (kind == "Data" || kind.starts_with("File ") || kind.starts_with("Start ")) {
        choice.kind = EntryKind::Data;
    } else if (kind.starts_with("Program") || kind.starts_with("Deleted Program")) {
        choice.kind = EntryKind::Program;
        const std::size_t blank = kind.find(' ');
        if (kind != "Deleted Program" && blank != std::string::npos)
            choice.program = platform::ParseInt(platform::Trim(kind.substr(blank + 1))).value_or(0);
    }
    return choice;
}

DirectoryForm::DirectoryForm(modules::GenericControl& control, DirectoryServices services, QWidget* parent)
    : QDialog(parent), control_(control), services_(std::move(services))
{
    setWindowTitle("Directory");
    resize(QSize(380, 420).boundedTo(LargestOnScreen(*this)));
    auto* layout = new QHBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    layout->addWidget(tree_, 1);
    auto* buttons = new QVBoxLayout;
    unfold_ = new QPushButton("Unfold", this);
    fold_ = new QPushButton("Fold", this);
    go_ = new QPushButton("Go", this);
    go_->setToolTip("Move the display pointer to this entry");
    save_ = new QPushButton("Save File", this);
    saveAbort_ = new QToolButton(this);
    saveAbort_->setText("Abort");
    saveAbort_->setMinimumWidth(save_->sizeHint().width());
    saveAbort_->hide();
    view_ = new QPushButton("View File", this);
    for (QWidget* w : std::initializer_list<QWidget*>{unfold_, fold_, go_, save_, saveAbort_, view_})
        buttons->addWidget(w);
    buttons->addStretch();
    auto* close = new QPushButton("Close", this);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    for (QPushButton* b : {unfold_, fold_, go_, save_, view_, close})
        b->setAutoDefault(false);

    platform::Connect(unfold_, &QPushButton::clicked, this, [this] { tree_->expandAll(); });
    platform::Connect(fold_, &QPushButton::clicked, this, [this] { tree_->collapseAll(); });
    platform::Connect(go_, &QPushButton::clicked, this, &DirectoryForm::Go);
    platform::Connect(save_, &QPushButton::clicked, this, &DirectoryForm::SaveFile);
    platform::Connect(view_, &QPushButton::clicked, this, &DirectoryForm::ViewFile);
    platform::Connect(saveAbort_, &QToolButton::clicked, this, [this] {
        saveAbort_->setDown(true);
        control_.SetAbort(true);
    });
    platform::Connect(close, &QPushButton::clicked, this, [this] { accept(); });
    platform::Connect(tree_, &QTreeWidget::itemSelectionChanged, this, &DirectoryForm::SelectionChanged);
}

void DirectoryForm::Clear()
{
    tree_->clear();
}

void DirectoryForm::AddEntry(const std::string& text, bool child)
{
    const QString caption = platform::FromAnsi(text);
    if (child && tree_->topLevelItemCount() > 0)
        new QTreeWidgetItem(tree_->topLevelItem(tree_->topLevelItemCount() - 1), {caption});
    else
        new QTreeWidgetItem(tree_, {caption});
}

int DirectoryForm::ItemCount() const
{
    int count = tree_->topLevelItemCount();
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        count += tree_->topLevelItem(i)->childCount();
    return count;
}

namespace {

QTreeWidgetItem* Selected(QTreeWidget* tree)
{
    // With nothing selected the first entry stands for the selection.
    QTreeWidgetItem* item = tree->currentItem();
    return item != nullptr ? item : tree->topLevelItem(0);
}

} // namespace

int DirectoryForm::SelectedLocation() const
{
    QTreeWidgetItem* item = Selected(tree_);
    if (item == nullptr)
        return 1;
    const std::string text = platform::ToAnsi(item->text(0));
    const int location = platform::ParseInt(text.substr(0, text.find(' '))).value_or(0);
    return item->childCount() > 0 ? location + 1 : location;
}

std::string DirectoryForm::SelectedKind() const
{
    QTreeWidgetItem* item = Selected(tree_);
    if (item == nullptr)
        return "EMPTY";
    const std::string text = platform::ToAnsi(item->text(0));
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos ? std::string() : text.substr(blank + 1, 255);
}

void DirectoryForm::ShowWhileFilling()
{
    save_->setEnabled(false);
    view_->setEnabled(false);
    go_->setEnabled(false);
    show();
}

int DirectoryForm::ShowDirectory()
{
    save_->setEnabled(true);
    view_->setEnabled(true);
    go_->setEnabled(true);
    if (tree_->currentItem() == nullptr && tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
    SelectionChanged();
    hide();
    return exec();
}

void DirectoryForm::SelectionChanged()
{
    const std::string kind = SelectedKind();
    const bool readable = kind == "Data" || kind.starts_with("Program") || kind.starts_with("Deleted Program");
    save_->setEnabled(readable);
    view_->setEnabled(readable);
    go_->setEnabled(true);
}

bool DirectoryForm::CheckKind(EntryChoice& choice)
{
    const std::string kind = SelectedKind();
    choice = ClassifyEntry(kind);
    if (choice.kind == EntryKind::Unreadable) {
        gui::ShowMessage(platform::FromAnsi("Error: Cannot read type " + kind));
        return false;
    }
    return true;
}

void DirectoryForm::Go()
{
    // Not while a save or a view reads from the module: it would move the pointer under the transfer.
    control_.CheckNotBusy();
    control_.G(SelectedLocation());
}

void DirectoryForm::SaveFile()
{
    // Before anything else, as Go: while another command reads from the module, nothing is asked or changed.
    control_.CheckNotBusy();
    control_.DataFile().SetConfirm();
    EntryChoice choice;
    if (!CheckKind(choice))
        return;
    saveAbort_->show();
    save_->hide();
    go_->setEnabled(false);
    control_.Busy();
    platform::WithCleanUp(
        [&] {
            const int location = SelectedLocation();
            if (choice.kind == EntryKind::Data) {
                control_.G(location);
                if (!control_.Get1From())
                    gui::ShowMessage("No data here");
                return;
            }
            const std::string title = choice.program != 0 ? "Select program " + std::to_string(choice.program)
                                                          : "Select program at " + std::to_string(location);
            const std::optional<std::string> file = services_.chooseProgramFile(title);
            if (!file)
                return;
            modules::DldFileName& name = control_.DldFile();
            name.SetFileName(*file);
            if (choice.program != 0)
                control_.ReadProgram(name, choice.program);
            else
                control_.ReadDeadProgram(name, location);
            services_.showStatus("Retrieved program " + std::to_string(choice.program));
        },
        [&] {
            platform::WithCleanUp([&] { control_.NotBusy(); },
                                  [&] {
                                      saveAbort_->hide();
                                      saveAbort_->setDown(false);
                                      save_->show();
                                      save_->setFocus();
                                      SelectionChanged();
                                  });
        });
}

void DirectoryForm::ViewFile()
{
    EntryChoice choice;
    if (!CheckKind(choice))
        return;
    control_.CheckNotBusy();
    control_.Busy();
    platform::WithCleanUp(
        [&] {
            viewerlink::LumoMapClient* link = services_.viewerLink;
            const int location = SelectedLocation();

            // Each view has its own file, by its full name, so that no viewer looks for it in its own folder.
            platform::File temporary = platform::CreateTemporaryFile("modrex-view-", ".dat");
            const std::string fileName = temporary.Path();
            temporary.Close();

            if (!services_.startViewer()) {
                platform::DeleteFile(fileName);
                throw platform::Exception("The viewer Lumo could not be started.");
            }
            if (choice.kind == EntryKind::Program) {
                modules::DldFileName name;
                name.SetFileName(fileName);
                if (choice.program != 0)
                    control_.ReadProgram(name, choice.program);
                else
                    control_.ReadDeadProgram(name, location);
                link->OpenTempFile(fileName, 1);
                link->CompleteTempFile(fileName);
                return;
            }
            control_.G(location);
            link->SetFileCaption(" (" + control_.ModuleWord() + " position " + std::to_string(location) + ")");
            link->TimeCheck(1);
            link->OpenTempFile(fileName, 0);
            if (Collect(fileName))
                link->CompleteTempFile(fileName);
            else
                link->Quit();
        },
        [&] { control_.NotBusy(); });
}

bool DirectoryForm::Collect(const std::string& fileName)
{
    QDialog dialog(this);
    dialog.setWindowTitle("View Data File");
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QGroupBox("Status", &dialog);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new QLabel("You are currently collecting data to view.", box));
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    auto* continueButton = new QPushButton("Continue", &dialog);
    continueButton->setToolTip("Bring the viewer to the front");
    auto* abortButton = new QPushButton("Abort", &dialog);
    buttons->addWidget(continueButton);
    buttons->addWidget(abortButton);
    layout->addLayout(buttons);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    platform::Connect(help, &QShortcut::activated, &dialog,
                      [] { platform::Guarded([] { gui::ShowHelp(HelpTopics::ViewDataFile); }); });

    bool started = false;
    bool done = false;
    bool aborted = false;
    std::string failure;
    platform::Connect(continueButton, &QPushButton::clicked, &dialog, [this] {
        if (services_.viewerLink != nullptr)
            services_.viewerLink->SetActive();
    });
    platform::Connect(abortButton, &QPushButton::clicked, &dialog, [&] {
        if (done) {
            dialog.done(1);
            return;
        }
        aborted = true;
        control_.SetAbort(true);
    });
    const auto tick = [&] {
        if (!started) {
            started = true;
            try {
                platform::File file(fileName, platform::File::Mode::Create);
                modules::PlainStreamFile stream(file);
                control_.View1(stream, 2);
                file.Close();
            } catch (const platform::EAbort&) { // NOLINT(bugprone-empty-catch): the user's abort shows nothing
            } catch (const std::exception& error) {
                if (!aborted)
                    failure = error.what();
            }
            done = true;
        }
        if (done)
            dialog.done(aborted ? 3 : 1);
    };
    QTimer timer;
    timer.setInterval(1000);
    platform::Connect(&timer, &QTimer::timeout, &dialog, tick);
    QTimer::singleShot(0, &dialog, [&] { platform::Guarded(tick); });
    timer.start();
    const int result = dialog.exec();
    // The error is shown, and what was read stays on view.
    if (!failure.empty())
        gui::ShowError(platform::FromUtf8(failure));
    return result != 3;
}

void DirectoryForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        gui::ShowHelp(HelpTopics::Directory);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace modapp
