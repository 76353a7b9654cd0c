#include "chart/editors/chart_edit_form.h"
#include "chart/editors/page_bindings.h"

#include "chart/chart_preview.h"
#include "chart/editors/axis_page.h"
#include "chart/editors/general_page.h"
#include "chart/editors/legend_page.h"
#include "chart/editors/paging_page.h"
#include "chart/editors/panel_page.h"
#include "chart/editors/series_gallery.h"
#include "chart/editors/series_list_box.h"
#include "chart/editors/series_page.h"
#include "chart/editors/source_editor.h"
#include "chart/editors/title_page.h"
#include "chart/editors/tools_page.h"
#include "chart/editors/view3d_page.h"
#include "chart/editors/wall_page.h"
#include "chart/export/export_dialog.h"
#include "chart/grid/chart_grid.h"
#include "chart/grid/grid_navigator.h"
#include "chart/series/series.h"
#include "platform/connect.h"
#include "platform/errors.h"
#include "platform/gui/help_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace chart::editors {
namespace {

bool IsPieSeries(const ChartSeries* series)
{
    // The pie type registers beside the line family; its class is known here by name alone.
    for (const SeriesDescriptor* type = series ? &series->Type() : nullptr; type; type = type->parent)
        if (std::string_view(type->name) == "TPieSeries")
            return true;
    return false;
}

} // namespace

ChartEditForm::ChartEditForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget;
    subPages_ = new QTabWidget;
    for (int i = 0; i < 9; ++i) {
        sheets_[i] = i == cetMain ? SeriesListPage() : new QWidget;
        if (i == cetMain) {
            subPages_->addTab(sheets_[i], SubPageNames[i]);
            continue;
        }
        auto* sheetLayout = new QVBoxLayout(sheets_[i]);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        subPages_->addTab(sheets_[i], SubPageNames[i]);
    }
    auto* chartTab = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartTab);
    chartLayout->setContentsMargins(2, 2, 2, 2);
    chartLayout->addWidget(subPages_);
    tabs_->addTab(chartTab, "Chart");
    for (const char* caption : {"Series", "Data", "Tools", "Export", "Print"}) {
        auto* sheet = new QWidget;
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        tabs_->addTab(sheet, caption);
    }
    // Until the form shows, when it looks at the tool types registered by then.
    tabs_->setTabVisible(otTools, false);
    layout->addWidget(tabs_, 1);
    auto* buttons = new QHBoxLayout;
    help_ = new QPushButton("&Help...");
    close_ = new QPushButton("Close");
    close_->setDefault(true);
    buttons->addWidget(help_);
    buttons->addStretch();
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    platform::Connect(close_, &QPushButton::clicked, this, [this] { reject(); });
    platform::Connect(help_, &QPushButton::clicked, this, [] { gui::ShowHelp("Chart Editor"); });
    platform::Connect(subPages_, &QTabWidget::currentChanged, this, [this](int index) { SubPageChanged(index); });
    platform::Connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OuterTabChanged(index); });
    InstallGalleryHooks();
    const int dpi = screen() ? static_cast<int>(screen()->logicalDotsPerInch()) : 96;
    resize(std::max(414 * dpi / 96, 560), 470);
    SetChart(nullptr);
}

ChartEditForm::~ChartEditForm()
{
    // The list outlives this part of the form while the widgets go.
    list_->OnRefresh = nullptr;
    list_->OnRemovedSeries = nullptr;
    list_->SetChart(nullptr);
    if (grid_)
        grid_->viewport()->removeEventFilter(this);
    for (auto page = made_.rbegin(); page != made_.rend(); ++page)
        delete page->data();
}

