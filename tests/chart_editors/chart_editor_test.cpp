#include "chart/editors/axis_page.h"
#include "chart/editors/chart_editor.h"
#include "chart/editors/general_page.h"
#include "chart/editors/legend_page.h"
#include "chart/editors/paging_page.h"
#include "chart/editors/series_list_box.h"
#include "chart/editors/title_page.h"
#include "chart/editors/view3d_page.h"
#include "chart/editors/wall_page.h"
#include "chart/export/export_dialog.h"
#include "chart/export/native_stream.h"
#include "chart/series/line_series.h"
#include "chart_editors/reveal.h"
#include "support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

#include <memory>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace chart::editors {
namespace {

/// The chart's own stream, taken just after a paint: the chart lays itself out as it paints, and what the pages
/// may read must be there first.
std::string Stream(ChartWidget& widget)
{
    widget.grab();
    return SaveChartToBytes(widget.Chart(), true);
}

struct Editor : ::testing::Test {
    support::ScriptedDialogs boxes;
    std::unique_ptr<ChartWidget> widget = std::make_unique<ChartWidget>();
    LineSeries first, second;
    ChartEditor editor;

    void SetUp() override
    {
        widget->setObjectName("ChartView");
        widget->resize(400, 250);
        widget->Chart().printProportional = false;
        for (LineSeries* series : {&first, &second}) {
            widget->Chart().AddSeries(*series);
            series->XValues().SetDateTime(true);
            for (int i = 0; i < 10; ++i)
                series->AddXY(46000 + i * 0.1, i % 4 + (series == &second ? 10 : 1));
        }
        editor.SetChart(widget.get());
    }
    void ViewerSettings()
    {
        editor.defaultTab = cetAxis;
        editor.hideTabs = TabBit(cetMain);
        editor.options = ceChange | ceTitle | ceHelp;
    }
    /// Runs `inside` once the editor is up, then closes it.
    void WhenShown(std::function<void(ChartEditForm&)> inside)
    {
        editor.OnShow = [inside = std::move(inside)](ChartEditForm& form) {
            QTimer::singleShot(0, &form, [&form, inside] {
                inside(form);
                form.CloseButton().click();
            });
        };
    }
    template <typename Page>
    static Page& PageOf(ChartEditForm& form, ChartEditorTab tab)
    {
        form.ShowSubPage(tab);
        auto* page = dynamic_cast<Page*>(form.SubPage(tab));
        if (!page)
            throw std::logic_error("no page");
        return *page;
    }
};

TEST_F(Editor, WithoutAChartNothingOpens)
{
    ChartEditor empty;
    bool shown = false;
    empty.OnShow = [&](ChartEditForm&) { shown = true; };
    empty.Execute();
    EXPECT_FALSE(shown);

    widget.reset();
    EXPECT_EQ(editor.Chart(), nullptr);
    editor.OnShow = [&](ChartEditForm&) { shown = true; };
    editor.Execute();
    EXPECT_FALSE(shown);
}

TEST_F(Editor, TheViewerOpensOnTheLeftAxisWithoutTheSeriesList)
{
    ViewerSettings();
    bool checked = false;
    WhenShown([&](ChartEditForm& form) {
        EXPECT_EQ(form.windowTitle(), "Editing ChartView");
        EXPECT_FALSE(form.SubPageVisible(cetMain));
        EXPECT_EQ(form.SubPages().currentIndex(), cetAxis);
        EXPECT_TRUE(form.HelpButton().isVisibleTo(&form));
        auto* axis = dynamic_cast<FormPlotAxis*>(form.SubPage(cetAxis));
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->AxisList().currentItem()->text(), "Left Axis");
        EXPECT_EQ(&axis->Axis(), &widget->Chart().LeftAxis());
        checked = true;
    });
    editor.Execute();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(widget->Chart().cancelMouse);
}

