// The main window of Modrex: one notebook page per module family, the commands that drive the current family's
// controller, the settings file and step log, and the start and end of the program. It is the host that the
// controllers see. Its program and erase commands and its settings are defined beside it, in program_commands.cpp,
// erase_commands.cpp and window_settings.cpp; which page may show, and when it may close, is its PageGuard's to say.
#pragma once

#include "modapp/console_window.h"
#include "modapp/family_page.h"
#include "modapp/modrex_settings.h"
#include "modapp/qc1_page_widget.h"
#include "modapp/qm_page_widget.h"
#include "modapp/qpc_page_widget.h"
#include "modapp/window_place.h"
#include "modapp/xgauge.h"
#include "modules/call_stack.h"
#include "modules/card/card_services.h"
#include "modules/generic_control.h"
#include "modules/module_host.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QTabWidget;
class QTimer;

namespace controls {
class TLargeIniFile;
}
namespace tvx {
class TTvxSocketIPCClient;
}
namespace viewerlink {
class LumoMapClient;
}
namespace platform {
class MessageWindow;
}
namespace modules {
class QpcControl;
}

namespace modapp {

class DirectoryForm;
class PageGuard;

struct StartOptions {
    std::string workDir; ///< Empty: from the server, else the application information.
    std::string iniDir;
};

class MainWindow : public QMainWindow, public modules::ModuleHost {
public:
    /// The toolbar client, when ToolbarPort was set at start.
    const tvx::TTvxSocketIPCClient* ToolbarClient() const { return socketClient_.get(); }
    explicit MainWindow(const StartOptions& options = {});
    ~MainWindow() override;

    // The host of the controllers.
    modules::Reply Ask(modules::Notice kind, const std::string& text,
                       const std::vector<modules::Reply>& buttons) override;
    void ShowMessage(const std::string& text, modules::Notice kind = modules::Notice::Plain) override;
    std::optional<std::string> ChooseFile(const modules::FileDialogRequest& request) override;
    void Beep() override;
    void SetBusyCursor(bool busy) override;
    void LogMessage(const std::string& text) override;
    void ShowStatusMessage(const std::string& text) override { ShowStatusMessage(text, -1); }
    modules::ModuleOptions Options() const override;
    /// Whether the whole program is minimised: from the minimising of its main window or about box to the restore.
    bool Minimized() const override { return applicationMinimized_; }
    modules::ProgressGauge& Gauge() override { return *gauge_; }
    std::unique_ptr<modules::DirectoryWindow> CreateDirectoryWindow() override;
    std::unique_ptr<modules::TerminalWindow> CreateTerminalWindow() override;
    void ShowException(const std::exception& error) override;
    void DataFileComplete(const modules::DataFileName& name,
                          const std::optional<modules::DumpPointerMove>& pending) override;
    void ForgetDumpPointerMove(const modules::DataFileName& name) override;
    std::optional<modules::DumpPointerMove> KeptDumpPointerMove(const modules::DataFileName& name) override;

    void ShowStatusMessage(const std::string& text, int ms);
    QString StatusText() const;

    int PageCount() const;
    int CurrentPage() const;
    modules::GenericControl& ControlOfPage(int index);
    /// The settings section of the page whose controller owns `name`, or null.
    const char* SectionOfDataFile(const modules::DataFileName& name);
    /// Writes the settings file at once; a failure is logged with what was being kept.
    void UpdateSettingsNow(const std::string& what, const std::function<void()>& change);
    /// Writes the settings file. A failure is logged, and the first one is told to the user (over the window once it
    /// is there): Modrex goes on without keeping its settings.
    void UpdateSettingsFile(bool later = false);
    modules::GenericControl& CurrentControl() { return ControlOfPage(CurrentPage()); }
    FamilyPage& Page(int index) { return *pages_.at(static_cast<std::size_t>(index)); }
    bool SelectModulePage(int index);
    void CheckReady(bool connectIfNeeded, int formatPolicy);
    void Connect(bool swapAllowed, bool quick);
    bool SwapQmFamily();

    void ReadSettings();
    void WriteSettings();
    /// At the end: all settings, or only that they are not to be saved.
    void PostRun();
    const std::string& WorkDir() const { return workDir_; }
    const std::string& IniDir() const { return iniDir_; }
    controls::TLargeIniFile& Settings() { return *ini_; }
    ConsoleWindow& Console() { return *console_; }
    viewerlink::LumoMapClient& ViewerLink() { return *viewerLink_; }

    // Commands, as their buttons and menu items run them.
    void ConnectClick();
    void StatusClick();
    void GetAllClick();
    void GetNewClick();
    void GetOneClick();
    void NextFileMarkClick();
    void ShowDirectoryClick();
    void ClearProgramsClick();
    void StoreProgramsClick();
    void ReadProgramsClick();
    void EraseDataClick();
    void EraseAllClick();
    void EraseAndTestClick();
    /// Asks with the warning, then runs an erase that nothing may abort, with the page busy.
    void EraseWholeModule(const char* warning, const std::function<void(modules::GenericControl&)>& erase);
    /// An erase or the restoring of programs runs on the current page: nothing may abort it, and a close only waits.
    void SetUninterruptible(bool on);
    void AbortClick();
    /// A label dropped on a pointer's label: that pointer moves to the location the label shows.
    void PointerDrop(DroppedPointer pointer, const QString& text);
    void TerminalClick();

