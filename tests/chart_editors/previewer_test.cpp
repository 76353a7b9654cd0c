#include "chart/editors/chart_previewer.h"
#include "chart/series/line_series.h"
#include "platform/gui/recording_printer.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <gmock/gmock.h>

#include <memory>
#include <stdexcept>

namespace chart::editors {
namespace {

struct Previewer : ::testing::Test {
    gui::RecordingPrinter printer;
    gui::Printer* former = nullptr;
    std::unique_ptr<ChartWidget> widget = std::make_unique<ChartWidget>();
    LineSeries series;
    ChartPreviewer previewer;

    void SetUp() override
    {
        former = gui::SetCurrentPrinter(&printer);
        widget->resize(400, 250);
        widget->Chart().AddSeries(series);
        for (int i = 0; i < 20; ++i)
            series.AddXY(i, i % 5);
        previewer.SetChart(widget.get());
    }
    void TearDown() override
    {
        widget.reset();
        gui::SetCurrentPrinter(former);
    }
    /// Runs `inside` once the preview is up, then closes it.
    void WhenShown(std::function<void(ChartPreview&)> inside)
    {
        previewer.OnShow = [inside = std::move(inside)](ChartPreview& form) {
            QTimer::singleShot(0, &form, [&form, inside] {
                inside(form);
                form.reject();
            });
        };
    }
};

TEST_F(Previewer, WithoutAChartNothingOpens)
{
    ChartPreviewer empty;
    bool shown = false;
    empty.OnShow = [&](ChartPreview&) { shown = true; };
    empty.Execute();
    EXPECT_FALSE(shown);

    widget.reset();
    EXPECT_EQ(previewer.Chart(), nullptr);
    previewer.OnShow = [&](ChartPreview&) { shown = true; };
    previewer.Execute();
    EXPECT_FALSE(shown);
}

TEST_F(Previewer, TheViewersOptionsAndTheDefaults)
{
    struct Case {
        ChartPreviewOptions options;
        bool printer, setup, orientation, margins, detail, resize, move;
    };
    const ChartPreviewOptions viewer = cpoChangePrinter | cpoSetupPrinter | cpoResizeChart | cpoMoveChart |
                                       cpoChangeDetail | cpoChangePaperOrientation | cpoChangeMargins;
    const Case cases[] = {
        {viewer, true, true, true, true, true, true, true},
        {cpoResizeChart, false, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        previewer.options = c.options;
        previewer.title = "Print Preview";
        Chart& chart = widget->Chart();
        chart.printProportional = true;
        chart.cancelMouse = false;
        int closed = 0;
        previewer.OnClose = [&](ChartPreview&) { ++closed; };
        WhenShown([&](ChartPreview& form) {
            EXPECT_EQ(form.windowTitle(), "Print Preview");
            EXPECT_EQ(form.PrinterList().isEnabled(), c.printer);
            EXPECT_EQ(form.SetupButton().isEnabled(), c.setup);
            EXPECT_EQ(form.OrientationGroup().isEnabled(), c.orientation);
            EXPECT_EQ(form.MarginsGroup().isEnabled(), c.margins);
            EXPECT_EQ(form.DetailGroup().isEnabled(), c.detail);
            EXPECT_EQ(form.PreviewPanel().allowResize, c.resize);
            EXPECT_EQ(form.PreviewPanel().allowMove, c.move);
            EXPECT_FALSE(form.PreviewPanel().asBitmap);
            EXPECT_FALSE(PrintPanel);
            EXPECT_TRUE(form.PrintButton().isEnabled());
        });
        previewer.Execute();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(chart.printProportional) << "without cpoProportional";
        EXPECT_TRUE(chart.cancelMouse);
    }
}

TEST_F(Previewer, ThePrintSwitchComesBackAlsoAfterAFailure)
{
    previewer.options = DefaultChartPreviewOptions | cpoPrintPanel;
    bool during = false;
    WhenShown([&](ChartPreview&) { during = PrintPanel; });
    previewer.Execute();
    EXPECT_TRUE(during);
    EXPECT_FALSE(PrintPanel);

    widget->Chart().Gradient().SetVisible(false);
    previewer.OnShow = [](ChartPreview&) { throw std::runtime_error("no room"); };
    EXPECT_THROW(previewer.Execute(), std::runtime_error);
    EXPECT_FALSE(PrintPanel);
    EXPECT_TRUE(widget->Chart().cancelMouse);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Previewer, PrintsFromThePreview)
{
    WhenShown([](ChartPreview& form) { form.PrintButton().click(); });
    previewer.Execute();
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_TRUE(printer.jobs[0].finished);
    EXPECT_EQ(printer.jobs[0].settings.orientation, gui::PrinterOrientation::Landscape);
    EXPECT_FALSE(widget->Chart().printing);
}

TEST_F(Previewer, PrintsThePanelOnlyWhenAsked)
{
    widget->Chart().SetColor(clYellow);
    for (ChartPreviewOptions options : {DefaultChartPreviewOptions, DefaultChartPreviewOptions | cpoPrintPanel}) {
        previewer.options = options;
        WhenShown([](ChartPreview& form) { form.PrintButton().click(); });
        previewer.Execute();
    }
    ASSERT_EQ(printer.jobs.size(), 2u);
    const auto drawn = [](const gui::RecordedSheet& s) { return s.shapes.size() + std::size_t(s.lines); };
    EXPECT_LT(drawn(printer.jobs[0].sheets[0]), drawn(printer.jobs[1].sheets[0]));
    EXPECT_FALSE(PrintPanel);
}

} // namespace
} // namespace chart::editors