TEST_F(Editor, TheFirstVisibleSubPageFromTheDefaultOnward)
{
    struct Case {
        ChartEditorTab first;
        ChartEditorHiddenTabs hidden;
        int opened;
    };
    const Case cases[] = {
        {cetPaging, TabBit(cetPaging) | TabBit(cetWalls), cet3D},
        {cetPaging, TabBit(cetPaging) | TabBit(cetWalls) | TabBit(cet3D), cetPanel},
        {cetLegend, 0, cetLegend},
    };
    for (const Case& c : cases) {
        editor.defaultTab = c.first;
        editor.hideTabs = c.hidden;
        int opened = -1;
        WhenShown([&](ChartEditForm& form) { opened = form.SubPages().currentIndex(); });
        editor.Execute();
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(Editor, TheExportTabOpensByDefaultOrHides)
{
    editor.defaultTab = cetExport;
    bool embedded = false;
    WhenShown([&](ChartEditForm& form) {
        EXPECT_EQ(form.Tabs().currentIndex(), otExport);
        embedded = form.ExportForm() != nullptr;
    });
    editor.Execute();
    EXPECT_TRUE(embedded);

    editor.hideTabs = TabBit(cetExport);
    bool hidden = false;
    WhenShown([&](ChartEditForm& form) {
        hidden = !form.Tabs().isTabVisible(otExport) && form.Tabs().currentIndex() != otExport;
    });
    editor.Execute();
    EXPECT_TRUE(hidden);
}

TEST_F(Editor, ATitleOfItsOwnAndNoHelp)
{
    editor.title = "Graph";
    editor.options = ceAdd;
    WhenShown([&](ChartEditForm& form) {
        EXPECT_EQ(form.windowTitle(), "Graph");
        EXPECT_FALSE(form.HelpButton().isVisibleTo(&form));
    });
    editor.Execute();
}

TEST_F(Editor, WithoutAutoRepaintTheChartPaintsOnceAfterwards)
{
    editor.autoRepaint = false;
    int invalidated = 0;
    widget->Chart().OnInvalidate = [&] { ++invalidated; };
    WhenShown([&](ChartEditForm& form) {
        auto& axis = PageOf<FormPlotAxis>(form, cetAxis);
        axis.Bindings().Fill();
        axis.AutomaticBox().click();
        EXPECT_FALSE(widget->Chart().autoRepaint);
    });
    editor.Execute();
    EXPECT_TRUE(widget->Chart().autoRepaint);
    EXPECT_EQ(invalidated, 1);
}

TEST_F(Editor, OpeningEveryPageChangesNothing)
{
    const std::string before = Stream(*widget);
    WhenShown([&](ChartEditForm& form) {
        for (int tab = cetGeneral; tab <= cet3D; ++tab) {
            form.ShowSubPage(tab);
            EXPECT_NE(form.SubPage(tab), nullptr) << tab;
            for (auto* pages : form.SubPage(tab)->findChildren<QTabWidget*>())
                for (int i = 0; i < pages->count(); ++i)
                    pages->setCurrentIndex(i);
        }
    });
    editor.Execute();
    EXPECT_EQ(Stream(*widget), before);
}

// Every enabled control of every page, operated once, changes what the chart publishes.
TEST_F(Editor, EveryBoundControlChangesTheChart)
{
    WhenShown([&](ChartEditForm& form) {
        for (int tab = cetGeneral; tab <= cet3D; ++tab) {
            form.ShowSubPage(tab);
            QWidget& page = *form.SubPage(tab);
            for (auto* pages : page.findChildren<QTabWidget*>())
                for (int i = 0; i < pages->count(); ++i)
                    pages->setCurrentIndex(i);
            for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
                Reveal(*box);
                if (!box->isEnabled())
                    continue;
                const std::string before = Stream(*widget);
                box->click();
                EXPECT_TRUE(Stream(*widget) != before) << SubPageNames[tab] << ": " << box->text().toStdString();
                if (box->isEnabled())
                    box->click();
            }
            for (QSpinBox* edit : page.findChildren<QSpinBox*>()) {
                Reveal(*edit);
                if (!edit->isEnabled())
                    continue;
                const std::string before = Stream(*widget);
                const int former = edit->value();
                edit->setValue(former > edit->minimum() ? former - edit->singleStep() : former + edit->singleStep());
                EXPECT_TRUE(Stream(*widget) != before) << SubPageNames[tab] << ": spin at " << former;
                edit->setValue(former);
            }
            for (QSlider* bar : page.findChildren<QSlider*>()) {
                Reveal(*bar);
                if (!bar->isEnabled())
                    continue;
                const std::string before = Stream(*widget);
                const int former = bar->value();
                bar->setValue(former == bar->minimum() ? former + 1 : bar->minimum());
                EXPECT_TRUE(Stream(*widget) != before) << SubPageNames[tab] << ": bar at " << former;
                bar->setValue(former);
            }
        }
    });
    editor.Execute();
}

struct Pages : Editor {
    ChartEditForm form;
    void SetUp() override
    {
        Editor::SetUp();
        form.SetChart(widget.get());
        form.show();
    }
};

TEST_F(Pages, ADateTimeAxisCannotBeLogarithmic)
{
    auto& page = PageOf<FormPlotAxis>(form, cetAxis);
    page.SelectAxis(3);
    ASSERT_EQ(page.AxisList().currentItem()->text(), "Bottom Axis");
    page.LogarithmicBox().click();
    EXPECT_FALSE(page.LogarithmicBox().isChecked());
    EXPECT_FALSE(widget->Chart().BottomAxis().Logarithmic());
    EXPECT_THAT(boxes.Texts(), ElementsAre("DateTime Axis cannot be Logarithmic"));
    EXPECT_FALSE(page.LogBaseEdit().isEnabled());

    page.SelectAxis(0);
    page.LogarithmicBox().click();
    EXPECT_TRUE(widget->Chart().LeftAxis().Logarithmic());
    EXPECT_TRUE(page.LogBaseEdit().isEnabled());
}

TEST_F(Pages, AutomaticOffClearsBothEnds)
{
    auto& page = PageOf<FormPlotAxis>(form, cetAxis);
    ChartAxis& axis = widget->Chart().LeftAxis();
    EXPECT_FALSE(page.MaximumButton().isEnabled());
    page.AutomaticBox().click();
    EXPECT_FALSE(axis.Automatic());
    EXPECT_FALSE(axis.AutomaticMaximum());
    EXPECT_FALSE(axis.AutomaticMinimum());
    EXPECT_TRUE(page.MaximumButton().isEnabled());
    EXPECT_TRUE(page.MinimumButton().isEnabled());
    EXPECT_TRUE(page.AutoMaximumBox().isEnabled());
}

TEST_F(Pages, TheStartMustStayBelowTheEnd)
{
    auto& page = PageOf<FormPlotAxis>(form, cetAxis);
    ChartAxis& axis = widget->Chart().LeftAxis();
    page.EndEdit().setValue(50);
    EXPECT_EQ(axis.EndPosition(), 50);
    page.StartEdit().setValue(60);
    EXPECT_EQ(axis.StartPosition(), 0);
    EXPECT_EQ(page.StartEdit().value(), 0);
    page.StartEdit().setValue(49);
    EXPECT_EQ(axis.StartPosition(), 49);
    page.EndEdit().setValue(40);
    EXPECT_EQ(axis.EndPosition(), 50);
    EXPECT_EQ(page.EndEdit().value(), 50);
}

TEST_F(Pages, CustomAxesAreListedAndDeleted)
{
    auto& page = PageOf<FormPlotAxis>(form, cetAxis);
    page.AddAxis();
    page.AddAxis();
    QStringList names;
    for (int i = 0; i < page.AxisList().count(); ++i)
        names << page.AxisList().item(i)->text();
    EXPECT_EQ(names, QStringList(
                         {"Left Axis", "Right Axis", "Top Axis", "Bottom Axis", "Depth Axis", "Custom 0", "Custom 1"}));
    EXPECT_TRUE(page.DeleteButton().isEnabled());
    page.DeleteAxis();
    EXPECT_EQ(page.AxisList().count(), 6);
    EXPECT_EQ(page.AxisList().currentRow(), 5);
    EXPECT_EQ(&page.Axis(), widget->Chart().Axes()[5].get());
    page.SelectAxis(0);
    EXPECT_FALSE(page.DeleteButton().isEnabled());
}

TEST_F(Pages, FormatsByTheAxisRange)
{
    auto& page = PageOf<FormPlotAxis>(form, cetAxis);
    page.SelectAxis(3); // 0.9 days of date-times
    EXPECT_EQ(page.FormatLabel().text(), "DateTime For&mat:");
    EXPECT_EQ(page.FormatList().itemText(2), "hh:mm");
    page.SelectAxis(0);
    EXPECT_EQ(page.FormatLabel().text(), "Values For&mat:");
    EXPECT_EQ(page.FormatList().currentText(), "#,##0.###");
    page.FormatList().setEditText("0.00");
    page.FormatList().lineEdit()->editingFinished();
    EXPECT_EQ(widget->Chart().LeftAxis().AxisValuesFormat(), "0.00");
}

TEST_F(Pages, OppositeMarginsStayBelowAHundred)
{
    auto& page = PageOf<FormPlotGeneral>(form, cetGeneral);
    Chart& chart = widget->Chart();
    page.MarginEdit(0).setValue(40);
    EXPECT_EQ(chart.Margin(0), 40);
    page.MarginEdit(2).setValue(60);
    EXPECT_EQ(chart.Margin(2), 3);
    EXPECT_EQ(page.MarginEdit(2).value(), 3);
    page.MarginEdit(2).setValue(59);
    EXPECT_EQ(chart.Margin(2), 59);
}

TEST_F(Pages, WithoutZoomEveryZoomControlIsGrey)
{
    auto& page = PageOf<FormPlotGeneral>(form, cetGeneral);
    page.AllowZoomBox().click();
    EXPECT_FALSE(widget->Chart().Zoom().allow);
    for (QWidget* child : page.Pages().widget(0)->findChildren<QWidget*>())
        if (child != &page.AllowZoomBox()) {
            EXPECT_FALSE(child->isEnabled());
        }
}

TEST_F(Pages, TheLegendMarginFollowsItsSide)
{
    auto& page = PageOf<FormPlotLegend>(form, cetLegend);
    ChartLegend& legend = widget->Chart().Legend();
    legend.SetAlignment(LegendAlignment::laLeft);
    page.Bindings().Fill();
    page.MarginEdit().setValue(7);
    EXPECT_EQ(legend.HorizMargin(), 7);
    legend.SetAlignment(LegendAlignment::laBottom);
    page.Bindings().Fill();
    page.MarginEdit().setValue(9);
    EXPECT_EQ(legend.VertMargin(), 9);
    EXPECT_EQ(legend.HorizMargin(), 7);

    EXPECT_FALSE(page.LeftEdit().isEnabled());
    page.CustomBox().click();
    EXPECT_TRUE(page.LeftEdit().isEnabled());
    EXPECT_TRUE(page.TopEdit().isEnabled());
    EXPECT_FALSE(page.ResizeBox().isEnabled());
    EXPECT_FALSE(page.MarginEdit().isEnabled());
    EXPECT_FALSE(page.OffsetEdit().isEnabled());
}

TEST_F(Pages, TheTitlesSelectorEditsTheFoot)
{
    auto& page = PageOf<FormPlotTitle>(form, cetTitles);
    page.Selector().setCurrentIndex(3);
    page.Selector().activated(3);
    EXPECT_EQ(&page.Title(), &widget->Chart().Foot());
    page.TextMemo().setPlainText("one\ntwo");
    EXPECT_EQ(widget->Chart().Foot().Text(), QStringList({"one", "two"}));
    EXPECT_TRUE(widget->Chart().Title().Text().isEmpty());
}

TEST_F(Pages, TheExportTabEmbedsTheExportFormAndRefreshesIt)
{
    ASSERT_EQ(form.Tabs().tabText(otExport), "Export");
    EXPECT_EQ(form.Tabs().tabText(otPrint), "Print");
    EXPECT_EQ(form.ExportForm(), nullptr) << "made on first show only";
    form.Tabs().setCurrentIndex(otExport);
    PlotExportForm* page = form.ExportForm();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isWindow());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(form.Tabs().widget(otExport)->isAncestorOf(page));
    EXPECT_EQ(page->Chart(), &widget->Chart());
    EXPECT_FALSE(page->closeButton->isVisible());
    EXPECT_EQ(page->seriesList->count(), 3);

    form.Tabs().setCurrentIndex(otChart);
    widget->Chart().AddSeries(std::make_unique<LineSeries>());
    widget->Chart().SetSize(300, 200);
    form.Tabs().setCurrentIndex(otExport);
    EXPECT_EQ(form.ExportForm(), page);
    EXPECT_EQ(page->seriesList->count(), 4) << "every show refreshes it";
    EXPECT_EQ(page->widthEdit->value(), widget->Chart().GetRectangle().Width());
    EXPECT_EQ(page->heightEdit->value(), widget->Chart().GetRectangle().Height());
}

