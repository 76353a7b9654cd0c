// The brush dialog ("Pattern Color Editor"): a style, one of twelve small patterns, or a picture of the user's.
// Changes reach the brush at once; Cancel, Escape and the close box put it back.
#pragma once

#include "chart/plot_button.h"

#include <QDialog>
#include <QImage>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace chart::editors {

inline constexpr int BrushPatternCount = 12;
/// Pattern `number` (1 to 12: fills of 80 to 10 percent, zig zag, then small vertical, horizontal, diagonal, back
/// diagonal, cross and diagonal cross lines) as 8 x 8 black dots whose white is transparent.
QImage BrushPattern(int number);

class BrushDialog : public QDialog {
    Q_OBJECT

public:
    BrushDialog(QWidget* parent, ChartBrush& brush);

    QListWidget& StyleList() { return *list_; }
    ButtonColor& ColorButton() { return *color_; }
    QPushButton& ImageButton() { return *imageButton_; }
    QLabel& ImagePreview() { return *preview_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ItemChosen(int row);
    void ImageClicked();
    void RefreshImage();

    ChartBrush& brush_;
    ChartBrush backup_;
    QListWidget* list_;
    ButtonColor* color_;
    QGroupBox* imageGroup_;
    QLabel* preview_;
    QPushButton* imageButton_;
    bool shown_ = false;
};

bool EditChartBrush(QWidget* owner, ChartBrush& brush);

} // namespace chart::editors
