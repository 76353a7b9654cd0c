// "Convert Binary File": has a binary table file converted into "TOA5" text files, lists what was written, and hands
// the chosen file back to be opened in its place.
#pragma once

#include "viewer/dialogs/converter.h"

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace viewer {

class ConvertDialog : public QDialog {
public:
    ConvertDialog(std::unique_ptr<Converter> converter, QWidget* parent = nullptr);
    ~ConvertDialog() override;

    void SetSourceFile(const std::string& name);
    /// The file handed back; empty for none.
    const std::string& OutputFile() const { return outputFile_; }

    // For tests and the keyboard alike.
    QLineEdit* OutputEdit() const { return output_; }
    QListWidget* Produced() const { return list_; }
    QProgressBar* Progress() const { return progress_; }
    void StartConversion();
    void ChangeFileName();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<Converter> converter_;
    std::string sourceFile_;
    std::string outputFile_;
    bool conversionFailed_ = false;
    QLineEdit* source_;
    QCheckBox* fileMarks_;
    QLineEdit* output_;
    QProgressBar* progress_;
    QListWidget* list_;
    QPushButton* view_;
};

/// Runs the dialog on a binary file: the converted file to open, or empty. Without the plug-in the user is told.
std::string ConvertBinaryFile(QWidget* parent, const std::string& source);

/// Tests put their own converter here; null brings back the plug-in.
void SetConverterFactory(std::function<std::unique_ptr<Converter>()> factory);

} // namespace viewer