TEST_F(Pages, AWallWithoutSizeHasNoDark3D)
{
    auto& page = PageOf<FormPlotWall>(form, cetWalls);
    EXPECT_EQ(page.SizeEdit().value(), 0);
    EXPECT_FALSE(page.Dark3DBox().isEnabled());
    page.SizeEdit().setValue(5);
    EXPECT_EQ(widget->Chart().LeftWall().Size(), 5);
    EXPECT_TRUE(page.Dark3DBox().isEnabled());
    page.WallTabs().setCurrentIndex(3);
    EXPECT_EQ(&page.Wall(), &widget->Chart().BackWall());
    EXPECT_EQ(page.SizeEdit().value(), 0);
}

TEST_F(Pages, ClearingThePointsPerPageTurnsPagingOff)
{
    auto& page = PageOf<FormPlotPage>(form, cetPaging);
    Chart& chart = widget->Chart();
    QLineEdit& edit = page.PointsEdit();
    // Keys as the user types them: the whole text chosen, then replaced, and Enter.
    const auto type = [&](const char* keys) {
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        if (*keys)
            QTest::keyClicks(&edit, keys);
        else
            QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClick(&edit, Qt::Key_Return);
    };
    type("4");
    EXPECT_EQ(chart.MaxPointsPerPage(), 4);
    EXPECT_EQ(page.PageLabel().text(), "Page 1 of 3");
    type("");
    EXPECT_EQ(chart.MaxPointsPerPage(), 0);
    EXPECT_EQ(page.PageLabel().text(), "Page 1 of 1");
    type("12");
    EXPECT_EQ(chart.MaxPointsPerPage(), 12);
    type("32001");
    EXPECT_EQ(chart.MaxPointsPerPage(), 12) << "a number beyond the range is refused";
}

