// The viewer's main window: owner of the data file, the big text viewer, the open dialog, the settings, the link
// with Modrex and everything that the user sees. File opening, recent files, the heading, the settings and the link
// to the graph are classes of their own; this one wires them to the menus and the tool bar.
#pragma once

#include "engine/data_file.h"
#include "platform/named_event.h"
#include "viewer/main_window/command_line.h"
#include "viewer/main_window/graph_link.h"
#include "viewer/main_window/manual_definitions_store.h"
#include "viewer/main_window/recent_files.h"
#include "viewer/main_window/viewer_settings.h"
#include "viewer/text_view/big_viewer.h"

#include <QMainWindow>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace controls {
class TFormPlacement;
class TSpinEditNew;
} // namespace controls

namespace viewerlink {
class LumoMapServer;
}

namespace tvx {
class TTvxSocketIPCClient;
}

namespace viewer {

class ArraysModel;

class ColumnHeading;
class FileInfoDialog;
class FslDialog;
class TimesForm;

inline constexpr const char* MainCaption = "Tarvex - Lumo32 - Data Panel";

class MainWindow : public QMainWindow, public engine::DataFileOwner {
public:
    /// `workFolder` holds sys/inifiles/Lumo.ini.
    MainWindow(CommandLine commandLine, const std::string& workFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- Parts, for the graph and printing that build on this window, and for tests

    engine::DataFile& DataFile() { return *dataFile_; }
    BigViewer& Viewer() { return *viewer_; }
    ColumnHeading& Heading() { return *heading_; }
    ViewerSettings& Settings() { return *settings_; }
    RecentFiles& Recent() { return *recent_; }
    /// The open dialog, made when it is first needed.
    FslDialog& OpenDialog();
    /// The file's properties, made when they are first needed.
    FileInfoDialog& FileInfo();
    /// The array definitions window, made when first asked for.
    TimesForm& Times();
    QComboBox& ArraysBox() { return *arraysBox_; }
    QMenu& RecentMenu() { return *recentMenu_; }
    /// The menu or tool-bar command of that name ("Open1_Open2", "Copy1", ...), null when there is none.
    QAction* Action(const QString& name) const;
    QToolButton* Button(const QString& name) const;
    GraphLink& Graph() { return *graph_; }
    void SetGraph(std::unique_ptr<GraphLink> graph);

    /// Ends the program without the window's close handling (the link's Quit); tests see that it was asked.
    std::function<void()> ExitProgram;
    /// Runs the open dialog; tests put their own answer here.
    std::function<bool(FslDialog& dialog)> ExecOpenDialog;
    /// Runs the dialog of "Open as Text"; returns the chosen file.
    std::function<std::optional<std::string>(const std::string& folder, const std::string& fileName)> ChooseTextFile;

    // ---- Opening

    void OpenFile();
    void OpenAsText();
    void OpenRecentFile(int position);
    void OpenCommandLineFile();
    void OpenTempFile(const std::string& fileName);
    void RefreshFile();
    /// The common last step of every opening.
    void FilenameChange(const std::string& fileName, const std::string& fslFile, bool addRecent = true);
    bool IsOpening() const { return opening_; }
    void RebuildRecentMenu();
    void AddFslAssociation(const std::string& fileName, const std::string& fslFile, bool record);

    // ---- Views

    void SetTextMode(bool text);
    bool TextMode() const { return textMode_; }
    void ApplyDisplayMode();
    void SyncDisplayButtons();
    void UpdateCommands(bool active);
    void SelectArrayEntry(int index);
    void SetHexMode(bool hex);
    void SetExpandTabs(bool tabbed);
    void SetTabWidthValue(int width);
    void CopyToClipboard();
    void SelectAll();
    void ChooseFont();
    void ShowProperties();
    void ShowAbout();
    void ShowTimesform(bool show);
    void TimesButtonClick();

    // ---- The engine's owner callbacks

    void StopBackgroundWork() override;
    void EnableViewerPainting() override;
    void ShowBusy(bool busy) override;
    void HeaderSniffed(bool valid) override;
    void CheckArraysFound() override;
    void FileRewritten() override;
    void WorkerFailed(const std::string& message) override;

    void DataFileChange(engine::FileChange changes, int index);
    void ApplyDataFileChanges(engine::FileChange changes, int index);

    // ---- Selections

    void ViewerSelection();
    /// The top selection in the array definitions window, which it makes if need be.
    void ShowTopSelection();
    const Address& TopSelection() const { return topSelection_; }

    // ---- The link from Modrex

    void IpcSetActive();
    void IpcQuit();
    /// The caption as the link's bytes.
    void IpcSetFileCaption(const std::string& caption);
    void IpcOpenTempFile(const std::string& fileName, std::uint8_t asText);
    void IpcCompleteTempFile(const std::string& fileName);
    void IpcTimeCheck(std::uint8_t value);
    void FileLoaded();
    viewerlink::LumoMapServer* MapServer() const { return mapServer_.get(); }

    // ---- Keep on top

    /// 0 none, 1 the data (this window), 2 the graph.
    void SetOnTop(int choice);
    int OnTopChoice() const { return onTopChoice_; }
    /// Bit 0: this window is minimised; bit 2: the array definitions are.
    std::uint8_t MinimisedFlags() const { return minimisedFlags_; }
    /// Applies the choice: no window stays on top while closing down or minimised.
    void ApplyOnTop();
    /// The graph window's part of the rule: it stays on top when given style 2, and is normal otherwise.
    std::function<void(int style)> ApplyGraphOnTop;
    /// The graph window's own keep-on-top buttons follow the choice.
    std::function<void(int choice)> KeepOnTopButtons;
    /// Writes where this window is, so that a window recreated by new flags comes back there.
    void SavePlacement();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// The wheel over the heading, the tool bar or the menu scrolls the viewer, as it does over the lines.
    void wheelEvent(QWheelEvent* event) override;

private:
    /// The window's own, its properties' and the graph's title.
    void SetFileCaption(const QString& caption);
    void BuildMenus();
    void BuildToolBar();
    void BuildCentre();
    QAction* AddAction(QMenu* menu, const QString& name, const QString& caption, const QString& topic,
                       std::function<void()> handler);
    QToolButton* AddButton(const QString& name, const QIcon& icon, const QString& hint, std::function<void()> handler,
                           bool checkable = false);
    void ArraysFoundChange(int index);
    void SetFileActive(bool active);
    void SetEnableArraysBox(bool enable);
    std::string OpenFolder() const;
    /// The file name of the open dialog, and what sets it and its initial folder, whether it is made yet or not.
    std::string OpenFileName() const;
    void SetOpenFileName(const std::string& name);
    void SetOpenFolder(const std::string& folder);
    std::optional<QString> TimeHint(std::int64_t viewLine);
    void RunLinkCommand(std::function<void()> command);
    void FinishOpening();
    bool IsDataFormat(const std::string& fileName) const;
    void StoreViewSettings();
    void ShutDown();
    void StartToolbarClient();

    CommandLine commandLine_;
    std::string workFolder_;
    std::unique_ptr<ViewerSettings> settings_;
    std::unique_ptr<RecentFiles> recent_;
    std::unique_ptr<ManualDefinitionsStore> definitions_;
    engine::IndexLock indexLock_;
    std::unique_ptr<engine::DataFile> dataFile_;
    std::unique_ptr<GraphLink> graph_;
    BigViewer* viewer_ = nullptr;
    ColumnHeading* heading_ = nullptr;
    QLabel* analysing_ = nullptr;
    QComboBox* arraysBox_ = nullptr;
    /// The box's model, which it owns.
    ArraysModel* arraysModel_ = nullptr;
    controls::TSpinEditNew* tabWidth_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    /// A file dialog reads and watches its folder as soon as it is made, a good part of the window's start: so the
    /// open dialog is made when it is first needed, and until then the window keeps what it has been told.
    FslDialog* fslDialog_ = nullptr;
    struct {
        std::string fileName = "*.dat";
        std::string folder;
        bool useFsl = false;
    } openDialogState_;
    FileInfoDialog* fileInfo_ = nullptr;
    /// The caption of the file that is open, for the properties made after it was given.
    QString fileCaption_;
    TimesForm* timesForm_ = nullptr;
    std::unique_ptr<controls::TFormPlacement> placement_;
    std::unique_ptr<controls::TFormPlacement> timesPlacement_;
    std::unique_ptr<viewerlink::LumoMapServer> mapServer_;
    std::unique_ptr<platform::NamedEvent> lumoEvent_;
    std::unique_ptr<tvx::TTvxSocketIPCClient> toolbarClient_;
    std::string serverWorkDir_;
    QTimer changedTimer_;
    engine::FileChange pendingChanges_ = 0;
    bool countShown_ = false; ///< The file that is open has shown its first line count.
    /// The view stood at the end of a followed file that was written again: it goes on showing the end of the new
    /// lines while they are read, until the user moves it (from `endShown_`).
    bool keepAtEnd_ = false;
    std::int64_t endShown_ = -1;
    int updateLock_ = 0;
    /// The group index that the last tool-bar button that stays down took.
    int buttonGroups_ = 0;
    bool textMode_ = false;
    bool fileActive_ = false;
    bool shownOnce_ = false;
    bool closingDown_ = false;
    int onTopChoice_ = 0;
    std::uint8_t minimisedFlags_ = 0;
    bool quitting_ = false;
    bool opening_ = false;
    bool skipNextRecent_ = false;
    bool pendingTemporary_ = false;
    std::string currentFsl_;
    std::deque<std::function<void()>> heldCommands_;
    Address topSelection_{.arrayId = 0, .item = 0, .arrayLine = -1, .color = 0};
};

} // namespace viewer
