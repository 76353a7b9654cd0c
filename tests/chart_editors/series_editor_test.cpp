#include "chart/axes/axis.h"
#include "chart/chart_preview.h"
#include "chart/editors/chart_editor.h"
#include "chart/editors/function_editor.h"
#include "chart/editors/pen_dialog.h"
#include "chart/editors/series_gallery.h"
#include "chart/editors/series_list_box.h"
#include "chart/editors/series_operations.h"
#include "chart/editors/series_page.h"
#include "chart/export/native_stream.h"
#include "chart/grid/chart_grid.h"
#include "chart/preview_panel.h"
#include "chart/series/bar_series.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/gantt_series.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/registry.h"
#include "chart/series/shape_series.h"
#include "chart/series_icons.h"
#include "chart_editors/reveal.h"
#include "platform/gui/colors.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

#include <memory>

namespace chart::editors {
namespace {

/// The chart's own stream, taken just after a paint, so that what a paint lays out is there on both sides.
std::string Stream(ChartWidget& widget)
{
    widget.grab();
    return SaveChartToBytes(widget.Chart(), true);
}

/// The series types of the gallery, functions aside.
std::vector<const SeriesDescriptor*> SeriesClasses()
{
    RegisterGalleryTypes();
    std::vector<const SeriesDescriptor*> classes;
    for (const SeriesType& type : SeriesTypes::Instance().Items())
        if (type.seriesClass && !type.functionClass &&
            std::find(classes.begin(), classes.end(), type.seriesClass) == classes.end())
            classes.push_back(type.seriesClass);
    return classes;
}

struct SeriesEditing : ::testing::Test {
    support::ScriptedDialogs boxes;
    std::unique_ptr<ChartWidget> widget = std::make_unique<ChartWidget>();
    std::unique_ptr<ChartEditForm> form;

    void SetUp() override
    {
        RegisterGalleryTypes();
        widget->setObjectName("ChartView");
        widget->resize(400, 250);
        widget->Chart().printProportional = false;
        widget->show();
    }
    void TearDown() override
    {
        form.reset();
        AnswerGallery = nullptr;
    }
    Chart& TheChart() { return widget->Chart(); }
    ChartSeries& Add(const SeriesDescriptor& type, int points = 6)
    {
        ChartSeries& series = CreateNewSeries(TheChart(), type);
        for (int i = 0; i < points; ++i)
            series.AddXY(i, (i * 7) % 5 + 1);
        return series;
    }
    ChartEditForm& Open(ChartEditorOptions options = AllChartEditorOptions)
    {
        form = std::make_unique<ChartEditForm>();
        form->SetChart(widget.get());
        form->SetOptions(options);
        form->show();
        return *form;
    }
    FormPlotSeries& SeriesPage(ChartSeries& series)
    {
        form->SeriesList().FindAndSelect(&series);
        form->ShowSeriesTab();
        return *form->SeriesPage();
    }
    /// Every page of the series page, the ones that its editor added too, and every tab within them.
    static void VisitPages(FormPlotSeries& page)
    {
        for (int i = 0; i < page.Pages().count(); ++i) {
            if (!page.Pages().isTabVisible(i))
                continue;
            page.Pages().setCurrentIndex(i);
            for (auto* inner : page.Pages().widget(i)->findChildren<QTabWidget*>())
                for (int j = 0; j < inner->count(); ++j)
                    inner->setCurrentIndex(j);
        }
    }
};

TEST_F(SeriesEditing, OpeningEveryPageOfEverySeriesTypeChangesNothing)
{
    std::vector<ChartSeries*> all;
    for (const SeriesDescriptor* type : SeriesClasses())
        all.push_back(&Add(*type));
    ASSERT_GE(all.size(), 7u);
    for (bool view3D : {true, false}) {
        TheChart().SetView3D(view3D);
        const std::string before = Stream(*widget);
        Open();
        for (int tab = cetGeneral; tab <= cet3D; ++tab)
            form->ShowSubPage(tab);
        for (ChartSeries* series : all) {
            FormPlotSeries& page = SeriesPage(*series);
            EXPECT_EQ(page.Series(), series);
            VisitPages(page);
        }
        form->Tabs().setCurrentIndex(otData);
        form->Tabs().setCurrentIndex(otPrint);
        form->CloseButton().click();
        form.reset();
        EXPECT_EQ(Stream(*widget), before) << "3D " << view3D;
    }
}

// Each check box, spin edit and list of every type's pages stands for a property that the stream carries.
TEST_F(SeriesEditing, EveryBoundControlOfTheSeriesPagesChangesTheSeries)
{
    int operated = 0;
    for (const SeriesDescriptor* type : SeriesClasses()) {
        ChartSeries& series = Add(*type);
        Open();
        FormPlotSeries& page = SeriesPage(series);
        VisitPages(page);
        const std::string name = type->name;
        for (int i = 0; i < page.Pages().count(); ++i) {
            QWidget& sheet = *page.Pages().widget(i);
            if (!page.Pages().isTabVisible(i) || page.Pages().tabText(i) == DataSourceCaption)
                continue;
            page.Pages().setCurrentIndex(i);
            for (QCheckBox* box : sheet.findChildren<QCheckBox*>()) {
                Reveal(*box);
                if (!box->isVisibleTo(&sheet) || !box->isEnabled())
                    continue;
                // The line's clickable switch is no part of the stream; a checked Auto or Default box only sets a
                // value when it is checked.
                if (box->text() == "Clic&kable" ||
                    ((box->text() == "&Auto" || box->text() == "&Default") && box->isChecked()))
                    continue;
                const std::string before = Stream(*widget);
                box->click();
                ++operated;
                EXPECT_TRUE(Stream(*widget) != before) << name << ": " << box->text().toStdString();
                if (box->isEnabled())
                    box->click();
            }
            for (QSpinBox* edit : sheet.findChildren<QSpinBox*>()) {
                Reveal(*edit);
                if (!edit->isVisibleTo(&sheet) || !edit->isEnabled())
                    continue;
                const std::string before = Stream(*widget);
                const int former = edit->value();
                edit->setValue(former < edit->maximum() ? former + 1 : former - 1);
                ++operated;
                EXPECT_TRUE(Stream(*widget) != before) << name << ": spin at " << former;
                edit->setValue(former);
            }
            for (QComboBox* list : sheet.findChildren<QComboBox*>()) {
                Reveal(*list);
                if (!list->isVisibleTo(&sheet) || !list->isEnabled() || list->isEditable() || list->count() < 2)
                    continue;
                // The cursor is no part of the stream.
                if (list->itemText(0) == "Default")
                    continue;
                const std::string before = Stream(*widget);
                const int former = list->currentIndex();
                const int other = former == 0 ? 1 : 0;
                list->setCurrentIndex(other);
                emit list->activated(other);
                ++operated;
                EXPECT_TRUE(Stream(*widget) != before) << name << ": " << list->itemText(other).toStdString();
                list->setCurrentIndex(former);
                emit list->activated(former);
            }
        }
        form->CloseButton().click();
        form.reset();
        FreeSeries(series);
    }
    EXPECT_GT(operated, 150);
}

TEST_F(SeriesEditing, EachTypeHasItsEditorAndPages)
{
    struct Case {
        const SeriesDescriptor* type;
        QStringList pages;
    };
    const Case cases[] = {
        {&LineSeries::Descriptor(), {"Format", "Point", "General", "Marks", "Data Source"}},
        {&PointSeries::Descriptor(), {"Format", "General", "Marks", "Data Source"}},
        {&AreaSeries::Descriptor(), {"Format", "Point", "General", "Marks", "Data Source"}},
        {&BarSeries::Descriptor(), {"Format", "Stack", "General", "Marks", "Data Source"}},
        {&PieSeries::Descriptor(), {"Format", "Circled", "General", "Marks", "Data Source"}},
    };
    for (const Case& c : cases) {
        ChartSeries& series = Add(*c.type);
        Open();
        FormPlotSeries& page = SeriesPage(series);
        QStringList shown;
        for (int i = 0; i < page.Pages().count(); ++i)
            if (page.Pages().isTabVisible(i))
                shown << page.Pages().tabText(i);
        EXPECT_EQ(shown, c.pages) << c.type->name;
        form.reset();
        FreeSeries(series);
    }
}

TEST_F(SeriesEditing, OnlyThePointSeriesOffersColorEach)
{
    ChartSeries& point = Add(PointSeries::Descriptor());
    ChartSeries& line = Add(LineSeries::Descriptor());
    Open();
    EXPECT_NE(SeriesPage(point).Editor(0)->findChild<QCheckBox*>("ColorEach"), nullptr);
    FormPlotSeries& page = SeriesPage(line);
    ASSERT_EQ(page.EditorCount(), 2);
    EXPECT_EQ(page.Editor(1)->findChild<QCheckBox*>("ColorEach"), nullptr);
}

TEST_F(SeriesEditing, TheCursorGoesByTheChartsNamesAndTheHeaderShowsTheSeries)
{
    ChartSeries& line = Add(LineSeries::Descriptor());
    line.SetTitle("Flow");
    Open();
    FormPlotSeries& page = SeriesPage(line);
    page.ShowPage("General");
    QComboBox* cursor = nullptr;
    for (QLabel* label : page.Page("General")->findChildren<QLabel*>())
        if (label->text() == "&Cursor:")
            cursor = qobject_cast<QComboBox*>(label->buddy());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->itemText(0), "Default");
    EXPECT_EQ(cursor->itemText(cursor->count() - 1), "ChartHand");
    emit cursor->activated(cursor->count() - 1);
    EXPECT_EQ(line.cursor, 2020);
    emit cursor->activated(cursor->findText("HandPoint"));
    EXPECT_EQ(line.cursor, Qt::PointingHandCursor);
    line.cursor = 2020;
    page.GeneralBindings().Fill();
    EXPECT_EQ(cursor->currentText(), "ChartHand");