TEST_F(Pages, Without3DOnlyTheSwitchStaysAndTheLabelsGreyWithTheirControls)
{
    auto& page = PageOf<FormPlot3D>(form, cet3D);
    ASSERT_TRUE(widget->Chart().View3D());
    QCheckBox& view3D = page.View3DBox();
    const auto clickTheSwitch = [&] { QTest::mouseClick(&view3D, Qt::LeftButton, {}, QPoint(8, view3D.height() / 2)); };
    clickTheSwitch();
    EXPECT_FALSE(widget->Chart().View3D());
    EXPECT_TRUE(view3D.isEnabled());
    // Every control but the switch greys, and so does every label with it: the slider's names and values too.
    int labels = 0;
    for (QWidget* child : page.findChildren<QWidget*>()) {
        if (child == &view3D)
            continue;
        labels += qobject_cast<QLabel*>(child) ? 1 : 0;
        EXPECT_FALSE(child->isEnabled())
            << child->metaObject()->className() << " "
            << (qobject_cast<QLabel*>(child) ? qobject_cast<QLabel*>(child)->text() : QString()).toStdString();
    }
    EXPECT_GE(labels, 6 + 6 + 2) << "six sliders' names and values, and the 3D % and angle";
    // Back on, each label is as its control is: Rotation stays grey while the view is orthogonal.
    clickTheSwitch();
    ASSERT_TRUE(widget->Chart().View3D());
    for (int i = 0; i < 6; ++i) {
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == &page.Bar(i)) {
                EXPECT_EQ(label->isEnabled(), page.Bar(i).isEnabled()) << label->text().toStdString();
            }
    }
    EXPECT_FALSE(page.Bar(1).isEnabled());
}

