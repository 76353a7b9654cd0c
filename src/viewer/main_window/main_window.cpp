#include "viewer/main_window/main_window.h"

#include "controls/form_placement.h"
#include "controls/gradient_caption.h"
#include "controls/speed_button.h"
#include "controls/spin_edits.h"
#include "controls/wheel_steps.h"
#include "platform/connect.h"
#include "platform/date_time.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "platform/wait.h"
#include "tvx/about_box.h"
#include "tvx/about_box_form.h"
#include "tvx/app_info.h"
#include "tvx/ipc_client.h"
#include "viewer/dialogs/convert_dialog.h"
#include "viewer/dialogs/file_info_dialog.h"
#include "viewer/dialogs/fsl_dialog.h"
#include "viewer/dialogs/times_form.h"
#include "viewer/main_window/arrays_model.h"
#include "viewer/main_window/column_heading.h"
#include "viewer/main_window/icons.h"
#include "viewerlink/lumo_map.h"
#include "viewerlink/lumo_map_server.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <tuple>

namespace viewer {

namespace {

constexpr std::uint8_t MainMinimised = 1;
constexpr std::uint8_t TimesMinimised = 4;

using namespace std::chrono_literals;

constexpr const char* DataFilter = "Data files (*.dat)|*.dat|PRN files (*.prn)|*.prn|CSV files (*.csv)|*.csv|All "
                                   "files (*.*)|*.*";
constexpr const char* QuickFilter = "Data files (*.dat)|*.dat|Scribra information files (*.fsl;*.pti)|*.fsl;*.pti|"
                                    "Log files (*.log)|*.log|Logger programs (*.dld)|*.dld|All files (*.*)|*.*";

/// Draws the mark of an array in the arrays box: declared by the label file and present, or declared only.
class ArraysDelegate : public QStyledItemDelegate {
public:
    explicit ArraysDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto flags = static_cast<std::uint8_t>(index.data(Qt::UserRole).toInt());
        QStyledItemDelegate::paint(painter, option, index);
        const int side = std::min(option.rect.height() - 2, 16);
        const QRect mark(option.rect.left() + 2, option.rect.top() + (option.rect.height() - side) / 2, side, side);
        if ((flags & engine::DeclaredByLabels) && (flags & engine::SeenInData) && index.row() > 0)
            icons::ArrayFound().paint(painter, mark);
        else if ((flags & engine::DeclaredByLabels) && index.row() > 0)
            icons::ArrayMissing().paint(painter, mark);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.setLeft(option->rect.left() + 22);
    }
};

} // namespace

