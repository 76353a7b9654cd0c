#include "viewer/graph/axis_dialog.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/graph/graph_window.h"

#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/wait.h"
#include "viewer/dialogs/file_info_dialog.h"
#include "viewer/dialogs/fsl_dialog.h"
#include "viewer/dialogs/fsl_warning.h"
#include "viewer/dialogs/times_form.h"
#include "viewer/help_topics.h"
#include "viewer/main_window/main_window.h"
#include "viewer/printing/print_preview_window.h"
#include "viewer/start_up.h"

#include "chart/canvas/painter_canvas.h"
#include "chart/chart_preview.h"
#include "chart/editors/chart_edit_form.h"
#include "chart/recording_canvas.h"
#include "platform/gui/colors.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/gui/recording_printer.h"
#include "printpreview/doc_objects.h"

#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "window_rig.h"

#include "chart/editors/axis_increment_dialog.h"
#include "chart/editors/axis_limit_dialog.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gmock/gmock.h>

namespace viewer {
namespace {

using support::Eventually;
using support::MakeFile;
using support::WorkPath;

/// Array 101 with its year, day, hour-minute and seconds in fields 2 to 5; the sixth field counts the lines.
std::string Records(int count)
{
    const std::string year = std::to_string(QDate::currentDate().year());
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "101," + year + ",155," + std::to_string(1000 + (i / 60) * 100 + i % 60) + ",15," + std::to_string(i) +
                "\r\n";
    return text;
}

class GraphTest : public GraphRig {
protected:
    void Make(const std::string& file) { GraphRig::Make(file, {1000, 600}); }

    /// A click on character `column` of view line `line`.
    void ClickCell(int column, int line, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        BigViewer& viewer = window->Viewer();
        const QPoint at(column * viewer.CharWidth() + viewer.CharWidth() / 2,
                        line * viewer.LineHeight() + viewer.LineHeight() / 2);
        QTest::mouseClick(&viewer, Qt::LeftButton, modifiers, at);
        platform::ProcessMessages();
    }

    bool FillEnded() { return !graph->Filling(); }