TEST_F(Pages, WithoutFullRotationElevationComesBackWithTheSwitch)
{
    widget->Chart().View3DOptions().SetOrthogonal(false);
    auto& page = PageOf<FormPlot3D>(form, cet3D);
    page.SetAllowRotation(false);
    EXPECT_FALSE(page.OrthogonalBox().isEnabled());
    EXPECT_FALSE(page.Bar(1).isEnabled());
    EXPECT_FALSE(page.Bar(2).isEnabled());
    page.View3DBox().click();
    page.View3DBox().click();
    EXPECT_TRUE(page.Bar(2).isEnabled());
    EXPECT_FALSE(page.Bar(1).isEnabled());
}

} // namespace
} // namespace chart::editors

namespace chart::editors {
namespace {

struct SeriesList : Editor {
    LineSeries third;
    ChartEditForm form;
    void SetUp() override
    {
        Editor::SetUp();
        widget->Chart().AddSeries(third);
        first.SetTitle("Temperature");
        second.name = "Series2";
        form.SetChart(widget.get());
        form.show();
    }
    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < form.SeriesList().count(); ++i)
            rows << form.SeriesList().item(i)->text();
        return rows;
    }
};

TEST_F(SeriesList, DeletingTwoAsksOnceAndRemovesBoth)
{
    ChartListBox& list = form.SeriesList();
    ASSERT_EQ(list.count(), 3);
    list.item(0)->setSelected(true);
    list.item(1)->setSelected(true);
    boxes.answers = {gui::Answer::Yes};
    EXPECT_TRUE(list.DeleteSelected());
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.questions[0].text, "Delete (Selected Series) ?");
    EXPECT_EQ(widget->Chart().SeriesCount(), 1);
    EXPECT_EQ(&widget->Chart().GetSeries(0), &third);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.CurrentSeries(), &third);
}