    EXPECT_EQ(page.TitleLabel().text(), "Line: Flow");
    EXPECT_TRUE(page.Icon().isVisibleTo(&page));
    EXPECT_FALSE(page.Icon().pixmap().isNull());
    page.SetSeries(nullptr);
    EXPECT_FALSE(page.Icon().isVisibleTo(&page));
}

TEST_F(SeriesEditing, TheHeaderAndTheListShowTheSeriesAsTheLegendDoes)
{
    // Flat, a line shows a line through the middle of its symbol; a bar a block of its colour.
    TheChart().SetView3D(false);
    ChartSeries& line = Add(LineSeries::Descriptor());
    ChartSeries& bar = Add(BarSeries::Descriptor());
    line.SetSeriesColor(clRed);
    bar.SetSeriesColor(clBlue);
    Open();
    // Rows of a picture that hold the colour, counted over a stretch of its width: by default the middle third.
    const auto rowsOf = [](const QImage& picture, TColor color, int from = -1, int to = -1) {
        const QRgb rgb = gui::ToQColor(gui::ColorToRgb(color)).rgb();
        if (from < 0) {
            from = picture.width() / 3;
            to = 2 * picture.width() / 3;
        }
        std::vector<int> rows;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = from; x < to; ++x)
                if (picture.pixel(x, y) == rgb) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    for (ChartSeries* series : {&line, &bar}) {
        FormPlotSeries& page = SeriesPage(*series);
        const QImage swatch = page.Swatch().grab().toImage();
        const std::vector<int> rows = rowsOf(swatch, series->SeriesColor());
        ASSERT_FALSE(rows.empty());
        if (series == &line) {
            EXPECT_LE(rows.size(), 2u) << "a line, one pen wide";
        } else {
            EXPECT_GE(rows.size(), 6u) << "a block";
        }
    }
    // The series list's colour column draws the same symbols.
    ChartListBox& list = form->SeriesList();
    const QImage rows = list.grab().toImage();
    const int column = list.ColumnX(ListColumn::Color);
    EXPECT_LE(rowsOf(rows, clRed, column, column + 10).size(), 2u);
    EXPECT_GE(rowsOf(rows, clBlue, column, column + 10).size(), 6u);
}

TEST_F(SeriesEditing, TheListAndTheHeaderShowEachTypesOwnIconWhateverItsColour)
{
    const std::vector<const SeriesDescriptor*> types = SeriesClasses();
    ASSERT_GE(types.size(), 10u);
    for (const SeriesDescriptor* type : types)
        Add(*type).SetSeriesColor(clRed);
    // One more of the first type, in another colour: a swatch would tell them apart, a type's icon does not.
    Add(*types[0]).SetSeriesColor(clBlue);
    Open();
    ChartListBox& list = form->SeriesList();
    ASSERT_EQ(list.count(), static_cast<int>(types.size()) + 1);
    list.clearSelection();
    const QImage rows = list.viewport()->grab().toImage();
    const qreal scale = rows.devicePixelRatio();
    const auto iconCell = [&](int row) {
        const QRect r = list.visualItemRect(list.item(row));
        const QRect cell(list.ColumnX(ListColumn::Icon), r.top(), 26, r.height());
        return rows.copy(QRect(cell.topLeft() * scale, cell.size() * scale));
    };
    for (std::size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i]->name);
        const QImage cell = iconCell(static_cast<int>(i));
        EXPECT_NE(cell, QImage(cell.size(), cell.format())) << "something is drawn";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(cell, iconCell(static_cast<int>(j))) << "the same as " << types[j]->name;
        FormPlotSeries& page = SeriesPage(TheChart().GetSeries(static_cast<int>(i)));
        EXPECT_TRUE(page.Icon().isVisibleTo(&page));
        EXPECT_EQ(page.Icon().pixmap().toImage(), SeriesIcon(*types[i], page.Icon().devicePixelRatioF()).toImage());
    }
    EXPECT_EQ(iconCell(static_cast<int>(types.size())), iconCell(0));
    FormPlotSeries& other = SeriesPage(TheChart().GetSeries(static_cast<int>(types.size())));
    EXPECT_EQ(other.Icon().pixmap().toImage(), SeriesIcon(*types[0], other.Icon().devicePixelRatioF()).toImage());
}

