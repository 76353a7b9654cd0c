#include "chart/export/export_dialog.h"

#include "chart/export/mail.h"
#include "chart/export/native_stream.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace chart {

namespace {

constexpr char DataFilter[] = "Space delimited text files|*.txt|Tab delimited text files|*.txt|Comma delimited text "
                              "files|*.csv|Custom delimited text files|*.txt|XML files|*.xml|HTML files|*.htm|"
                              "Microsoft Excel files|*.xls";
constexpr char NativeFilter[] = "Native chart files|*.CHT";
constexpr char MailBaseName[] = "chart";
constexpr char MailSubject[] = "Chart";
constexpr const char* DataExtensions[] = {"txt", "txt", "csv", "txt", "xml", "htm", "xls"};

/// The hourglass for the length of a call, also when it fails.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QRadioButton* AddRadio(QButtonGroup* group, QLayout* layout, const QString& text, int id)
{
    auto* button = new QRadioButton(text);
    group->addButton(button, id);
    layout->addWidget(button);
    return button;
}

} // namespace

PlotExportForm::PlotExportForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Export Chart"));
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget;
    pages->addTab(BuildPicturePage(), QStringLiteral("Picture"));
    pages->addTab(BuildNativePage(), QStringLiteral("Native"));
    pages->addTab(BuildDataPage(), QStringLiteral("Data"));
    layout->addWidget(pages);
    auto* buttons = new QHBoxLayout;
    copyButton = new QPushButton(QStringLiteral("&Copy"));
    saveButton = new QPushButton(QStringLiteral("&Save..."));
    sendButton = new QPushButton(QStringLiteral("S&end..."));
    closeButton = new QPushButton(QStringLiteral("Close"));
    closeButton->setDefault(true);
    for (QPushButton* b : {copyButton, saveButton, sendButton, closeButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(copyButton, &QPushButton::clicked, this, [this] { platform::Guarded([&] { Copy(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { platform::Guarded([&] { Save(); }); });
    connect(sendButton, &QPushButton::clicked, this, [this] { platform::Guarded([&] { Send(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(pages, &QTabWidget::currentChanged, this, [this] { UpdateButtons(); });
    RegisterStandardExportFormats();
    UpdateButtons();
}

PlotExportForm::~PlotExportForm()
{
    // The options form is the format's: take it out of the page before either goes.
    if (shownOptions_)
        shownOptions_->setParent(nullptr);
}

QWidget* PlotExportForm::BuildPicturePage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("&Format"));
    box->setLayout(new QVBoxLayout);
    formatBox_ = box;
    pictureFormat = new QButtonGroup(this);
    layout->addWidget(box);
    pictureTabs = new QTabWidget;
    optionsPage_ = new QWidget;
    optionsPage_->setLayout(new QVBoxLayout);
    pictureTabs->addTab(optionsPage_, QStringLiteral("Options"));
    auto* size = new QWidget;
    auto* form = new QFormLayout(size);
    widthEdit = new QSpinBox;
    heightEdit = new QSpinBox;
    for (QSpinBox* edit : {widthEdit, heightEdit})
        edit->setRange(0, 3000);
    form->addRow(QStringLiteral("&Width:"), widthEdit);
    form->addRow(QStringLiteral("&Height:"), heightEdit);
    keepAspect = new QCheckBox(QStringLiteral("&Keep aspect ratio"));
    keepAspect->setChecked(true);
    form->addRow(keepAspect);
    pictureTabs->addTab(size, QStringLiteral("Size"));
    layout->addWidget(pictureTabs, 1);
    connect(pictureFormat, &QButtonGroup::idClicked, this, [this] { FormatChanged(); });
    connect(widthEdit, &QSpinBox::valueChanged, this, [this](int v) { WidthChanged(v); });
    connect(heightEdit, &QSpinBox::valueChanged, this, [this](int v) { HeightChanged(v); });
    return page;
}

QWidget* PlotExportForm::BuildNativePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    nativeData = new QCheckBox(QStringLiteral("&Include Series data"));
    nativeData->setChecked(true);
    auto* row = new QHBoxLayout;
    fileSize = new QCheckBox(QStringLiteral("&File size:"));
    sizeLabel = new QLabel(QStringLiteral("?"));
    row->addWidget(fileSize);
    row->addWidget(sizeLabel, 1);
    layout->addWidget(nativeData);
    layout->addLayout(row);
    layout->addStretch();
    connect(fileSize, &QCheckBox::toggled, this, [this] { platform::Guarded([&] { UpdateFileSize(); }); });
    connect(nativeData, &QCheckBox::toggled, this, [this] { platform::Guarded([&] { UpdateFileSize(); }); });
    return page;
}

QWidget* PlotExportForm::BuildDataPage()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    seriesList = new QComboBox;
    auto* seriesLabel = new QLabel(QStringLiteral("Se&ries:"));
    seriesLabel->setBuddy(seriesList);
    layout->addWidget(seriesLabel, 0, 0);
    layout->addWidget(seriesList, 0, 1, 1, 2);
    auto* formatBox = new QGroupBox(QStringLiteral("&Format:"));
    formatBox->setLayout(new QVBoxLayout);
    dataFormat = new QButtonGroup(this);
    const char* names[] = {"Text", "XML", "HTML Table", "Excel"};
    for (int i = 0; i < 4; ++i)
        AddRadio(dataFormat, formatBox->layout(), QString::fromLatin1(names[i]), i);
    dataFormat->button(0)->setChecked(true);
    layout->addWidget(formatBox, 1, 0, 2, 1);
    auto* delimiterRow = new QHBoxLayout;
    delimiter = new QComboBox;
    for (const char* d : {"Space", "Tab", "Comma", "Colon", "Custom"})
        delimiter->addItem(QString::fromLatin1(d));
    delimiter->setCurrentIndex(static_cast<int>(DataDelimiter::Tab));
    customDelimiter = new QLineEdit;
    customDelimiter->setMaxLength(1);
    customDelimiter->setMaximumWidth(30);
    customDelimiter->setEnabled(false);
    auto* delimiterLabel = new QLabel(QStringLiteral("&Delimiter:"));
    delimiterLabel->setBuddy(delimiter);
    delimiterRow->addWidget(delimiterLabel);
    delimiterRow->addWidget(delimiter);
    delimiterRow->addWidget(customDelimiter);
    layout->addLayout(delimiterRow, 1, 1);
    auto* include = new QGroupBox(QStringLiteral("&Include:"));
    auto* includeLayout = new QVBoxLayout(include);
    includeLabels = new QCheckBox(QStringLiteral("Point &Labels"));
    includeIndex = new QCheckBox(QStringLiteral("Point &Index"));
    includeHeader = new QCheckBox(QStringLiteral("&Header"));
    includeLabels->setChecked(true);
    includeHeader->setChecked(true);
    for (QCheckBox* c : {includeLabels, includeIndex, includeHeader})
        includeLayout->addWidget(c);
    layout->addWidget(include, 2, 1);
    connect(dataFormat, &QButtonGroup::idClicked, this, [this] { DataFormatChanged(); });
    connect(delimiter, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool custom = index == static_cast<int>(DataDelimiter::Custom);
        customDelimiter->setEnabled(custom && SelectedDataFormat() == DataFormat::Text);
        if (custom)
            customDelimiter->setFocus();
    });
    return page;
}

void PlotExportForm::SetChart(chart::Chart* chart)
{
    chart_ = chart;
    filling_ = true;
    if (chart_) {
        const Rect r = chart_->GetRectangle();
        widthEdit->setValue(r.Width());
        heightEdit->setValue(r.Height());
        aspect_ = r.Height() > 0 ? double(r.Width()) / r.Height() : 0;
    }
    seriesList->clear();
    seriesList->addItem(QStringLiteral("(all)"));
    if (chart_) {
        for (ChartSeries* s : chart_->SeriesList())
            seriesList->addItem(SeriesTitleOrName(*s));
    }
    seriesList->setCurrentIndex(0);
    if (shownOptions_) {
        shownOptions_->setParent(nullptr);
        shownOptions_ = nullptr;
    }
    for (QAbstractButton* b : pictureFormat->buttons()) {
        pictureFormat->removeButton(b);
        delete b;
    }
    formats_ = FillExportFormats(chart_);
    QLayout* box = formatBox_->layout();
    for (std::size_t i = 0; i < formats_.formats.size(); ++i)
        AddRadio(pictureFormat, box, formats_.formats[i]->Description(), static_cast<int>(i));
    delimiter->setCurrentIndex(static_cast<int>(DataDelimiter::Tab));
    filling_ = false;
    SelectFormat(0);
    UpdateButtons();
}

ExportPage PlotExportForm::Page() const
{
    return static_cast<ExportPage>(pages->currentIndex());
}

void PlotExportForm::SetPage(ExportPage page)
{
    pages->setCurrentIndex(static_cast<int>(page));
}

PlotExportFormat* PlotExportForm::SelectedFormat() const
{
    const int id = pictureFormat->checkedId();
    if (id < 0 || static_cast<std::size_t>(id) >= formats_.formats.size())
        return nullptr;
    return formats_.formats[static_cast<std::size_t>(id)].get();
}

void PlotExportForm::SelectFormat(int index)
{
    if (QAbstractButton* b = pictureFormat->button(index))
        b->setChecked(true);
    FormatChanged();
}

void PlotExportForm::FormatChanged()
{
    if (shownOptions_) {
        shownOptions_->hide();
        shownOptions_->setParent(nullptr);
        shownOptions_ = nullptr;
    }
    PlotExportFormat* format = SelectedFormat();
    QWidget* options = format ? format->OptionsForm() : nullptr;
    const bool hasControls = options && !options->findChildren<QWidget*>().isEmpty();
    pictureTabs->setTabVisible(0, hasControls);
    if (hasControls) {
        optionsPage_->layout()->addWidget(options);
        options->show();
        shownOptions_ = options;
        pictureTabs->setCurrentIndex(0);
    } else {
        pictureTabs->setCurrentIndex(1);
    }
    UpdateButtons();
}

void PlotExportForm::WidthChanged(int value)
{
    if (filling_ || !keepAspect->isChecked() || aspect_ == 0)
        return;
    filling_ = true;
    heightEdit->setValue(static_cast<int>(std::lround(value / aspect_)));
    filling_ = false;
}

void PlotExportForm::HeightChanged(int value)
{
    if (filling_ || !keepAspect->isChecked() || aspect_ == 0)
        return;
    filling_ = true;
    widthEdit->setValue(static_cast<int>(std::lround(value * aspect_)));
    filling_ = false;
}

DataFormat PlotExportForm::SelectedDataFormat() const
{
    return static_cast<DataFormat>(std::max(0, dataFormat->checkedId()));
}

void PlotExportForm::SetDataFormat(DataFormat format)
{
    dataFormat->button(static_cast<int>(format))->setChecked(true);
    DataFormatChanged();
}

void PlotExportForm::DataFormatChanged()
{
    const bool text = SelectedDataFormat() == DataFormat::Text;
    delimiter->setEnabled(text);
    customDelimiter->setEnabled(text && delimiter->currentIndex() == static_cast<int>(DataDelimiter::Custom));
    includeHeader->setEnabled(SelectedDataFormat() != DataFormat::XML);
    UpdateButtons();
}

void PlotExportForm::SetDelimiter(DataDelimiter value)
{
    delimiter->setCurrentIndex(static_cast<int>(value));
}

QChar PlotExportForm::Delimiter() const
{
    switch (static_cast<DataDelimiter>(delimiter->currentIndex())) {
    case DataDelimiter::Space: return QChar(' ');
    case DataDelimiter::Tab: return QChar('\t');
    case DataDelimiter::Comma: return QChar(',');
    case DataDelimiter::Colon: return QChar(';');
    case DataDelimiter::Custom: break;
    }
    const QString custom = customDelimiter->text();
    return custom.isEmpty() ? QChar(' ') : custom.front();
}

std::unique_ptr<SeriesData> PlotExportForm::CreateData() const
{
    if (!chart_)
        return nullptr;
    const int index = seriesList->currentIndex();
    ChartSeries* series = index > 0 && index <= chart_->SeriesCount() ? &chart_->GetSeries(index - 1) : nullptr;
    std::unique_ptr<SeriesData> data;
    switch (SelectedDataFormat()) {
    case DataFormat::Text: {
        auto text = std::make_unique<SeriesDataText>(*chart_, series);
        text->delimiter = Delimiter();
        data = std::move(text);
        break;
    }
    case DataFormat::XML: data = std::make_unique<SeriesDataXML>(*chart_, series); break;
    case DataFormat::HTML: data = std::make_unique<SeriesDataHTML>(*chart_, series); break;
    case DataFormat::Excel: data = std::make_unique<SeriesDataXLS>(*chart_, series); break;
    }
    data->showLabels = includeLabels->isChecked();
    data->showIndex = includeIndex->isChecked();
    data->showHeader = includeHeader->isChecked();
    return data;
}

std::string PlotExportForm::ExportBytes()
{
    switch (Page()) {
    case ExportPage::Picture: {
        PlotExportFormat* format = SelectedFormat();
        if (!format)
            return {};
        format->width = widthEdit->value();
        format->height = heightEdit->value();
        return format->Bytes();
    }
    case ExportPage::Native: return chart_ ? SaveChartToBytes(*chart_, nativeData->isChecked()) : std::string();
    case ExportPage::Data: {
        auto data = CreateData();
        return data ? data->Bytes() : std::string();
    }
    }
    return {};
}

void PlotExportForm::WriteTo(const std::string& fileName)
{
    BusyCursor busy;
    if (Page() == ExportPage::Picture) {
        PlotExportFormat& format = *SelectedFormat();
        format.width = widthEdit->value();
        format.height = heightEdit->value();
        SavePictureToFile(format, fileName);
    } else if (Page() == ExportPage::Native) {
        SaveChartToFile(*chart_, fileName, nativeData->isChecked());
    } else {
        CreateData()->SaveToFile(fileName);
    }
}

std::string PlotExportForm::CurrentExtension() const
{
    switch (Page()) {
    case ExportPage::Picture: return SelectedFormat() ? SelectedFormat()->FileExtension() : std::string();
    case ExportPage::Native: return "cht";
    case ExportPage::Data: return DataExtensions[DataFilterIndex() - 1];
    }
    return {};
}

int PlotExportForm::DataFilterIndex() const
{
    switch (SelectedDataFormat()) {
    case DataFormat::Text: return std::min(delimiter->currentIndex(), 3) + 1;
    case DataFormat::XML: return 5;
    case DataFormat::HTML: return 6;
    case DataFormat::Excel: return 7;
    }
    return 1;
}

void PlotExportForm::UpdateButtons()
{
    const bool hasSeries = chart_ && chart_->SeriesCount() > 0;
    const ExportPage page = Page();
    const bool copy = (page == ExportPage::Picture && SelectedFormat()) ||
                      (page == ExportPage::Data && hasSeries && SelectedDataFormat() != DataFormat::Excel);
    const bool save = chart_ && (copy || page == ExportPage::Native || (page == ExportPage::Data && hasSeries));
    copyButton->setEnabled(copy);
    saveButton->setEnabled(save);
    sendButton->setEnabled(save && IsMailAvailable());
}

void PlotExportForm::UpdateFileSize()
{
    if (!fileSize->isChecked() || !chart_) {
        sizeLabel->setText(QStringLiteral("?"));
        return;
    }
    const std::size_t size = SaveChartToBytes(*chart_, nativeData->isChecked()).size();
    sizeLabel->setText(QStringLiteral("%1 bytes").arg(size));
}

void PlotExportForm::Copy()
{
    if (Page() == ExportPage::Picture) {
        PlotExportFormat& format = *SelectedFormat();
        format.width = widthEdit->value();
        format.height = heightEdit->value();
        CopyPicture(format);
    } else if (Page() == ExportPage::Data) {
        BusyCursor busy;
        CreateData()->CopyToClipboard();
    }
}

void PlotExportForm::Save()
{
    if (!chart_)
        return;
    gui::FileRequest request;
    request.purpose = gui::FileRequest::Purpose::Save;
    // The name is settled below, so replacing a file is confirmed for that name, not for the one typed.
    request.confirmOverwrite = false;
    request.extensionFollowsFilter = true;
    switch (Page()) {
    case ExportPage::Picture:
        request.filter = formats_.filter;
        request.filterIndex = SelectedFormat()->FilterIndex();
        request.defaultExtension = QString::fromStdString(SelectedFormat()->FileExtension());
        break;
    case ExportPage::Native:
        request.filter = QString::fromLatin1(NativeFilter);
        request.defaultExtension = QStringLiteral("cht");
        break;
    case ExportPage::Data:
        request.filter = QString::fromLatin1(DataFilter);
        request.filterIndex = DataFilterIndex();
        request.defaultExtension = QString::fromLatin1(DataExtensions[DataFilterIndex() - 1]);
        break;
    }
    const std::optional<gui::FileChoice> choice = gui::ChooseFile(request);
    if (!choice)
        return;
    if (Page() == ExportPage::Picture) {
        // The filter chosen decides the format: a metafile filter never gets a bitmap's bytes.
        for (std::size_t i = 0; i < formats_.formats.size(); ++i) {
            if (formats_.formats[i]->ClaimsFilter(choice->filterIndex)) {
                SelectFormat(static_cast<int>(i));
                formats_.formats[i]->ChooseFilter(choice->filterIndex);
                break;
            }
        }
    } else if (Page() == ExportPage::Data) {
        const int index = choice->filterIndex;
        if (index > 4) {
            SetDataFormat(static_cast<DataFormat>(index - 4));
        } else {
            SetDataFormat(DataFormat::Text);
            // The space, tab and comma filters say what separates the fields; the custom one keeps the dialog's.
            if (index >= 1 && index <= 3)
                SetDelimiter(static_cast<DataDelimiter>(index - 1));
        }
    }
    // The file gets the extension of the filter chosen, which is the format written, unless it has it already.
    const QString name =
        gui::WithExtension(choice->fileName, gui::FilterExtension(request.filter, choice->filterIndex));
    if (platform::FileExists(name.toStdString()) && !gui::ConfirmReplace(name))
        return;
    WriteTo(name.toStdString());
}

void PlotExportForm::Send()
{
    if (!chart_)
        return;
    const std::string file = MailFolder() + MailBaseName + "." + CurrentExtension();
    WriteTo(file);
    MailFile(file, MailSubject);
}

} // namespace chart