MainWindow::MainWindow(CommandLine commandLine, const std::string& workFolder, QWidget* parent)
    : QMainWindow(parent), commandLine_(std::move(commandLine)), workFolder_(platform::WithTrailingSlash(workFolder))
{
    platform::OutputDebugString("MainForm.FormCreate");
    setObjectName("MainForm");
    setWindowTitle(MainCaption);
    setWindowIcon(icons::Program());
    gui::SetHelpFile(":/docs/lumo-guide.md");

    mapServer_ = std::make_unique<viewerlink::LumoMapServer>();
    mapServer_->OnSetActive = [this] { IpcSetActive(); };
    mapServer_->OnQuit = [this] { IpcQuit(); };
    mapServer_->OnSetFileCaption = [this](const std::string& caption) { IpcSetFileCaption(caption); };
    mapServer_->OnOpenTempFile = [this](const std::string& name, std::uint8_t asText) {
        IpcOpenTempFile(name, asText);
    };
    mapServer_->OnCompleteTempFile = [this](const std::string& name) { IpcCompleteTempFile(name); };
    mapServer_->OnTimeCheck = [this](std::uint8_t value) { IpcTimeCheck(value); };
    mapServer_->OnFileLoaded = [this] { FileLoaded(); };
    mapServer_->OnSetTopIndex = [this](std::int64_t line) {
        if (viewer_)
            viewer_->SetTopindex(line);
    };
    try {
        lumoEvent_ = std::make_unique<platform::NamedEvent>(viewerlink::LumoEventName);
    } catch (...) { // NOLINT(bugprone-empty-catch): without the event Modrex waits its five seconds, nothing worse
    }

    settings_ = std::make_unique<ViewerSettings>(IniFolder(workFolder_) + "Lumo.ini");
    recent_ = std::make_unique<RecentFiles>(*settings_);
    definitions_ = std::make_unique<ManualDefinitionsStore>(*settings_);
    dataFile_ = std::make_unique<engine::DataFile>(indexLock_, this, definitions_.get());
    dataFile_->OnChange = [this](engine::FileChange changes, int index) {
        platform::Guarded([&] { DataFileChange(changes, index); });
    };
    graph_ = std::make_unique<GraphLink>();
    // After each pass of the time check the definitions shown may have been settled.
    dataFile_->OnArrayInfoChange = [this](const std::shared_ptr<engine::ArrayIndex>& array, int /*flags*/) {
        if (array || !timesForm_ || !timesForm_->isVisible())
            return;
        QTimer::singleShot(0, this, [this] { platform::Guarded([this] { ViewerSelection(); }); });
    };

    changedTimer_.setSingleShot(true);
    changedTimer_.setInterval(1000);
    platform::Connect(&changedTimer_, &QTimer::timeout, this, [this] {
        const engine::FileChange changes = pendingChanges_;
        pendingChanges_ = 0;
        ApplyDataFileChanges(changes, -1);
    });

    BuildCentre();
    BuildMenus();
    BuildToolBar();
    statusBar()->hide();

    ExitProgram = [] { QApplication::exit(0); };
    ExecOpenDialog = [](FslDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    ChooseTextFile = [](const std::string& folder, const std::string& fileName) -> std::optional<std::string> {
        gui::FileRequest request{.title = "Quick Open",
                                 .filter = QuickFilter,
                                 .folder = platform::FromUtf8(folder),
                                 .fileName = platform::FromUtf8(fileName),
                                 .defaultExtension = "dat"};
        const auto choice = gui::ChooseFile(request);
        if (!choice)
            return std::nullopt;
        return platform::ToUtf8(choice->fileName);
    };

    // The stored view: only the exact text "True" puts Expand Tabs down.
    auto& file = settings_->File();
    tabWidth_->SetMinValue(9);
    tabWidth_->SetMaxValue(27);
    tabWidth_->SetValue(std::clamp(file.ReadInteger(ViewerWindowSection, "TabWidth_Value", 9), 9, 27));
    tabWidth_->SetEnabled(true);
    Button("ShowTabbed")->setChecked(file.ReadString(ViewerWindowSection, "ShowTabbed_Down", "false") == "True");
    viewer_->SetTabWidth(tabWidth_->Value());
    viewer_->SetMaxSelections(file.ReadInteger(ViewerWindowSection, "MaxSelections", 2));
    SetExpandTabs(Button("ShowTabbed")->isChecked());

    // The placement reads and writes the same file; a file that cannot be read has been reported once already.
    if (settings_->Usable()) {
        placement_ = std::make_unique<controls::TFormPlacement>(this);
        placement_->SetIniFileName(settings_->Path());
        placement_->SetIniSection(std::string(ViewerWindowSection));
        placement_->SetOptions(controls::fpState | controls::fpPosition);
    }

    if (commandLine_.follow)
        dataFile_->SetUpdate(*commandLine_.follow);
    SyncDisplayButtons();
    ApplyDisplayMode();
    SyncDisplayButtons();
    UpdateCommands(false);
    RebuildRecentMenu();
    resize(900, 600);
    StartToolbarClient();
}

TimesForm& MainWindow::Times()
{
    if (timesForm_)
        return *timesForm_;
    // Made when first needed, as the first selection of a file comes: the window shows, and the file is opened,
    // without waiting for it.
    timesForm_ = new TimesForm(*dataFile_, *definitions_, *settings_, this);
    timesForm_->OnHidden = [this] {
        if (auto* button = Button("TimesButton"))
            button->setChecked(false);
    };
    timesForm_->OnMinimisedChange = [this](bool minimised) {
        minimisedFlags_ = minimised ? (minimisedFlags_ | TimesMinimised) : (minimisedFlags_ & ~TimesMinimised);
        ApplyOnTop();
    };
    timesForm_->OnApplyFsl = [this](const std::string& fsl) {
        AddFslAssociation(dataFile_->Filename(), fsl, !fsl.empty());
        if (fslDialog_)
            fslDialog_->useFsl = !fsl.empty();
        else
            openDialogState_.useFsl = !fsl.empty();
    };

    if (settings_->Usable()) {
        auto times = std::make_unique<controls::TFormStorage>(timesForm_);
        times->SetIniFileName(settings_->Path());
        times->SetIniSection("TimeDefinitions");
        times->SetOptions(controls::fpPosition);
        times->SetStoredProps({"FullDetails.Checked"});
        times->OnRestorePlacement = [this] { timesForm_->PlacementRestored(); };
        timesPlacement_ = std::move(times);
    }
    timesForm_->SetFiles(dataFile_->Filename(), dataFile_->FSLFilename());
    ShowTopSelection();
    return *timesForm_;
}

void MainWindow::StartToolbarClient()
{
    const std::optional<int> port = tvx::ToolbarPort(8001);
    if (!port)
        return;
    toolbarClient_ = std::make_unique<tvx::TTvxSocketIPCClient>();
    tvx::TTvxSocketIPCClient& client = *toolbarClient_;
    client.SetClientName("Viewer");
    client.SetIpPort(*port);
    // The server is told that each change of the window's state worked.
    client.OnHide = [this](bool& success) {
        hide();
        success = true;
    };
    client.OnShow = [this](bool& success) {
        showNormal();
        success = true;
    };
    client.OnRestore = [this](bool& success) {
        showNormal();
        raise();
        activateWindow();
        success = true;
    };
    client.OnCloseQuery = [](tvx::TIPCCloseResponse& response) { response = 0; };
    client.OnClose = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
    client.OnReceivedWorkingDirectory = [this] { serverWorkDir_ = toolbarClient_->WorkingDirectory(); };
    client.OnDisconnected = [](std::int32_t, const std::string& why) { platform::Trace("Server: " + why); };
    platform::Guarded([&] { client.SetActive(true); });
}

MainWindow::~MainWindow()
{
    closingDown_ = true;
    viewer_->OnSelection = nullptr;
    viewer_->OnAddSelection = nullptr;
    viewer_->OnRemoveSelection = nullptr;
    dataFile_->OnChange = nullptr;
    dataFile_->StopWork();
    // The box outlives the data file, and may still ask for its current text as the window goes.
    arraysModel_->Detach();
    // The engine's reset deletes a temporary file; the lock, the owner and the definitions outlive it.
    dataFile_.reset();
}

// ---- Building the window

QAction* MainWindow::AddAction(QMenu* menu, const QString& name, const QString& caption, const QString& topic,
                               std::function<void()> handler)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!topic.isEmpty())
        action->setWhatsThis(topic);
    platform::Connect(action, &QAction::triggered, this, std::move(handler));
    return action;
}

QAction* MainWindow::Action(const QString& name) const
{
    return findChild<QAction*>(name);
}

QToolButton* MainWindow::Button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

QToolButton* MainWindow::AddButton(const QString& name, const QIcon& icon, const QString& hint,
                                   std::function<void()> handler, bool checkable)
{
    // The tool bar's flat speed buttons; one that stays down is a group of its own in which it may come up again.
    auto* button = new controls::TExtSpeedButton(this);
    button->setObjectName(name);
    button->SetGlyphIcon(icon, QSize(20, 20));
    button->setToolTip(hint);
    button->SetFlat(true);
    if (checkable) {
        button->SetGroupIndex(++buttonGroups_);
        button->SetAllowAllUp(true);
    }
    button->setFocusPolicy(Qt::NoFocus);
    platform::Connect(button, &QToolButton::clicked, this, std::move(handler));
    return button;
}