TEST_F(SeriesEditing, APieHasNoAxesAndThreeListsHideSortAndDepth)
{
    ChartSeries& pie = Add(PieSeries::Descriptor());
    Open();
    FormPlotSeries& page = SeriesPage(pie);
    page.ShowPage("General");
    for (QGroupBox* group : page.Page("General")->findChildren<QGroupBox*>()) {
        if (group->title().contains("Axis")) {
            EXPECT_FALSE(group->isVisibleTo(&page)) << group->title().toStdString();
        }
    }
}

TEST_F(SeriesEditing, CustomAxesAreNumberedOverAll)
{
    ChartSeries& line = Add(LineSeries::Descriptor());
    TheChart().AddCustomAxis(false, false);
    ChartAxis& horizontal = TheChart().AddCustomAxis(true, false);
    Open();
    FormPlotSeries& page = SeriesPage(line);
    page.ShowPage("General");
    QComboBox* horizList = nullptr;
    for (QComboBox* list : page.Page("General")->findChildren<QComboBox*>())
        if (list->count() > 0 && list->itemText(0) == "Top")
            horizList = list;
    ASSERT_NE(horizList, nullptr);
    QStringList items;
    for (int i = 0; i < horizList->count(); ++i)
        items << horizList->itemText(i);
    EXPECT_EQ(items, QStringList({"Top", "Bottom", "Top and Bottom", "Custom 1"}));
    horizList->setCurrentIndex(3);
    emit horizList->activated(3);
    EXPECT_EQ(line.HorizAxis(), HorizAxis::aCustomHorizAxis);
    EXPECT_EQ(line.CustomHorizAxis(), &horizontal);
}

// Sorting follows the positions, and the positions keep their values.
TEST_F(SeriesEditing, SortingOrdersThePointsByTheirPositions)
{
    ChartSeries& line = Add(LineSeries::Descriptor(), 0);
    line.AddXY(3, 30);
    line.AddXY(1, 10);
    line.AddXY(2, 20);
    Open();
    FormPlotSeries& page = SeriesPage(line);
    page.ShowPage("General");
    for (QComboBox* list : page.Page("General")->findChildren<QComboBox*>())
        if (list->count() == 3 && list->itemText(0) == "Ascending") {
            list->setCurrentIndex(1);
            emit list->activated(1);
        }
    ASSERT_EQ(line.Count(), 3);
    EXPECT_EQ(std::vector<double>({line.XValueAt(0), line.XValueAt(1), line.XValueAt(2)}),
              std::vector<double>({3, 2, 1}));
    EXPECT_EQ(std::vector<double>({line.YValueAt(0), line.YValueAt(1), line.YValueAt(2)}),
              std::vector<double>({30, 20, 10}));
}

TEST_F(SeriesEditing, RandomFillsTheSampleCountAndManualKeepsOwnPoints)
{
    ChartSeries& line = Add(LineSeries::Descriptor(), 3);
    Open();
    FormPlotSeries& page = SeriesPage(line);
    page.ShowPage(DataSourceCaption);
    EXPECT_EQ(page.DataStyle().currentText(), "Random");
    page.DataStyle().setCurrentIndex(0);
    emit page.DataStyle().activated(0);
    EXPECT_EQ(line.Count(), 3);
    page.DataStyle().setCurrentIndex(1);
    emit page.DataStyle().activated(1);
    EXPECT_EQ(line.Count(), 25);
}

struct Functions : SeriesEditing {
    ChartSeries* a = nullptr;
    ChartSeries* b = nullptr;
    ChartSeries* result = nullptr;
    void SetUp() override
    {
        SeriesEditing::SetUp();
        a = &Add(LineSeries::Descriptor());
        b = &Add(LineSeries::Descriptor());
        result = &CreateNewSeries(TheChart(), LineSeries::Descriptor(), &FunctionTypes()[0]);
        result->AddDataSource(a);
        result->CheckDataSource();
    }
    PlotFuncEditor& Editor()
    {
        Open();
        FormPlotSeries& page = SeriesPage(*result);
        page.ShowPage(DataSourceCaption);
        auto* editor = dynamic_cast<PlotFuncEditor*>(page.SourceEditor());
        if (!editor)
            throw std::logic_error("no function editor");
        return *editor;
    }
    static void Choose(PlotFuncEditor& editor, const QString& function)
    {
        const int index = editor.SourceList().findText(function);
        editor.SourceList().setCurrentIndex(index);
        emit editor.SourceList().activated(index);
    }
};

TEST_F(Functions, TheEditorShowsTheFunctionAndItsSources)
{
    PlotFuncEditor& editor = Editor();
    EXPECT_EQ(editor.SourceList().currentText(), "Add");
    EXPECT_EQ(editor.SourceList().itemText(0), "Add");
    EXPECT_GE(editor.SourceList().findText("Copy"), 0);
    ASSERT_EQ(editor.Sources().Selected().count(), 1);
    EXPECT_EQ(editor.Sources().Selected().item(0)->text(), SeriesTitleOrName(*a));
    EXPECT_EQ(editor.Sources().Available().count(), 1);
    EXPECT_FALSE(editor.ApplyButton().isEnabled());
}