    chart::ChartSeries& Series(int index) { return graph->Window().Chart().GetSeries(index); }
};

TEST_F(GraphTest, TwoAxesGiveTheSecondColumnItsOwnRedSeriesWithEachLinesTime)
{
    // A bad line between the records: its neighbours keep their own times.
    std::string text = TableHead;
    text += "\"2024-03-01 00:00:00\",0,12.5,20.25\r\n";
    text += "garbage line\r\n";
    for (int i = 1; i < 6; ++i)
        text += "\"2024-03-01 00:0" + std::to_string(i) + ":00\"," + std::to_string(i) + ",1" + std::to_string(i) +
                ".5,20\r\n";
    Make(MakeFile("table.dat", text));
    window->Button("Graph2YButton")->click();
    ClickCell(22, 0);                      // RECORD
    ClickCell(24, 0, Qt::ControlModifier); // BattV
    ASSERT_EQ(window->Viewer().Selections().size(), 2u);
    ASSERT_EQ(graph->SeriesCount(), 2);
    ASSERT_TRUE(Eventually([&] { return FillEnded() && graph->FillsDone() > 0; }));
    chart::ChartSeries& battV = Series(1);
    EXPECT_EQ(battV.Title().toStdString(), "BattV");
    EXPECT_EQ(battV.SeriesColor(), 0x0000FFu);
    EXPECT_EQ(battV.Pen().Width(), 2);
    EXPECT_EQ(battV.VertAxis(), chart::VertAxis::aRightAxis);
    EXPECT_EQ(Series(0).VertAxis(), chart::VertAxis::aLeftAxis);
    ASSERT_EQ(battV.Count(), 6);
    const double start = platform::EncodeDate(2024, 3, 1);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(battV.XValueAt(i), start + i / (24.0 * 60), 1e-9);
        EXPECT_DOUBLE_EQ(battV.YValueAt(i), i == 0 ? 12.5 : 10 + i + 0.5);
    }
}

TEST_F(GraphTest, ABatteryColumnBelowOneVoltOfRangeHasSeveralLabelsOnTheLeft)
{
    std::string text = TableHead;
    for (int i = 0; i < 60; ++i)
        text += "\"2024-03-01 00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00\"," + std::to_string(i) +
                "," + platform::FormatFixed(12.11 + 0.94 * (i % 7) / 6.0, 2) + ",20\r\n";
    Make(MakeFile("battery.dat", text));
    window->Button("Graph1YButton")->click();
    ClickCell(24, 0); // BattV
    ASSERT_TRUE(Eventually([&] { return FillEnded() && graph->FillsDone() > 0; }));
    chart::Chart& chart = graph->Window().Chart();
    ASSERT_EQ(chart.LeftAxis().Minimum(), 12.11);
    ASSERT_EQ(chart.LeftAxis().Maximum(), 13.05);
    graph->Window().grab();
    chart::testing::RecordingCanvas canvas;
    chart.Draw(canvas, chart.GetRectangle());
    std::vector<std::string> left;
    for (const chart::testing::Drawn& d : canvas.drawn)
        // Wholly left of the chart and above the bottom axis: the first point's mark straddles the edge.
        if (d.kind == chart::testing::Drawn::Text &&
            d.points[0].x() + chart::testing::RecordingCanvas::CharWidth * d.text.size() <= chart.chartRect.left &&
            d.points[0].y() < chart.chartRect.bottom)
            left.push_back(d.text.toStdString());
    // A label a step, each its own, from the top down.
    ASSERT_GE(left.size(), 5u) << ::testing::PrintToString(left);
    for (std::size_t i = 1; i < left.size(); ++i)
        EXPECT_LT(platform::StrToFloat(left[i]), platform::StrToFloat(left[i - 1])) << ::testing::PrintToString(left);
}

TEST_F(GraphTest, TheLegendShowsAnUnderscoreAtTwiceTheScale)
{
    // The scale is the program's from its start: at 1x this test runs itself again at 2x.
    if (qApp->devicePixelRatio() < 2) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", "2");
        // The child's sandbox goes beside this one's, not inside it, where its socket names would grow too long.
        environment.insert("TMPDIR", "/tmp");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=GraphTest.TheLegendShowsAnUnderscoreAtTwiceTheScale"});
        ASSERT_TRUE(child.waitForFinished(120'000));
        const std::string output = child.readAll().toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    std::string text =
        "\"TOA5\",\"s\",\"l\",\"1\",\"o\",\"p\",\"2\",\"t\"\r\n\"TIMESTAMP\",\"RECORD\",\"Batt_Volt\"\r\n"
        "\"TS\",\"RN\",\"V\"\r\n\"\",\"\",\"Smp\"\r\n";
    for (int i = 0; i < 6; ++i)
        text += "\"2024-03-01 00:0" + std::to_string(i) + ":00\"," + std::to_string(i) + ",12." + std::to_string(i) +
                "\r\n";
    Make(MakeFile("table.dat", text));
    window->Button("Graph1YButton")->click();
    ClickCell(24, 0);
    ASSERT_EQ(graph->SeriesCount(), 1);
    ASSERT_TRUE(Eventually([&] { return FillEnded() && graph->FillsDone() > 0; }));
    ASSERT_EQ(Series(0).Title(), "Batt_Volt");
    GraphWindow& graphWindow = graph->Window();
    chart::Chart& chart = graphWindow.Chart();
    // The legend's text in black and in the legend's own white: the letters are what differs.
    const auto grab = [&](gui::TColor ink) {
        chart.Legend().Font().SetColor(ink);
        platform::ProcessMessages();
        return graphWindow.grab().toImage();
    };
    const QImage black = grab(gui::clBlack);
    const QImage white = grab(gui::clWhite);
    ASSERT_EQ(black.devicePixelRatio(), 2);
    const auto dark = [&](int x, int y) { return qGray(black.pixel(x, y)) < 100; };
    int top = -1;
    int bottom = -1;
    int left = black.width();
    int right = -1;
    for (int y = 0; y < black.height() && (top < 0 || y == bottom + 1); ++y)
        for (int x = 0; x < black.width(); ++x)
            if (dark(x, y) && black.pixel(x, y) != white.pixel(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(top, 0);
    // Below the letters (none of the title's descends) the legend's frame runs under all of them; the underscore
    // must show between the two, not sink into the frame.
    int frame = bottom + 1;
    const auto darkRun = [&](int y) {
        int count = 0;
        for (int x = left; x <= right; ++x)
            count += dark(x, y);
        return count;
    };
    while (frame < black.height() && darkRun(frame) < right - left)
        ++frame;
    ASSERT_LT(frame, black.height());
    int underscore = 0;
    for (int y = bottom + 1; y < frame; ++y)
        underscore += darkRun(y);
    // Two device rows of an underscore some 6 device pixels wide at the least.
    EXPECT_GE(underscore, 12);
}

TEST_F(GraphTest, TheTagsOfTheGraphStayReadableUnderADarkPalette)
{
    Make(MakeFile("table.dat", TableFile));
    window->Button("Graph1YButton")->click();
    ClickCell(24, 0);
    ASSERT_EQ(graph->SeriesCount(), 1);
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ToolTipText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    for (const QPalette& palette : {before, dark}) {
        QApplication::setPalette(palette);
        const chart::SeriesMarks& marks = Series(0).Marks();
        const QColor text = gui::ToQColor(marks.Font().Color());
        const QColor back = gui::ToQColor(marks.Color());
        EXPECT_GT(std::abs(text.lightness() - back.lightness()), 120)
            << text.name().toStdString() << " on " << back.name().toStdString();
    }
    QApplication::setPalette(before);
}

TEST_F(GraphTest, AnArrayItemFillsUpToTheChosenPointsAndAPointClickSelectsItsLine)
{
    Make(MakeFile("array.dat", Records(120)));
    window->Button("Graph1YButton")->click();
    ClickCell(18, 0); // item 4: the fifth field, the seconds
    ASSERT_EQ(graph->SeriesCount(), 1);
    ASSERT_TRUE(Eventually([&] { return FillEnded() && graph->FillsDone() > 0; }));
    chart::ChartSeries& series = Series(0);
    EXPECT_EQ(series.Title().toStdString(), "Array 101, Item 5");
    EXPECT_EQ(series.Count(), 100);
    EXPECT_EQ(series.VertAxis(), chart::VertAxis::aLeftAxis);

    const int before = graph->FillsDone();
    graph->Window().SeriesMaxSize().setCurrentText("5000");
    ASSERT_TRUE(Eventually([&] { return FillEnded() && graph->FillsDone() > before; }));
    EXPECT_EQ(series.Count(), 120);
    const QScrollBar& scroller = graph->Window().Scroller();
    EXPECT_EQ(scroller.minimum(), 1);
    EXPECT_EQ(scroller.maximum(), 120);

    // Only a plain left click moves the viewer's selection.
    graph->ChartSeriesClick(series, 57, chart::MouseButton::mbLeft, chart::ssCtrl);
    EXPECT_EQ(window->Viewer().GetCurrentSelection().arrayLine, 0);
    graph->ChartSeriesClick(series, 57, chart::MouseButton::mbLeft, 0);
    EXPECT_EQ(window->Viewer().GetCurrentSelection().arrayLine, 57);
    EXPECT_EQ(window->Viewer().GetCurrentSelection().item, 4);
    // Only the selected line's point carries a mark.
    ASSERT_TRUE(Eventually([&] { return FillEnded(); }));
    SeriesRecord* record = graph->RecordOf(Series(0));
    ASSERT_NE(record, nullptr);
    const int selected = record->SelectedPoint();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(record->pointLines[static_cast<std::size_t>(selected)], 57);
    EXPECT_TRUE(graph->MarkText(Series(0), selected + 1, "15").isEmpty());
    EXPECT_TRUE(graph->MarkText(Series(0), selected, "15").startsWith("15\r"));
}

TEST_F(GraphTest, ALineThatLacksTheColumnIsDrawnAsZeroAtItsTime)
{
    // The third line stops before the sixth field: it keeps its point, at 0, so that the points stay one a line.
    std::string lines = Records(5);
    const std::size_t third = lines.find("\r\n", lines.find("\r\n") + 2) + 2;
    const std::size_t end = lines.find("\r\n", third);
    lines.erase(lines.rfind(',', end), end - lines.rfind(',', end));
    ASSERT_EQ(std::count(lines.begin(), lines.end(), ','), 24);
    Make(MakeFile("short.dat", lines));
    window->Button("Graph1YButton")->click();
    ClickCell(21, 0); // item 5: the sixth field, which counts the lines
    ASSERT_EQ(graph->SeriesCount(), 1);
    ASSERT_TRUE(Eventually([&] { return FillEnded() && graph->FillsDone() > 0; }));
    chart::ChartSeries& series = Series(0);
    ASSERT_EQ(series.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(series.YValueAt(i), i == 2 ? 0 : i) << i;
    EXPECT_LT(series.XValueAt(1), series.XValueAt(2));
    EXPECT_LT(series.XValueAt(2), series.XValueAt(3));
}

TEST_F(GraphTest, ALineEndInAQuotedFieldShowsAsAAndTheFieldsAfterItKeepTheirColumns)
{
    // The quoted fields of an array file hold a CR, and a CR LF: the lines go on past them.
    Make(MakeFile("quoted.dat", "101,0,\"ab\rcd\",1.5\r\n101,1,\"x\r\ny\",2.5\r\n"));
    BigViewer& viewer = window->Viewer();
    ASSERT_EQ(viewer.LineCount(), 2);
    EXPECT_EQ(viewer.ShownText(0), "101,0,\"abAcd\",1.5");
    EXPECT_EQ(viewer.ShownText(1), "101,1,\"xAAy\",2.5");
    window->Button("Graph1YButton")->click();
    struct Case {
        bool tabbed;
        int column; ///< where the last value shows
    };
    for (const Case& c : {Case{false, 15}, Case{true, 33}}) {
        SCOPED_TRACE(c.tabbed ? "Expand Tabs" : "Normal");
        window->SetExpandTabs(c.tabbed);
        if (c.tabbed) {
            EXPECT_EQ(viewer.ShownText(0), "      101        0  \"abAcd\"      1.5");
            EXPECT_EQ(viewer.ShownText(1), "      101        1   \"xAAy\"      2.5");
        }
        ClickCell(c.column, 0);
        ASSERT_TRUE(viewer.HasSelection());
        EXPECT_EQ(viewer.GetCurrentSelection().item, 3);
        ASSERT_EQ(graph->SeriesCount(), 1);
        ASSERT_TRUE(Eventually([&] { return FillEnded() && graph->FillsDone() > 0 && Series(0).Count() == 2; }));
        EXPECT_EQ(Series(0).YValueAt(0), 1.5);
        EXPECT_EQ(Series(0).YValueAt(1), 2.5);
    }
    // Printed with expanded tabs, the values stand in their columns as on the screen.
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    std::vector<std::string> printed;
    preview.Preview().Pages().Page(1).ForEachObject([&](const printpreview::DocObject& object) {
        if (const auto* text = dynamic_cast<const printpreview::DocTextObject*>(&object))
            printed.push_back(text->text.toStdString());
    });
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_THAT(printed[1], testing::StartsWith("      101        0  \"abAcd\"      1.5"));
    preview.close();
}

TEST_F(GraphTest, ClosingChangingTheSelectionAndRefreshingDuringAFillReturnAtOnce)
{
    Make(MakeFile("long.dat", Records(20000)));
    const std::string other = MakeFile("other.dat", Records(20000));
    window->Button("Graph2YButton")->click();
    graph->Window().SeriesMaxSize().setCurrentText("5000");
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"close the graph", [&] { graph->Window().close(); }},
        {"select another column", [&] { ClickCell(14, 0); }},
        {"refresh", [&] { QTest::keyClick(window.get(), Qt::Key_F5); }},
        {"open another file",
         [&] {
             window->ExecOpenDialog = [other](FslDialog& dialog) {
                 dialog.WarnNoFsl = [](const std::string&) { return false; };
                 return dialog.CanCloseCheck(other);
             };
             window->OpenFile();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!graph->GraphShown())
            window->Button("Graph2YButton")->click();
        ClickCell(18, 0);
        ClickCell(21, 0, Qt::ControlModifier);
        ASSERT_TRUE(Eventually([&] { return graph->Filling(); }));
        // The fill is only asked to stop: each step returns while it would still be running.
        step.act();
        ASSERT_TRUE(Eventually([&] { return Settled(*window) && FillEnded(); }));
        for (int i = 0; i < graph->SeriesCount(); ++i)
            EXPECT_NE(graph->RecordOf(Series(i)), nullptr);
    }
}

TEST_F(GraphTest, KeepOnTopButtonsOfBothWindowsMakeOneChoiceThatTheWindowsFollow)
{
    Make(MakeFile("array.dat", Records(20)));
    GraphWindow& graphWindow = graph->Window();
    const auto onTop = [](QWidget& w) { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    const auto checks = [&] {
        return std::vector<bool>{window->Button("ViewOnTop")->isChecked(),
                                 window->Action("Linesontop_ViewOnTop")->isChecked(),
                                 graphWindow.Button("FormViewOnTop")->isChecked(),
                                 window->Button("ChartOnTop")->isChecked(),
                                 window->Action("Chartontop_ChartOnTop")->isChecked(),
                                 graphWindow.Button("FormChartOnTop")->isChecked()};
    };
    const std::vector<bool> dataDown = {true, true, true, false, false, false};
    const std::vector<bool> graphDown = {false, false, false, true, true, true};
    const std::vector<bool> noneDown(6, false);
    ASSERT_TRUE(window->Button("ChartOnTop")->isEnabled());
    ASSERT_TRUE(window->Button("ViewOnTop")->isEnabled());

    // The graph kept on top: it is shown and stays above the data.
    window->Button("ChartOnTop")->click();
    EXPECT_EQ(window->OnTopChoice(), 2);
    EXPECT_TRUE(graph->GraphShown());
    EXPECT_TRUE(graphWindow.isVisible());
    EXPECT_TRUE(onTop(graphWindow));
    EXPECT_FALSE(onTop(*window));
    EXPECT_EQ(checks(), graphDown);

    // The graph window's own button turns it round.
    graphWindow.Button("FormViewOnTop")->click();
    EXPECT_EQ(window->OnTopChoice(), 1);
    EXPECT_TRUE(onTop(*window));
    EXPECT_FALSE(onTop(graphWindow));
    EXPECT_TRUE(graphWindow.isVisible());
    EXPECT_EQ(checks(), dataDown);

    // Minimised, the data window gives both windows back their normal place.
    window->showMinimized();
    ASSERT_TRUE(Eventually([&] { return window->MinimisedFlags() == 1; }));
    EXPECT_FALSE(onTop(graphWindow));
    window->showNormal();
    ASSERT_TRUE(Eventually([&] { return window->MinimisedFlags() == 0 && onTop(*window); }));

    // The menu item; then the graph hidden: keeping it on top means nothing until it is shown again.
    window->Action("Chartontop_ChartOnTop")->trigger();
    EXPECT_EQ(window->OnTopChoice(), 2);
    EXPECT_TRUE(onTop(graphWindow));
    EXPECT_FALSE(onTop(*window));
    graph->ShowGraph(false);
    EXPECT_FALSE(onTop(graphWindow));
    graph->ShowGraph(true);
    EXPECT_TRUE(onTop(graphWindow));

    // Closing the graph gives up keeping it on top; keeping the data on top outlives it.
    graphWindow.close();
    EXPECT_EQ(window->OnTopChoice(), 0);
    EXPECT_EQ(checks(), noneDown);
    window->Button("ViewOnTop")->click();
    graphWindow.close();
    EXPECT_EQ(window->OnTopChoice(), 1);
    EXPECT_TRUE(onTop(*window));
    window->Button("ViewOnTop")->click();
    EXPECT_EQ(window->OnTopChoice(), 0);
    EXPECT_FALSE(onTop(*window));
}

TEST_F(GraphTest, AdvancedChartEditOpensTheFullEditorWhoseHelpIsAboutIt)
{
    Make(MakeFile("table.dat", TableFile));
    window->Button("Graph1YButton")->click();
    int axisDialogs = 0;
    graph->OnAxisDialog = [&](AxisDialog&) { ++axisDialogs; };
    QString helpTopic;
    const auto customise = [&] {
        bool editor = false;
        helpTopic.clear();
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<chart::editors::ChartEditForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            editor = true;
            for (QPushButton* button : form->findChildren<QPushButton*>())
                if (button->text() == "&Help...")
                    QTest::mouseClick(button, Qt::LeftButton);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* help = qobject_cast<gui::HelpWindow*>(top); help && help->isVisible())
                    helpTopic = help->CurrentTopic();
            gui::CloseHelp();
            form->reject();
        });
        QTest::mouseClick(graph->Window().Button("Customise"), Qt::LeftButton);
        platform::ProcessMessages();
        return editor;
    };

    // The first use writes the switch, off.
    EXPECT_FALSE(customise());
    EXPECT_EQ(axisDialogs, 1);
    EXPECT_EQ(window->Settings().File().ReadString("Options", "AdvancedChartEdit", {}), "False");
    const std::pair<const char*, bool> cases[] = {{"True", true},   {"true", true}, {"1", true},    {"-1", true},
                                                  {"False", false}, {"0", false},   {"yes", false}, {"", false}};
    for (const auto& [text, full] : cases) {
        SCOPED_TRACE(text);
        window->Settings().File().WriteString("Options", "AdvancedChartEdit", text);
        axisDialogs = 0;
        EXPECT_EQ(customise(), full);
        EXPECT_EQ(axisDialogs, full ? 0 : 1);
        if (full) {
            EXPECT_EQ(helpTopic, "Chart Editor") << "the guide has a topic of that name";
        }
    }
}

/// Presses a key in `window` as its user does: on the control that has the focus there, or on the window.
void PressIn(QWidget& window, Qt::Key key)
{
    QWidget* focused = window.focusWidget();
    QTest::keyClick(focused != nullptr ? focused : &window, key);
}

/// The topic that F1 in the shown window opens; the help closes again.
QString F1Topic(QWidget& window)
{
    gui::CloseHelp();
    window.activateWindow();
    if (!Eventually([&] { return window.isActiveWindow(); }))
        return "(not active)";
    PressIn(window, Qt::Key_F1);
    QString topic = gui::ShownHelpTopic();
    gui::CloseHelp();
    return topic;
}

TEST_F(GraphTest, F1InEachWindowOpensItsTopicOfTheGuideAndEscClosesThePreviewAndTheDefinitions)
{
    Make(MakeFile("table.dat", TableFile));
    window->Button("Graph1YButton")->click();
    ClickCell(24, 0);
    ASSERT_TRUE(Eventually([&] { return !graph->Filling(); }));
    struct Case {
        const char* window;
        std::function<QString()> pressF1;
        const char* topic;
    };
    const Case cases[] = {
        {"graph", [&] { return F1Topic(graph->Window()); }, HelpTopics::Graph},
        {"axes",
         [&] {
             QString topic;
             graph->OnAxisDialog = [&](AxisDialog& dialog) {
                 dialog.show();
                 topic = F1Topic(dialog);
             };
             QTest::mouseClick(graph->Window().Button("Customise"), Qt::LeftButton);
             return topic;
         },
         HelpTopics::Axes},
        {"graph's print preview",
         [&] {
             QString topic;
             graph->OnChartPreview = [&](chart::ChartPreview& preview) {
                 QTimer::singleShot(0, &preview, [&] {
                     topic = F1Topic(preview);
                     preview.reject();
                 });
             };
             gui::RecordingPrinter printer;
             printer.available = false;
             gui::SetCurrentPrinter(&printer);
             QTest::mouseClick(graph->Window().Button("PrintGraph"), Qt::LeftButton);
             gui::SetCurrentPrinter(nullptr);
             return topic;
         },
         HelpTopics::GraphPreview},
        {"text print preview",
         [&] {
             graph->Printing().OnPaginating = [](QDialog&) {};
             graph->Printing().Open();
             return F1Topic(graph->Printing());
         },
         HelpTopics::TextPreview},
        {"properties",
         [&] {
             QString topic;
             QTimer::singleShot(0, [&] {
                 if (auto* dialog = dynamic_cast<FileInfoDialog*>(QApplication::activeModalWidget())) {
                     topic = F1Topic(*dialog);
                     dialog->reject();
                 }
             });
             window->Action("Properties1")->trigger();
             return topic;
         },
         HelpTopics::Properties},
        {"label file question",
         [&] {
             FslWarning question("site.dat", window.get());
             question.show();
             return F1Topic(question);
         },
         HelpTopics::LabelFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pressF1().toStdString(), c.topic) << c.window;

    // Esc closes the print preview and the Array Definitions, as it closes a dialog.
    ASSERT_TRUE(graph->Printing().isVisible());
    graph->Printing().activateWindow();
    ASSERT_TRUE(Eventually([&] { return graph->Printing().isActiveWindow(); }));
    PressIn(graph->Printing(), Qt::Key_Escape);
    EXPECT_FALSE(graph->Printing().isVisible());
    const std::string arrays = MakeFile("arrays.dat", Records(5));
    window->ExecOpenDialog = [&](FslDialog& dialog) {
        dialog.WarnNoFsl = [](const std::string&) { return false; };
        return dialog.CanCloseCheck(arrays);
    };
    window->OpenFile();
    ASSERT_TRUE(Eventually([&] { return Settled(*window) && window->DataFile().Filename() == arrays; }));
    window->Button("TimesButton")->click();
    ASSERT_TRUE(window->Times().isVisible());
    window->Times().activateWindow();
    ASSERT_TRUE(Eventually([&] { return window->Times().isActiveWindow(); }));
    PressIn(window->Times(), Qt::Key_Escape);
    EXPECT_FALSE(window->Times().isVisible());
}

TEST_F(GraphTest, WindowsOpenOverTheirOwnerAndTheGraphsPreviewWhereItWasLeft)
{
    // A table of sixty fields, whose properties scroll within the dialog rather than stretch it across the screen.
    std::string names = "\"TIMESTAMP\"";
    std::string units = "\"TS\"";
    std::string kinds = "\"\"";
    std::string values = "\"2024-03-01 00:00:00\"";
    for (int i = 1; i < 60; ++i) {
        names += ",\"Temperature_" + std::to_string(i) + "\"";
        units += ",\"Deg C\"";
        kinds += ",\"Avg\"";
        values += "," + std::to_string(i);
    }
    Make(MakeFile("wide.dat", TableHead.substr(0, TableHead.find("\r\n") + 2) + names + "\r\n" + units + "\r\n" +
                                  kinds + "\r\n" + values + "\r\n"));
    const QRect screen = window->screen()->availableGeometry();
    const auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 4; };

    window->Button("Graph1YButton")->click();
    ASSERT_TRUE(graph->Window().isVisible());
    EXPECT_TRUE(near(graph->Window().geometry().center(), window->frameGeometry().center()))
        << "the graph, shown for the first time, opens over the main window";

    QRect properties;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = dynamic_cast<FileInfoDialog*>(QApplication::activeModalWidget())) {
            properties = dialog->frameGeometry();
            dialog->reject();
        }
    });
    window->Action("Properties1")->trigger();
    ASSERT_FALSE(properties.isEmpty());
    EXPECT_LT(properties.width(), screen.width() * 3 / 4);
    EXPECT_TRUE(near(properties.center(), window->frameGeometry().center()));