void MainWindow::BuildMenus()
{
    QMenu* fileMenu = menuBar()->addMenu("&File");
    platform::Connect(fileMenu, &QMenu::aboutToShow, this, [this] {
        if (recent_->dirty)
            RebuildRecentMenu();
    });
    auto* open = AddAction(fileMenu, "Open1_Open2", "&Open", "Opening a file", [this] { OpenFile(); });
    open->setIcon(icons::Open());
    open->setShortcut(QKeySequence::Open);
    auto* quick = AddAction(fileMenu, "QuickOpen1_QuickOpenButton", "Open as &Text", "Opening a file as text",
                            [this] { OpenAsText(); });
    quick->setIcon(icons::OpenAsText());
    recentMenu_ = fileMenu->addMenu("&Recent Files");
    recentMenu_->setObjectName("RecentFiles");
    fileMenu->addSeparator();
    auto* preview = AddAction(fileMenu, "PrintPreview", "&Print Preview", "Views", [] {});
    preview->setShortcut(QKeySequence::Print);
    preview->setIcon(icons::PrintPreview());
    AddAction(fileMenu, "Properties1", "Propert&ies", "Properties", [this] { ShowProperties(); })->setEnabled(false);
    fileMenu->addSeparator();
    AddAction(fileMenu, "Exit1", "E&xit", "", [this] { close(); });

    editMenu_ = menuBar()->addMenu("&Edit");
    auto* copy =
        AddAction(editMenu_, "Copy1", "&Copy to Clipboard", "Opening a file as text", [this] { CopyToClipboard(); });
    copy->setShortcut(QKeySequence::Copy);
    AddAction(editMenu_, "SelectAll1", "Select &All", "Opening a file as text", [this] {
        SelectAll();
    })->setShortcut(QKeySequence::SelectAll);

    QMenu* view = menuBar()->addMenu("&View");
    AddAction(view, "GraphMenu", "&Graph", "Selecting columns", [] {})->setCheckable(true);
    AddAction(view, "AxisMenu", "&Separate Axis", "Selecting columns", [] {})->setCheckable(true);
    AddAction(view, "Chartontop_ChartOnTop", "Keep Graph On Top", "Selecting columns", [] {})->setCheckable(true);
    AddAction(view, "Linesontop_ViewOnTop", "Keep Data On Top", "Selecting columns", [] {})->setCheckable(true);
    view->addSeparator();
    auto* normal = AddAction(view, "Normal1", "&Normal", "Views", [this] { SetHexMode(false); });
    normal->setCheckable(true);
    auto* tabbed = AddAction(view, "Tabbed1_ShowTabbed", "Expand &Tabs", "Views",
                             [this] { SetExpandTabs(!Button("ShowTabbed")->isChecked()); });
    tabbed->setCheckable(true);
    auto* hex = AddAction(view, "Hex1_HexMode", "&Hex", "Views", [this] { SetHexMode(!dataFile_->HexMode()); });
    hex->setCheckable(true);
    AddAction(view, "Font_FontButton", "&Font", "Views", [this] { ChooseFont(); })->setIcon(icons::Font());

    QMenu* help = menuBar()->addMenu("&Help");
    AddAction(help, "Contents1", "&Contents", "", [] { gui::ShowHelp(); })->setShortcut(QKeySequence::HelpContents);
    AddAction(help, "Index1", "&Index", "", [] { gui::ShowHelp("Index"); });
    help->addSeparator();
    AddAction(help, "About1", "&About", "", [this] { ShowAbout(); });
}

void MainWindow::BuildToolBar()
{
    QToolBar* bar = addToolBar("Tools");
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    bar->setIconSize({20, 20});
    bar->addWidget(AddButton("Open2", icons::Open(), "Open", [this] { OpenFile(); }));
    bar->addWidget(AddButton("QuickOpenButton", icons::OpenAsText(), "Open as Text", [this] { OpenAsText(); }));
    bar->addWidget(AddButton("RefreshButton", icons::Refresh(), "Refresh Current File", [this] { RefreshFile(); }));
    bar->addWidget(AddButton("PrintButton", icons::PrintPreview(), "Print Preview", [] {}));
    bar->addWidget(AddButton("FontButton", icons::Font(), "Font", [this] { ChooseFont(); }));
    bar->addSeparator();
    arraysBox_ = new QComboBox(this);
    // A touchpad would otherwise step through the arrays with each of its small wheel steps.
    controls::WheelInNotches(arraysBox_);
    arraysBox_->setObjectName("ArraysFound");
    arraysBox_->setToolTip("Show arrays");
    arraysBox_->setMinimumContentsLength(12);
    arraysBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    arraysBox_->setItemDelegate(new ArraysDelegate(arraysBox_));
    arraysModel_ = new ArraysModel(*dataFile_, arraysBox_);
    arraysBox_->setModel(arraysModel_);
    platform::Connect(arraysBox_, &QComboBox::activated, this, [this](int index) { ArraysFoundChange(index); });
    bar->addWidget(arraysBox_);
    bar->addSeparator();
    bar->addWidget(AddButton(
        "HexMode", icons::Hex(), "Toggle Hex Mode", [this] { SetHexMode(Button("HexMode")->isChecked()); }, true));
    bar->addWidget(AddButton(
        "ShowTabbed", icons::ExpandTabs(), "Expand Tabs", [this] { SetExpandTabs(Button("ShowTabbed")->isChecked()); },
        true));
    tabWidth_ = new controls::TSpinEditNew(this);
    tabWidth_->setObjectName("TabWidth");
    tabWidth_->setToolTip("Tab Width");
    tabWidth_->setFixedWidth(tabWidth_->fontMetrics().horizontalAdvance("0000") + 28);
    QObject::connect(tabWidth_, &QLineEdit::textChanged, this, [this] {
        platform::Guarded([&] {
            if (tabWidth_->isEnabled() && updateLock_ == 0) {
                viewer_->SetTabWidth(tabWidth_->Value());
                heading_->update();
            }
        });
    });
    bar->addWidget(tabWidth_);
    bar->addSeparator();
    bar->addWidget(AddButton("Graph1YButton", icons::Graph(1), "Show Graph\n(1 Y Axis)", [] {}, true));
    bar->addWidget(AddButton("Graph2YButton", icons::Graph(2), "Show Graph\n(2 Y Axes)", [] {}, true));
    bar->addWidget(AddButton("ChartOnTop", icons::GraphOnTop(), "Keep Graph On Top ", [] {}, true));
    bar->addWidget(AddButton("ViewOnTop", icons::DataOnTop(), "Keep Data On Top", [] {}, true));
    bar->addSeparator();
    bar->addWidget(
        AddButton("TimesButton", icons::ArrayDefinitions(), "Array Definitions", [this] { TimesButtonClick(); }, true));
}