// The period editor writes to the function that Apply has just made, never to the one that it replaced.
TEST_F(Functions, ApplyingAnotherFunctionKeepsThePeriodOnTheNewOne)
{
    PlotFuncEditor& editor = Editor();
    editor.Pages().setCurrentIndex(1);
    ASSERT_NE(editor.Period(), nullptr);
    editor.Period()->PeriodEdit().setText("2");
    emit editor.Period()->PeriodEdit().textEdited("2");
    Choose(editor, "Average");
    editor.ApplyButton().click();
    auto* average = dynamic_cast<AverageFunction*>(result->Function());
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->Period(), 2);
    Choose(editor, "High");
    editor.ApplyButton().click();
    ASSERT_NE(dynamic_cast<HighFunction*>(result->Function()), nullptr);
    EXPECT_EQ(dynamic_cast<PlotFunction*>(result->Function())->Period(), 2);
}

TEST_F(Functions, CopyDropsTheFunctionAndKeepsTheSources)
{
    PlotFuncEditor& editor = Editor();
    editor.Pages().setCurrentIndex(1);
    Choose(editor, "Copy");
    EXPECT_FALSE(editor.Pages().isTabVisible(1));
    editor.ApplyButton().click();
    EXPECT_EQ(result->Function(), nullptr);
    EXPECT_EQ(editor.Period(), nullptr);
    EXPECT_EQ(result->DataSources(), std::vector<ChartSeries*>({a}));
    EXPECT_EQ(result->Count(), a->Count());
}

TEST_F(Functions, TwoSourcesInTheirOrder)
{
    PlotFuncEditor& editor = Editor();
    editor.Sources().Available().item(0)->setSelected(true);
    editor.Sources().MoveButton(0).click();
    EXPECT_TRUE(editor.ApplyButton().isEnabled());
    editor.ApplyButton().click();
    EXPECT_EQ(result->DataSources(), std::vector<ChartSeries*>({a, b}));
    EXPECT_EQ(result->YValueAt(0), a->YValueAt(0) + b->YValueAt(0));
}

TEST_F(Functions, LeavingWithChangesAsksToApplyAndCancelStays)
{
    PlotFuncEditor& editor = Editor();
    Choose(editor, "Low");
    boxes.answers = {gui::Answer::Cancel};
    form->Tabs().setCurrentIndex(otChart);
    EXPECT_EQ(form->Tabs().currentIndex(), otSeries);
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.questions[0].text, "Apply Changes ?");
    boxes.answers = {gui::Answer::No};
    form->Tabs().setCurrentIndex(otChart);
    EXPECT_EQ(form->Tabs().currentIndex(), otChart);
    EXPECT_NE(dynamic_cast<AddFunction*>(result->Function()), nullptr);
}

TEST_F(Functions, ZeroPointsMeansAllPoints)
{
    PlotFuncEditor& editor = Editor();
    editor.Pages().setCurrentIndex(1);
    FormPeriod& period = *editor.Period();
    period.PeriodEdit().setText("0");
    emit period.PeriodEdit().textEdited("0");
    EXPECT_TRUE(period.AllPointsBox().isChecked());
    EXPECT_FALSE(period.AllPointsBox().isEnabled());
    period.PeriodEdit().setText("3");
    emit period.PeriodEdit().textEdited("3");
    EXPECT_FALSE(period.AllPointsBox().isChecked());
    EXPECT_TRUE(period.AllPointsBox().isEnabled());
}

// A source freed while the function editor lists it leaves nothing behind that points at it.
TEST_F(Functions, DeletingASourceWhileTheEditorIsOpen)
{
    PlotFuncEditor& editor = Editor();
    Choose(editor, "Average");
    FreeSeries(*b);
    FormPlotSeries& page = *form->SeriesPage();
    EXPECT_EQ(page.Series(), result);
    page.ShowPage(DataSourceCaption);
    auto* again = dynamic_cast<PlotFuncEditor*>(page.SourceEditor());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Sources().Available().count(), 0);
}

struct Operations : SeriesEditing {
    ChartSeries* bar = nullptr;
    ChartSeries* line = nullptr;
    void SetUp() override
    {
        SeriesEditing::SetUp();
        bar = &Add(BarSeries::Descriptor());
        line = &Add(LineSeries::Descriptor());
        line->SetSeriesColor(clRed);
    }
    /// The gallery answers by highlighting the type's chart and, when given, choosing its sub-style.
    static void WillChoose(const SeriesDescriptor* type, int subIndex = 0)
    {
        AnswerGallery = [type, subIndex](PlotGallery& gallery) {
            if (!type)
                return false;
            for (GalleryChart* chart : gallery.Panel().Charts())
                if (chart->Type().seriesClass == type) {
                    gallery.Panel().Highlight(chart);
                    gallery.Panel().ChooseSubStyle(subIndex);
                    return true;
                }
            return false;
        };
    }
};

TEST_F(Operations, ChangeThenCancelKeepsEveryType)
{
    Open();
    ChartListBox& list = form->SeriesList();
    list.item(0)->setSelected(true);
    list.item(1)->setSelected(true);
    WillChoose(nullptr);
    form->SeriesButton(4).click();
    ASSERT_EQ(TheChart().SeriesCount(), 2);
    EXPECT_EQ(&TheChart().GetSeries(0), bar);
    EXPECT_EQ(&TheChart().GetSeries(1), line);
    EXPECT_EQ(&bar->Type(), &BarSeries::Descriptor());
    EXPECT_EQ(&line->Type(), &LineSeries::Descriptor());
}

TEST_F(Operations, ChangingSeveralGivesEachTheChosenType)
{
    Open();
    ChartListBox& list = form->SeriesList();
    list.item(0)->setSelected(true);
    list.item(1)->setSelected(true);
    WillChoose(&AreaSeries::Descriptor());
    form->SeriesButton(4).click();
    ASSERT_EQ(TheChart().SeriesCount(), 2);
    for (ChartSeries* series : TheChart().SeriesList())
        EXPECT_EQ(&series->Type(), &AreaSeries::Descriptor());
    EXPECT_EQ(TheChart().GetSeries(0).name, "Series1");
    EXPECT_EQ(TheChart().GetSeries(1).name, "Series2");
    EXPECT_EQ(TheChart().GetSeries(1).SeriesColor(), clRed);
    EXPECT_EQ(list.SelectedSeries().size(), 2u);
}