TEST_F(SeriesList, DeletingOneAsksWithItsTitleAndNoKeepsIt)
{
    ChartListBox& list = form.SeriesList();
    list.setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    boxes.answers = {gui::Answer::No};
    EXPECT_FALSE(list.DeleteSelected());
    EXPECT_EQ(boxes.questions.at(0).text, "Delete Temperature ?");
    EXPECT_EQ(widget->Chart().SeriesCount(), 3);
}

TEST_F(SeriesList, RenamingToTheComponentNameClearsTheTitle)
{
    ChartListBox& list = form.SeriesList();
    list.setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    second.SetTitle("Pressure");
    boxes.inputs = {QString("Series2")};
    EXPECT_TRUE(list.RetitleSelected());
    EXPECT_TRUE(second.Title().isEmpty());
    EXPECT_EQ(list.item(1)->text(), "Series2");
    boxes.inputs = {QString("<b>Flow</b>")};
    list.RetitleSelected();
    EXPECT_EQ(second.Title(), "<b>Flow</b>");
    EXPECT_EQ(list.item(1)->text(), "<b>Flow</b>");
}

TEST_F(SeriesList, MovingExchangesTheSeriesInTheChart)
{
    ChartListBox& list = form.SeriesList();
    list.setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    form.RefreshButtons();
    EXPECT_FALSE(form.DownButton().isEnabled());
    form.UpButton().click();
    EXPECT_EQ(&widget->Chart().GetSeries(1), &third);
    EXPECT_EQ(list.CurrentSeries(), &third);
    list.ExchangeRows(1, 0);
    EXPECT_EQ(&widget->Chart().GetSeries(0), &third);
    EXPECT_EQ(list.item(0)->text(), Rows().at(0));
}

