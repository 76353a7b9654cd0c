#include "viewer/dialogs/convert_dialog.h"

#include "controls/control_utils.h"
#include "platform/connect.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "viewer/help_topics.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

std::function<std::unique_ptr<Converter>()>& Factory()
{
    static std::function<std::unique_ptr<Converter>()> factory;
    return factory;
}

} // namespace

void SetConverterFactory(std::function<std::unique_ptr<Converter>()> factory)
{
    Factory() = std::move(factory);
}

ConvertDialog::ConvertDialog(std::unique_ptr<Converter> converter, QWidget* parent)
    : QDialog(parent), converter_(std::move(converter))
{
    setWindowTitle("Convert Binary File");
    auto* layout = new QVBoxLayout(this);
    auto* memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setBackgroundRole(QPalette::Window);
    const QStringList lines = {"The selected binary file is in a data format (e.g., TOB2, TOB3) that is not directly",
                               "supported by this viewer.  The file must be converted to another format (e.g., TOA5)",
                               "before it can be viewed."};
    memo->setPlainText(lines.join('\n'));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The memo shows its three lines whole, at any font and scale, and never scrolls.
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics = memo->fontMetrics();
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int margins = 2 * (static_cast<int>(std::ceil(memo->document()->documentMargin())) + memo->frameWidth()) + 4;
    memo->setMinimumWidth(widest + margins);
    memo->setFixedHeight(metrics.lineSpacing() * static_cast<int>(lines.size()) + margins);
    layout->addWidget(memo);

    auto* fileBox = new QGroupBox("File to convert", this);
    auto* grid = new QGridLayout(fileBox);
    grid->addWidget(new QLabel("Source Data File:", fileBox), 0, 0);
    source_ = new QLineEdit(fileBox);
    source_->setReadOnly(true);
    grid->addWidget(source_, 0, 1, 1, 2);
    fileMarks_ = new QCheckBox("&Process File Marks", fileBox);
    grid->addWidget(fileMarks_, 1, 1, 1, 2);
    auto* outputLabel = new QLabel("Output File Name:", fileBox);
    grid->addWidget(outputLabel, 2, 0);
    output_ = new QLineEdit(fileBox);
    outputLabel->setBuddy(output_);
    grid->addWidget(output_, 2, 1);
    auto* change = new QPushButton("&Change Filename ...", fileBox);
    grid->addWidget(change, 2, 2);
    layout->addWidget(fileBox);

    auto* startRow = new QHBoxLayout;
    auto* start = new QPushButton("&Start Conversion", this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    startRow->addWidget(start);
    startRow->addWidget(progress_, 1);
    layout->addLayout(startRow);

    auto* outBox = new QGroupBox("Output file to View", this);
    auto* outLayout = new QHBoxLayout(outBox);
    list_ = new QListWidget(outBox);
    outLayout->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    view_ = new QPushButton("&View Data File", outBox);
    view_->setEnabled(false);
    auto* help = new QPushButton("&Help", outBox);
    buttons->addWidget(view_);
    buttons->addWidget(help);
    buttons->addStretch();
    outLayout->addLayout(buttons);
    layout->addWidget(outBox);
    controls::FitTitle(*this);
    resize(sizeHint().expandedTo(QSize(402, 291)));

    platform::Connect(start, &QPushButton::clicked, this, [this] { StartConversion(); });
    platform::Connect(change, &QPushButton::clicked, this, [this] { ChangeFileName(); });
    platform::Connect(view_, &QPushButton::clicked, this, [this] { accept(); });
    platform::Connect(help, &QPushButton::clicked, this, [] { gui::ShowHelp(HelpTopics::Conversion); });
    gui::AddHelpKey(*this, HelpTopics::Conversion);

    converter_->OnProgress = [this](int records, int record) {
        if (records > 0)
            progress_->setValue(static_cast<int>(std::trunc(100.0 * record / records)));
    };
    converter_->OnFileNameChange = [this](const std::string& name) {
        list_->addItem(platform::FromUtf8(name));
        view_->setEnabled(true);
    };
    converter_->OnErrorCode = [this](int code) {
        conversionFailed_ = true;
        gui::Ask({.kind = gui::MessageKind::Error, .text = platform::FromUtf8(ConverterErrorText(code))});
    };
}

ConvertDialog::~ConvertDialog() = default;

void ConvertDialog::SetSourceFile(const std::string& name)
{
    sourceFile_ = name;
}

void ConvertDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const std::string name = platform::ExtractFileName(sourceFile_);
    source_->setText(platform::FromUtf8(name));
    output_->setText(platform::FromUtf8("TOA5_" + name));
    list_->clear();
    outputFile_.clear();
    progress_->setValue(0);
    progress_->hide();
}

void ConvertDialog::StartConversion()
{
    const std::string typed = platform::ToUtf8(output_->text());
    const std::string folder = platform::ExtractFilePath(typed).empty() ? platform::ExtractFilePath(sourceFile_)
                                                                        : platform::ExtractFilePath(typed);
    const std::string output = platform::ExpandFileName(folder + platform::ExtractFileName(typed));
    // The files themselves are compared, so that a full path to the source is refused as well.
    if (platform::ExtractFileName(typed).empty() || output == platform::ExpandFileName(sourceFile_) ||
        (platform::FileExists(output) && platform::IsSameFile(output, sourceFile_))) {
        gui::Ask({.kind = gui::MessageKind::Error, .text = "Output file can't be named the same as the Source file"});
        return;
    }
    progress_->show();
    conversionFailed_ = false;
    converter_->Convert(sourceFile_, output, fileMarks_->isChecked());
    if (!conversionFailed_)
        progress_->setValue(progress_->maximum());
}

void ConvertDialog::ChangeFileName()
{
    gui::FileRequest request{.purpose = gui::FileRequest::Purpose::Save,
                             .title = "Save As",
                             .filter = "All files (*.*)|*.*",
                             .folder = platform::FromUtf8(platform::ExtractFilePath(sourceFile_)),
                             .fileName = output_->text(),
                             .defaultExtension = "DAT"};
    if (const auto choice = gui::ChooseFile(request))
        output_->setText(choice->fileName);
}

void ConvertDialog::done(int result)
{
    if (list_->count() > 0) {
        if (!list_->currentItem())
            list_->setCurrentRow(0);
        outputFile_ = platform::ToUtf8(list_->currentItem()->text());
    } else {
        outputFile_.clear();
    }
    list_->clear();
    QDialog::done(result);
}

std::string ConvertBinaryFile(QWidget* parent, const std::string& source)
{
    std::unique_ptr<Converter> converter = Factory() ? Factory()() : LoadConverter();
    if (!converter) {
        gui::Ask({.kind = gui::MessageKind::Error, .text = NoConverterText});
        return {};
    }
    ConvertDialog dialog(std::move(converter), parent);
    dialog.SetSourceFile(source);
    dialog.exec();
    return dialog.OutputFile();
}

} // namespace viewer
