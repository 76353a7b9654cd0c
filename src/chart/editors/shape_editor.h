// The editor of a framed shape (titles, legend, walls): its format, text, gradient and shadow, as four pages that a
// host can take into its own page control. It edits the shape in place.
#pragma once

#include "chart/editors/font_editor.h"
#include "chart/editors/gradient_editor.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;

namespace chart::editors {

class FormPlotShape : public QWidget {
    Q_OBJECT

public:
    explicit FormPlotShape(QWidget* parent = nullptr);

    void RefreshControls(PlotCustomShape& shape);
    PlotCustomShape* Shape() const { return shape_; }

    QTabWidget& Pages() { return *pages_; }
    ButtonColor& ColorButton() { return *color_; }
    ButtonPen& FrameButton() { return *frame_; }
    QPushButton& PatternButton() { return *pattern_; }
    QCheckBox& RoundFrameBox() { return *round_; }
    QCheckBox& TransparentBox() { return *transparent_; }
    QComboBox& BevelList() { return *bevel_; }
    QSpinBox& BevelWidthEdit() { return *bevelWidth_; }
    PlotFontEditor& FontEditor() { return *font_; }
    PlotGradientEditor& GradientEditor() { return *gradient_; }
    ButtonColor& ShadowColorButton() { return *shadowColor_; }
    QSpinBox& ShadowSizeEdit() { return *shadowSize_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    PlotCustomShape* shape_ = nullptr;
    PlotGradient placeholder_{{}};
    bool loading_ = false;
    QTabWidget* pages_;
    ButtonColor* color_;
    ButtonPen* frame_;
    QPushButton* pattern_;
    QCheckBox* round_;
    QCheckBox* transparent_;
    QComboBox* bevel_;
    QSpinBox* bevelWidth_;
    PlotFontEditor* font_;
    PlotGradientEditor* gradient_;
    ButtonColor* shadowColor_;
    QSpinBox* shadowSize_;
};

/// A font page inside `sheet`, with no font yet.
PlotFontEditor* EmbedFontEditor(QWidget& sheet);
/// A shape editor whose four pages become pages of `pages`, in their order.
FormPlotShape* EmbedShapeEditor(QTabWidget& pages, PlotCustomShape& shape);

} // namespace chart::editors
