#include "modapp/main_window.h"

#include "cardsvc/kardeo.h"
#include "controls/form_placement.h"
#include "controls/large_ini_file.h"
#include "modapp/ask_yes.h"
#include "modapp/card_services_text.h"
#include "modapp/combo_items.h"
#include "modapp/crash_tracer.h"
#include "modapp/directory_window.h"
#include "modapp/help_topics.h"
#include "modapp/left_drafts.h"
#include "modapp/page_guard.h"
#include "modapp/terminal_form.h"
#include "modapp/test_form.h"
#include "modapp/window_place.h"
#include "modules/card/qpc_control.h"
#include "modules/families/qc1_control.h"
#include "modules/families/qm_control.h"
#include "modules/families/qmxx_control.h"
#include "platform/connect.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/message_window.h"
#include "platform/named_event.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "tvx/app_info.h"
#include "tvx/ipc_client.h"
#include "tvx/version_about_box.h"
#include "viewerlink/lumo_map.h"
#include "viewerlink/lumo_map_client.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace modapp {

using platform::FromAnsi;
using platform::FromUtf8;

namespace {

const char* const PageNames[] = {"QC1/QR1", "QM1/QM2", "PC Card", "QM3/QM4"};

gui::MessageKind KindOf(modules::Notice notice)
{
    switch (notice) {
    case modules::Notice::Information: return gui::MessageKind::Information;
    case modules::Notice::Warning: return gui::MessageKind::Warning;
    case modules::Notice::Error: return gui::MessageKind::Error;
    default: return gui::MessageKind::Plain;
    }
}

gui::Answer AnswerOf(modules::Reply reply)
{
    switch (reply) {
    case modules::Reply::Ok: return gui::Answer::Ok;
    case modules::Reply::Cancel: return gui::Answer::Cancel;
    case modules::Reply::Yes: return gui::Answer::Yes;
    case modules::Reply::No: return gui::Answer::No;
    default: return gui::Answer::All;
    }
}

modules::Reply ReplyOf(gui::Answer answer)
{
    switch (answer) {
    case gui::Answer::Ok: return modules::Reply::Ok;
    case gui::Answer::Yes: return modules::Reply::Yes;
    case gui::Answer::No: return modules::Reply::No;
    case gui::Answer::All: return modules::Reply::All;
    default: return modules::Reply::Cancel;
    }
}

/// A trace has up to 64 calls, each of which may take two or three lines of the box, and such a box is taller than a
/// small screen, its OK button below it. The box shows the fault, its address and the six innermost calls; the log
/// holds them all.
constexpr std::size_t TraceLinesShown = 9;

std::string TraceForTheBox(const std::string& report, const std::string& logFile)
{
    const std::vector<std::string_view> lines = platform::SplitLines(report);
    std::string shown;
    for (std::size_t i = 0; i < std::min(lines.size(), TraceLinesShown); ++i)
        shown += std::string(lines[i]) + "\r";
    if (lines.size() > TraceLinesShown)
        shown += "  ... and " + std::to_string(lines.size() - TraceLinesShown) + " more lines, in " + logFile + "\r";
    return shown;
}

} // namespace