    gui::RecordingPrinter printer;
    printer.available = false;
    gui::SetCurrentPrinter(&printer);
    const auto preview = [&](const std::function<void(chart::ChartPreview&)>& look) {
        graph->OnChartPreview = [&](chart::ChartPreview& form) {
            QTimer::singleShot(0, &form, [&] {
                look(form);
                form.reject();
            });
        };
        QTest::mouseClick(graph->Window().Button("PrintGraph"), Qt::LeftButton);
    };
    QPoint left;
    preview([&](chart::ChartPreview& form) {
        EXPECT_TRUE(near(form.frameGeometry().center(), graph->Window().frameGeometry().center()))
            << "the preview opens over the graph";
        left = screen.topLeft() + QPoint(30, 20);
        form.move(left);
    });
    QPoint again;
    preview([&](chart::ChartPreview& form) { again = form.pos(); });
    gui::SetCurrentPrinter(nullptr);
    EXPECT_EQ(again, left) << "and comes back where it was left";
    window->Settings().Update();
    EXPECT_NE(platform::ProfileFile(window->Settings().Path()).ReadString("TChartPreview", "NormPos"), "")
        << "in a section of its own of the settings";
}

TEST(HelpTopics, EveryTopicThatAWindowOfLumoNamesIsAHeadingOfTheGuide)
{
    support::ScriptedDialogs user;
    MainWindow window(CommandLine{}, WorkPath("work/")); // compiles in the guide
    for (const char* topic :
         {HelpTopics::Graph, HelpTopics::Axes, HelpTopics::GraphPreview, HelpTopics::TextPreview,
          HelpTopics::Properties, HelpTopics::LabelFile, HelpTopics::ArrayDefinitions, HelpTopics::Conversion}) {
        EXPECT_TRUE(gui::ShowHelp(topic)) << topic;
        EXPECT_EQ(gui::ShownHelpTopic().toStdString(), topic);
    }
    gui::CloseHelp();
}

