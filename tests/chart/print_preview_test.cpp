#include "chart/canvas/painter_canvas.h"
#include "chart/chart_preview.h"
#include "chart/series/line_series.h"
#include "platform/files.h"
#include "platform/gui/recording_printer.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTransform>
#include <gmock/gmock.h>

namespace chart {
namespace {

TEST(PreviewGeometry, PaperTakesFourFifthsOfTheLimitingSide)
{
    struct Case {
        int clientWidth, clientHeight, paperWidth, paperHeight;
        Rect expected;
    };
    const Case cases[] = {
        // A4 portrait in a wide area: 320 pixels high, 40 from the top, centred.
        {600, 400, 2380, 3408, {188, 40, 188 + 223, 360}},
        // Landscape in a tall area: the width limits.
        {400, 600, 3408, 2380, {40, 188, 360, 188 + 223}},
    };
    for (const Case& c : cases) {
        const Rect r = PaperRect(c.clientWidth, c.clientHeight, c.paperWidth, c.paperHeight);
        EXPECT_EQ(r, c.expected) << c.clientWidth << "x" << c.clientHeight;
    }
    EXPECT_EQ(ImageRect({100, 40, 300, 360}, {10, 5, 20, 25}), (Rect{120, 56, 260, 280}));
    EXPECT_EQ(MarginsOf({120, 56, 260, 280}, {100, 40, 300, 360}), (Rect{10, 5, 20, 25}));
}

TEST(PreviewGeometry, PartsUnderTheMouse)
{
    const Rect image{100, 100, 300, 200};
    struct Case {
        int x, y;
        bool move, resize;
        DragPart part;
    };
    const Case cases[] = {
        {100, 100, true, true, dpTopLeft},     {104, 196, true, true, dpBottomLeft}, {297, 103, true, true, dpTopRight},
        {300, 200, true, true, dpBottomRight}, {96, 150, true, true, dpLeft},        {305, 150, true, true, dpNone},
        {304, 150, true, true, dpRight},       {200, 98, true, true, dpTop},         {200, 204, true, true, dpBottom},
        {200, 150, true, true, dpMove},        {200, 150, false, true, dpNone},      {100, 150, true, false, dpNone},
        {50, 50, true, true, dpNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragPartAt(image, c.x, c.y, c.move, c.resize), c.part) << c.x << "," << c.y;
}

TEST(PreviewGeometry, DraggingStaysOnThePaperAndNeverTurnsTheImageOver)
{
    const Rect paper{50, 50, 450, 350};
    const Rect image{100, 100, 300, 200};
    EXPECT_EQ(DragImageRect(dpLeft, image, paper, 120, 0, {}, image).left, 120);
    EXPECT_EQ(DragImageRect(dpLeft, image, paper, 300, 0, {}, image).left, 100) << "at the right edge";
    EXPECT_EQ(DragImageRect(dpLeft, image, paper, 40, 0, {}, image).left, 100) << "off the paper";
    EXPECT_EQ(DragImageRect(dpBottomRight, image, paper, 450, 350, {}, image), (Rect{100, 100, 450, 350}));
    EXPECT_EQ(DragImageRect(dpMove, image, paper, 160, 130, {150, 150}, image), (Rect{110, 80, 310, 180}));
    // A move past the paper is held at its edge.
    EXPECT_EQ(DragImageRect(dpMove, image, paper, 50, 150, {150, 150}, image), (Rect{50, 100, 250, 200}));
}

struct Preview : ::testing::Test {
    gui::RecordingPrinter printer;
    gui::Printer* former = nullptr;
    Chart chart;
    LineSeries series;

    void SetUp() override
    {
        former = gui::SetCurrentPrinter(&printer);
        chart.SetSize(400, 250);
        chart.AddSeries(series);
        for (int i = 0; i < 30; ++i)
            series.AddXY(i, i % 7);
        chart.printProportional = false;
    }
    void TearDown() override { gui::SetCurrentPrinter(former); }
};

TEST_F(Preview, DraggingAnEdgeChangesTheMargins)
{
    PlotPreviewPanel panel;
    panel.resize(600, 400);
    panel.SetPanel(&chart);
    panel.show();
    std::vector<Rect> reported;
    panel.OnChangeMargins = [&](bool disable, const Rect& m) {
        EXPECT_TRUE(disable);
        reported.push_back(m);
    };
    chart.printProportional = false;
    chart.printMargins = {15, 15, 15, 15};
    panel.Relayout();
    const Rect image = panel.Image();
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(image.left, (image.top + image.bottom) / 2));
    QTest::mouseMove(&panel, QPoint(image.left + panel.Paper().Width() / 10, (image.top + image.bottom) / 2));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(image.left + panel.Paper().Width() / 10, 200));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(chart.printMargins, (Rect{25, 15, 15, 15}));
    EXPECT_EQ(reported[0], chart.printMargins);
}

TEST_F(Preview, WithoutAChartADragChangesNothing)
{
    PlotPreviewPanel panel;
    panel.resize(600, 400);
    panel.show();
    panel.Relayout();
    int reports = 0;
    panel.OnChangeMargins = [&](bool, const Rect&) { ++reports; };
    const Rect image = panel.Image();
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(image.left, 200));
    QTest::mouseMove(&panel, QPoint(image.left + 30, 200));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(image.left + 30, 200));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(panel.Image(), image);
}