MainWindow::MainWindow(const StartOptions& options)
{
    platform::Trace("TBigBlank.FormCreate");
    setWindowTitle("Modrex");
    const std::string version = tvx::TTvxAppInfo().GetVersionText();
    if (const std::optional<int> port = tvx::ToolbarPort(8005)) {
        socketClient_ = std::make_unique<tvx::TTvxSocketIPCClient>();
        socketClient_->SetClientName("Modrex");
        socketClient_->SetIpPort(*port);
        socketClient_->OnHide = [this](bool&) { hide(); };
        socketClient_->OnShow = [this](bool&) { showNormal(); };
        socketClient_->OnRestore = [this](bool&) {
            showNormal();
            raise();
            activateWindow();
        };
        // The client restores the window before it asks; closing is always allowed.
        socketClient_->OnCloseQuery = [](tvx::TIPCCloseResponse& response) { response = 0; };
        socketClient_->OnClose = [this] { close(); };
        socketClient_->OnDisconnected = [this](std::int32_t, const std::string& why) {
            LogMessage("Server: " + platform::Utf8ToAnsi(why));
        };
        socketClient_->SetActive(true);
        if (!socketClient_->WorkingDirectory().empty()) {
            workDir_ = platform::WithTrailingSlash(socketClient_->WorkingDirectory());
            iniDir_ = workDir_ + "sys/inifiles/";
            platform::ForceFolders(iniDir_);
        }
    }
    if (workDir_.empty()) {
        workDir_ = options.workDir.empty() ? tvx::TTvxAppInfo::GetWorkDir("Modrex", version)
                                           : platform::WithTrailingSlash(options.workDir);
        iniDir_ = options.iniDir.empty() ? tvx::TTvxAppInfo::GetIniDir("Modrex", version)
                                         : platform::WithTrailingSlash(options.iniDir);
    }
    // Data files named without a folder go to the working folder.
    workDir_ = platform::WithTrailingSlash(platform::ExpandFileName(workDir_));
    iniDir_ = platform::WithTrailingSlash(platform::ExpandFileName(iniDir_));
    platform::ForceFolders(workDir_);
    QDir::setCurrent(FromUtf8(workDir_));
    viewerProgram_ = platform::ProgramFolder() + "Lumo";
    platform::ForceFolders(iniDir_);
    ReadIniFile((iniDir_ + "kardeo.ini").c_str());
    viewerLink_ = std::make_unique<viewerlink::LumoMapClient>();

    cardState_ = modules::CheckCardServices(modules::Kardeo(), [](const std::string& text) {
        gui::ShowMessage(FromAnsi(text), gui::MessageKind::Warning);
    });
    console_ = new ConsoleWindow(this);
    BuildMenus();
    BuildPages();

    qmPage_ = std::make_unique<QmPageWidget>(*pages_[1]);
    controls_[1] = std::make_unique<modules::QmControl>(*this, *qmPage_);
    qc1Page_ = std::make_unique<Qc1PageWidget>(*pages_[0]);
    controls_[0] = std::make_unique<modules::Qc1Control>(*this, *qc1Page_);
    // Card events come from the library's thread as messages to this window.
    cardEvents_ = std::make_unique<platform::MessageWindow>([this](const platform::WindowMessage& message) {
        if (message.message == platform::CommandMessage && message.wParam == 805 && qpc_ != nullptr)
            qpc_->CardEvent(static_cast<int>((message.lParam >> 16) & 0xFFFF),
                            static_cast<int>(message.lParam & 0xFFFF));
    });
    qpcPage_ = std::make_unique<QpcPageWidget>(
        *pages_[2], [this] { return ini_.get(); }, static_cast<std::uint16_t>(cardEvents_->Id()));
    auto qpc = std::make_unique<modules::QpcControl>(*this, *qpcPage_, modules::Kardeo(), cardState_);
    qpc_ = qpc.get();
    controls_[2] = std::move(qpc);
    qmxxPage_ = std::make_unique<QmPageWidget>(*pages_[3]);
    controls_[3] = std::make_unique<modules::QmxxControl>(*this, *qmxxPage_, callStack_);
    for (auto& control : controls_) {
        control->DataFile().SetUser(this);
        control->DataFile().SetWorkDir(workDir_);
        control->DldFile().SetUser(this);
        control->DldFile().SetWorkDir(workDir_);
    }
    ListPorts();

    // The run before this one may have left its log.
    log_.SetFileName(workDir_ + "Modrex.LOG");
    log_.SetConsole(console_);
    log_.OnFailure = [](const std::string& error) {
        gui::ShowError(FromUtf8("The log file cannot be written: " + error));
    };
    platform::ForceFolders(iniDir_);
    ini_ = std::make_unique<controls::TLargeIniFile>(iniDir_ + "Modrex.INI");
    ini_->EraseSection("Log");
    platform::DeleteFile(log_.FileName());
    ReportLastCrash();
    log_.SetLevel(ini_->ReadInteger(OptionsSection, "Logging", 0));
    keepAliveFormat_ = ini_->ReadBool(OptionsSection, "KeepAliveFormat", true);
    ReadSettings();
    UpdateSettingsFile(true);
    TidyDrafts();
    scrollClock_ = new QTimer(this);
    pcCardPoll_ = new QTimer(this);
    platform::Connect(scrollClock_, &QTimer::timeout, this, [this] { qpc_->ScrollVendorLabel(); });
    platform::Connect(pcCardPoll_, &QTimer::timeout, this, [this] { qpc_->PollCard(); });
    // An interval of 0 keeps a timer off.
    if (const int scroll = ini_->ReadInteger("PCCard", "ScrollSpeed", 0); scroll > 0)
        scrollClock_->start(scroll);
    if (const int poll = ini_->ReadInteger("PCCard", "Poll", 0); poll > 0)
        pcCardPoll_->start(poll);
    platform::Guarded([&] { qpc_->WakeUp(); });
    qApp->installEventFilter(this);
    gui::SetHelpFile(":/docs/modrex-guide.md");
    resize(sizeHint().expandedTo(QSize(760, 520)));
    // A minimise button and the system menu, and no maximising; the window starts at the centre of the screen.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    PlaceOpeningWindow(*this, slot_.Number());
    framePending_ = true;
}

std::string MainWindow::SlotFolder()
{
    try {
        return platform::RuntimeFolder();
    } catch (const std::exception& error) {
        // Then every Modrex opens at the centre.
        platform::Trace(std::string("No window slot: ") + error.what());
        return {};
    }
}

void MainWindow::TidyDrafts()
{
    std::vector<std::string> folders{workDir_, iniDir_};
    for (int index = 0; index < 4; ++index) {
        if (!controls_[static_cast<std::size_t>(index)])
            continue;
        modules::GenericControl& control = ControlOfPage(index);
        for (const std::string& name : {control.DataFile().NumberedName().FileName(),
                                        control.DataFile().SpecialName().FileName(), control.DldFile().FileName()})
            folders.push_back(platform::ExtractFilePath(platform::ExpandFileName(name, workDir_)));
    }
    const std::vector<DraftOutcome> outcomes = TidyLeftDrafts(folders, iniDir_);
    for (const DraftOutcome& outcome : outcomes) {
        if (!outcome.keptAs.empty())
            LogMessage("An unfinished file of the last run is kept as " + platform::Utf8ToAnsi(outcome.keptAs));
        else if (!outcome.error.empty())
            LogMessage("An unfinished file of the last run stays as it is: " +
                       platform::Utf8ToAnsi(outcome.draft + ": " + outcome.error));
        else
            LogMessage("An unfinished draft of the last run was removed: " + platform::Utf8ToAnsi(outcome.draft));
    }
    // Once the window is there to show it over.
    if (const std::string notice = LeftDraftsNotice(outcomes); !notice.empty())
        QTimer::singleShot(0, this, [notice] { gui::ShowMessage(FromUtf8(notice), gui::MessageKind::Information); });
}