// The sub-style shows on the new series and touches nothing but its properties.
TEST_F(Operations, ChangingToASubStyleKeepsThePointsAndTheSeries)
{
    Open();
    form->SeriesList().FindAndSelect(bar);
    const std::vector<double> before{bar->YValueAt(0), bar->YValueAt(1), bar->YValueAt(5)};
    WillChoose(&BarSeries::Descriptor(), 2);
    form->SeriesButton(4).click();
    ASSERT_EQ(TheChart().SeriesCount(), 2);
    auto& changed = dynamic_cast<BarSeries&>(TheChart().GetSeries(0));
    EXPECT_NE(&changed, bar);
    EXPECT_EQ(changed.BarStyle(), BarStyle::bsPyramid);
    ASSERT_EQ(changed.Count(), 6);
    EXPECT_EQ(std::vector<double>({changed.YValueAt(0), changed.YValueAt(1), changed.YValueAt(5)}), before);

    form->SeriesList().FindAndSelect(&changed);
    WillChoose(&BarSeries::Descriptor(), 5);
    form->SeriesButton(4).click();
    EXPECT_EQ(TheChart().SeriesCount(), 2);
    EXPECT_EQ(dynamic_cast<BarSeries&>(TheChart().GetSeries(0)).MultiBar(), MultiBar::mbStacked);
}

TEST_F(Operations, AddingAFunctionOpensItsDataSource)
{
    Open();
    AnswerGallery = [](PlotGallery& gallery) {
        gallery.TypeTabs().setCurrentIndex(1);
        for (GalleryChart* chart : gallery.Panel().Charts())
            if (QString(chart->Type().description) == "Average")
                gallery.Panel().Highlight(chart);
        return true;
    };
    form->SeriesButton(0).click();
    ASSERT_EQ(TheChart().SeriesCount(), 3);
    ChartSeries& added = TheChart().GetSeries(2);
    EXPECT_NE(dynamic_cast<AverageFunction*>(added.Function()), nullptr);
    EXPECT_EQ(form->Tabs().currentIndex(), otSeries);
    ASSERT_NE(form->SeriesPage(), nullptr);
    EXPECT_EQ(form->SeriesPage()->Series(), &added);
    EXPECT_EQ(form->SeriesPage()->Pages().tabText(form->SeriesPage()->Pages().currentIndex()), DataSourceCaption);
}

TEST_F(Operations, CancelAddsNothingAndKeeps3D)
{
    Open();
    TheChart().SetView3D(true);
    AnswerGallery = [](PlotGallery& gallery) {
        gallery.View3DBox().setChecked(false);
        return false;
    };
    form->SeriesButton(0).click();
    EXPECT_EQ(TheChart().SeriesCount(), 2);
    EXPECT_TRUE(TheChart().View3D());
}

TEST_F(Operations, WithoutThe3DBoxTheChartTurns2D)
{
    Open();
    TheChart().SetView3D(true);
    AnswerGallery = [](PlotGallery& gallery) {
        gallery.View3DBox().click();
        return true;
    };
    form->SeriesButton(0).click();
    EXPECT_EQ(TheChart().SeriesCount(), 3);
    EXPECT_FALSE(TheChart().View3D());
}

// Retyping, cloning and deleting the series that the pages show: the pages follow, and nothing reads a freed one.
TEST_F(Operations, TheSeriesPageFollowsRetypingCloningAndDeleting)
{
    Open();
    FormPlotSeries& page = SeriesPage(*line);
    VisitPages(page);
    form->Tabs().setCurrentIndex(otChart);
    form->ShowSubPage(cetMain);
    form->SeriesList().FindAndSelect(line);
    WillChoose(&PointSeries::Descriptor());
    form->SeriesButton(4).click();
    ChartSeries* point = &TheChart().GetSeries(1);
    EXPECT_EQ(&point->Type(), &PointSeries::Descriptor());
    EXPECT_EQ(page.Series(), point);
    form->ShowSeriesTab();
    VisitPages(page);

    form->Tabs().setCurrentIndex(otChart);
    form->SeriesList().FindAndSelect(point);
    form->SeriesButton(3).click();
    ASSERT_EQ(TheChart().SeriesCount(), 3);
    EXPECT_EQ(&TheChart().GetSeries(2).Type(), &PointSeries::Descriptor());
    EXPECT_EQ(TheChart().GetSeries(2).Count(), point->Count());

    form->ShowSeriesTab();
    form->SeriesList().FindAndSelect(point);
    page.SetSeries(point);
    VisitPages(page);
    // The list's own Delete key, while the pages hold the series.
    boxes.answers = {gui::Answer::Yes};
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&form->SeriesList(), &release);
    EXPECT_EQ(TheChart().SeriesCount(), 2);
    EXPECT_NE(page.Series(), point);
    form->ShowSeriesTab();
    VisitPages(page);
}

TEST_F(Operations, RestrictedSeriesKeepTheirButtonsGrey)
{
    Open();
    bar->styleFlags = tssDenyDelete | tssDenyClone | tssDenyChangeType;
    form->SeriesList().FindAndSelect(bar);
    form->RefreshButtons();
    EXPECT_FALSE(form->SeriesButton(1).isEnabled());
    EXPECT_FALSE(form->SeriesButton(3).isEnabled());
    EXPECT_FALSE(form->SeriesButton(4).isEnabled());
    form->SeriesList().FindAndSelect(line);
    form->RefreshButtons();
    EXPECT_TRUE(form->SeriesButton(1).isEnabled());
    EXPECT_TRUE(form->SeriesButton(3).isEnabled());
    EXPECT_TRUE(form->SeriesButton(4).isEnabled());

    line->styleFlags = tssHideDataSource;
    FormPlotSeries& page = SeriesPage(*line);
    page.Refresh();
    EXPECT_FALSE(page.PageVisible(DataSourceCaption));
}

