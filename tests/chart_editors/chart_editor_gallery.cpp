// The chart editor on a small chart of its own, for looking at its pages: the argument names the sub-page by its
// number (1 general ... 8 3D) and, after a comma, the tab of that page to bring forward.
#include "chart/editors/chart_editor.h"
#include "chart/series/line_series.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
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
    view.show();
    const QStringList wanted = QString(argc > 1 ? argv[1] : "2").split(',');
    chart::editors::ChartEditor editor;
    editor.SetChart(&view);
    editor.defaultTab = static_cast<chart::editors::ChartEditorTab>(wanted.value(0).toInt());
    editor.OnShow = [&wanted](chart::editors::ChartEditForm& form) {
        QTimer::singleShot(0, &form, [&form, &wanted] {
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
