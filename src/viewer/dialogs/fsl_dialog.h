// The open dialog: Qt's own file dialog with a row added for the label (FSL) file. As the user moves from file to
// file it sniffs each, fills the row from the remembered association, and on Open checks the label file, converts a
// binary table file, and warns about a missing label file unless the data file was opened before.
#pragma once

#include "viewer/dialogs/file_sniff.h"

#include <QDialog>
#include <QFileDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer {

class RecentFiles;

class FslDialog : public QFileDialog {
public:
    FslDialog(RecentFiles& recent, QWidget* parent = nullptr);

    /// The label file chosen; empty for none.
    std::string fslFile;
    /// A label file is wanted for the data file.
    bool useFsl = false;
    int fslHelpContext = 2;

    bool NewDataFormat() const { return sniff_.newDataFormat; }
    const std::string& NewFormatType() const { return sniff_.type; }
    /// The converted file when a conversion ran, else the file chosen.
    std::string FileName() const;
    void SetFileName(const std::string& name);
    void SetInitialFolder(const std::string& folder);

    /// Converts a binary table file; returns the file to open, or empty. Tests replace it.
    std::function<std::string(QWidget* parent, const std::string& source)> Convert;
    /// Asks whether the user wants to choose a label file; tests replace it.
    std::function<bool(const std::string& fileName)> WarnNoFsl;

    /// What moving to a file does.
    void SelectionChanged(const std::string& fileName);
    /// What pressing Open does; false keeps the dialog open.
    bool CanCloseCheck(const std::string& fileName);
    /// The "Browse FSL" button.
    void BrowseFsl();

    QLineEdit* FslEdit() const { return edit_; }

protected:
    void accept() override;
    void showEvent(QShowEvent* event) override;

private:
    void SetFslEnabled(bool enabled);
    std::string CurrentFile() const;

    RecentFiles& recent_;
    SniffResult sniff_;
    std::string fileName_;
    std::string convertedFileName_;
    QLabel* label_;
    QLineEdit* edit_;
    QPushButton* browse_;
};

/// "No FSL file selected for ...": true when the user wants to choose one.
bool ShowFslWarning(const std::string& fileName);

} // namespace viewer
