#include "chart/editors/chart_editor.h"

#include "platform/errors.h"

namespace chart::editors {

void ChartEditor::Execute()
{
    if (!chart_)
        return;
    QPointer<ChartWidget> view = chart_;
    chart::Chart& chart = view->Chart();
    ChartEditForm form;
    form.setWindowTitle(title);
    form.SetChart(view);
    form.SetOptions(options);
    form.defaultTab = defaultTab;
    form.hiddenTabs = hideTabs;
    platform::WithCleanUp(
        [&] {
            if (OnShow)
                OnShow(form);
            const bool formerRepaint = chart.autoRepaint;
            if (!autoRepaint)
                chart.autoRepaint = false;
            // Whatever happens while the editor is open, the chart paints again afterwards.
            platform::WithCleanUp([&] { form.exec(); },
                                  [&] {
                                      if (!autoRepaint && view) {
                                          chart.autoRepaint = formerRepaint;
                                          chart.Invalidate();
                                      }
                                  });
        },
        [&] {
            if (OnClose)
                OnClose(form);
        });
    if (view)
        chart.cancelMouse = true;
}

} // namespace chart::editors