TEST_F(GraphTest, TheGraphAndThePreviewKeepTheirPlacesInTheSettings)
{
    Make(MakeFile("array.dat", Records(20)));
    const std::string settings = window->Settings().Path();
    window->Button("Graph1YButton")->click();
    graph->Window().setGeometry(130, 110, 500, 300);
    graph->Window().close();
    graph->Printing().OnPaginating = [](QDialog&) {};
    graph->Printing().Open();
    graph->Printing().setGeometry(150, 120, 520, 380);
    graph->Printing().close();
    window->Settings().Update();
    const platform::ProfileFile file(settings);
    EXPECT_THAT(file.ReadString("TChartFormDlg", "NormPos"), testing::StartsWith("130,110,"));
    EXPECT_THAT(file.ReadString("TPreviewForm", "NormPos"), testing::StartsWith("150,120,"));

    // Shown again, each window comes back where it was.
    window->Button("Graph1YButton")->click();
    EXPECT_EQ(graph->Window().geometry().topLeft(), QPoint(130, 110));
}

TEST_F(GraphTest, TheChartPreviewPrintsWithoutTheGradientAndAlwaysGivesItBack)
{
    const std::string file = MakeFile("table.dat", TableHead + "\"2024-03-01 00:00:00\",0,12.5,20.25\r\n" +
                                                       "\"2024-03-01 00:01:00\",1,12.4,20.5\r\n");
    Make(file);
    chart::Chart& chart = graph->Window().Chart();
    // The graph is titled with the file's name.
    EXPECT_EQ(chart.Title().Text(), QStringList{QString::fromStdString(file)});
    window->Button("Graph1YButton")->click();
    ClickCell(24, 0);
    ASSERT_TRUE(Eventually([&] { return FillEnded() && graph->FillsDone() > 0; }));

    gui::RecordingPrinter printer;
    printer.available = false;
    gui::SetCurrentPrinter(&printer);
    bool shown = false;
    graph->OnChartPreview = [&](chart::ChartPreview& preview) {
        shown = true;
        EXPECT_FALSE(chart.Gradient().Visible());
        EXPECT_EQ(chart.printResolution, -12);
        EXPECT_EQ(chart.printMargins, (chart::Rect{5, 5, 5, 5}));
        QTimer::singleShot(0, &preview, [&preview] {
            // Without a printer the preview prints to a PDF file, which has nothing to set up.
            EXPECT_EQ(preview.PrinterList().currentText(), chart::PdfFilePrinter);
            EXPECT_TRUE(preview.PrintButton().isEnabled());
            EXPECT_FALSE(preview.SetupButton().isEnabled());
            preview.reject();
        });
    };
    graph->Window().Button("PrintGraph")->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(chart.Gradient().Visible());

    // A failure inside the preview gives the gradient back all the same.
    graph->OnChartPreview = [](chart::ChartPreview&) { throw platform::Exception("The printer jammed"); };
    EXPECT_THROW(graph->PrintGraphClick(), platform::Exception);
    EXPECT_TRUE(chart.Gradient().Visible());
    gui::SetCurrentPrinter(nullptr);

    // Home goes back to the first column, which is never selected: the selection and its series go.
    window->Viewer().setFocus();
    QTest::keyClick(&window->Viewer(), Qt::Key_Home);
    EXPECT_FALSE(window->Viewer().HasSelection());
    EXPECT_EQ(graph->SeriesCount(), 0);
    EXPECT_EQ(window->Viewer().LeftIndex(), 0);
}