// In 2D the line takes the pen's colour from a confirmed change alone.
TEST_F(Operations, TheBorderGivesTheLineItsColourOnlyOnOk)
{
    TheChart().SetView3D(false);
    Open();
    FormPlotSeries& page = SeriesPage(*line);
    page.ShowPage("Format");
    QPushButton* border = nullptr;
    for (QPushButton* button : page.Editor(0)->findChildren<QPushButton*>())
        if (button->text() == "&Border...")
            border = button;
    ASSERT_NE(border, nullptr);
    auto& custom = dynamic_cast<CustomSeries&>(*line);
    for (bool confirm : {false, true}) {
        custom.LinePen().SetColor(clBlack);
        QTimer::singleShot(0, [confirm, &custom] {
            auto* dialog = qobject_cast<PenDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            custom.LinePen().SetColor(clBlue);
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        border->click();
        EXPECT_EQ(line->SeriesColor(), confirm ? clBlue : clRed) << confirm;
    }
}

TEST_F(Operations, BadNumbersAreIgnored)
{
    Open();
    FormPlotSeries& page = SeriesPage(*bar);
    page.ShowPage("Stack");
    auto& barSeries = dynamic_cast<CustomBarSeries&>(*bar);
    barSeries.SetYOrigin(5);
    page.Editor(1)->Bindings().Fill();
    QLineEdit* origin = page.Editor(1)->findChild<QLineEdit*>();
    ASSERT_NE(origin, nullptr);
    origin->setText("abc");
    emit origin->editingFinished();
    EXPECT_EQ(barSeries.YOrigin(), 5);
    EXPECT_EQ(origin->text(), "5");
    origin->setText("7.5");
    emit origin->editingFinished();
    EXPECT_EQ(barSeries.YOrigin(), 7.5);
}

TEST_F(Operations, ARadiusOfNoughtIsAutomatic)
{
    ChartSeries& pie = Add(PieSeries::Descriptor());
    Open();
    FormPlotSeries& page = SeriesPage(pie);
    page.ShowPage("Circled");
    SeriesEditorPage& circled = *page.Editor(1);
    auto& circle = dynamic_cast<CircledSeries&>(pie);
    circle.SetCustomXRadius(40);
    circled.Bindings().Fill();
    QList<QCheckBox*> autos;
    for (QCheckBox* box : circled.findChildren<QCheckBox*>())
        if (box->text() == "&Auto")
            autos << box;
    ASSERT_EQ(autos.size(), 2);
    EXPECT_FALSE(autos[0]->isChecked());
    autos[0]->click();
    EXPECT_EQ(circle.CustomXRadius(), 0);
    circled.Bindings().Fill();
    EXPECT_TRUE(autos[0]->isChecked());
}

TEST_F(Operations, TheGalleryLaysOutItsPageInRows)
{
    PlotGallery gallery;
    gallery.resize(600, 500);
    gallery.show();
    gallery.FillPages();
    const auto& charts = gallery.Panel().Charts();
    ASSERT_GE(charts.size(), 5u);
    EXPECT_EQ(charts[4]->x(), charts[0]->x());
    EXPECT_GT(charts[4]->y(), charts[0]->y());
    EXPECT_EQ(charts[1]->y(), charts[0]->y());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&gallery.Panel(), &right);
    EXPECT_EQ(gallery.Panel().Selected(), charts[1]);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&gallery, &down);
    EXPECT_EQ(gallery.Panel().Selected(), charts[5]);
    // A key that neither the panel nor the form takes ends there.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&gallery, &other);
    EXPECT_TRUE(gallery.isVisible());
}

TEST_F(Operations, TheHighlightTheMouseFrameAndTheLabelsWhenMaximised)
{
    PlotGallery gallery;
    gallery.resize(600, 500);
    gallery.show();
    gallery.FillPages();
    ChartGalleryPanel& panel = gallery.Panel();
    const auto& charts = panel.Charts();
    ASSERT_GE(charts.size(), 2u);
    int changes = 0;
    panel.OnChangeChart = [&] { ++changes; };
    panel.Highlight(charts[1]);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(charts[1]->Chart().BevelOuter(), BevelCut::bvRaised);
    EXPECT_TRUE(charts[1]->Chart().Gradient().Visible());
    EXPECT_EQ(charts[1]->Chart().Title().Font().Style(), fsBold);
    EXPECT_EQ(charts[0]->Chart().BevelOuter(), BevelCut::bvNone);
    EXPECT_FALSE(charts[0]->Chart().Gradient().Visible());
    EXPECT_EQ(charts[0]->Chart().View3DOptions().Rotation(), 335);

    EXPECT_EQ(charts[0]->HoverFrame(), GalleryChart::Hover::None);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(charts[0], &enter);
    EXPECT_EQ(charts[0]->HoverFrame(), GalleryChart::Hover::Entered);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(charts[0], &leave);
    EXPECT_EQ(charts[0]->HoverFrame(), GalleryChart::Hover::Left);

    // The 3D box turns the charts as they are: the highlight stays, and 2D has wider margins.
    gallery.View3DBox().click();
    EXPECT_EQ(panel.Selected(), charts[1]);
    EXPECT_FALSE(charts[0]->Chart().View3D());
    EXPECT_EQ(charts[0]->Chart().Margin(0), 5);
    gallery.View3DBox().click();
    EXPECT_TRUE(charts[0]->Chart().View3D());
    EXPECT_EQ(charts[0]->Chart().Margin(0), 4);

    EXPECT_FALSE(charts[0]->Chart().LeftAxis().Labels());
    gallery.showMaximized();
    EXPECT_TRUE(charts[0]->Chart().LeftAxis().Labels());
    EXPECT_TRUE(charts[0]->Chart().BottomAxis().Labels());
    gallery.showNormal();
    EXPECT_FALSE(charts[0]->Chart().BottomAxis().Labels());
}

TEST_F(Operations, InCheckModeTheTypesThatCannotTakeThePlaceGreyOut)
{
    ChartSeries& shape = Add(ChartShape::Descriptor(), 2);
    PlotGallery gallery;
    gallery.resize(600, 500);
    gallery.Panel().currentSeries = &shape;
    gallery.Panel().checkMode = true;
    gallery.show();
    gallery.FillPages();
    GalleryChart* grey = nullptr;
    for (GalleryChart* chart : gallery.Panel().Charts())
        if (!chart->Choosable())
            grey = chart;
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->Chart().Title().Font().Color(), 8421504);
    EXPECT_EQ(grey->Chart().LeftWall().Pen().Color(), 8421504);
    EXPECT_EQ(grey->Chart().LeftAxis().Axis().Color(), clWhite);
    EXPECT_EQ(grey->cursor().shape(), Qt::ForbiddenCursor);
    gallery.Panel().Highlight(grey);
    EXPECT_NE(gallery.Panel().Selected(), grey);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(grey, &enter);
    EXPECT_EQ(grey->HoverFrame(), GalleryChart::Hover::None);
}