MainWindow::~MainWindow()
{
    // A focused edit finishes its editing as the widgets go, and the window is no longer there to take it.
    for (QSpinBox* edit : findChildren<QSpinBox*>())
        edit->disconnect(this);
}

void MainWindow::ReportLastCrash()
{
    const std::string reportFile = workDir_ + "Modrex.crash";
    std::string report;
    platform::Guarded([&] { report = TakeCrashReport(reportFile); });
    SetCrashFiles(log_.FileName(), reportFile);
    if (report.empty())
        return;
    // The log of that run is gone with this start; the trace stays in this one's.
    platform::Guarded([&] {
        platform::File log(log_.FileName(), platform::File::Mode::Append);
        log.Write("The last run ended with a processor fault:\r\n" + report);
    });
    gui::ShowError(FromUtf8("Modrex ended with a processor fault when it last ran. Its trace is also in " +
                            log_.FileName() + ".\r\r" + TraceForTheBox(report, log_.FileName())));
}

std::string MainWindow::TracerCallStack::GetCallStack() const
{
    std::string text;
    modapp::GetCallStack(text);
    return text;
}

void MainWindow::BuildMenus()
{
    const auto item = [this](QMenu* menu, const QString& caption, auto handler) {
        QAction* action = menu->addAction(caption);
        platform::Connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu* file = menuBar()->addMenu("&File");
    terminalAction_ = item(file, "&Terminal Emulator", &MainWindow::TerminalClick);
    item(file, "Show &Directory", &MainWindow::ShowDirectoryClick);
    testAction_ = item(file, "T&est", &MainWindow::ShowTest);
    testAction_->setVisible(false);
    // The service window shows only to one who holds Ctrl while opening the menu, and never without its page.
    platform::Connect(file, &QMenu::aboutToShow, this, [this] {
        testAction_->setVisible((QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) && !qmxxPageRemoved_);
    });
    file->addSeparator();
    item(file, "E&xit", [this] { close(); });

    QMenu* options = menuBar()->addMenu("&Options");
    hintsAction_ = options->addAction("Enable &Pop-Up Hints");
    hintsAction_->setCheckable(true);
    options->addSeparator();
    virtualPortAction_ = options->addAction("Use &Virtual Com Port");
    virtualPortAction_->setCheckable(true);
    platform::Connect(virtualPortAction_, &QAction::toggled, this, [this](bool on) { virtualPort_ = on; });
    saveSettingsAction_ = options->addAction("&Save Settings on Exit");
    saveSettingsAction_->setCheckable(true);

    QMenu* data = menuBar()->addMenu("&Data");
    item(data, "Get &All", &MainWindow::GetAllClick);
    item(data, "Get &New", &MainWindow::GetNewClick);
    item(data, "Get &One", &MainWindow::GetOneClick);
    data->addSeparator();
    item(data, "&Insert FileMark", [this] { Run(true, 1, [](modules::GenericControl& c) { c.PutFm(); }); });
    item(data, "&Next FileMark", &MainWindow::NextFileMarkClick);

    QMenu* tools = menuBar()->addMenu("&Tools");
    const char* const pageItems[] = {"&Setup...", "&Programs...", "&Data...", "&Erase..."};
    for (int i = 0; i < 4; ++i)
        item(tools, pageItems[i], [this, i] { Page(CurrentPage()).pageTabs->setCurrentIndex(i); });
    item(tools, "S&tatus...", [this] { Page(CurrentPage()).statusTabs->setCurrentIndex(0); });
    item(tools, "&Advanced...", [this] { Page(CurrentPage()).statusTabs->setCurrentIndex(1); });

    // The guide's own topics; the search starts at its list of contents, with no key typed yet.
    struct HelpItem {
        const char* caption;
        const char* topic;
        const char* failure;
    };
    static const HelpItem helpItems[] = {
        {"&Contents", "Contents", "Error calling help contents"},
        {"&Getting Started", "Getting Started", "Error calling help on Getting Started"},
        {"&Search for Help on...", "", "Error with Search for Help on..."},
        {"&How to use Help", "Using the help", "Error calling Help on Help"},
    };
    QMenu* help = menuBar()->addMenu("&Help");
    for (const HelpItem& entry : helpItems)
        item(help, entry.caption, [entry] {
            if (!gui::ShowHelp(entry.topic))
                gui::ShowError(entry.failure);
        });
    help->addSeparator();
    item(help, "&About...", &MainWindow::ShowAbout);
}

void MainWindow::BuildPages()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    notebook_ = new QTabWidget(central);
    const PageFeatures features[] = {
        {.serial = true},
        {.serial = true, .viaLogger = true, .qmFamily = true, .advancedQm = true, .statusRows = StatusRows::Qm},
        {.serial = false, .card = true, .statusRows = StatusRows::Card},
        {.serial = true, .viaLogger = true, .loggers = true, .qmFamily = true, .statusRows = StatusRows::Qmxx},
    };
    const bool cardServices = cardState_.infoRead;
    for (int i = 0; i < 4; ++i) {
        auto* page = new FamilyPage(i, features[i]);
        pages_[static_cast<std::size_t>(i)] = page;
        QWidget* tab = page;
        if (i == 2 && !cardServices) {
            // Without Card Services the page's controls would only fail; it says why instead.
            auto* stack = new QStackedWidget;
            QString text = "Card Services are not installed on this machine.\nThe PC may not have a Card slot or "
                           "Windows has not been installed to support the reading of SRAM cards.";
            // Here the card images stand in for the slot, and they are the likely cause; cards that another program
            // holds lack nothing but that program's leave.
            if (const CardStandInCause cause = FindCardStandInCause(); cause.inUse)
                text = FromUtf8(cause.text);
            else if (!cause.text.empty())
                text += "\n\n" + FromUtf8(cause.text);
            auto* notice = new QLabel(text);
            notice->setObjectName("cardServicesNotice");
            notice->setWordWrap(true);
            notice->setAlignment(Qt::AlignCenter);
            stack->addWidget(notice);
            stack->addWidget(page);
            tab = stack;
        }
        tab->setProperty("family", i);
        notebook_->addTab(tab, PageNames[i]);
    }
    for (FamilyPage* page : pages_)
        WirePage(*page);
    pageGuard_ = std::make_unique<PageGuard>(*this, *notebook_, controls_,
                                             [this]() -> modules::GenericControl& { return CurrentControl(); });
    pageGuard_->OnTabChosen = [this](int family) { SelectModulePage(family); };
    pageGuard_->OnRefused = [this](const std::string& why) {
        Beep();
        ShowStatusMessage(why, 2000);
    };
    layout->addWidget(notebook_, 1);

    auto* bottom = new QHBoxLayout;
    hint_ = new QLabel(central);
    hint_->setObjectName("statusLine");
    hint_->setFrameShape(QFrame::StyledPanel);
    hint_->setMinimumHeight(25);
    // A message that says what to do next may be long: it takes more lines rather than widening the window.
    hint_->setWordWrap(true);
    gauge_ = new XGauge(central);
    gauge_->setFixedSize(225, 25);
    gauge_->setVisible(false);
    bottom->addWidget(hint_, 1);
    bottom->addWidget(gauge_);
    layout->addLayout(bottom);
    setCentralWidget(central);
}