QWidget* ChartEditForm::SeriesListPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    list_ = new ChartListBox;
    layout->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    auto* arrows = new QHBoxLayout;
    up_ = new QToolButton;
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton;
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setAutoRaise(true);
        arrows->addWidget(arrow);
    }
    buttons->addLayout(arrows);
    const char* texts[5] = {"&Add...", "&Delete", "&Title...", "C&lone", "&Change..."};
    for (int i = 0; i < 5; ++i) {
        seriesButtons_[i] = new QPushButton(texts[i]);
        buttons->addWidget(seriesButtons_[i]);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    platform::Connect(up_, &QToolButton::clicked, this, [this] { list_->MoveSelectedUp(); });
    platform::Connect(down_, &QToolButton::clicked, this, [this] { list_->MoveSelectedDown(); });
    platform::Connect(seriesButtons_[0], &QPushButton::clicked, this, [this] { AddSeries(); });
    platform::Connect(seriesButtons_[1], &QPushButton::clicked, this, [this] { DeleteSeries(); });
    platform::Connect(seriesButtons_[3], &QPushButton::clicked, this, [this] { CloneSeries(); });
    platform::Connect(seriesButtons_[4], &QPushButton::clicked, this, [this] { ChangeSeries(); });
    platform::Connect(seriesButtons_[2], &QPushButton::clicked, this, [this] {
        list_->RetitleSelected();
        list_->setFocus();
    });
    list_->OnRefresh = [this] { ListSelectionChanged(); };
    list_->OnDblClickSeries = [this](int) { ShowSeriesTab(); };
    list_->OnRemovedSeries = [this](ChartSeries& series) {
        if (seriesPage_)
            seriesPage_->SeriesRemoved(series);
        RefreshButtons();
    };
    return page;
}

void ChartEditForm::RefreshButtons()
{
    const std::vector<ChartSeries*> selected = list_->SelectedSeries();
    ChartSeries* series = list_->CurrentSeries();
    const int flags = series ? series->styleFlags : 0;
    const bool one = series && selected.size() <= 1;
    // Adding, cloning and changing the type need the gallery and the series operations, which install their hooks.
    seriesButtons_[0]->setEnabled((options_ & ceAdd) && ChartListBox::AddSeriesHook);
    seriesButtons_[1]->setEnabled(series && (options_ & ceDelete) && !(flags & (tssIsTemplate | tssDenyDelete)));
    seriesButtons_[2]->setEnabled(one && (options_ & ceTitle));
    seriesButtons_[3]->setEnabled(one && (options_ & ceClone) && !(flags & (tssIsTemplate | tssDenyClone)));
    seriesButtons_[4]->setEnabled(series && (options_ & ceChange) && !(flags & tssDenyChangeType) &&
                                  ChartListBox::ChangeTypeHook);
    const int row = list_->currentRow();
    up_->setEnabled(one && row > 0);
    down_->setEnabled(one && row >= 0 && row < list_->count() - 1);
}

void ChartEditForm::SetChart(ChartWidget* chart)
{
    chart_ = chart;
    list_->SetChart(chart ? &chart->Chart() : nullptr);
    if (chart)
        connect(chart, &QObject::destroyed, list_, [this] { list_->ForgetChart(); });
    tabs_->setEnabled(chart != nullptr);
    subPages_->setEnabled(chart != nullptr);
}

void ChartEditForm::SetOptions(ChartEditorOptions options)
{
    options_ = options;
    help_->setVisible(options & ceHelp);
    RefreshButtons();
}

QWidget* ChartEditForm::SubPage(int index) const
{
    if (index < 0 || index >= 9)
        return nullptr;
    auto* layout = sheets_[index]->layout();
    return layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
}

bool ChartEditForm::SubPageVisible(int index) const
{
    return subPages_->isTabVisible(index);
}

void ChartEditForm::ShowSubPage(int index)
{
    if (subPages_->currentIndex() == index)
        SubPageChanged(index);
    else
        subPages_->setCurrentIndex(index);
}

