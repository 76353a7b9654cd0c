// One notebook page of the main window, laid out alike for every module family: on the left the page selector
// (Setup, Programs, Data, Erase) over its pages, on the right the connect and status panel with its own selector
// (Status, Advanced...). A family's controls that others lack are switched on by its features.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QMimeData;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace modapp {

/// Which module family's status rows the page shows.
enum class StatusRows { Qc1, Qm, Card, Qmxx };

struct PageFeatures {
    bool serial = true;     ///< Port, baud, connect button, terminal.
    bool viaLogger = false; ///< "Via Datalogger" and the target address.
    bool loggers = false;   ///< The datalogger selector.
    bool card = false;      ///< "Card Location" and the file-mark button.
    bool qmFamily = false;  ///< Ring mode, module address and the storage and output modes of the QM modules.
    bool advancedQm = false;
    StatusRows statusRows = StatusRows::Qc1;
};

/// The pointer whose label a label was dropped on.
enum class DroppedPointer { Display, Dump };

class FamilyPage : public QWidget {
public:
    /// What a label of the page carries while it is dragged: its text.
    static constexpr const char* kLabelMimeType = "application/x-modrex-label";
    static QMimeData* LabelDragData(const QString& text);

    FamilyPage(int index, const PageFeatures& features, QWidget* parent = nullptr);

    int Index() const { return index_; }
    const PageFeatures& Features() const { return features_; }

    /// A value of the status panel, by its caption; made on first use.
    void SetStatusValue(const QString& caption, const QString& value);
    QString StatusValue(const QString& caption) const;
    QLabel* StatusLabel(const QString& caption) const;
    QLabel* StatusCaptionLabel(const QString& caption) const;
    /// The captions of the status rows, top to bottom.
    QStringList StatusCaptions() const;
    void ClearStatus();
    /// Empties the status rows and the program slots, and gives the connect button the focus when it can take it.
    void BlankStatus();
    void SetStatusRed(const QString& caption, bool red);

    // What the controllers of every family read and set alike.
    int NamingOption() const;
    void SetNamingOption(int index);
    int FileFormatIndex() const;
    bool ProgramChecked(int program) const;
    void SetProgramChecked(int program, bool checked);
    void SetAbortEnabled(bool enabled);
    /// While locked, Abort stays disabled whatever asks for it.
    void SetAbortLocked(bool locked);
    void SetDisplayPointerVisible(bool visible);
    void SetDataFileCaption(const std::string& text);
    void SetNextFileNameVisible(bool visible);
    void SetNotebookEnabled(bool enabled) noexcept;
    void SetProgramSlots(const std::array<std::string, 8>& texts);
    /// Sets the display-pointer edit as the status display does, which is no request of the user.
    void ShowDisplayPointer(int value, int maximum);
    // The serial pages.
    std::string BaudText() const;
    std::string ComPortText() const;
    /// 0 trying, 1 connected, 2 not connected.
    void SetConnectLook(int look);
    void SetConnectCaption(const std::string& caption);
    void SetConnectEnabled(bool enabled);
    void SetPromSig(const std::string& text);

    QTabBar* pageTabs = nullptr;
    QStackedWidget* pages = nullptr;
    QTabBar* statusTabs = nullptr;
    QStackedWidget* statusPages = nullptr;

    // Setup
    QComboBox* comPort = nullptr;
    QComboBox* baud = nullptr;
    QCheckBox* viaLogger = nullptr;
    QComboBox* viaAddress = nullptr;
    QComboBox* loggers = nullptr;
    QComboBox* cardLocation = nullptr;
    // Programs
    std::array<QCheckBox*, 8> programs{};
    std::array<QLabel*, 8> programSlots{};
    QPushButton* clearPrograms = nullptr;
    QPushButton* storePrograms = nullptr;
    QPushButton* readPrograms = nullptr;
    // Data
    QButtonGroup* fileFormat = nullptr;
    QButtonGroup* naming = nullptr;
    QLabel* dataFileName = nullptr;
    QToolButton* nextName = nullptr;
    QToolButton* prevName = nullptr;
    QPushButton* chooseName = nullptr;
    QPushButton* getAll = nullptr;
    QPushButton* getNew = nullptr;
    QPushButton* getOne = nullptr;
    QPushButton* nextFileMark = nullptr;
    QPushButton* insertFileMark = nullptr;
    QPushButton* showDirectory = nullptr;
    // Erase
    QPushButton* eraseData = nullptr;
    QPushButton* eraseAll = nullptr;
    QPushButton* eraseAndTest = nullptr;
    // Status panel
    QPushButton* connectButton = nullptr;
    QPushButton* updateStatus = nullptr;
    QToolButton* abortButton = nullptr;
    // Advanced
    QButtonGroup* ringMode = nullptr; ///< 0 "Ring Mode", 1 "Fill and Stop"; the QM pages alone.
    QComboBox* encoding = nullptr;
    QComboBox* peBaud = nullptr;
    QToolButton* loadedBattery = nullptr;
    QLabel* loadedBatteryValue = nullptr;
    QToolButton* promSig = nullptr;
    QLabel* promSigValue = nullptr;
    QComboBox* moduleAddress = nullptr;
    QSpinBox* displayPointer = nullptr;
    QLabel* dumpPointer = nullptr;
    QLabel* vendorLabel = nullptr; ///< Card pages: the Card Services vendor, which may scroll through its strip.

    /// A label of the page dropped on the display-pointer value label or on the dump-pointer caption or value label,
    /// with the dragged label's text.
    std::function<void(DroppedPointer, const QString&)> pointerDropped;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// A new palette, such as a dark one, gives the connect button and the red values the shades that read on it.
    void changeEvent(QEvent* event) override;

private:
    /// The connect looks in their order, then the red of a value that needs attention.
    enum class Tone { Trying, Connected, NotConnected, Warning };
    bool OnDark() const;
    QString Readable(Tone tone) const;
    void MakeDragSource(QLabel* label);
    void MakeDropTarget(QLabel* label, DroppedPointer pointer);

    QWidget* MakeSetup();
    QWidget* MakePrograms();
    QWidget* MakeData();
    QWidget* MakeErase();
    QWidget* MakeStatus();
    QWidget* MakeAdvanced();

    int index_;
    PageFeatures features_;
    QGridLayout* statusGrid_ = nullptr;
    struct StatusRow {
        QString name;
        QLabel* caption;
        QLabel* value;
    };
    std::vector<StatusRow> statusValues_;
    QLabel* pressedLabel_ = nullptr;
    bool abortLocked_ = false;
    QPoint pressedAt_;
};

} // namespace modapp
