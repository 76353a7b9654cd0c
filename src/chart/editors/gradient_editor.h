// The gradient editor: visibility, direction and the start, middle and end colours of a gradient. Changes reach the
// gradient at once; Cancel, Escape and the close box put it back.
#pragma once

#include "chart/plot_button.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QPushButton;

namespace chart::editors {

class PlotGradientEditor : public QDialog {
    Q_OBJECT

public:
    /// A reduced editor leaves visibility, the end colour and swapping to its host.
    PlotGradientEditor(QWidget* parent, PlotGradient& gradient, bool reduced = false);

    /// Points the editor at another gradient and fills the controls from it.
    void RefreshControls(PlotGradient& gradient);
    PlotGradient& Gradient() const { return *gradient_; }

    QCheckBox& VisibleBox() { return *visible_; }
    QComboBox& DirectionList() { return *direction_; }
    ButtonColor& StartButton() { return *start_; }
    ButtonColor& MiddleButton() { return *middle_; }
    ButtonColor& EndButton() { return *end_; }
    QPushButton& SwapButton() { return *swap_; }
    QCheckBox& NoMiddleBox() { return *noMiddle_; }
    QDialogButtonBox& Buttons() { return *buttons_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Enable();
    void ShowControls(bool visible);

    PlotGradient* gradient_;
    PlotGradient backup_{{}};
    bool reduced_;
    bool loading_ = false;
    bool shown_ = false;
    QCheckBox* visible_;
    QComboBox* direction_;
    ButtonColor* start_;
    ButtonColor* middle_;
    ButtonColor* end_;
    QPushButton* swap_;
    QCheckBox* noMiddle_;
    QDialogButtonBox* buttons_;
};

bool EditGradient(QWidget* owner, PlotGradient& gradient, bool reduced = false);

} // namespace chart::editors
