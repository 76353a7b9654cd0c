#include "chart/editors/chart_previewer.h"

#include "platform/errors.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace chart::editors {

void ChartPreviewer::Prepare(ChartPreview& form, chart::Chart& chart) const
{
    if (!title.isEmpty())
        form.setWindowTitle(title);
    form.SetChart(&chart);
    form.setWindowState(windowState);
    form.PrinterList().setEnabled(options & cpoChangePrinter);
    form.allowSetup = options & cpoSetupPrinter;
    form.allowOrientation = options & cpoChangePaperOrientation;
    form.allowMargins = options & cpoChangeMargins;
    form.SetupButton().setEnabled(form.allowSetup);
    form.OrientationGroup().setEnabled(form.allowOrientation);
    form.MarginsGroup().setEnabled(form.allowMargins);
    if (!form.allowMargins)
        form.ResetButton().setEnabled(false);
    form.DetailGroup().setEnabled(options & cpoChangeDetail);
    PlotPreviewPanel& panel = form.PreviewPanel();
    panel.allowResize = options & cpoResizeChart;
    panel.allowMove = options & cpoMoveChart;
    // The option can only switch proportional printing off.
    if (chart.printProportional)
        chart.printProportional = options & cpoProportional;
    panel.paperColor = paperColor;
    panel.dragImage = options & cpoDragChart;
    panel.asBitmap = options & cpoAsBitmap;
}

void ChartPreviewer::Execute()
{
    if (!chart_)
        return;
    chart::Chart& chart = chart_->Chart();
    const bool formerPrintPanel = PrintPanel;
    platform::WithCleanUp(
        [&] {
            ChartPreview form;
            Prepare(form, chart);
            PrintPanel = options & cpoPrintPanel;
            if (OnShow)
                OnShow(form);
            platform::WithCleanUp([&] { form.exec(); },
                                  [&] {
                                      if (OnClose)
                                          OnClose(form);
                                  });
        },
        [&] {
            PrintPanel = formerPrintPanel;
            if (chart_) {
                chart_->Relayout();
                chart_->Chart().Invalidate();
                chart_->Chart().cancelMouse = true;
            }
        });
}

} // namespace chart::editors