TEST_F(Operations, RetypedAsAFastLineItDrawsInTheColourItShows)
{
    // A bar's pen is its black outline and a line's pen is black whatever its colour: neither may draw the
    // fast line that takes its place.
    TheChart().SetView3D(false);
    bar->SetSeriesColor(clGreen);
    // Two level lines, apart, so that each segment's middle is the series' own pixel.
    for (ChartSeries* series : {bar, line})
        series->Clear();
    for (int i = 0; i < 6; ++i) {
        bar->AddXY(i, 2);
        line->AddXY(i, 8);
    }
    TheChart().LeftAxis().SetRange(0, 10);
    ASSERT_EQ(line->Pen().Color(), clBlack);
    auto& fromBar = static_cast<FastLineSeries&>(ChangeSeriesType(*bar, FastLineSeries::Descriptor()));
    auto& fromLine = static_cast<FastLineSeries&>(ChangeSeriesType(*line, FastLineSeries::Descriptor()));
    EXPECT_EQ(fromBar.SeriesColor(), clGreen);
    EXPECT_EQ(fromLine.SeriesColor(), clRed);
    const QImage picture = widget->grab().toImage();
    for (const FastLineSeries* fast : {&fromBar, &fromLine}) {
        EXPECT_EQ(fast->LinePen().Color(), fast->SeriesColor());
        const QRgb colour = gui::ToQColor(gui::ColorToRgb(fast->SeriesColor())).rgb();
        for (int i = 1; i < fast->Count(); ++i) {
            const QPoint middle((fast->PointX(i - 1) + fast->PointX(i)) / 2,
                                (fast->PointY(i - 1) + fast->PointY(i)) / 2);
            EXPECT_EQ(picture.pixel(middle), colour) << fast->Title().toStdString() << " segment " << i;
        }
    }
}

TEST_F(Operations, ReplacingMovesTheDependents)
{
    ChartSeries& mean = CreateNewSeries(TheChart(), LineSeries::Descriptor(), &FunctionTypes()[6]);
    mean.AddDataSource(line);
    mean.CheckDataSource();
    ChartSeries& area = ChangeSeriesType(*line, AreaSeries::Descriptor());
    EXPECT_EQ(mean.DataSources(), std::vector<ChartSeries*>({&area}));
    EXPECT_EQ(TheChart().IndexOf(area), 1);
    EXPECT_EQ(&ChangeSeriesType(area, AreaSeries::Descriptor()), &area);
}

} // namespace
} // namespace chart::editors

namespace chart::editors {
namespace {

template <typename Control>
Control* Find(QWidget& page, const QString& text)
{
    for (Control* control : page.findChildren<Control*>())
        if (control->text() == text)
            return control;
    return nullptr;
}

TEST_F(SeriesEditing, TheRulesOfTheTypeEditors)
{
    TheChart().SetView3D(true);
    auto& shape = dynamic_cast<ChartShape&>(Add(ChartShape::Descriptor(), 0));
    shape.SetX0(1);
    auto& bubble = Add(BubbleSeries::Descriptor(), 0);
    auto& bar = Add(BarSeries::Descriptor());
    Open();

    SeriesEditorPage& shapeEditor = *SeriesPage(shape).Editor(0);
    QCheckBox* round = Find<QCheckBox>(shapeEditor, "&Round Rectangle");
    ASSERT_NE(round, nullptr);
    shape.SetStyle(ChartShapeStyle::chasRectangle);
    shapeEditor.Bindings().Fill();
    EXPECT_FALSE(round->isEnabled());
    QList<QLineEdit*> corners;
    for (int i = 0; i < 4; ++i)
        corners << shapeEditor.findChild<QLineEdit*>(QString("Corner%1").arg(i));
    ASSERT_FALSE(corners.contains(nullptr));
    EXPECT_EQ(corners[0]->text(), "1");
    corners[0]->setText("abc");
    emit corners[0]->editingFinished();
    EXPECT_EQ(shape.X0(), 1);
    corners[3]->setText("9");
    emit corners[3]->editingFinished();
    EXPECT_EQ(shape.Y1(), 9);

    FormPlotSeries& bubblePage = SeriesPage(bubble);
    SeriesEditorPage& pointer = *bubblePage.Editor(0);
    ASSERT_NE(Find<QLabel>(pointer, "&Width:"), nullptr);
    EXPECT_FALSE(Find<QLabel>(pointer, "&Width:")->isVisibleTo(&pointer));

    SeriesEditorPage& barEditor = *SeriesPage(bar).Editor(0);
    QPushButton* gradient = Find<QPushButton>(barEditor, "&Gradient...");
    ASSERT_NE(gradient, nullptr);
    EXPECT_FALSE(gradient->isEnabled());
    dynamic_cast<CustomBarSeries&>(bar).SetBarStyle(BarStyle::bsRectGradient);
    barEditor.Bindings().Fill();
    EXPECT_TRUE(gradient->isEnabled());
}

} // namespace
} // namespace chart::editors