    /// Starts the viewer and waits for it to say that it is up; false when it could not be started.
    bool StartViewer();
    /// The link settings of the serial pages, as their controls run them.
    void BaudChange(FamilyPage& page);
    void ViaLoggerClick(FamilyPage& page);
    void LoggersChange();
    bool QmxxPageRemoved() const { return qmxxPageRemoved_; }
    void ShowAbout();
    void ShowTest();
    /// Minimises every window of the program, as its task-bar button would.
    void MinimizeApplication();
    /// While the directory window is minimised, the program's other windows are hidden; they return with it.
    void DirectoryMinimized(QWidget& directory, bool minimized);

    /// The viewer program; by default Lumo beside this program.
    void SetViewerProgram(std::string path) { viewerProgram_ = std::move(path); }
    /// The directory window that the controller filled last, while it lives.
    DirectoryForm* LastDirectory() const { return lastDirectory_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    /// Where the locks of the window slots are kept; empty when there is no such folder.
    static std::string SlotFolder();
    /// Deals with the drafts that the last run left beside its files, and tells the user of those it kept.
    void TidyDrafts();
    /// Opens the guide at the current page's topic.
    void ShowPageHelp();
    /// Shows and logs the trace that a processor fault of the last run left, and tells the tracer where this run's go.
    void ReportLastCrash();
    void BuildPages();
    void WirePage(FamilyPage& page);
    /// CheckReady, busy, the body and not-busy whatever happens; a failure is shown.
    void Run(bool connectIfNeeded, int formatPolicy, const std::function<void(modules::GenericControl&)>& body);
    void AfterCommand();
    void AfterPageChange();
    void NamingClick(FamilyPage& page, int index);
    void RefreshConnectLook(FamilyPage& page);
    void ListPorts();
    void SelectText(QComboBox* combo, const QString& text);
    void SelectPort(QComboBox* combo, int number);
    std::vector<std::string> ReadList(const char* key, const std::string& fallback);
    void ReadFamily(int page);
    void WriteFamily(int page);
    void HintChanged(const QString& hint);

    /// Taken first, so that a second Modrex that starts at the same moment takes another.
    WindowSlot slot_{SlotFolder()};
    /// Until the window manager has framed the window once; a window that the user moves later is left where it is.
    bool framePending_ = false;
    std::string workDir_;
    std::string iniDir_;
    std::string viewerProgram_;
    std::unique_ptr<controls::TLargeIniFile> ini_;
    std::unique_ptr<tvx::TTvxSocketIPCClient> socketClient_;
    std::unique_ptr<viewerlink::LumoMapClient> viewerLink_;
    StepLog log_;

    QTabWidget* notebook_ = nullptr;
    std::array<FamilyPage*, 4> pages_{};
    std::unique_ptr<QmPageWidget> qmPage_;
    std::unique_ptr<Qc1PageWidget> qc1Page_;
    std::unique_ptr<QmPageWidget> qmxxPage_;
    /// The crash tracer's walk, for the controllers that log the calls behind a pointer change.
    class TracerCallStack : public modules::CallStackSource {
    public:
        std::string GetCallStack() const override;
    } callStack_;
    modules::CardServicesState cardState_;
    std::unique_ptr<platform::MessageWindow> cardEvents_;
    std::unique_ptr<QpcPageWidget> qpcPage_;
    modules::QpcControl* qpc_ = nullptr;
    QTimer* scrollClock_ = nullptr;
    QTimer* pcCardPoll_ = nullptr;
    std::array<std::unique_ptr<modules::GenericControl>, 4> controls_;
    /// Declared after the controllers that it watches, so that it goes first.
    std::unique_ptr<PageGuard> pageGuard_;
    QLabel* hint_ = nullptr;
    XGauge* gauge_ = nullptr;
    ConsoleWindow* console_ = nullptr;
    DirectoryForm* lastDirectory_ = nullptr;

    QAction* terminalAction_ = nullptr;
    QAction* testAction_ = nullptr;
    QAction* hintsAction_ = nullptr;
    QAction* virtualPortAction_ = nullptr;
    QAction* saveSettingsAction_ = nullptr;

    bool virtualPort_ = false;
    int virtualInterval_ = 6000;
    bool keepAliveFormat_ = true;
    bool showQmxx_ = true;
    bool qmxxPageRemoved_ = false;
    int e1_ = 0;
    int e2_ = 0;
    int loggerIndex_ = 1;
    std::int64_t hintHoldUntil_ = 0;
    int hintSkipCount_ = 0;
    bool applicationMinimized_ = false;
    bool busyCursorShown_ = false;
    bool settingsLossTold_ = false;
    std::vector<QPointer<QWidget>> minimizedWith_;
    /// The windows hidden while the directory is minimised; empty otherwise.
    std::vector<QPointer<QWidget>> hiddenForms_;
    QWidget* aboutForm_ = nullptr;
};

} // namespace modapp
