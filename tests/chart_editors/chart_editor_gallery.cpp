// The chart editor on a small chart of its own, for looking at its pages. The argument names the sub-page by its
// number (1 general ... 8 3D) and, after a comma, the tab of that page to bring forward; "series,T,P" shows page P of
// the series page for a series of the gallery's type T; "function" the data source of a mean of the first series;
// "data", "print" and "gallery" show those; "tools" the tools page with two tools of a sample type, and
// "toolsgallery" the picker of those types.
#include "chart/editors/chart_editor.h"
#include "chart/editors/series_gallery.h"
#include "chart/editors/series_list_box.h"
#include "chart/editors/series_operations.h"
#include "chart/editors/series_page.h"
#include "chart/editors/tools_page.h"
#include "chart/series/line_series.h"
#include "chart/series/registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

/// A tool type for looking at the tools page; the programs register none.
class SampleTool : public chart::ChartTool {
public:
    explicit SampleTool(QString text) : text_(std::move(text)) {}
    QString Description() const override { return text_; }
    std::string EditorClassName() const override { return "TSampleToolEditor"; }

private:
    QString text_;
};

void RegisterSampleTools(chart::Chart& chart)
{
    for (const char* text : {"Cross Hair", "Mark Tips", "Axis Arrows"})
        chart::ChartToolTypes::Instance().Add({text, [text] { return std::make_unique<SampleTool>(text); }});
    chart::editors::ToolEditors()["TSampleToolEditor"] = [](QWidget* parent, chart::ChartTool& tool) -> QWidget* {
        auto* box = new QGroupBox(QString::fromStdString(tool.name), parent);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(new QCheckBox("Follow the mouse"));
        layout->addStretch();
        return box;
    };
    chart.Tools().Add(std::make_unique<SampleTool>("Cross Hair")).name = "ChartTool1";
    chart.Tools().Add(std::make_unique<SampleTool>("Mark Tips")).name = "ChartTool2";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    chart::editors::RegisterGalleryTypes();
    chart::ChartWidget view;
    view.setObjectName("SampleChart");
    view.resize(500, 300);
    chart::LineSeries first, second;
    for (chart::LineSeries* series : {&first, &second}) {
        view.Chart().AddSeries(*series);
        series->XValues().SetDateTime(true);
        for (int i = 0; i < 24; ++i)
            series->AddXY(46000 + i / 24.0, (i * 7 % 11) + (series == &second ? 12 : 0));
    }
    const QStringList wanted = QString(argc > 1 ? argv[1] : "2").split(',');
    chart::ChartSeries* shown = nullptr;
    if (wanted.value(0) == "series") {
        std::vector<const chart::SeriesDescriptor*> types;
        for (const chart::SeriesType& type : chart::SeriesTypes::Instance().Items())
            if (type.seriesClass && std::find(types.begin(), types.end(), type.seriesClass) == types.end())
                types.push_back(type.seriesClass);
        const auto index = static_cast<std::size_t>(std::clamp(wanted.value(1).toInt(), 0, int(types.size()) - 1));
        shown = &chart::editors::CreateNewSeries(view.Chart(), *types[index]);
        shown->FillSampleValues(0);
    }
    if (wanted.value(0) == "function") {
        shown = &chart::editors::CreateNewSeries(view.Chart(), chart::LineSeries::Descriptor(),
                                                 &chart::editors::FunctionTypes()[6]);
        shown->AddDataSource(&first);
        shown->CheckDataSource();
    }
    view.show();
    if (wanted.value(0) == "tools")
        RegisterSampleTools(view.Chart());
    if (wanted.value(0) == "toolsgallery") {
        RegisterSampleTools(view.Chart());
        chart::editors::PlotToolsGallery gallery;
        gallery.exec();
        return 0;
    }
    if (wanted.value(0) == "gallery") {
        chart::editors::PlotGallery gallery;
        gallery.FillPages();
        gallery.exec();
        return 0;
    }
    chart::editors::ChartEditor editor;
    editor.SetChart(&view);
    editor.defaultTab = wanted.value(0) == "tools"
                            ? chart::editors::cetTools
                            : static_cast<chart::editors::ChartEditorTab>(wanted.value(0).toInt());
    editor.OnShow = [&wanted, shown](chart::editors::ChartEditForm& form) {
        QTimer::singleShot(0, &form, [&form, &wanted, shown] {
            using chart::editors::otData;
            using chart::editors::otPrint;
            if (wanted.value(0) == "data" || wanted.value(0) == "print") {
                form.Tabs().setCurrentIndex(wanted.value(0) == "data" ? otData : otPrint);
                return;
            }
            if (shown) {
                form.SeriesList().FindAndSelect(shown);
                form.ShowSeriesTab();
                QTabWidget& pages = form.SeriesPage()->Pages();
                if (wanted.value(0) == "function")
                    form.SeriesPage()->ShowPage(chart::editors::DataSourceCaption);
                else
                    pages.setCurrentIndex(std::clamp(wanted.value(2).toInt(), 0, pages.count() - 1));
                return;
            }
            if (wanted.size() > 1) {
                QWidget* page = form.SubPage(form.SubPages().currentIndex());
                const QList<QTabWidget*> pages = page ? page->findChildren<QTabWidget*>() : QList<QTabWidget*>();
                if (!pages.isEmpty())
                    pages.first()->setCurrentIndex(wanted.value(1).toInt());
            }
        });
    };
    editor.Execute();
    return 0;
}
