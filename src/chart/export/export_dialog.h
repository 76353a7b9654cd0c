// The export dialog: copies, saves or mails a chart as a picture, as its native stream, or as the data of one
// series or all of them in text, XML, HTML or a spreadsheet.
#pragma once

#include "chart/export/export_formats.h"
#include "chart/export/series_data.h"

#include <QDialog>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace chart {

enum class ExportPage { Picture, Native, Data };
enum class DataFormat { Text, XML, HTML, Excel };
enum class DataDelimiter { Space, Tab, Comma, Colon, Custom };

class PlotExportForm : public QDialog {
    Q_OBJECT

public:
    explicit PlotExportForm(QWidget* parent = nullptr);
    ~PlotExportForm() override;

    /// What is exported; the sizes, the series list and the formats are filled from it.
    void SetChart(chart::Chart* chart);
    chart::Chart* Chart() const { return chart_; }

    ExportPage Page() const;
    void SetPage(ExportPage page);
    PlotExportFormat* SelectedFormat() const;
    void SelectFormat(int index);
    const std::vector<std::unique_ptr<PlotExportFormat>>& Formats() const { return formats_.formats; }
    DataFormat SelectedDataFormat() const;
    void SetDataFormat(DataFormat format);
    void SetDelimiter(DataDelimiter delimiter);
    QChar Delimiter() const;
    /// The series data object of the choices made.
    std::unique_ptr<SeriesData> CreateData() const;
    /// The bytes that Save writes for the page and the choices made.
    std::string ExportBytes();
    /// The extension of the current choice, without its dot.
    std::string CurrentExtension() const;

    void Copy();
    void Save();
    void Send();
    void UpdateButtons();
    void UpdateFileSize();

    // The controls, for whoever drives the dialog.
    QTabWidget* pages = nullptr;
    QButtonGroup* pictureFormat = nullptr;
    QTabWidget* pictureTabs = nullptr;
    QSpinBox* widthEdit = nullptr;
    QSpinBox* heightEdit = nullptr;
    QCheckBox* keepAspect = nullptr;
    QCheckBox* nativeData = nullptr;
    QCheckBox* fileSize = nullptr;
    QLabel* sizeLabel = nullptr;
    QComboBox* seriesList = nullptr;
    QButtonGroup* dataFormat = nullptr;
    QComboBox* delimiter = nullptr;
    QLineEdit* customDelimiter = nullptr;
    QCheckBox* includeLabels = nullptr;
    QCheckBox* includeIndex = nullptr;
    QCheckBox* includeHeader = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* sendButton = nullptr;
    QPushButton* closeButton = nullptr;

private:
    QWidget* BuildPicturePage();
    QWidget* BuildNativePage();
    QWidget* BuildDataPage();
    void FormatChanged();
    void DataFormatChanged();
    void WidthChanged(int value);
    void HeightChanged(int value);
    int DataFilterIndex() const;
    void WriteTo(const std::string& fileName);

    chart::Chart* chart_ = nullptr;
    ExportFormatList formats_;
    QGroupBox* formatBox_ = nullptr;
    QWidget* optionsPage_ = nullptr;
    QWidget* shownOptions_ = nullptr;
    double aspect_ = 0;
    bool filling_ = false;
};

} // namespace chart