void MainWindow::BuildCentre()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("ViewerPanel");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    viewer_ = new BigViewer(panel);
    viewer_->setObjectName("Viewer");
    heading_ = new ColumnHeading(*viewer_, *dataFile_, panel);
    heading_->setObjectName("Heading");
    heading_->setFixedHeight(QFontMetrics(viewer_->font()).height() + 2);
    grid->addWidget(heading_, 0, 0);
    grid->addWidget(viewer_, 1, 0);
    grid->addWidget(viewer_->VertScrollBar(), 0, 1, 2, 1);
    grid->addWidget(viewer_->HorzScrollBar(), 2, 0);
    viewer_->VertScrollBar()->show();
    viewer_->HorzScrollBar()->show();
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    setCentralWidget(panel);

    analysing_ = new QLabel("Analysing the file ...", viewer_);
    analysing_->setObjectName("AnalysingPanel");
    analysing_->setAlignment(Qt::AlignCenter);
    analysing_->setAutoFillBackground(true);
    QPalette silver = analysing_->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    analysing_->setPalette(silver);
    analysing_->hide();

    heading_->IsBlank = [this] { return dataFile_->HexMode() || textMode_; };
    heading_->EntryCount = [this] { return arraysBox_->count(); };
    heading_->CurrentEntry = [this] { return platform::ToUtf8(arraysBox_->currentText()); };

    viewer_->OnGetText = [this](const engine::TextRequest& request) { return dataFile_->GetText(request); };
    // While the file is indexed the scan takes the lock for every stretch of lines that it adds; each read of a line
    // would wait for it again.
    viewer_->OnReadLines = [this](const std::function<void()>& reads) {
        const engine::WriteLock guard(indexLock_);
        reads();
    };
    viewer_->OnInvalidate = [this] { heading_->update(); };
    viewer_->OnSelection = [this] { ViewerSelection(); };
    viewer_->OnAddSelection = [this](const Address& selection) {
        graph_->AddSelection(selection);
        heading_->update();
    };
    viewer_->OnRemoveSelection = [this](const Address& selection) {
        if (closingDown_)
            return;
        graph_->RemoveSelection(selection);
        heading_->update();
    };
    viewer_->OnChangingSelection = [this](const Address& oldSelection, const Address& selection) {
        graph_->ChangingSelection(oldSelection, selection);
        heading_->update();
    };
    viewer_->OnTimeHint = [this](std::int64_t line) { return TimeHint(line); };
}

void MainWindow::SetGraph(std::unique_ptr<GraphLink> graph)
{
    graph_ = graph ? std::move(graph) : std::make_unique<GraphLink>();
    UpdateCommands(fileActive_);
}

// ---- Showing and closing

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        analysing_->resize(viewer_->size());
        viewer_->setFocus();
        dataFile_->Reset(true);
        // After the window is up, so that a slow or failing file never keeps it from showing.
        QTimer::singleShot(0, this, [this] { platform::Guarded([this] { OpenCommandLineFile(); }); });
    }
    if (lumoEvent_)
        lumoEvent_->Set();
}

void MainWindow::StoreViewSettings()
{
    auto& file = settings_->File();
    file.WriteString(ViewerWindowSection, "ShowTabbed_Down", Button("ShowTabbed")->isChecked() ? "True" : "False");
    file.WriteInteger(ViewerWindowSection, "TabWidth_Value", tabWidth_->Value());
}

void MainWindow::ShutDown()
{
    closingDown_ = true;
    StopBackgroundWork();
    if (timesForm_)
        timesForm_->hide();
    dataFile_->Reset(false);
    settings_->Update();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (opening_) {
        // Closed while a file opens further down the stack: close once the open has unwound.
        event->ignore();
        heldCommands_.emplace_back([this] { close(); });
        return;
    }
    if (!quitting_)
        StoreViewSettings();
    ShutDown();
    event->accept();
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Flags changed by ApplyOnTop recreate the window, which reports its state again.
    const bool minimised = isMinimized();
    if (minimised == ((minimisedFlags_ & MainMinimised) != 0))
        return;
    minimisedFlags_ = minimised ? (minimisedFlags_ | MainMinimised) : (minimisedFlags_ & ~MainMinimised);
    platform::Guarded([this] { ApplyOnTop(); });
}

void MainWindow::SetOnTop(int choice)
{
    if (choice == onTopChoice_)
        return;
    onTopChoice_ = choice;
    for (const auto& [action, button, value] :
         {std::tuple{"Linesontop_ViewOnTop", "ViewOnTop", 1}, {"Chartontop_ChartOnTop", "ChartOnTop", 2}}) {
        if (QAction* item = Action(action))
            item->setChecked(choice == value);
        if (QToolButton* tool = Button(button))
            tool->setChecked(choice == value);
    }
    if (KeepOnTopButtons)
        KeepOnTopButtons(choice);
    ApplyOnTop();
}

void MainWindow::SavePlacement()
{
    if (placement_ && isVisible())
        placement_->SavePlacement();
}