TEST(GraphScroller, NearTheEndThePageShrinksSoThatTheLastLinesCanBeReached)
{
    GraphWindow graphWindow;
    QScrollBar& scroller = graphWindow.Scroller();
    scroller.setRange(1, 120);
    scroller.setPageStep(100);
    scroller.setValue(1);
    std::vector<int> moves;
    graphWindow.OnScrolled = [&](int position) { moves.push_back(position); };
    scroller.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(scroller.pageStep(), 20);
    scroller.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(scroller.value(), 119);
    EXPECT_EQ(moves, (std::vector<int>{101, 119}));
}

TEST(StartUp, EachStepIsToldToTheDebuggerInTurn)
{
    std::vector<std::string> notes;
    std::unique_ptr<MainWindow> window;
    {
        const support::DebugNotes told;
        window = StartViewer({}, WorkPath("work/"));
        notes = told.notes;
    }
    EXPECT_THAT(notes,
                testing::ElementsAre("Application.Initialize", "Attempting to create ...MainForm",
                                     "MainForm.FormCreate", "...Printing", "...FSLExtensionDlg", "...ChartFormDlg",
                                     "...PreviewForm", "...TimesForm", "...FileInfoDlg", "...Application.Run"));
    // The graph and its printing come with the window.
    EXPECT_TRUE(window->Graph().Available());
}

