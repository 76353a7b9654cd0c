// The pen dialog ("Border Editor") that every chart editor uses for lines and frames, and the button that shows a
// pen and opens the dialog on it. Changes reach the pen at once; Cancel, Escape and the close box put it back.
#pragma once

#include "chart/plot_button.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace chart::editors {

/// The colour that a style sample is drawn in over `background`: the pen's own, unless it would not show.
QColor SampleColor(const QColor& pen, const QColor& background);

class PenDialog : public QDialog {
    Q_OBJECT

public:
    PenDialog(QWidget* parent, ChartPen& pen);

    QCheckBox& VisibleBox() { return *visible_; }
    QComboBox& StyleList() { return *style_; }
    QSpinBox& WidthEdit() { return *width_; }
    ButtonColor& ColorButton() { return *color_; }
    QComboBox& EndStyleList() { return *endStyle_; }

    /// Cancel: the pen as it was when the dialog was shown.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StyleChosen(int index);
    void EnableWidth(bool enabled);

    ChartPen& pen_;
    ChartPen backup_;
    QCheckBox* visible_;
    QComboBox* style_;
    QSpinBox* width_;
    ButtonColor* color_;
    QComboBox* endStyle_;
    bool shown_ = false;
};

/// True when the dialog was closed with OK.
bool EditChartPen(QWidget* owner, ChartPen& pen);

/// A button with a sample of its pen, which opens the pen dialog.
class ButtonPen : public PlotButton {
    Q_OBJECT

public:
    using PlotButton::PlotButton;

    void LinkPen(ChartPen* pen);
    ChartPen* Pen() const { return pen_; }

protected:
    void DrawSymbol(QPainter& painter) override;
    void Clicked() override;

private:
    ChartPen* pen_ = nullptr;
};

} // namespace chart::editors