void MainWindow::WirePage(FamilyPage& page)
{
    const int index = page.Index();
    const auto on = [this](QAbstractButton* button, void (MainWindow::*handler)()) {
        if (button != nullptr)
            platform::Connect(button, &QAbstractButton::clicked, this, handler);
    };
    on(page.connectButton, &MainWindow::ConnectClick);
    on(page.updateStatus, &MainWindow::StatusClick);
    on(page.getAll, &MainWindow::GetAllClick);
    on(page.getNew, &MainWindow::GetNewClick);
    on(page.getOne, &MainWindow::GetOneClick);
    on(page.nextFileMark, &MainWindow::NextFileMarkClick);
    on(page.showDirectory, &MainWindow::ShowDirectoryClick);
    on(page.clearPrograms, &MainWindow::ClearProgramsClick);
    on(page.storePrograms, &MainWindow::StoreProgramsClick);
    on(page.readPrograms, &MainWindow::ReadProgramsClick);
    on(page.eraseData, &MainWindow::EraseDataClick);
    on(page.eraseAll, &MainWindow::EraseAllClick);
    on(page.eraseAndTest, &MainWindow::EraseAndTestClick);
    on(page.abortButton, &MainWindow::AbortClick);
    if (page.insertFileMark != nullptr)
        platform::Connect(page.insertFileMark, &QPushButton::clicked, this,
                          [this] { Run(true, 1, [](modules::GenericControl& c) { c.PutFm(); }); });
    platform::Connect(page.updateStatus, &QPushButton::clicked, this, [] {});
    if (page.promSig != nullptr)
        platform::Connect(page.promSig, &QToolButton::clicked, this,
                          [this] { Run(true, 2, [](modules::GenericControl& c) { c.CheckPromSig(); }); });
    if (page.loadedBattery != nullptr)
        platform::Connect(page.loadedBattery, &QToolButton::clicked, this, [this] {
            if (!AskYes(gui::MessageKind::Confirmation,
                        "This test will reduce the battery life by 3 minutes.\rDo you want to perform the test?",
                        gui::Answer::No))
                return;
            Run(true, 2, [](modules::GenericControl& c) { c.LoadBattery(); });
        });
    if (page.encoding != nullptr)
        platform::Connect(page.encoding, &QComboBox::activated, this, [this, index](int item) {
            if (ControlOfPage(index).InStatus())
                return;
            Run(true, 2, [item](modules::GenericControl& c) { item == 0 ? c.SetAsciiMode() : c.UnsetAsciiMode(); });
        });
    if (page.peBaud != nullptr)
        platform::Connect(page.peBaud, &QComboBox::activated, this, [this, &page] {
            const std::string text = platform::ToAnsi(page.peBaud->currentText());
            Run(true, 2, [text](modules::GenericControl& c) { c.SetPeBaud(text); });
        });
    if (page.Features().qmFamily) {
        platform::Connect(page.ringMode, &QButtonGroup::idClicked, this, [this, index](int id) {
            if (ControlOfPage(index).InStatus())
                return;
            Run(true, 2, [id](modules::GenericControl& c) { id == 0 ? c.SetRingMode() : c.UnsetRingMode(); });
        });
        platform::Connect(page.moduleAddress, &QComboBox::activated, this, [this, &page] {
            modules::GenericControl& control = CurrentControl();
            if (control.CheckBusy())
                return;
            const int address = page.moduleAddress->currentText().toInt();
            if (address == control.GetAddress())
                return;
            Run(true, 2, [address](modules::GenericControl& c) { c.SetAddress(address); });
        });
    }
    platform::Connect(page.displayPointer, &QSpinBox::editingFinished, this, [this, &page, index] {
        modules::GenericControl& control = ControlOfPage(index);
        if (control.InStatus())
            return;
        const int value = page.displayPointer->value();
        if (value == CurrentControl().DLP())
            return;
        Run(true, 2, [value](modules::GenericControl& c) { c.G(value); });
    });
    page.pointerDropped = [this](DroppedPointer pointer, const QString& text) {
        // Once the drag has ended: the command talks to the module.
        QTimer::singleShot(0, this, [this, pointer, text] { PointerDrop(pointer, text); });
    };
    platform::Connect(page.naming, &QButtonGroup::idClicked, this, [this, &page](int id) { NamingClick(page, id); });
    platform::Connect(page.chooseName, &QPushButton::clicked, this, [this] {
        CheckReady(false, 1);
        CurrentControl().DataFile().SetDialogTitle("Enter filename");
        CurrentControl().EditDataFileName();
    });
    platform::Connect(page.nextName, &QToolButton::clicked, this, [this] {
        Run(false, 2, [](modules::GenericControl& c) {
            c.NextDataFileName(c.DataFile());
            if (c.DataFile().Numbered())
                c.DataFile().SetConfirm();
        });
    });
    platform::Connect(page.prevName, &QToolButton::clicked, this, [this] {
        Run(false, 2, [](modules::GenericControl& c) {
            c.PrevDataFileName();
            if (c.DataFile().Numbered())
                c.DataFile().SetConfirm();
        });
    });
    if (page.baud != nullptr)
        platform::Connect(page.baud, &QComboBox::activated, this, [this, &page] { BaudChange(page); });
    if (page.viaLogger != nullptr)
        platform::Connect(page.viaLogger, &QCheckBox::clicked, this, [this, &page] { ViaLoggerClick(page); });
    if (page.loggers != nullptr)
        platform::Connect(page.loggers, &QComboBox::activated, this, &MainWindow::LoggersChange);
    if (page.cardLocation != nullptr)
        platform::Connect(page.cardLocation, &QComboBox::activated, this, [this] {
            Run(false, 2, [this](modules::GenericControl& c) {
                c.Disconnect();
                // A card in the socket now chosen shows its status at once, as if just inserted.
                qpc_->PollCard();
            });
        });
}