TEST(GraphPicture, TheChosenTypeReplacesOrAddsOnlyTheFinalExtension)
{
    struct Case {
        const char* chosen;
        int filter;
        const char* saved;
    };
    const Case cases[] = {
        {"/d/a.dat.d/g.dat", 1, "/d/a.dat.d/g.BMP"},
        {"/d/pic", 2, "/d/pic.WMF"},
        {"/d.v/pic", 3, "/d.v/pic.EMF"},
        {"/d/x.bmp", 1, "/d/x.bmp"},
        {"/d/x.emf", 1, "/d/x.BMP"},
        {"/d/x.bmp", 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFileName(c.chosen, c.filter), c.saved) << c.chosen;
}

TEST(GraphPicture, TheRealDialogGivesAnyNameTheChosenTypesExtensionOnce)
{
    // The dialog itself, driven by keys: what it adds to a name counts as much as what the window does.
    const gui::Dialogs* scripted = gui::SetCurrentDialogs(nullptr);
    GraphWindow window;
    window.resize(400, 300);
    auto* series = new chart::LineSeries();
    window.Chart().AddSeries(std::unique_ptr<chart::ChartSeries>(series));
    series->AddXY(1, 2);
    series->AddXY(2, 3);
    struct Case {
        const char* typed;
        int filterSteps; ///< Down presses in the type list from "Bitmaps"
        const char* saved;
    };
    const Case cases[] = {
        {"pic", 0, "pic.bmp"},         {"meta", 1, "meta.WMF"},     {"two.wmf", 0, "two.BMP"},
        {"three.bmp", 2, "three.EMF"}, {"four.emf", 2, "four.emf"}, {"a.b.c", 1, "a.b.WMF"},
    };
    const QString folder = QString::fromStdString(WorkPath("pictures"));
    QDir().mkpath(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(folder);
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            for (int i = 0; i < c.filterSteps; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, c.typed);
            QTest::keyClick(name, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });
        window.Button("SpeedButton1")->click();
        const QStringList files = QDir(folder).entryList(QDir::Files);
        EXPECT_EQ(files, QStringList{QString(c.saved)});
        for (const QString& file : files)
            QFile::remove(folder + "/" + file);
    }
    gui::SetCurrentDialogs(const_cast<gui::Dialogs*>(scripted));
}

