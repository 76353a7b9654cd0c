// The panel page of the chart editor: the chart's colour, border, back image and gradient.
#pragma once

#include "chart/editors/gradient_editor.h"
#include "chart/editors/page_bindings.h"
#include "chart/panel/chart.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace chart::editors {

class FormPlotPanel : public QWidget {
    Q_OBJECT

public:
    FormPlotPanel(QWidget* parent, Chart& chart);

    QTabWidget& Pages() { return *pages_; }
    QPushButton& ImageButton() { return *image_; }
    QGroupBox& ImageStyleGroup() { return *imageStyle_; }
    QCheckBox& InsideBox() { return *inside_; }
    QCheckBox& TransparentBox() { return *transparent_; }
    PlotGradientEditor& GradientEditor() { return *gradient_; }
    PageBindings& Bindings() { return bindings_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Chart& chart_;
    PageBindings bindings_;
    QTabWidget* pages_;
    QPushButton* image_;
    QGroupBox* imageStyle_;
    QCheckBox* inside_;
    QCheckBox* transparent_;
    PlotGradientEditor* gradient_;
};

} // namespace chart::editors
