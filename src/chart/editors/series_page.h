// The "Series" tab of the chart editor: a selector of the chart's series above the type's own editor ("Format"), the
// general settings, the marks and the data source of the series chosen.
#pragma once

#include "chart/editors/page_bindings.h"
#include "chart/editors/series_editors.h"
#include "chart/panel/chart.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;

namespace chart::editors {

class BaseSourceEditor;
class FormPlotShape;

inline constexpr char DataSourceCaption[] = "Data Source";

class FormPlotSeries : public QWidget, public SeriesEditorHost {
    Q_OBJECT

public:
    explicit FormPlotSeries(QWidget* parent, Chart& chart);
    ~FormPlotSeries() override;

    void SetSeries(ChartSeries* series);
    ChartSeries* Series() const { return series_; }
    /// Shows the current series afresh: its pages, editors and values.
    void Refresh();
    /// A series left the chart: editors that hold it or read its points go.
    void SeriesRemoved(ChartSeries& series);
    /// Whether the page may be left: the data-source editor may ask to apply its changes first.
    bool CanChange();

    bool showDataSource = true;
    bool showGeneral = true;
    bool showMarks = true;

    QComboBox& Selector() { return *selector_; }
    QLabel& TitleLabel() { return *title_; }
    /// Where the series type's picture would stand.
    QLabel& Icon() { return *icon_; }
    /// The header's colour button, which shows the series' legend symbol.
    ValueColorButton& Swatch() { return *swatch_; }
    QTabWidget& Pages() { return *pages_; }
    /// The page with the caption, or null.
    QWidget* Page(const QString& caption) const;
    bool PageVisible(const QString& caption) const;
    void ShowPage(const QString& caption);
    /// The type's editor in "Format" and the pages it added; null when none.
    SeriesEditorPage* Editor(int index) const;
    int EditorCount() const { return static_cast<int>(editors_.size()); }
    QComboBox& DataStyle() { return *dataStyle_; }
    BaseSourceEditor* SourceEditor() const { return sourceEditor_; }
    FormPlotShape* MarksShape() const { return marksShape_; }
    PageBindings& GeneralBindings() { return general_; }
    PageBindings& MarksBindings() { return marks_; }

    void AddExtraEditorPage(QWidget* editor, int index, const QString& caption) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeGeneralPage();
    QWidget* MakeMarksPage();
    QWidget* MakeDataSourcePage();
    void SelectorChanged(bool force);
    void DropEditors();
    void PageActivated();
    void ShowIcon();
    void FillAxisLists();
    int DataStyleOf() const;
    void DataStyleChosen(int index);
    void RecreateSourceEditor();
    void MakeFunctionEditor();

    Chart& chart_;
    ChartSeries* series_ = nullptr;
    ChartSeries* shown_ = nullptr;
    bool updating_ = false;
    std::vector<SeriesEditorPage*> editors_;
    std::vector<QWidget*> extraSheets_;
    BaseSourceEditor* sourceEditor_ = nullptr;
    int sourceStyle_ = -1;
    FormPlotShape* marksShape_ = nullptr;
    PageBindings general_;
    PageBindings marks_;

    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    ValueColorButton* swatch_ = nullptr;
    QComboBox* selector_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* format_ = nullptr;
    QWidget* generalPage_ = nullptr;
    QWidget* marksPage_ = nullptr;
    QWidget* dataPage_ = nullptr;
    QTabWidget* marksTabs_ = nullptr;
    QWidget* marksFormat_ = nullptr;
    QGroupBox* horizGroup_ = nullptr;
    QGroupBox* vertGroup_ = nullptr;
    QComboBox* horizAxis_ = nullptr;
    QComboBox* vertAxis_ = nullptr;
    QWidget* sortBox_ = nullptr;
    QWidget* depthBox_ = nullptr;
    QCheckBox* multiLine_ = nullptr;
    QComboBox* dataStyle_ = nullptr;
    QWidget* sourceArea_ = nullptr;
};

} // namespace chart::editors
