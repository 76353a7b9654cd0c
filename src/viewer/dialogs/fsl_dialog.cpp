#include "viewer/dialogs/fsl_dialog.h"

#include "platform/connect.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "viewer/dialogs/convert_dialog.h"
#include "viewer/dialogs/fsl_warning.h"
#include "viewer/help_topics.h"
#include "viewer/main_window/recent_files.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace viewer {

FslDialog::FslDialog(RecentFiles& recent, QWidget* parent) : QFileDialog(parent), recent_(recent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle("Open");
    setDefaultSuffix("dat");
    gui::AddHelpKey(*this, HelpTopics::LabelFile);
    Convert = ConvertBinaryFile;
    WarnNoFsl = ShowFslWarning;

    label_ = new QLabel("&FSL file name:", this);
    edit_ = new QLineEdit(this);
    label_->setBuddy(edit_);
    browse_ = new QPushButton("&Browse FSL", this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label_, row, 0);
        grid->addWidget(edit_, row, 1);
        grid->addWidget(browse_, row, 2);
    }
    gui::ShowFileColumnsWhole(*this);
    platform::Connect(this, &QFileDialog::currentChanged, this,
                      [this](const QString& path) { SelectionChanged(platform::ToUtf8(path)); });
    platform::Connect(browse_, &QPushButton::clicked, this, [this] { BrowseFsl(); });
}

std::string FslDialog::FileName() const
{
    return convertedFileName_.empty() ? fileName_ : convertedFileName_;
}

void FslDialog::SetFileName(const std::string& name)
{
    convertedFileName_.clear();
    fileName_ = name;
}

void FslDialog::SetInitialFolder(const std::string& folder)
{
    if (!folder.empty())
        setDirectory(platform::FromUtf8(folder));
}

void FslDialog::showEvent(QShowEvent* event)
{
    convertedFileName_.clear();
    if (!fileName_.empty() && fileName_.find('*') == std::string::npos)
        selectFile(platform::FromUtf8(fileName_));
    QFileDialog::showEvent(event);
}

std::string FslDialog::CurrentFile() const
{
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? std::string() : platform::ToUtf8(chosen.front());
}

void FslDialog::SetFslEnabled(bool enabled)
{
    label_->setEnabled(enabled);
    edit_->setEnabled(enabled);
    browse_->setEnabled(enabled);
}

void FslDialog::SelectionChanged(const std::string& fileName)
{
    if (fileName.empty() || platform::FolderExists(fileName))
        return;
    sniff_ = SniffFile(fileName);
    SetFslEnabled(!sniff_.newDataFormat);
    std::string fsl;
    if (!sniff_.newDataFormat)
        fsl = recent_.FindAssociation(fileName);
    edit_->setText(platform::FromUtf8(fsl));
    useFsl = !fsl.empty();
}

bool FslDialog::CanCloseCheck(const std::string& fileName)
{
    // The file is sniffed again: it may have changed since the user moved to it.
    sniff_ = SniffFile(fileName);
    fileName_ = fileName;
    if (IsBinaryTable(sniff_.type)) {
        const std::string converted = Convert ? Convert(this, fileName) : std::string();
        if (converted.empty())
            return false;
        convertedFileName_ = converted;
        sniff_ = {true, "\"TOA5\""};
        edit_->clear();
    }
    fslFile = platform::ToUtf8(edit_->text().trimmed());
    if (!fslFile.empty()) {
        fslFile = platform::ExpandFileName(fslFile, platform::ExtractFilePath(fileName));
        if (!platform::FileExists(fslFile)) {
            gui::ShowError("The Final Storage Label (FSL) file that has been entered does not exist");
            edit_->setFocus();
            edit_->selectAll();
            return false;
        }
    }
    if (fslFile.empty() && !sniff_.newDataFormat) {
        if (recent_.Contains(fileName)) {
            useFsl = false;
            return true;
        }
        if (WarnNoFsl && WarnNoFsl(fileName)) {
            edit_->setFocus();
            BrowseFsl();
            return false;
        }
        useFsl = false;
    }
    return true;
}

void FslDialog::BrowseFsl()
{
    const std::string dataFile = fileName_.empty() ? CurrentFile() : fileName_;
    gui::FileRequest request{
        .title = "Select an FSL file", .filter = "FSL files (*.fsl)|*.fsl", .defaultExtension = "fsl"};
    const std::string typed = platform::ToUtf8(edit_->text());
    std::string suggestion;
    if (!platform::ExtractFilePath(typed).empty()) {
        request.folder = platform::FromUtf8(platform::ExtractFilePath(typed));
        request.fileName = platform::FromUtf8(platform::ExtractFileName(typed));
    } else {
        request.folder = platform::FromUtf8(platform::ExtractFilePath(dataFile));
        for (const char* extension : {".FSL", ".fsl"}) {
            const std::string candidate = platform::ChangeFileExt(dataFile, extension);
            if (!dataFile.empty() && platform::FileExists(candidate)) {
                suggestion = candidate;
                break;
            }
        }
        request.fileName = platform::FromUtf8(platform::ExtractFileName(suggestion));
    }
    // A cancelled dialog still takes the suggestion that was in place.
    const auto choice = gui::ChooseFile(request);
    const std::string chosen = choice ? platform::ToUtf8(choice->fileName) : suggestion;
    if (!chosen.empty()) {
        edit_->setText(platform::FromUtf8(chosen));
        fslFile = platform::ExpandFileName(chosen);
    }
    useFsl = !fslFile.empty();
}

void FslDialog::accept()
{
    const std::string file = CurrentFile();
    if (file.empty() || platform::FolderExists(file)) {
        QFileDialog::accept();
        return;
    }
    bool close = false;
    platform::Guarded([&] { close = CanCloseCheck(file); });
    if (close)
        QFileDialog::accept();
}

bool ShowFslWarning(const std::string& fileName)
{
    FslWarning warning(fileName, QApplication::activeModalWidget());
    warning.exec();
    return warning.WantsFsl();
}

} // namespace viewer
