// The chart's print-preview window: printer choice and set-up, orientation, margins in percent, detail, proportional
// printing, the pages of a paged chart, and printing.
#pragma once

#include "chart/chart_navigator.h"
#include "chart/preview_panel.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace chart {

/// The printers that the preview offers. A PDF file is always offered after them, as the last entry.
struct PreviewPrinters {
    std::function<QStringList()> installed;
    /// The index of the printer in use among the installed ones, or -1.
    std::function<int()> current;
    std::function<void(int)> select;
    /// The next job goes to this file.
    std::function<void(const QString&)> printToPdf;
    /// The printer's own set-up dialog; true when confirmed.
    std::function<bool(QWidget*)> setup;
};
/// The installed printers when printing goes to Qt's printer; else the one printer that is set, when it is there.
PreviewPrinters DefaultPreviewPrinters();

inline constexpr char PdfFilePrinter[] = "PDF file";

class ChartPreview : public QDialog {
    Q_OBJECT

public:
    explicit ChartPreview(QWidget* parent = nullptr, PreviewPrinters printers = DefaultPreviewPrinters());
    ~ChartPreview() override;

    /// The chart to preview; set before the window is shown.
    void SetChart(chart::Chart* chart) { chart_ = chart; }
    chart::Chart* Chart() const { return chart_; }

    /// What the launcher may take away; the window then keeps these controls disabled.
    bool allowSetup = true;
    bool allowOrientation = true;
    bool allowMargins = true;

    /// Asks which pages of a paged chart to print; none when cancelled. A dialog by default.
    std::function<std::optional<std::pair<int, int>>(QWidget*, int pages)> AskPages;

    PlotPreviewPanel& PreviewPanel() { return *panel_; }
    ChartPageNavigator& Navigator() { return *navigator_; }
    QComboBox& PrinterList() { return *printers_; }
    QPushButton& SetupButton() { return *setup_; }
    QPushButton& PrintButton() { return *print_; }
    QPushButton& CloseButton() { return *close_; }
    QPushButton& ResetButton() { return *reset_; }
    QGroupBox& OrientationGroup() { return *orientation_; }
    QRadioButton& PortraitButton() { return *portrait_; }
    QRadioButton& LandscapeButton() { return *landscape_; }
    QGroupBox& MarginsGroup() { return *margins_; }
    /// Left, top, right, bottom.
    QSpinBox& MarginEdit(int side) { return *marginEdits_[side]; }
    QGroupBox& DetailGroup() { return *detail_; }
    QSlider& Resolution() { return *resolution_; }
    QCheckBox& ViewMargins() { return *viewMargins_; }
    QCheckBox& Proportional() { return *proportional_; }

    /// True while the preview has something to print on: an installed printer, or the PDF file chosen.
    bool HasPrinter() const;
    /// As the Print button.
    void PrintChart();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FirstShow();
    void LoadPrinters();
    void ShowOrientation();
    void EnablePrinting();
    void ApplyProportional();
    void FillMarginEdits(const Rect& margins);
    void MarginChanged(int side, int value);
    void ChoosePrinter(int index);
    void SetupPrinter();
    void OrientationClicked();
    void ResetMargins();
    void ProportionalClicked(bool checked);
    void ResolutionChanged(int position);
    bool PdfChosen() const;

    PreviewPrinters printerChoice_;
    chart::Chart* chart_ = nullptr;
    bool shown_ = false;
    bool changing_ = true;
    bool filling_ = false;
    Rect remembered_;

    PlotPreviewPanel* panel_;
    ChartPageNavigator* navigator_;
    QComboBox* printers_;
    QPushButton* setup_;
    QPushButton* print_;
    QPushButton* close_;
    QPushButton* reset_;
    QGroupBox* orientation_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QGroupBox* margins_;
    QSpinBox* marginEdits_[4] = {};
    QGroupBox* detail_;
    QSlider* resolution_;
    QCheckBox* viewMargins_;
    QCheckBox* proportional_;
};

/// Shows the preview of `chart` modally and repaints the chart afterwards, also when the preview fails.
void ShowChartPreview(QWidget* owner, chart::Chart& chart);

} // namespace chart