TEST(GraphPicture, SavingAsksBeforeReplacingAFile)
{
    support::ScriptedDialogs user;
    GraphWindow window;
    window.resize(400, 300);
    auto* series = new chart::LineSeries();
    window.Chart().AddSeries(std::unique_ptr<chart::ChartSeries>(series));
    series->AddXY(1, 2);
    series->AddXY(2, 3);
    const std::string file = WorkPath("graph.BMP");
    user.WillChooseFile(WorkPath("graph"), 1);
    window.SaveAsPicture();
    ASSERT_TRUE(platform::FileExists(file));
    EXPECT_FALSE(QImage(QString::fromStdString(file)).isNull());
    platform::WriteFileAtomically(file, "keep");
    user.WillChooseFile(file, 1);
    user.answers.push_back(gui::Answer::No);
    window.SaveAsPicture();
    EXPECT_EQ(platform::ReadWholeFile(file), "keep");
}

TEST(GraphAxes, AtTheDefaultSizeEveryRangeGetsSeveralLabelsEachUnlikeTheNext)
{
    const double day = platform::EncodeDate(2024, 3, 1) + 12.0 / 24;
    const double second = 1.0 / platform::SecondsPerDay;
    struct Case {
        const char* name;
        double x0, x1; // along the bottom
        bool dateTime;
        double y0, y1; // up the left
        bool logarithmic = false;
    };
    const Case cases[] = {
        {"battery", 0, 1, false, 12.11, 13.05},
        {"a few units", 0, 3, false, 0, 3.2},
        {"tiny around one", 1, 1 + 1e-9, false, 1, 1 + 1e-9},
        {"tiny around nought", 0, 3e-10, false, -1e-10, 2e-10},
        {"huge", 1e12, 3e12, false, -4e15, 9e15},
        {"very huge", 0, 1e300, false, -1e290, 1e295},
        {"negative", -5e-7, -1e-7, false, -1e6, -2e5},
        {"a large value over a small range", 0, 1, false, 123456.5, 123456.51},
        {"20 seconds", day, day + 20 * second, true, 0, 1},
        {"3 minutes", day, day + 180 * second, true, 0, 1},
        {"5 hours", day, day + 5.0 / 24, true, 0, 1},
        {"3 days", day, day + 3, true, 0, 1},
        {"2 months", day, day + 61, true, 0, 1},
        {"6 years", day, day + 6 * 365.25, true, 0, 1},
        {"logarithmic", 0, 1, false, 1, 1e6, true},
        {"logarithmic below one", 0, 1, false, 0.001, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphWindow window; // at the size that the graph opens with
        auto* series = new chart::LineSeries();
        window.Chart().AddSeries(std::unique_ptr<chart::ChartSeries>(series));
        series->XValues().SetDateTime(c.dateTime);
        series->AddXY(c.x0, c.y0);
        series->AddXY(c.x1, c.y1);
        chart::Chart& chart = window.Chart();
        if (c.logarithmic)
            chart.LeftAxis().SetLogarithmic(true);
        // The graph's time axis steps a second at least; numbers along the bottom have no such floor.
        if (!c.dateTime)
            chart.BottomAxis().SetIncrement(0);
        window.grab();
        chart::testing::RecordingCanvas canvas;
        chart.Draw(canvas, chart.GetRectangle());
        std::vector<std::string> left, bottom;
        for (const chart::testing::Drawn& d : canvas.drawn) {
            if (d.kind != chart::testing::Drawn::Text)
                continue;
            const int width = chart::testing::RecordingCanvas::CharWidth * static_cast<int>(d.text.size());
            if (d.points[0].x() + width <= chart.chartRect.left && d.points[0].y() < chart.chartRect.bottom)
                left.push_back(d.text.toStdString());
            else if (d.points[0].y() >= chart.chartRect.bottom)
                bottom.push_back(d.text.toStdString());
        }
        for (const auto& [axis, labels] : {std::pair{"left", &left}, {"bottom", &bottom}}) {
            SCOPED_TRACE(axis);
            EXPECT_GE(labels->size(), 3u) << testing::PrintToString(*labels);
            for (std::size_t i = 1; i < labels->size(); ++i)
                EXPECT_NE((*labels)[i], (*labels)[i - 1]) << testing::PrintToString(*labels);
        }
    }
}

TEST(GraphWheel, OverTheFocusedGraphATurnAwayScrollsTheValuesAndATurnTowardsDoesNothing)
{
    struct Case {
        int delta;
        bool focused;
        double shift; // of the left axis, in its range
    };
    const Case cases[] = {
        {120, true, -0.03}, {240, true, -0.06}, {-120, true, 0}, {-360, true, 0}, {120, false, 0}, {-120, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta << (c.focused ? " focused" : " unfocused"));
        GraphWindow window;
        window.resize(500, 350);
        auto* series = new chart::LineSeries();
        window.Chart().AddSeries(std::unique_ptr<chart::ChartSeries>(series));
        series->AddXY(1, 0);
        series->AddXY(2, 100);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        chart::ChartWidget& view = window.ChartView();
        if (c.focused)
            view.setFocus();
        else
            window.SeriesMaxSize().setFocus();
        ASSERT_EQ(view.hasFocus(), c.focused);
        window.Chart().LeftAxis().RecalcMinMax();
        const double minimum = window.Chart().LeftAxis().Minimum();
        const double width = window.Chart().LeftAxis().Maximum() - minimum;
        ASSERT_GT(width, 0);
        const QPointF at(view.width() / 2.0, view.height() / 2.0);
        QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        EXPECT_NEAR(window.Chart().LeftAxis().Minimum(), minimum + c.shift * width, 1e-9);
        EXPECT_NEAR(window.Chart().LeftAxis().Maximum() - window.Chart().LeftAxis().Minimum(), width, 1e-9);
    }
}

TEST(GraphTimeFormat, TheAxisShowsThePartsThatThereAre)
{
    struct Case {
        int flags;
        bool valid;
        bool fraction;
        const char* format;
    };
    const Case cases[] = {
        {0x3F, false, false, "yyyy/mm/dd\rhh:nn:ss"},
        {0x25, false, false, "yyyy/\"??\"/dd\rss"},
        {0x38, false, false, "hh:nn:ss"},
        {0x01, false, false, "yyyy\r"},
        {0x00, true, true, "dd/mm/yyyy\rhh:nn:ss.zzz"},
        {0x00, true, false, "dd/mm/yyyy\rhh:nn:ss"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildTimeFormat(c.flags, c.valid, c.fraction), c.format) << c.flags;
}

class AxisDialogTest : public testing::Test {
protected:
    AxisDialogTest()
    {
        window.resize(400, 300);
        series = new chart::LineSeries();
        window.Chart().AddSeries(std::unique_ptr<chart::ChartSeries>(series));
        for (double y : {-5.0, 2.0, 8.0})
            series->AddXY(y + 10, y);
        right = new chart::LineSeries();
        window.Chart().AddSeries(std::unique_ptr<chart::ChartSeries>(right));
        right->SetVertAxis(chart::VertAxis::aRightAxis);
        right->AddXY(1, 100);
        right->AddXY(2, 300);
    }

    support::ScriptedDialogs user;
    GraphWindow window;
    chart::LineSeries* series = nullptr;
    chart::LineSeries* right = nullptr;
};

TEST_F(AxisDialogTest, SwitchingAxesShowsEachOnesSettingsAndWritesNothing)
{
    chart::Chart& chart = window.Chart();
    chart.RightAxis().SetInverted(true);
    AxisDialog dialog(chart.LeftAxis());
    EXPECT_EQ(dialog.windowTitle(), "Chart Axis Settings");
    EXPECT_TRUE(dialog.Which(0)->isChecked());
    EXPECT_FALSE(dialog.Box("CBInverted")->isChecked());
    dialog.Which(1)->click();
    EXPECT_EQ(&dialog.Axis(), &chart.RightAxis());
    EXPECT_TRUE(dialog.Box("CBInverted")->isChecked());
    dialog.Which(0)->click();
    EXPECT_FALSE(dialog.Box("CBInverted")->isChecked());
    EXPECT_TRUE(chart.RightAxis().Inverted());
    EXPECT_FALSE(chart.LeftAxis().Inverted());
    EXPECT_TRUE(chart.LeftAxis().Automatic());
    // Every change reaches the axis at once.
    dialog.Box("CBInverted")->click();
    EXPECT_TRUE(chart.LeftAxis().Inverted());
    dialog.Box("CBVisible")->click();
    EXPECT_FALSE(chart.LeftAxis().Visible());
    dialog.Box("CBShow")->click();
    EXPECT_FALSE(chart.AxisVisible());
}

TEST_F(AxisDialogTest, ANewMaximumSwitchesItsAutomaticOff)
{
    chart::ChartAxis& axis = window.Chart().LeftAxis();
    AxisDialog dialog(axis);
    EXPECT_FALSE(dialog.ChangeButton("BAxisMax")->isEnabled());
    dialog.Box("CBAutomatic")->click();
    EXPECT_FALSE(axis.Automatic());
    EXPECT_TRUE(dialog.ChangeButton("BAxisMax")->isEnabled());
    QString caption;
    dialog.ExecDialog = [&](QDialog& limit) {
        caption = limit.windowTitle();
        static_cast<chart::editors::AxisMaxMin&>(limit).maxMin = 42.5;
        return true;
    };
    dialog.ChangeButton("BAxisMax")->click();
    EXPECT_EQ(caption, "Maximum Left Axis");
    EXPECT_FALSE(axis.AutomaticMaximum());
    EXPECT_DOUBLE_EQ(axis.Maximum(), 42.5);
    EXPECT_EQ(dialog.Label("LAxisMax")->text(), "42.5");
    EXPECT_FALSE(dialog.Box("CBAutoMax")->isChecked());
    // A cancelled dialog changes nothing.
    dialog.ExecDialog = [](QDialog&) { return false; };
    dialog.ChangeButton("BAxisMax")->click();
    EXPECT_DOUBLE_EQ(axis.Maximum(), 42.5);
}

TEST_F(AxisDialogTest, LogarithmicOverNegativeValuesIsReportedAndStaysUnchecked)
{
    chart::ChartAxis& axis = window.Chart().LeftAxis();
    AxisDialog dialog(axis);
    dialog.Box("CBLogarithmic")->click();
    EXPECT_FALSE(dialog.Box("CBLogarithmic")->isChecked());
    EXPECT_FALSE(axis.Logarithmic());
    ASSERT_EQ(user.questions.size(), 1u);
    // The right axis holds only positive values.
    dialog.Which(1)->click();
    dialog.Box("CBLogarithmic")->click();
    EXPECT_TRUE(window.Chart().RightAxis().Logarithmic());
    EXPECT_EQ(user.questions.size(), 1u);
}

TEST_F(AxisDialogTest, TheIncrementDialogReadsDaysAndATimeOnADateTimeAxis)
{
    chart::editors::AxisIncrement increment;
    increment.isDateTime = true;
    increment.increment = 1;
    increment.stepIndex = 26;
    increment.show();
    increment.CustomButton().click();
    increment.CustomEdit().setText("2 06:00:00");
    increment.Confirm();
    EXPECT_EQ(increment.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(increment.increment, 2.25);

    AxisDialog dialog(window.Chart().LeftAxis());
    dialog.ExecDialog = [](QDialog& asked) {
        static_cast<chart::editors::AxisIncrement&>(asked).increment = 4;
        return true;
    };
    dialog.ChangeButton("BIncre")->click();
    EXPECT_DOUBLE_EQ(window.Chart().LeftAxis().Increment(), 4);
    EXPECT_EQ(dialog.Label("LAxisIncre")->text().toStdString(),
              chart::editors::GetIncrementText(false, false, 4, window.Chart().LeftAxis().AxisValuesFormat()));
}

} // namespace
} // namespace viewer
