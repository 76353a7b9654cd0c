// The font dialog for chart fonts, and the font page that editors embed: colour, font, spacing, shadow and outline.
#pragma once

#include "chart/editors/pen_dialog.h"

#include <QFont>
#include <QWidget>

class QSpinBox;
class QPushButton;

namespace chart::editors {

/// The Qt font of a chart font, and back; the colour and the chart's own extras stay with the chart font.
QFont ToQFont(const PlotFont& font);
void AssignQFont(PlotFont& font, const QFont& qfont);

/// The system's font dialog on `font`; true and the font changed when confirmed.
bool EditFont(QWidget* owner, PlotFont& font);

class PlotFontEditor : public QWidget {
    Q_OBJECT

public:
    explicit PlotFontEditor(QWidget* parent = nullptr);

    void RefreshControls(PlotFont* font);
    PlotFont* Font() const { return font_; }

    ButtonColor& ColorButton() { return *color_; }
    QPushButton& FontButton() { return *fontButton_; }
    QSpinBox& InterCharEdit() { return *interChar_; }
    QSpinBox& ShadowHorizEdit() { return *shadowHoriz_; }
    QSpinBox& ShadowVertEdit() { return *shadowVert_; }
    ButtonColor& ShadowColorButton() { return *shadowColor_; }
    ButtonPen& OutlineButton() { return *outline_; }

private:
    PlotFont* font_ = nullptr;
    bool loading_ = false;
    ButtonColor* color_;
    QPushButton* fontButton_;
    QSpinBox* interChar_;
    QSpinBox* shadowHoriz_;
    QSpinBox* shadowVert_;
    ButtonColor* shadowColor_;
    ButtonPen* outline_;
};

} // namespace chart::editors
