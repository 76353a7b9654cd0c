// The module directory: what a module or card holds, entry by entry, and what the user does with an entry: move the
// display pointer there, save it to a file, or view it in the viewer while it is still being read.
#pragma once

#include "modules/generic_control.h"
#include "modules/module_host.h"

#include <QDialog>

#include <functional>
#include <string>

class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace viewerlink {
class LumoMapClient;
}

namespace modapp {

enum class EntryKind { Unreadable, Data, Program };

/// Which entries Save File and View File take; the program number is 0 for one known only by its location.
struct EntryChoice {
    EntryKind kind = EntryKind::Unreadable;
    int program = 0;
};
EntryChoice ClassifyEntry(const std::string& kind);

/// What the directory needs of the main window for Save File and View File.
struct DirectoryServices {
    viewerlink::LumoMapClient* viewerLink = nullptr;
    /// Starts the viewer; false when it could not be started.
    std::function<bool()> startViewer;
    std::function<void(const std::string&)> showStatus;
    /// The save dialog of programs; no name when cancelled.
    std::function<std::optional<std::string>(const std::string& title)> chooseProgramFile;
};

class DirectoryForm : public QDialog, public modules::DirectoryWindow {
public:
    DirectoryForm(modules::GenericControl& control, DirectoryServices services, QWidget* parent = nullptr);

    void Clear() override;
    void AddEntry(const std::string& text, bool child) override;
    int ItemCount() const override;
    bool IsVisible() const override { return isVisible(); }
    void Show() override { ShowWhileFilling(); }
    void Hide() override { hide(); }

    int SelectedLocation() const;
    std::string SelectedKind() const;
    void ShowWhileFilling();
    int ShowDirectory();

    void Go();
    void SaveFile();
    void ViewFile();

    QPushButton* GoButton() const { return go_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* ViewButton() const { return view_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SelectionChanged();
    bool CheckKind(EntryChoice& choice);
    /// The view's collection, under its small modal window; false when the user aborted.
    bool Collect(const std::string& fileName);

    modules::GenericControl& control_;
    DirectoryServices services_;
    QTreeWidget* tree_;
    QPushButton* unfold_;
    QPushButton* fold_;
    QPushButton* go_;
    QPushButton* save_;
    QToolButton* saveAbort_;
    QPushButton* view_;
};

} // namespace modapp