TEST_F(SeriesList, DraggingATitleOntoAnotherRowExchangesThem)
{
    ChartListBox& list = form.SeriesList();
    list.resize(300, 200);
    list.setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    const auto at = [&](int row) {
        const QRect rect = list.visualItemRect(list.item(row));
        return QPointF(rect.left() + list.ColumnX(ListColumn::Title) + 10, rect.center().y());
    };
    const auto send = [&](QEvent::Type type, QPointF where, Qt::MouseButtons buttons) {
        QMouseEvent event(type, where, list.viewport()->mapToGlobal(where), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &event);
    };
    send(QEvent::MouseButtonPress, at(2), Qt::LeftButton);
    send(QEvent::MouseMove, at(1), Qt::LeftButton);
    send(QEvent::MouseMove, at(0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(0), Qt::NoButton);
    EXPECT_EQ(&widget->Chart().GetSeries(0), &third);
    EXPECT_EQ(&widget->Chart().GetSeries(2), &first);
    EXPECT_EQ(&widget->Chart().GetSeries(1), &second);
    // The dragged series stays selected in its new place.
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.CurrentSeries(), &third);

    // Without dragging, a press and a release on the same title only select.
    list.enableDragSeries = false;
    send(QEvent::MouseButtonPress, at(1), Qt::LeftButton);
    send(QEvent::MouseMove, at(0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(0), Qt::NoButton);
    EXPECT_EQ(&widget->Chart().GetSeries(1), &second);
}

TEST_F(SeriesList, ADoubleClickOnTheColourColumnAsksForTheColour)
{
    ChartListBox& list = form.SeriesList();
    list.setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    first.SetColorEachPoint(true);
    const auto doubleClick = [&] {
        const QRect rect = list.visualItemRect(list.item(0));
        const QPointF at(rect.left() + list.ColumnX(ListColumn::Color) + 8, rect.center().y());
        QMouseEvent event(QEvent::MouseButtonDblClick, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &event);
    };
    boxes.colors = {QColor(0, 0, 255)};
    doubleClick();
    EXPECT_EQ(first.SeriesColor(), 0xFF0000);
    EXPECT_FALSE(first.ColorEachPoint());
    EXPECT_TRUE(boxes.colors.empty());
    // A series that shows no colour of its own is not asked about; the script would fail the test if it were.
    first.showsSeriesColor = false;
    doubleClick();
    list.enableChangeColor = false;
    first.showsSeriesColor = true;
    doubleClick();
}

TEST_F(SeriesList, FollowsTheChartAndItsOptions)
{
    widget->Chart().RemoveSeries(second);
    EXPECT_EQ(form.SeriesList().count(), 2);
    // A click in the active column switches the series on and off.
    ChartListBox& list = form.SeriesList();
    const QRect row = list.visualItemRect(list.item(1));
    const QPointF at(row.left() + list.ColumnX(ListColumn::Active) + 6, row.center().y());
    for (const bool active : {false, true}) {
        QMouseEvent click(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &click);
        EXPECT_EQ(third.Active(), active);
    }

    first.styleFlags = tssDenyDelete;
    form.SeriesList().setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    form.SetOptions(AllChartEditorOptions);
    EXPECT_FALSE(form.SeriesButton(1).isEnabled());
    EXPECT_TRUE(form.SeriesButton(2).isEnabled());
    form.SetOptions(ceDelete);
    EXPECT_FALSE(form.SeriesButton(2).isEnabled());
}

} // namespace
} // namespace chart::editors