void ChartEditForm::SubPageChanged(int index)
{
    if (!chart_ || index < 0 || index >= 9)
        return;
    chart::Chart& chart = chart_->Chart();
    QWidget* page = SubPage(index);
    if (!page) {
        switch (index) {
        case cetGeneral: page = new FormPlotGeneral(sheets_[index], chart); break;
        case cetAxis: page = new FormPlotAxis(sheets_[index], chart.LeftAxis()); break;
        case cetTitles: page = new FormPlotTitle(sheets_[index], chart.Title(), chart); break;
        case cetLegend: page = new FormPlotLegend(sheets_[index], chart.Legend(), chart); break;
        case cetPanel: page = new FormPlotPanel(sheets_[index], chart); break;
        case cetPaging: page = new FormPlotPage(sheets_[index], chart); break;
        case cetWalls: page = new FormPlotWall(sheets_[index], chart.LeftWall(), chart); break;
        case cet3D: page = new FormPlot3D(sheets_[index], chart); break;
        default: return;
        }
        sheets_[index]->layout()->addWidget(page);
        made_.emplace_back(page);
        LabelsFollowTheirControls(*page);
        page->show();
    }
    if (index == cet3D)
        static_cast<FormPlot3D*>(page)->SetAllowRotation(!IsPieSeries(chart.FirstActiveSeries()));
}

void ChartEditForm::ListSelectionChanged()
{
    RefreshButtons();
    if (seriesPage_ && seriesPage_->Series() != list_->CurrentSeries())
        seriesPage_->SetSeries(list_->CurrentSeries());
}

void ChartEditForm::AddSeries()
{
    ChartSeries* added = list_->AddFromGallery();
    if (added && added->Function()) {
        ShowSeriesTab();
        seriesPage_->ShowPage(DataSourceCaption);
    }
    RefreshButtons();
}

void ChartEditForm::DeleteSeries()
{
    list_->DeleteSelected();
    if (seriesPage_)
        seriesPage_->SetSeries(list_->CurrentSeries());
    RefreshButtons();
}

void ChartEditForm::CloneSeries()
{
    list_->CloneSelected();
    RefreshButtons();
}

void ChartEditForm::ChangeSeries()
{
    if (list_->ChangeSelectedType() && seriesPage_)
        seriesPage_->SetSeries(list_->CurrentSeries());
    RefreshButtons();
}

void ChartEditForm::ShowSeriesTab()
{
    if (tabs_->currentIndex() == otSeries)
        ShowSeriesPage();
    else
        tabs_->setCurrentIndex(otSeries);
}

void ChartEditForm::ShowSeriesPage()
{
    if (!chart_)
        return;
    if (!seriesPage_) {
        QWidget* sheet = tabs_->widget(otSeries);
        seriesPage_ = new FormPlotSeries(sheet, chart_->Chart());
        seriesPage_->showDataSource = options_ & ceDataSource;
        seriesPage_->showGeneral = !(hiddenTabs & TabBit(cetSeriesGeneral));
        seriesPage_->showMarks = !(hiddenTabs & TabBit(cetSeriesMarks));
        sheet->layout()->addWidget(seriesPage_);
        made_.emplace_back(seriesPage_);
    }
    seriesPage_->SetSeries(list_->CurrentSeries());
    // The series type's own pages come and go with the series.
    LabelsFollowTheirControls(*seriesPage_);
    seriesPage_->show();
}

void ChartEditForm::OuterTabChanged(int index)
{
    // The series page may hold changes that wait to be applied; it keeps the tab until they are settled.
    if (currentTab_ == otSeries && index != otSeries && seriesPage_ && !seriesPage_->CanChange()) {
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(otSeries);
        return;
    }
    currentTab_ = index;
    if (!chart_)
        return;
    if (index == otSeries) {
        ShowSeriesPage();
    } else if (index == otData) {
        ShowDataGrid();
    } else if (index == otTools) {
        ShowToolsPage();
    } else if (index == otExport) {
        ShowExportPage();
    } else if (index == otPrint && !preview_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        platform::WithCleanUp(
            [&] {
                QWidget* sheet = tabs_->widget(otPrint);
                preview_ = new ChartPreview(sheet);
                preview_->setWindowFlags(Qt::Widget);
                preview_->SetChart(&chart_->Chart());
                preview_->MarginsGroup().hide();
                preview_->ResetButton().hide();
                preview_->CloseButton().hide();
                sheet->layout()->addWidget(preview_);
                made_.emplace_back(preview_);
                preview_->show();
            },
            [] { QApplication::restoreOverrideCursor(); });
    }
}