// ---- The host -------------------------------------------------------------------------------------------------

modules::Reply MainWindow::Ask(modules::Notice kind, const std::string& text,
                               const std::vector<modules::Reply>& buttons)
{
    gui::Question question{KindOf(kind), FromAnsi(text), {}};
    for (const modules::Reply reply : buttons)
        question.answers.push_back(AnswerOf(reply));
    if (question.answers.empty())
        question.answers.push_back(gui::Answer::Ok);
    return ReplyOf(gui::Ask(question));
}

void MainWindow::ShowMessage(const std::string& text, modules::Notice kind)
{
    gui::ShowMessage(FromAnsi(text), KindOf(kind));
}

std::optional<std::string> MainWindow::ChooseFile(const modules::FileDialogRequest& request)
{
    gui::FileRequest file;
    file.purpose = request.save ? gui::FileRequest::Purpose::Save : gui::FileRequest::Purpose::Open;
    file.title = FromUtf8(request.title);
    file.filter =
        FromUtf8(request.filter.empty() ? "Data Files|*.dat|Downloadable Program|*.dld|All Files|*.*" : request.filter);
    file.filterIndex = request.filterIndex;
    file.folder = FromUtf8(request.folder.empty() ? workDir_ : request.folder);
    file.fileName = FromUtf8(request.fileName);
    file.defaultExtension = FromUtf8(request.defaultExtension);
    // The data-file name asks its own question before a file is overwritten.
    file.confirmOverwrite = false;
    const std::optional<gui::FileChoice> choice = gui::ChooseFile(file);
    if (!choice)
        return std::nullopt;
    return platform::ToUtf8(choice->fileName);
}

void MainWindow::Beep()
{
    QApplication::beep();
}