void MainWindow::ApplyOnTop()
{
    const bool minimised = (minimisedFlags_ & MainMinimised) != 0;
    // Keeping a graph on top that is not shown is no choice at all.
    const int effective = onTopChoice_ == 2 && !graph_->Shown() ? 0 : onTopChoice_;
    const int style = closingDown_ || minimised ? 0 : effective;
    const bool onTop = style == 1;
    // New flags recreate the window, which would restore a minimised one; it takes them when it is restored.
    if (!minimised && windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        const bool visible = isVisible();
        // Shown again, the window takes its stored place: store where it is now.
        SavePlacement();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (visible)
            show();
    }
    if (onTop)
        raise();
    if (ApplyGraphOnTop)
        ApplyGraphOnTop(style);
    if (!closingDown_ && !minimised && (minimisedFlags_ & TimesMinimised) == 0 && timesForm_ && timesForm_->isVisible())
        timesForm_->show();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        platform::Guarded([this] { RefreshFile(); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::wheelEvent(QWheelEvent* event)
{
    platform::Guarded([&] { viewer_->Wheel(event->angleDelta().y()); });
    event->accept();
}

// ---- Opening

FileInfoDialog& MainWindow::FileInfo()
{
    // Made as it would stand had it been there all along: the file's caption, and the header of the file when it
    // has a valid one.
    if (!fileInfo_) {
        fileInfo_ = new FileInfoDialog(this);
        if (!fileCaption_.isNull())
            fileInfo_->setWindowTitle(fileCaption_);
        fileInfo_->ShowHeader(dataFile_->Header());
    }
    return *fileInfo_;
}

FslDialog& MainWindow::OpenDialog()
{
    if (!fslDialog_) {
        fslDialog_ = new FslDialog(*recent_, this);
        fslDialog_->setNameFilters(gui::ToNameFilters(DataFilter));
        fslDialog_->SetFileName(openDialogState_.fileName);
        fslDialog_->SetInitialFolder(openDialogState_.folder);
        fslDialog_->useFsl = openDialogState_.useFsl;
    }
    return *fslDialog_;
}

std::string MainWindow::OpenFileName() const
{
    return fslDialog_ ? fslDialog_->FileName() : openDialogState_.fileName;
}

void MainWindow::SetOpenFileName(const std::string& name)
{
    if (fslDialog_)
        fslDialog_->SetFileName(name);
    else
        openDialogState_.fileName = name;
}

void MainWindow::SetOpenFolder(const std::string& folder)
{
    if (fslDialog_)
        fslDialog_->SetInitialFolder(folder);
    else if (!folder.empty())
        openDialogState_.folder = folder;
}

std::string MainWindow::OpenFolder() const
{
    const std::string current = OpenFileName();
    if (!current.empty() && current != "*.dat" && !platform::ExtractFilePath(current).empty())
        return platform::ExtractFilePath(current);
    return serverWorkDir_.empty() ? workFolder_ : serverWorkDir_;
}

bool MainWindow::IsDataFormat(const std::string& fileName) const
{
    const std::string extension = platform::UpperCase(platform::ExtractFileExt(fileName));
    if (extension == ".CSV" || extension == ".PRN" || extension == ".RPT" || extension == ".DAT")
        return true;
    const platform::File file(fileName, platform::File::Mode::Read);
    const std::string head = file.ReadAt(0, 8);
    return head.starts_with("\"TOACI1\"") || head.starts_with("\"TOA5\"");
}

void MainWindow::OpenFile()
{
    if (opening_)
        return;
    FslDialog& dialog = OpenDialog();
    dialog.fslFile.clear();
    dialog.SetInitialFolder(OpenFolder());
    if (!ExecOpenDialog(dialog))
        return;
    const std::string chosen = dialog.FileName();
    const SniffResult sniff = SniffFile(chosen);
    SetTextMode(false);
    if (IsBinaryTable(sniff.type)) {
        // A file converted while the dialog was open arrives here as its "TOA5" output; one that was not is
        // converted now, and a cancelled conversion opens nothing.
        const std::string converted = ConvertBinaryFile(this, chosen);
        if (converted.empty())
            return;
        FilenameChange(converted, {});
        return;
    }
    if (sniff.type == "BadDate") {
        if (gui::Ask({.kind = gui::MessageKind::Information,
                      .text = "Invalid date format found, Open as Text?",
                      .answers = {gui::Answer::Yes, gui::Answer::No}}) != gui::Answer::Yes)
            return;
        SetTextMode(true);
    } else if (!IsDataFormat(chosen)) {
        SetTextMode(true);
    }
    const std::string fsl = dialog.fslFile;
    if (!textMode_) {
        const bool record = (dialog.useFsl && !fsl.empty()) || (!dialog.useFsl && fsl.empty());
        AddFslAssociation(chosen, fsl, record);
    }
    FilenameChange(chosen, textMode_ ? std::string() : fsl);
}

void MainWindow::OpenAsText()
{
    if (opening_)
        return;
    const std::string current = OpenFileName();
    const auto chosen = ChooseTextFile(OpenFolder(), current == "*.dat" ? "" : current);
    if (!chosen)
        return;
    SetOpenFileName(*chosen);
    SetTextMode(true);
    FilenameChange(*chosen, dataFile_->FSLFilename());
}

void MainWindow::OpenRecentFile(int position)
{
    if (opening_)
        return;
    const auto entry = recent_->At(position);
    if (!entry)
        return;
    const std::string name = platform::ExpandFileName(entry->fileName);
    std::string fsl;
    if (entry->kind == 'F') {
        SetTextMode(false);
        fsl = recent_->FindAssociation(name);
    } else {
        SetTextMode(true);
    }
    SetOpenFileName(name);
    FilenameChange(name, fsl.empty() ? fsl : platform::ExpandFileName(fsl));
}

void MainWindow::OpenCommandLineFile()
{
    if (commandLine_.fileName.empty())
        return;
    std::string name = platform::ExpandFileName(commandLine_.fileName);
    commandLine_.fileName.clear();
    SetTextMode(false);
    const std::string fsl = recent_->FindAssociation(name);
    if (IsBinaryTable(SniffFile(name).type)) {
        const std::string converted = ConvertBinaryFile(this, name);
        if (converted.empty())
            return;
        name = converted;
    }
    SetOpenFileName(name);
    // The switch belongs to this file alone: a file opened later is never taken for a temporary one.
    if (commandLine_.temporary) {
        dataFile_->SetPendingTemporary(true);
        pendingTemporary_ = true;
        skipNextRecent_ = true;
    }
    FilenameChange(name, fsl);
}

void MainWindow::OpenTempFile(const std::string& fileName)
{
    dataFile_->SetPendingTemporary(true);
    pendingTemporary_ = true;
    dataFile_->SetUpdate(true);
    skipNextRecent_ = true;
    SetOpenFileName(fileName);
    FilenameChange(fileName, {});
}

void MainWindow::RefreshFile()
{
    if (opening_ || dataFile_->Filename().empty())
        return;
    if (auto* button = Button("RefreshButton"))
        button->setDown(false);
    const std::string name = dataFile_->Filename();
    const std::string fsl = dataFile_->FSLFilename();
    // A temporary file stays temporary, and is kept for the reopening.
    if (dataFile_->IsTemporary()) {
        dataFile_->SetPendingTemporary(true);
        pendingTemporary_ = true;
    }
    FilenameChange(name, fsl, false);
}

void MainWindow::FilenameChange(const std::string& fileName, const std::string& fslFile, bool addRecent)
{
    opening_ = true;
    platform::WithCleanUp(
        [&] {
            if (auto* button = Button("TimesButton"))
                button->setEnabled(false);
            StopBackgroundWork();
            viewer_->SetColumnsInView(0);
            graph_->CloseGraph();
            if (auto* button = Button("TimesButton"))
                button->setChecked(false);
            ShowTimesform(false);
            // Properties shows only the header of the file that is open.
            Action("Properties1")->setEnabled(false);
            if (fileInfo_)
                fileInfo_->Clear();

            viewer_->Reset();
            graph_->ClearTitles();
            // A temporary file keeps the caption that its sender gave.
            if (!pendingTemporary_)
                SetFileCaption(platform::FromUtf8(platform::ExpandFileName(fileName)));
            currentFsl_ = fslFile;
            try {
                dataFile_->SetFSLFilename(fslFile);
            } catch (const std::exception& error) {
                // A broken label file: say so, and open the data without labels.
                gui::ShowError(platform::FromUtf8(error.what()));
                try {
                    dataFile_->SetFSLFilename({});
                } catch (...) { // NOLINT(bugprone-empty-catch): dropping labels cannot fail in a way worth telling
                }
            }
            pendingTemporary_ = false;
            countShown_ = false;
            keepAtEnd_ = false;
            try {
                dataFile_->SetFilename(fileName);
            } catch (const std::exception& error) {
                gui::ShowError(platform::FromUtf8(error.what()));
            }
            // The window shows itself cleared while the file is indexed.
            platform::ProcessMessages();
            // The recent files are written to the disk while the file is indexed, not before.
            if (skipNextRecent_ || !addRecent)
                skipNextRecent_ = false;
            else
                recent_->Add(textMode_ ? 'Q' : 'F', fileName);
            platform::Delay(200ms);
            if (timesForm_)
                timesForm_->SetFiles(fileName, dataFile_->FSLFilename());
            viewer_->setEnabled(true);
            viewer_->setFocus();
            viewer_->SetFullPaint(true);
            viewer_->update();
            recent_->dirty = true;
        },
        [this] { FinishOpening(); });
}

void MainWindow::FinishOpening()
{
    opening_ = false;
    // Link commands that came while the file opened run now, in the order they came.
    while (!heldCommands_.empty() && !opening_) {
        auto command = std::move(heldCommands_.front());
        heldCommands_.pop_front();
        QTimer::singleShot(0, this, [command = std::move(command)] { platform::Guarded(command); });
    }
}

void MainWindow::AddFslAssociation(const std::string& fileName, const std::string& fslFile, bool record)
{
    recent_->AddAssociation(fileName, fslFile, record);
}

void MainWindow::RebuildRecentMenu()
{
    const std::vector<RecentEntry> entries = recent_->Prune();
    recentMenu_->clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RecentEntry& entry = entries[i];
        const QString caption =
            QString("&%1 %2").arg(i).arg(platform::FromUtf8(platform::ExpandFileName(entry.fileName)));
        auto* action = recentMenu_->addAction(caption);
        const int position = static_cast<int>(i);
        if (entry.kind == 'F') {
            action->setObjectName(QString("RecentFile%1_TimesButton").arg(i));
            action->setIcon(icons::Open());
        } else if (entry.kind == 'Q') {
            action->setObjectName(QString("RecentFile%1_QuickOpenButton").arg(i));
            action->setIcon(icons::OpenAsText());
        }
        platform::Connect(action, &QAction::triggered, this, [this, position] { OpenRecentFile(position); });
    }
    if (!entries.empty())
        SetOpenFolder(platform::ExtractFilePath(entries.front().fileName));
    recentMenu_->setEnabled(!entries.empty());
}

// ---- Views

void MainWindow::SetTextMode(bool text)
{
    textMode_ = text;
    if (text) {
        dataFile_->SetIndexStyle(engine::IndexStyle::Simple);
        viewer_->SetStyle(ViewerStyle::Simple);
        ++updateLock_;
        Button("HexMode")->setChecked(false);
        Button("ShowTabbed")->setChecked(false);
        --updateLock_;
        ApplyDisplayMode();
        SyncDisplayButtons();
        dataFile_->SetTextMode(true);
    } else {
        dataFile_->SetIndexStyle(engine::IndexStyle::DataTime);
        viewer_->SetStyle(ViewerStyle::Column);
        dataFile_->SetTextMode(false);
    }
    UpdateCommands(fileActive_);
}

void MainWindow::ApplyDisplayMode()
{
    if (updateLock_ != 0)
        return;
    ++updateLock_;
    platform::WithCleanUp(
        [&] {
            if (Button("HexMode")->isChecked()) {
                viewer_->ClearSelections();
                if (arraysBox_->count() > 0 && arraysBox_->currentIndex() != 0) {
                    arraysBox_->setCurrentIndex(0);
                    SelectArrayEntry(0);
                }
                dataFile_->SetHexMode(true);
                viewer_->SetEnableSelection(false);
            } else {
                dataFile_->SetHexMode(false);
                viewer_->SetEnableSelection(true);
            }
            viewer_->SetTabbed(Button("ShowTabbed")->isChecked());
            viewer_->SetTabWidth(tabWidth_->Value());
            viewer_->SetLineCount(dataFile_->GetLineCount(viewer_->Tag()));
        },
        [this] { --updateLock_; });
}

void MainWindow::SyncDisplayButtons()
{
    ++updateLock_;
    const bool hex = dataFile_->HexMode();
    Button("ShowTabbed")->setChecked(viewer_->Tabbed());
    Action("Tabbed1_ShowTabbed")->setChecked(viewer_->Tabbed());
    Button("HexMode")->setChecked(hex);
    Action("Hex1_HexMode")->setChecked(hex);
    Action("Normal1")->setChecked(!hex);
    --updateLock_;
    UpdateCommands(fileActive_);
    heading_->update();
}

void MainWindow::UpdateCommands(bool active)
{
    fileActive_ = active;
    const bool data = active && !textMode_ && !dataFile_->HexMode();
    const bool graph = data && graph_->Available();
    viewer_->setEnabled(active || !shownOnce_);
    for (const char* name : {"RefreshButton", "FontButton", "HexMode"})
        Button(name)->setEnabled(active);
    for (const char* name : {"Font_FontButton", "Hex1_HexMode", "Normal1"})
        Action(name)->setEnabled(active);
    // Printing and the graph come with their own windows, which the graph link brings.
    Action("PrintPreview")->setEnabled(active && graph_->Available());
    Button("PrintButton")->setEnabled(active && graph_->Available());
    SetEnableArraysBox(true);
    Button("ShowTabbed")->setEnabled(data);
    Action("Tabbed1_ShowTabbed")->setEnabled(data);
    for (const char* name : {"GraphMenu", "AxisMenu", "Chartontop_ChartOnTop", "Linesontop_ViewOnTop"})
        Action(name)->setEnabled(graph);
    for (const char* name : {"Graph1YButton", "Graph2YButton", "ChartOnTop", "ViewOnTop"})
        Button(name)->setEnabled(graph);
    tabWidth_->SetEnabled(Button("ShowTabbed")->isEnabled() && Button("ShowTabbed")->isChecked() && active &&
                          !textMode_);
    const bool valid = dataFile_->Header().valid;
    Button("TimesButton")->setEnabled(data && !valid);
    editMenu_->menuAction()->setVisible(textMode_);
    Action("Copy1")->setEnabled(textMode_);
    Action("SelectAll1")->setEnabled(textMode_);
}

void MainWindow::SetFileActive(bool active)
{
    if (active != fileActive_)
        UpdateCommands(active);
}

void MainWindow::SetEnableArraysBox(bool enable)
{
    const bool on = enable && fileActive_ && !textMode_ && !dataFile_->HexMode();
    arraysBox_->setEnabled(on);
    arraysBox_->setPalette(QPalette());
    if (on)
        CheckArraysFound();
}

void MainWindow::SetHexMode(bool hex)
{
    ++updateLock_;
    Button("HexMode")->setChecked(hex);
    if (hex) {
        Button("ShowTabbed")->setChecked(false);
        Button("TimesButton")->setChecked(false);
        ShowTimesform(false);
        graph_->CloseGraph();
    }
    --updateLock_;
    ApplyDisplayMode();
    SyncDisplayButtons();
    CheckArraysFound();
}

void MainWindow::SetExpandTabs(bool tabbed)
{
    ++updateLock_;
    Button("ShowTabbed")->setChecked(tabbed);
    if (tabbed)
        Button("HexMode")->setChecked(false);
    --updateLock_;
    ApplyDisplayMode();
    SyncDisplayButtons();
    CheckArraysFound();
}

void MainWindow::SetTabWidthValue(int width)
{
    tabWidth_->SetValue(width);
    viewer_->SetTabWidth(tabWidth_->Value());
    heading_->update();
}

void MainWindow::DataFileChange(engine::FileChange changes, int index)
{
    pendingChanges_ |= changes;
    // The first lines of a file show at once, and so does the count of a pass that has ended, which the file tells
    // for the whole file: the counts between them at most once a second.
    const bool firstCount = (changes & engine::FcCount) && !countShown_ && dataFile_->GetLineCount(viewer_->Tag()) > 0;
    if (firstCount)
        countShown_ = true;
    const bool passEnded = (changes & engine::FcCount) && index == -1;
    if (firstCount || passEnded || (pendingChanges_ & (engine::FcFormat | engine::FcArrays))) {
        const engine::FileChange now = pendingChanges_;
        pendingChanges_ = 0;
        changedTimer_.stop();
        ApplyDataFileChanges(now, index);
    } else if (!changedTimer_.isActive()) {
        // At most one application a second while the file is indexed.
        changedTimer_.start();
    }
}

void MainWindow::ApplyDataFileChanges(engine::FileChange changes, int /*index*/)
{
    SetFileActive(dataFile_->IsActive());
    if (changes & (engine::FcFormat | engine::FcCount)) {
        analysing_->setVisible(dataFile_->State() == engine::DataState::Analysing);
        analysing_->resize(viewer_->size());
        viewer_->SetLineCount(dataFile_->GetLineCount(viewer_->Tag()));
    }
    if (changes & (engine::FcRange | engine::FcFormat | engine::FcCount)) {
        if (viewer_->LineCount() - viewer_->Topindex() < viewer_->LinesInview())
            viewer_->SetTopindex(viewer_->LineCount() - viewer_->LinesInview());
        if (keepAtEnd_ && endShown_ >= 0 && viewer_->Topindex() != endShown_)
            keepAtEnd_ = false;
        if (keepAtEnd_ && viewer_->LineCount() > 0) {
            viewer_->SetTopindex(std::max<std::int64_t>(0, viewer_->LineCount() - viewer_->LinesInview()));
            endShown_ = viewer_->Topindex();
            // Once the scan has read all there is, the new end is shown and the view is the user's again.
            if (dataFile_->ScanPosition() >= dataFile_->FileSize())
                keepAtEnd_ = false;
        }
    }
    if (changes & engine::FcFormat)
        update();
    if (changes & (engine::FcFormat | engine::FcArrays)) {
        ++updateLock_;
        platform::WithCleanUp(
            [&] {
                if (changes & engine::FcFormat)
                    Button("HexMode")->setChecked(dataFile_->HexMode());
                if (changes & engine::FcArrays) {
                    arraysModel_->Refresh();
                    arraysBox_->setCurrentIndex(std::min(viewer_->Tag(), arraysBox_->count() - 1));
                    SetEnableArraysBox(true);
                }
            },
            [this] { --updateLock_; });
    }
    heading_->update();
    viewer_->update();
}

void MainWindow::ArraysFoundChange(int index)
{
    if (updateLock_ != 0)
        return;
    graph_->CloseGraph();
    graph_->ResetGraph();
    SelectArrayEntry(index);
    heading_->update();
}

void MainWindow::SelectArrayEntry(int index)
{
    viewer_->SetTag(std::max(0, index));
    if (index != 0 && viewer_->HasSelection() &&
        platform::ToUtf8(arraysBox_->itemText(index)) != std::to_string(topSelection_.arrayId))
        viewer_->ClearSelections();
    viewer_->SetTopindex(0);
    viewer_->SetLineCount(dataFile_->GetLineCount(viewer_->Tag()));
    viewer_->update();
    DataFileChange(engine::FcRange, -1);
}

void MainWindow::CopyToClipboard()
{
    if (!textMode_)
        throw platform::Exception("Copy to clipboard not supported except in simple mode");
    const TextBlock block = viewer_->GetBlock();
    const std::string bytes = dataFile_->CopyText(block.startLine, block.startCol, block.endLine, block.endCol);
    QApplication::clipboard()->setText(platform::FromAnsi(bytes));
}

void MainWindow::SelectAll()
{
    const engine::ReadLock guard(indexLock_);
    const auto index = dataFile_->GetFileIndex();
    const std::int64_t count = index->Count();
    if (count == 0)
        return;
    const std::int64_t last = count - 1;
    viewer_->SetBlock(0, 0, std::max<std::int64_t>(0, index->GetLineLength({last})), last);
}

void MainWindow::ChooseFont()
{
    // The viewer lays its text out in columns of one character each.
    const auto font = gui::CurrentDialogs().ChooseFixedPitchFont(viewer_->font());
    if (!font)
        return;
    viewer_->setFont(*font);
    heading_->setFont(*font);
    heading_->setFixedHeight(QFontMetrics(*font).height() + 2);
    viewer_->update();
}

void MainWindow::ShowProperties()
{
    FileInfoDialog& info = FileInfo();
    info.ShowHeader(dataFile_->Header());
    info.exec();
}

void MainWindow::ShowAbout()
{
    tvx::TTvxAboutBox about;
    about.FormPosition = tvx::TFormPosition::fpScreenCenter;
    about.IncludeVerBtn = true;
    controls::TExtGradientCaption caption(&about.Form());
    caption.SetFormCaption("Lumo32 - About         ");
    about.Execute();
}

void MainWindow::ShowTimesform(bool show)
{
    if (show)
        Times().show();
    else if (timesForm_)
        timesForm_->hide();
}

void MainWindow::TimesButtonClick()
{
    QToolButton* button = Button("TimesButton");
    if (viewer_->ColumnsInView() == 0) {
        button->setChecked(false);
        return;
    }
    ShowTimesform(button->isChecked());
    if (button->isChecked() && button->isEnabled() && !viewer_->HasSelection() && !dataFile_->HexMode())
        viewer_->SelectFirstItem();
    if (button->isChecked())
        ViewerSelection();
}

// ---- Owner callbacks

void MainWindow::StopBackgroundWork()
{
    // The engine stops its own workers; the graph and printing are asked to stop, never waited for here, since their
    // work may be lower on this very stack.
    graph_->StopWork();
    viewer_->SetFullPaint(false);
}

void MainWindow::EnableViewerPainting()
{
    viewer_->SetFullPaint(true);
}

void MainWindow::ShowBusy(bool busy)
{
    viewer_->setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
}

void MainWindow::HeaderSniffed(bool valid)
{
    Action("Properties1")->setEnabled(valid);
    if (valid && fileInfo_)
        fileInfo_->ShowHeader(dataFile_->Header());
    UpdateCommands(fileActive_);
}

void MainWindow::FileRewritten()
{
    // The view keeps its place at the top or at the end; the new lines show at once, as those of a file opened.
    const std::int64_t top = viewer_->Topindex();
    keepAtEnd_ = top > 0 && top >= viewer_->LineCount() - viewer_->LinesInview();
    endShown_ = -1;
    countShown_ = false;
    // The lines that were selected, and their arrays, may be gone; their series go with them.
    viewer_->ClearSelections();
}

void MainWindow::CheckArraysFound()
{
    if (arraysBox_->count() > 1 && arraysBox_->itemText(1) == "0") {
        // No array was found: the box goes grey, silver in every palette, with its text still readable on it.
        arraysBox_->setEnabled(false);
        QPalette silver = arraysBox_->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
                silver.setColor(group, role, QColor(0xC0, 0xC0, 0xC0));
            for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
                silver.setColor(group, role, QColor(0x60, 0x60, 0x60));
        }
        arraysBox_->setPalette(silver);
    }
}

void MainWindow::WorkerFailed(const std::string& message)
{
    QTimer::singleShot(0, this, [this, message] {
        gui::ShowError(platform::FromUtf8(message));
        close();
    });
}

// ---- Selections

void MainWindow::ViewerSelection()
{
    topSelection_ = viewer_->GetCurrentSelection();
    // The array definitions window that is not made yet shows the selection as it is made.
    if (timesForm_ || Button("TimesButton")->isChecked()) {
        ++updateLock_;
        platform::WithCleanUp(
            [&] {
                ShowTimesform(Button("TimesButton")->isChecked());
                ShowTopSelection();
            },
            [this] { --updateLock_; });
    }
    if (!dataFile_->HexMode())
        graph_->SelectionChanged();
    heading_->update();
}

void MainWindow::ShowTopSelection()
{
    TimesForm& times = Times();
    times.SetGroupCaption(QString("Array %1").arg(topSelection_.arrayId));
    std::shared_ptr<engine::ArrayIndex> info;
    if (viewer_->HasSelection())
        info = dataFile_->FindArrayInfo(topSelection_.arrayId, topSelection_.arrayLine);
    times.ShowSelection(info, topSelection_.arrayLine, topSelection_.item);
}

std::optional<QString> MainWindow::TimeHint(std::int64_t viewLine)
{
    if (textMode_ || !dataFile_->Header().hasTimeStamp)
        return std::nullopt;
    engine::FileLine line{viewLine};
    if (viewer_->Tag() != 0) {
        const auto entry = dataFile_->GetEntry(viewer_->Tag());
        if (!entry)
            return std::nullopt;
        const engine::ReadLock guard(indexLock_);
        line = entry->FileLineOf(viewLine);
    }
    const auto time = dataFile_->GetLineTimeStamp(line);
    if (!time)
        return std::nullopt;
    const bool milliseconds = platform::DecodeTime(*time).millisecond != 0;
    return platform::FromUtf8(
        platform::FormatDateTime(milliseconds ? "dd/mm/yy hh:nn:ss:zzz" : "dd/mm/yy hh:nn:ss", *time));
}

// ---- The link from Modrex

void MainWindow::RunLinkCommand(std::function<void()> command)
{
    if (opening_)
        heldCommands_.push_back(std::move(command));
    else
        platform::Guarded(command);
}

void MainWindow::IpcSetActive()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::IpcQuit()
{
    // The view settings are not stored, but the workers stop and a temporary file goes before the program ends.
    quitting_ = true;
    RunLinkCommand([this] {
        ShutDown();
        if (ExitProgram)
            ExitProgram();
    });
}

void MainWindow::IpcSetFileCaption(const std::string& caption)
{
    SetFileCaption(platform::FromAnsi(caption));
}

void MainWindow::SetFileCaption(const QString& caption)
{
    setWindowTitle(caption);
    fileCaption_ = caption;
    if (fileInfo_)
        fileInfo_->setWindowTitle(caption);
    graph_->SetFileCaption(caption);
}

void MainWindow::IpcOpenTempFile(const std::string& fileName, std::uint8_t asText)
{
    RunLinkCommand([this, fileName, asText] {
        SetTextMode(asText != 0);
        OpenTempFile(fileName);
    });
}

void MainWindow::IpcCompleteTempFile(const std::string& fileName)
{
    RunLinkCommand([this, fileName] {
        if (platform::SameText(fileName, dataFile_->Filename()))
            dataFile_->SetUpdate(false);
    });
}

void MainWindow::IpcTimeCheck(std::uint8_t value)
{
    RunLinkCommand([this, value] { dataFile_->SetNextTimeLater(value != 0); });
}

void MainWindow::FileLoaded()
{
    RunLinkCommand([this] { dataFile_->SetUpdate(true); });
}

} // namespace viewer