void ChartEditForm::ShowExportPage()
{
    if (!export_) {
        QWidget* sheet = tabs_->widget(otExport);
        export_ = new PlotExportForm(sheet);
        export_->setWindowFlags(Qt::Widget);
        export_->closeButton->hide();
        sheet->layout()->addWidget(export_);
        made_.emplace_back(export_);
    }
    // Sizes, series and formats follow the chart as it is now.
    export_->SetChart(&chart_->Chart());
    export_->show();
}

void ChartEditForm::ShowToolsPage()
{
    if (!tools_) {
        QWidget* sheet = tabs_->widget(otTools);
        tools_ = new FormPlotTools(sheet, chart_->Chart());
        sheet->layout()->addWidget(tools_);
        made_.emplace_back(tools_);
        tools_->show();
    } else if (tools_->CurrentTool()) {
        tools_->ToolSelected();
    }
}

void ChartEditForm::ShowDataGrid()
{
    if (!grid_) {
        QWidget* sheet = tabs_->widget(otData);
        grid_ = new ChartGrid(sheet);
        auto* navigator = new ChartGridNavigator(sheet);
        navigator->SetGrid(grid_);
        sheet->layout()->addWidget(grid_);
        sheet->layout()->addWidget(navigator);
        made_.emplace_back(navigator);
        made_.emplace_back(grid_);
        grid_->viewport()->installEventFilter(this);
    }
    chart::Chart& chart = chart_->Chart();
    // Colours show when the first series has points of their own colour.
    grid_->Model().SetShowColors(chart.SeriesCount() > 0 && chart.GetSeries(0).HasColors());
    grid_->SetChart(&chart);
    grid_->Refill();
    grid_->setFocus();
}

bool ChartEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // The right button shows or hides the colour column.
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        grid_->Model().SetShowColors(!grid_->Model().ShowColors());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ChartEditForm::reject()
{
    if (seriesPage_ && !seriesPage_->CanChange())
        return;
    QDialog::reject();
}

void ChartEditForm::ApplyHiddenTabs()
{
    for (int i = 0; i < 9; ++i)
        subPages_->setTabVisible(i, !(hiddenTabs & (1u << i)));
    if (hiddenTabs & TabBit(cetPrintPreview))
        tabs_->setTabVisible(otPrint, false);
    if (hiddenTabs & TabBit(cetSeriesData))
        tabs_->setTabVisible(otData, false);
    if (hiddenTabs & TabBit(cetExport))
        tabs_->setTabVisible(otExport, false);
    // Without a tool type there is nothing to add, so the tab shows only once one is registered.
    tabs_->setTabVisible(otTools, !ChartToolTypes::Instance().Items().empty() && !(hiddenTabs & TabBit(cetTools)));
    if (hiddenTabs & TabBit(cetAllSeries)) {
        // Only the sub-pages show, straight on the form.
        layout()->replaceWidget(tabs_, subPages_);
        subPages_->setParent(this);
        subPages_->show();
        tabs_->hide();
        resize(width() - 10, height() - 26);
    }
}

void ChartEditForm::ApplyDefaultTab()
{
    if (defaultTab == cetPrintPreview || defaultTab == cetSeriesData || defaultTab == cetExport ||
        defaultTab == cetTools) {
        const int tab = defaultTab == cetPrintPreview ? otPrint
                        : defaultTab == cetExport     ? otExport
                        : defaultTab == cetTools      ? otTools
                                                      : otData;
        if (tabs_->isTabVisible(tab))
            tabs_->setCurrentIndex(tab);
        return;
    }
    if (defaultTab < 0 || defaultTab > cet3D)
        return;
    int found = -1;
    for (int i = defaultTab; i < 9 && found < 0; ++i)
        if (SubPageVisible(i))
            found = i;
    for (int i = defaultTab; i >= 0 && found < 0; --i)
        if (SubPageVisible(i))
            found = i;
    if (found >= 0)
        ShowSubPage(found);
}

void ChartEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (windowTitle().isEmpty() && chart_)
        setWindowTitle(QString("Editing %1").arg(chart_->objectName()));
    ApplyHiddenTabs();
    ApplyDefaultTab();
    if (list_->count() > 0)
        list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    RefreshButtons();
}

} // namespace chart::editors