void MainWindow::SetBusyCursor(bool busy)
{
    // A switch, not a count: the hourglass goes up once and the first "off" takes it down.
    if (busy == busyCursorShown_)
        return;
    busyCursorShown_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::LogMessage(const std::string& text)
{
    log_.Write(text);
}

modules::ModuleOptions MainWindow::Options() const
{
    return {virtualPort_, virtualInterval_, e1_, e2_, workDir_, keepAliveFormat_};
}

std::unique_ptr<modules::DirectoryWindow> MainWindow::CreateDirectoryWindow()
{
    DirectoryServices services;
    services.viewerLink = viewerLink_.get();
    services.startViewer = [this] { return StartViewer(); };
    services.showStatus = [this](const std::string& text) { ShowStatusMessage(text, -1); };
    services.chooseProgramFile = [this](const std::string& title) -> std::optional<std::string> {
        modules::DldFileName& dld = CurrentControl().DldFile();
        while (true) {
            gui::FileRequest request{gui::FileRequest::Purpose::Save,
                                     FromUtf8(title),
                                     "Data Files|*.dat|Downloadable Program|*.dld|All Files|*.*",
                                     2,
                                     FromUtf8(dld.FileNameText().empty() ? workDir_ : dld.FileNameText()),
                                     "*.dld",
                                     "DLD",
                                     false};
            const std::optional<gui::FileChoice> choice = gui::ChooseFile(request);
            if (!choice)
                return std::nullopt;
            std::string name = platform::ToUtf8(choice->fileName);
            if (MayWriteProgramFile(name))
                return name;
        }
    };
    auto form = std::make_unique<DirectoryForm>(CurrentControl(), std::move(services), this);
    form->setToolTipDuration(hintsAction_->isChecked() ? -1 : 0);
    lastDirectory_ = form.get();
    QObject::connect(form.get(), &QObject::destroyed, this, [this, raw = form.get()] {
        if (lastDirectory_ == raw)
            lastDirectory_ = nullptr;
    });
    return form;
}

std::unique_ptr<modules::TerminalWindow> MainWindow::CreateTerminalWindow()
{
    return std::make_unique<TerminalForm>(this);
}

void MainWindow::ShowException(const std::exception& error)
{
    if (dynamic_cast<const platform::EAbort*>(&error) == nullptr)
        gui::ShowError(FromUtf8(error.what()));
}

void MainWindow::ShowStatusMessage(const std::string& text, int ms)
{
    const std::int64_t now = platform::TickCount().count();
    if (ms > 0) {
        hintHoldUntil_ = now + ms;
        hintSkipCount_ = 0;
    } else {
        hintSkipCount_ = static_cast<std::uint8_t>(-ms);
        hintHoldUntil_ = now;
    }
    hint_->setText(FromAnsi(text));
}

QString MainWindow::StatusText() const
{
    return hint_->text();
}

void MainWindow::HintChanged(const QString& hint)
{
    if (platform::TickCount().count() > hintHoldUntil_ && hintSkipCount_ == 0)
        hint_->setText(hint);
    if (hintSkipCount_ > 0)
        --hintSkipCount_;
}

// ---- Pages and readiness --------------------------------------------------------------------------------------

int MainWindow::PageCount() const
{
    return notebook_->count();
}

int MainWindow::CurrentPage() const
{
    QWidget* tab = notebook_->currentWidget();
    return tab != nullptr ? tab->property("family").toInt() : 0;
}

modules::GenericControl& MainWindow::ControlOfPage(int index)
{
    if (index < 0 || index > 3)
        throw modules::EProgramException("Invalid CURRENT MODULE");
    return *controls_[static_cast<std::size_t>(index)];
}

void MainWindow::CheckReady(bool connectIfNeeded, int formatPolicy)
{
    modules::GenericControl& control = CurrentControl();
    control.CheckNotBusy();
    if (control.LinkLost()) {
        // The line went away under the page and may have come back: the port is let go, and taken up again below.
        LogMessage("Link lost, reconnecting");
        control.Busy();
        platform::WithCleanUp([&] { control.Disconnect(); }, [&] { control.NotBusy(); });
        ShowStatusMessage("The link to the module was lost", -1);
    }
    if (!control.Connected() && connectIfNeeded)
        Connect(true, false);
    // A closed line has no format to check.
    if (formatPolicy == 2 || !CurrentControl().Connected() || CurrentControl().CheckFormat())
        return;
    // This platform takes the branch that asks: a command on a module whose memory is not well-formed never ends
    // without a word.
    if (formatPolicy == 1 && AskYes(gui::MessageKind::Warning,
                                    "The " + CurrentControl().ModuleWord() +
                                        " appears to be corrupted and may need erasing.\rTo continue in the corrupted "
                                        "state may give unpredictable results.\rDo you wish to continue?",
                                    gui::Answer::No))
        return;
    Beep();
    throw platform::EAbort();
}

void MainWindow::Connect(bool swapAllowed, bool quick)
{
    modules::GenericControl* control = &CurrentControl();
    control->Busy();
    // The controller that is busy at the end is the one left idle: a swap of families moves to the other page's.
    platform::WithCleanUp(
        [&] {
            if (control->Connected()) {
                control->Disconnect();
                ShowStatusMessage("Disconnected", -1);
                RefreshConnectLook(Page(CurrentPage()));
                return;
            }
            try {
                control->InitState();
                control->Connect(quick);
            } catch (const modules::EWrongModule&) {
                control->NotBusy();
                if (!swapAllowed || !SwapQmFamily())
                    throw;
                control = &CurrentControl();
                control->Busy();
                control->InitState();
                control->Connect(quick);
            }
            if (!control->Connected()) {
                ShowStatusMessage("Storage Module Not Connected.", -1);
                throw platform::EAbort();
            }
            ShowStatusMessage("Connection Established", -1);
        },
        [&] { control->NotBusy(); });
}

bool MainWindow::SwapQmFamily()
{
    const int current = CurrentPage();
    if ((current != 1 && current != 3) || qmxxPageRemoved_)
        return false;
    const int target = current == 1 ? 3 : 1;
    FamilyPage& from = Page(current);
    FamilyPage& to = Page(target);
    const QString baud = from.baud->currentText().left(10);
    const int address = from.viaAddress->currentIndex();
    const bool via = from.viaLogger->isChecked();
    if (!pageGuard_->PageChangeAllowed())
        return false;
    notebook_->setCurrentWidget(&to);
    AfterPageChange();
    to.viaLogger->setChecked(via);
    to.viaAddress->setCurrentIndex(address);
    to.viaAddress->setEnabled(via);
    if (target == 3) {
        SelectText(to.baud, baud);
        to.baud->setProperty("tag", to.baud->currentIndex());
        LoggersChange();
    } else {
        SelectText(to.baud, baud);
        if (to.baud->currentIndex() < 0)
            SelectText(to.baud, "9600");
        to.baud->setProperty("tag", to.baud->currentIndex());
    }
    return true;
}

void MainWindow::AfterPageChange()
{
    FamilyPage& page = Page(CurrentPage());
    terminalAction_->setEnabled(page.Index() != 2);
    if (page.baud != nullptr) {
        const int tag = page.baud->property("tag").isValid() ? page.baud->property("tag").toInt() : -1;
        if (tag >= 0)
            page.baud->setCurrentIndex(tag);
    }
    if (page.loggers != nullptr)
        page.loggers->setCurrentIndex(loggerIndex_);
}

bool MainWindow::SelectModulePage(int index)
{
    if (index == CurrentPage())
        return true;
    if (index == 3 && qmxxPageRemoved_)
        return false;
    bool allowed = false;
    platform::Guarded([&] { allowed = pageGuard_->PageChangeAllowed(); });
    if (!allowed)
        return false;
    for (int i = 0; i < notebook_->count(); ++i)
        if (notebook_->widget(i)->property("family").toInt() == index)
            notebook_->setCurrentIndex(i);
    AfterPageChange();
    return true;
}

void MainWindow::RefreshConnectLook(FamilyPage&) {}

// ---- Commands -------------------------------------------------------------------------------------------------

void MainWindow::Run(bool connectIfNeeded, int formatPolicy, const std::function<void(modules::GenericControl&)>& body)
{
    platform::Guarded([&] {
        CheckReady(connectIfNeeded, formatPolicy);
        modules::GenericControl& control = CurrentControl();
        control.Busy();
        platform::WithCleanUp([&] { body(control); },
                              [&] {
                                  // The status line says so too, rather than what the command said before its abort.
                                  if (control.CheckAbort())
                                      ShowStatusMessage("Operation Aborted", -1);
                                  control.NotBusy();
                              });
    });
    AfterCommand();
}

void MainWindow::PointerDrop(DroppedPointer pointer, const QString& text)
{
    const std::string value = platform::ToAnsi(text);
    Run(true, 2, [pointer, &value](modules::GenericControl& c) {
        const int location = platform::StrToInt(value);
        if (pointer == DroppedPointer::Display)
            c.G(location);
        else
            c.DpG(location);
    });
}

void MainWindow::AfterCommand()
{
    pageGuard_->CommandEnded();
}

void MainWindow::ConnectClick()
{
    platform::Guarded([&] {
        Connect(true, false);
        auto* qm = dynamic_cast<modules::QmControl*>(&CurrentControl());
        if (qm != nullptr && qm->Connected() && qm->SwitchesUnread())
            gui::Ask({gui::MessageKind::Information,
                      "This module appears to be corrupt.\rYou should check the battery, then erase and test the "
                      "module before re-use.",
                      {gui::Answer::Ok},
                      {},
                      HelpTopics::CorruptModule});
    });
    AfterCommand();
}

void MainWindow::StatusClick()
{
    Run(true, 1, [](modules::GenericControl& c) { c.GetFullStatus(); });
}

void MainWindow::GetAllClick()
{
    LogMessage("GetAllClick");
    Run(true, 1, [](modules::GenericControl& c) {
        c.DataFile().SetConfirm();
        c.GetAll();
    });
}

void MainWindow::GetNewClick()
{
    Run(true, 1, [](modules::GenericControl& c) {
        c.DataFile().SetConfirm();
        c.GetNew();
    });
}

void MainWindow::GetOneClick()
{
    Run(true, 1, [](modules::GenericControl& c) {
        c.DataFile().SetConfirm();
        c.GetOne();
    });
}

void MainWindow::NextFileMarkClick()
{
    Run(true, 1, [](modules::GenericControl& c) { c.Nfm(); });
}

void MainWindow::ShowDirectoryClick()
{
    platform::Guarded([&] {
        CheckReady(true, 1);
        modules::GenericControl& control = CurrentControl();
        bool aborted = false;
        control.Busy();
        platform::WithCleanUp(
            [&] {
                control.DataFile().SetConfirm();
                control.MakeDir();
            },
            [&] {
                aborted = control.CheckAbort();
                control.NotBusy();
            });
        // The controller keeps the window it filled; it is shown here and freed with the next one.
        if (lastDirectory_ != nullptr && !aborted)
            lastDirectory_->ShowDirectory();
    });
    AfterCommand();
}

void MainWindow::AbortClick()
{
    if (pageGuard_->Uninterruptible())
        return;
    CurrentControl().SetAbort(true);
    Page(CurrentPage()).abortButton->setDown(true);
}

void MainWindow::TerminalClick()
{
    platform::Guarded([&] {
        modules::GenericControl& control = CurrentControl();
        control.CheckNotBusy();
        if (!control.Connected())
            Connect(true, true);
        modules::GenericControl& current = CurrentControl();
        current.Busy();
        notebook_->setEnabled(false);
        platform::WithCleanUp(
            [&] {
                platform::Guarded([&] { current.NewTerminal(); });
                if (current.Connected())
                    current.Disconnect();
                current.Connect(false);
            },
            [&] {
                notebook_->setEnabled(true);
                current.NotBusy();
            });
    });
    AfterCommand();
}

// ---- Link settings --------------------------------------------------------------------------------------------

void MainWindow::BaudChange(FamilyPage& page)
{
    page.baud->setProperty("tag", page.baud->currentIndex());
    Run(false, 2, [this](modules::GenericControl& control) {
        const bool wasConnected = control.Connected();
        if (wasConnected)
            control.Disconnect();
        if (Page(1).baud->currentText() != "9600")
            Page(1).viaLogger->setChecked(false);
        Page(1).viaAddress->setEnabled(Page(1).viaLogger->isChecked());
        if (wasConnected) {
            control.InitState();
            control.Connect(false);
        }
    });
}

void MainWindow::ViaLoggerClick(FamilyPage& page)
{
    Page(1).viaAddress->setEnabled(Page(1).viaLogger->isChecked());
    if (!qmxxPageRemoved_) {
        Page(3).viaAddress->setEnabled(Page(3).viaLogger->isChecked());
        if (CurrentPage() == 3)
            LoggersChange();
    }
    if (!page.viaLogger->isChecked())
        return;
    Run(false, 2, [this](modules::GenericControl&) {
        if (CurrentPage() == 1)
            SelectText(Page(1).baud, "9600");
    });
}

void MainWindow::LoggersChange()
{
    if (qmxxPageRemoved_)
        return;
    FamilyPage& page = Page(3);
    loggerIndex_ = page.loggers->currentIndex();
    const QString kept = page.baud->currentText();
    page.baud->clear();
    const std::vector<std::string> direct = ReadList("QMXXBaud", DefaultQmxxBaud);
    if (page.viaLogger->isChecked()) {
        const std::string key = platform::ToAnsi(page.loggers->currentText()) + "Baud";
        page.baud->addItems(ToQt(ReadList(key.c_str(), JoinItems(direct, ","))));
        page.loggers->setEnabled(true);
    } else {
        page.baud->addItems(ToQt(direct));
        page.loggers->setEnabled(false);
    }
    SelectText(page.baud, kept);
    if (page.baud->currentIndex() < 0)
        page.baud->setCurrentIndex(0);
}

void MainWindow::NamingClick(FamilyPage& page, int index)
{
    modules::GenericControl& control = ControlOfPage(page.Index());
    if (control.CheckBusy()) {
        if (QAbstractButton* button = page.naming->button(control.NamingChoice()))
            button->setChecked(true);
        Beep();
        return;
    }
    control.DataFile().SetNumbered(index == 0);
    control.SetNamingChoice(index);
    platform::Guarded([&] { control.RefreshDataFileName(); });
}

void MainWindow::ShowAbout()
{
    tvx::TAboutBox about("Modrex", this);
    const std::string info =
        cardState_.infoRead ? std::string(cardState_.info.begin(), cardState_.info.end()) : std::string();
    about.SetComments(FromAnsi(CardServicesComment(info)).replace('\r', '\n'));
    aboutForm_ = &about;
    const platform::ScopeExit forget([this]() noexcept { aboutForm_ = nullptr; });
    about.exec();
}

void MainWindow::MinimizeApplication()
{
    if (!isMinimized())
        showMinimized();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized() && !applicationMinimized_) {
        applicationMinimized_ = true;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != this && widget->isVisible() && !widget->isMinimized()) {
                minimizedWith_.emplace_back(widget);
                widget->showMinimized();
            }
    } else if (!isMinimized() && applicationMinimized_) {
        applicationMinimized_ = false;
        for (const QPointer<QWidget>& widget : std::exchange(minimizedWith_, {}))
            if (widget != nullptr)
                widget->showNormal();
    }
}