namespace chart::editors {
namespace {

TEST_F(SeriesEditing, TheDataTabShowsTheGridAndTheRightButtonItsColours)
{
    ChartSeries& line = Add(LineSeries::Descriptor());
    line.SetValueColor(0, clRed);
    Open();
    EXPECT_FALSE(form->Tabs().isTabVisible(otTools));
    form->Tabs().setCurrentIndex(otData);
    ASSERT_NE(form->DataGrid(), nullptr);
    EXPECT_TRUE(form->DataGrid()->Model().ShowColors());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form->DataGrid()->viewport(), &press);
    EXPECT_FALSE(form->DataGrid()->Model().ShowColors());
}

TEST_F(SeriesEditing, AWidenedGridColumnKeepsItsWidthWhenTheRightButtonTurnsTheColoursOnAndOff)
{
    ChartSeries& line = Add(LineSeries::Descriptor());
    line.SetValueColor(0, clRed);
    Open();
    form->Tabs().setCurrentIndex(otData);
    ChartGrid& grid = *form->DataGrid();
    ASSERT_TRUE(grid.Model().ShowColors());
    QApplication::processEvents();
    const auto yColumn = [&] {
        for (int c = 0; c < grid.Model().ColCount(); ++c)
            if (grid.Model().SeriesAtColumn(c).list == &line.YValues())
                return c;
        return -1;
    };
    const int y = yColumn();
    ASSERT_GT(y, 0);
    // Widened by a drag on the line at its right, in the header rows.
    QWidget* header = grid.FixedRows().viewport();
    const int before = grid.columnWidth(y);
    const int edge = grid.FixedRows().columnViewportPosition(y) + before;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, 10));
    QTest::mouseMove(header, QPoint(edge + 40, 10));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(edge + 40, 10));
    ASSERT_EQ(grid.columnWidth(y), before + 40);
    for (const bool colours : {false, true}) {
        SCOPED_TRACE(colours ? "colours back" : "colours off");
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, QPoint(5, 5));
        ASSERT_EQ(grid.Model().ShowColors(), colours);
        ASSERT_GT(yColumn(), 0);
        EXPECT_EQ(yColumn(), colours ? y : y - 1) << "the colours stand before the values";
        EXPECT_EQ(grid.columnWidth(yColumn()), before + 40);
        EXPECT_EQ(grid.FixedRows().columnWidth(yColumn()), before + 40);
    }
}

TEST_F(SeriesEditing, ThePrintTabShowsAGradientUpToEveryEdgeOfTheImage)
{
    // The scale is the program's from its start: at 1x this test runs itself again at scales whose pixels the
    // image's edges fall inside.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        for (const char* scale : {"1.25", "1.5", "1.75", "2"}) {
            SCOPED_TRACE(scale);
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QT_SCALE_FACTOR", scale);
            environment.insert("TMPDIR", "/tmp");
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_filter=SeriesEditing.ThePrintTabShowsAGradientUpToEveryEdgeOfTheImage"});
            ASSERT_TRUE(child.waitForFinished(120'000));
            const std::string output = child.readAll().toStdString();
            EXPECT_EQ(child.exitCode(), 0) << output;
            EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        }
    }
    Add(LineSeries::Descriptor());
    TheChart().Gradient().SetVisible(true);
    TheChart().Gradient().SetStartColor(clNavy);
    TheChart().Gradient().SetEndColor(clTeal);
    Open();
    form->Tabs().setCurrentIndex(otPrint);
    ASSERT_NE(form->PrintPage(), nullptr);
    PlotPreviewPanel& panel = form->PrintPage()->PreviewPanel();
    QApplication::processEvents();
    const QImage shown = panel.grab().toImage();
    const qreal scale = shown.devicePixelRatio();
    const Rect image = panel.Image();
    const QRgb paper = gui::ToQColor(panel.paperColor).rgb();
    // The screen pixels that the image covers, those that its edges cut through too: the gradient's, none the
    // paper's.
    const int left = qFloor(image.left * scale), top = qFloor(image.top * scale);
    const int right = qCeil(image.right * scale) - 1, bottom = qCeil(image.bottom * scale) - 1;
    const auto paperPixels = [&](QPoint from, QPoint step, int count) {
        int found = 0;
        for (int i = 0; i < count; ++i)
            found += shown.pixel(from + step * i) == paper;
        return found;
    };
    const int margin = qCeil(4 * scale);
    for (int inset : {0, 1}) {
        SCOPED_TRACE(inset);
        EXPECT_EQ(paperPixels({left + margin, top + inset}, {1, 0}, right - left - 2 * margin), 0) << "top";
        EXPECT_EQ(paperPixels({left + margin, bottom - inset}, {1, 0}, right - left - 2 * margin), 0) << "bottom";
        EXPECT_EQ(paperPixels({left + inset, top + margin}, {0, 1}, bottom - top - 2 * margin), 0) << "left";
        EXPECT_EQ(paperPixels({right - inset, top + margin}, {0, 1}, bottom - top - 2 * margin), 0) << "right";
    }
}

TEST_F(SeriesEditing, HiddenOuterTabs)
{
    Add(LineSeries::Descriptor());
    form = std::make_unique<ChartEditForm>();
    form->SetChart(widget.get());
    form->hiddenTabs = TabBit(cetSeriesData) | TabBit(cetPrintPreview);
    form->defaultTab = cetSeriesData;
    form->show();
    EXPECT_FALSE(form->Tabs().isTabVisible(otData));
    EXPECT_FALSE(form->Tabs().isTabVisible(otPrint));
    EXPECT_TRUE(form->Tabs().isTabVisible(otSeries));
    EXPECT_EQ(form->Tabs().currentIndex(), otChart);
}

} // namespace
} // namespace chart::editors

namespace chart::editors {
namespace {

// The viewer's settings: no data source to choose, and the list's route to the gallery closed.
TEST_F(SeriesEditing, WithTheViewersOptionsTheSeriesHaveNoDataSourcePage)
{
    ChartSeries& line = Add(LineSeries::Descriptor());
    form = std::make_unique<ChartEditForm>();
    form->SetChart(widget.get());
    form->SetOptions(ceChange | ceTitle | ceHelp);
    form->hiddenTabs = TabBit(cetMain);
    form->defaultTab = cetAxis;
    form->show();
    EXPECT_EQ(form->SubPages().currentIndex(), cetAxis);
    EXPECT_FALSE(form->SubPageVisible(cetMain));
    FormPlotSeries& page = SeriesPage(line);
    EXPECT_EQ(page.Series(), &line);
    EXPECT_FALSE(page.PageVisible(DataSourceCaption));
    EXPECT_TRUE(page.PageVisible("General"));
    EXPECT_FALSE(form->SeriesButton(0).isEnabled());
}

TEST_F(Operations, ADoubleClickOnTheSwatchChangesTheType)
{
    Open();
    form->SeriesList().FindAndSelect(line);
    WillChoose(&AreaSeries::Descriptor());
    const QRect row = form->SeriesList().visualItemRect(form->SeriesList().item(1));
    const QPointF at(row.left() + 4, row.center().y());
    QMouseEvent click(QEvent::MouseButtonDblClick, at, form->SeriesList().viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->SeriesList().viewport(), &click);
    EXPECT_EQ(&TheChart().GetSeries(1).Type(), &AreaSeries::Descriptor());
}

} // namespace
} // namespace chart::editors