TEST_F(Preview, PrintsEachPageOnASheetAndShowsTheFormerPageAgain)
{
    PlotPreviewPanel panel;
    panel.SetPanel(&chart);
    chart.SetMaxPointsPerPage(10);
    chart.SetPage(2);
    panel.PrintPages(1, 3);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].title, "Chart");
    EXPECT_TRUE(printer.jobs[0].finished);
    EXPECT_EQ(printer.jobs[0].sheets.size(), 3u);
    EXPECT_EQ(chart.Page(), 2);
    EXPECT_FALSE(chart.printing);
}

TEST_F(Preview, AFailingPrinterAbortsTheJobAndLeavesNothingSet)
{
    PlotPreviewPanel panel;
    panel.SetPanel(&chart);
    chart.SetMaxPointsPerPage(10);
    printer.failAtSheet = 2;
    EXPECT_ANY_THROW(panel.PrintPages(1, 3));
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_TRUE(printer.jobs[0].aborted);
    EXPECT_FALSE(chart.printing);
    EXPECT_EQ(chart.Page(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Preview, PrintsThePanelOnlyWhenSwitchedOn)
{
    chart.SetColor(clYellow);
    PlotPreviewPanel panel;
    panel.SetPanel(&chart);
    panel.Print();
    PrintPanel = true;
    panel.Print();
    PrintPanel = false;
    ASSERT_EQ(printer.jobs.size(), 2u);
    const auto drawn = [](const gui::RecordedSheet& s) { return s.shapes.size() + std::size_t(s.lines); };
    EXPECT_GT(drawn(printer.jobs[1].sheets[0]), drawn(printer.jobs[0].sheets[0]));
}

TEST_F(Preview, OpensInLandscapeWithThePrinterChosen)
{
    ChartPreview preview;
    preview.SetChart(&chart);
    preview.show();
    EXPECT_EQ(printer.Orientation(), gui::PrinterOrientation::Landscape);
    EXPECT_TRUE(preview.LandscapeButton().isChecked());
    EXPECT_EQ(preview.PrinterList().currentText(), "Recording printer");
    EXPECT_EQ(preview.PrinterList().itemText(preview.PrinterList().count() - 1), PdfFilePrinter);
    EXPECT_TRUE(preview.PrintButton().isEnabled());
    EXPECT_TRUE(preview.Navigator().isVisibleTo(&preview));

    preview.PortraitButton().click();
    EXPECT_EQ(printer.Orientation(), gui::PrinterOrientation::Portrait);

    // Shown again, as after a change of stay-on-top, it keeps what the user set.
    preview.hide();
    preview.show();
    EXPECT_EQ(printer.Orientation(), gui::PrinterOrientation::Portrait);
}

TEST_F(Preview, WithoutAPrinterItOpensOnAPdfFile)
{
    printer.available = false;
    ChartPreview preview;
    preview.SetChart(&chart);
    preview.show();
    ASSERT_EQ(preview.PrinterList().count(), 1);
    EXPECT_EQ(preview.PrinterList().currentIndex(), 0);
    EXPECT_EQ(preview.PrinterList().currentText(), PdfFilePrinter);
    EXPECT_TRUE(preview.PrintButton().isEnabled());
    EXPECT_FALSE(preview.SetupButton().isEnabled()) << "a PDF file has no setup";
}

TEST_F(Preview, OpensOnTheFirstPrinterWhenTheCurrentOneIsNoneOfThem)
{
    PreviewPrinters printers;
    printers.installed = [] { return QStringList{"Office", "Lab"}; };
    printers.current = [] { return -1; };
    printers.select = [](int) {};
    printers.printToPdf = [](const QString&) {};
    printers.setup = [](QWidget*) { return false; };
    ChartPreview preview(nullptr, printers);
    preview.SetChart(&chart);
    preview.show();
    EXPECT_EQ(preview.PrinterList().currentText(), "Office");
    EXPECT_TRUE(preview.PrintButton().isEnabled());
}

TEST_F(Preview, PrintedTextsKeepTheirShapeOnUprightAndLyingPaper)
{
    // The graph's own settings: not proportional, 5 % all round, so the paper's shape is not the chart's.
    chart.printMargins = {5, 5, 5, 5};
    series.SetTitle("Battery voltage");
    chart.Legend().SetStyle(LegendStyle::lsSeries);
    std::vector<QTransform> drawnWith;
    chart.OnAfterDraw = [&] {
        if (chart.printing)
            drawnWith.push_back(static_cast<PainterCanvas&>(chart.Canvas()).Painter().worldTransform());
    };
    ChartPreview preview;
    preview.SetChart(&chart);
    preview.show();
    for (QRadioButton* orientation : {&preview.PortraitButton(), &preview.LandscapeButton()}) {
        SCOPED_TRACE(orientation->text().toStdString());
        // On its round box: the button is wider than its box and text, and the rest takes no click.
        QTest::mouseClick(orientation, Qt::LeftButton, {}, QPoint(8, orientation->height() / 2));
        ASSERT_TRUE(orientation->isChecked());
        drawnWith.clear();
        const std::size_t jobs = printer.jobs.size();
        QTest::mouseClick(&preview.PrintButton(), Qt::LeftButton);
        ASSERT_EQ(printer.jobs.size(), jobs + 1);
        EXPECT_EQ(printer.jobs.back().settings.orientation, orientation == &preview.PortraitButton()
                                                                ? gui::PrinterOrientation::Portrait
                                                                : gui::PrinterOrientation::Landscape);
        ASSERT_EQ(drawnWith.size(), 1u);
        const QTransform& t = drawnWith.front();
        EXPECT_NEAR(t.m11() / t.m22(), 1, 0.01) << "as wide as high, like the screen's";
        EXPECT_EQ(t.m12(), 0);
        // And the chart fills the rectangle within its margins.
        const gui::PrinterMetrics m = printer.Metrics();
        const int paperWidth = m.physicalSize.width() - 2 * m.offset.x();
        EXPECT_NEAR(t.m11() * chart.chartBounds.Width(), paperWidth * 0.9, paperWidth * 0.01);
        EXPECT_THAT(printer.jobs.back().sheets.at(0).Texts(), ::testing::Contains("Battery voltage"));
    }
}

TEST_F(Preview, RefusesMarginsThatMeet)
{
    chart.printMargins = {10, 15, 15, 15};
    ChartPreview preview;
    preview.SetChart(&chart);
    preview.show();
    EXPECT_EQ(preview.MarginEdit(0).value(), 10);
    EXPECT_FALSE(preview.ResetButton().isEnabled());
    preview.MarginEdit(2).setValue(90);
    EXPECT_EQ(preview.MarginEdit(2).value(), 15);
    EXPECT_EQ(chart.printMargins.right, 15);
    preview.MarginEdit(2).setValue(85);
    EXPECT_EQ(chart.printMargins.right, 85);
    EXPECT_TRUE(preview.ResetButton().isEnabled());
    EXPECT_FALSE(preview.Proportional().isChecked());

    preview.ResetButton().click();
    EXPECT_EQ(chart.printMargins, (Rect{10, 15, 15, 15}));
    EXPECT_EQ(preview.MarginEdit(2).value(), 15);
    EXPECT_FALSE(preview.ResetButton().isEnabled());
}

TEST_F(Preview, DetailAndProportionalReachTheChart)
{
    chart.printResolution = -12;
    chart.printProportional = false;
    chart.printMargins = {15, 15, 15, 15};
    ChartPreview preview;
    preview.SetChart(&chart);
    preview.show();
    EXPECT_EQ(preview.Resolution().value(), 88);
    preview.Resolution().setValue(40);
    EXPECT_EQ(chart.printResolution, -60);

    EXPECT_FALSE(preview.Proportional().isChecked());
    preview.Proportional().click();
    EXPECT_TRUE(chart.printProportional);
    // A wide chart keeps its shape on landscape paper with wider margins above and below.
    EXPECT_EQ(chart.printMargins.left, 15);
    EXPECT_GT(chart.printMargins.top, 15);
    EXPECT_EQ(preview.MarginEdit(1).value(), chart.printMargins.top);
    EXPECT_FALSE(preview.ResetButton().isEnabled());
}

TEST_F(Preview, AsksForPagesOnlyOfAPagedChart)
{
    ChartPreview preview;
    preview.SetChart(&chart);
    int asked = 0;
    preview.AskPages = [&](QWidget*, int pages) -> std::optional<std::pair<int, int>> {
        ++asked;
        EXPECT_EQ(pages, 3);
        return std::pair(2, 3);
    };
    preview.show();
    preview.PrintButton().click();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].sheets.size(), 1u);

    chart.SetMaxPointsPerPage(10);
    preview.PrintButton().click();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_EQ(printer.jobs[1].sheets.size(), 2u);
}

TEST_F(Preview, PrintsToAPdfFileThatItAsksFor)
{
    gui::SetCurrentPrinter(nullptr);
    ChartPreview preview;
    preview.SetChart(&chart);
    preview.show();
    QComboBox& list = preview.PrinterList();
    ASSERT_EQ(list.itemText(list.count() - 1), PdfFilePrinter);
    list.setCurrentIndex(list.count() - 1);
    emit list.activated(list.count() - 1);
    ASSERT_TRUE(preview.PrintButton().isEnabled());
    support::ScriptedDialogs dialogs;
    const std::string file = support::WorkPath("chart.pdf");
    dialogs.WillChooseFile(file);
    preview.PrintButton().click();
    EXPECT_EQ(platform::ReadWholeFile(file).substr(0, 5), "%PDF-");
}

} // namespace
} // namespace chart