void MainWindow::DirectoryMinimized(QWidget& directory, bool minimized)
{
    // The program's own minimising takes the directory with it and hides nothing.
    if (applicationMinimized_)
        return;
    if (minimized && hiddenForms_.empty()) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != &directory && widget->isVisible()) {
                hiddenForms_.emplace_back(widget);
                widget->hide();
            }
    } else if (!minimized) {
        for (const QPointer<QWidget>& widget : std::exchange(hiddenForms_, {}))
            if (widget != nullptr)
                widget->show();
    }
}

void MainWindow::ShowTest()
{
    if (qmxxPageRemoved_)
        return;
    TestForm form(*this, this);
    form.exec();
}

// ---- Viewer ---------------------------------------------------------------------------------------------------

bool MainWindow::StartViewer()
{
    platform::NamedEvent started(viewerlink::LumoEventName);
    // A viewer that was opened by hand has left the event set; the wait must be for the new one.
    started.Reset();
    if (!QProcess::startDetached(FromUtf8(viewerProgram_), {}))
        return false;
    started.Wait(std::chrono::milliseconds(5000));
    return true;
}

// ---- Window ---------------------------------------------------------------------------------------------------

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // Once, when the window manager's frame is known: the frame that was guessed may have been too small. The manager
    // may tell the frame without moving the window, so the first repaint after it looks as well.
    if (framePending_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::UpdateRequest) &&
        controls::KnownFrame(*this)) {
        framePending_ = false;
        KeepWithinScreen(*this);
    }
    return handled;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!pageGuard_->CloseAllowed()) {
        event->ignore();
        return;
    }
    if (CurrentControl().Connected())
        platform::Guarded([&] { Connect(false, false); });
    for (const auto& control : controls_)
        if (control->Connected())
            platform::Guarded([&] {
                control->Busy();
                platform::WithCleanUp([&] { control->Disconnect(); }, [&] { control->NotBusy(); });
            });
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees F1 before its controls do, whichever has the focus.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        ShowPageHelp();
        return true;
    }
    if (event->type() == QEvent::StatusTip)
        HintChanged(static_cast<QStatusTipEvent*>(event)->tip());
    if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == aboutForm_ && widget->isMinimized())
            // Minimising the about box minimises the whole program, as on the main window.
            MinimizeApplication();
        else if (lastDirectory_ != nullptr && widget == static_cast<QWidget*>(lastDirectory_))
            DirectoryMinimized(*widget, widget->isMinimized());
    }
    // "Enable Pop-Up Hints" off: no tool tips, but the status line still shows the long hints.
    if (event->type() == QEvent::ToolTip && hintsAction_ != nullptr && !hintsAction_->isChecked())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ShowPageHelp()
{
    platform::Guarded([&] {
        if (!gui::ShowHelp(FromUtf8(HelpTopicOf(CurrentControl().HelpName()))))
            gui::ShowError("Error calling help");
    });
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowPageHelp();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace modapp
