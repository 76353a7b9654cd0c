// The window that shows a chart: it draws the chart into a buffered image once per change, puts the image on the
// screen for every paint, and lays the zoom rectangle over it, so that dragging redraws no series.
#pragma once

#include "chart/panel/chart.h"

#include <QImage>
#include <QWidget>

namespace chart {

class ChartWidget : public QWidget {
    Q_OBJECT

public:
    explicit ChartWidget(QWidget* parent = nullptr);
    ~ChartWidget() override;

    chart::Chart& Chart() { return chart_; }
    /// True when the buffer holds the current picture.
    bool IsClean() const { return !dirty_; }
    /// How many times the chart was drawn into the buffer.
    int FramesDrawn() const { return frames_; }
    /// The buffer as the screen shows it, zoom rectangle aside.
    const QImage& Buffer() const { return buffer_; }
    /// Gives the chart back its screen layout after it drew elsewhere.
    void Relayout();
    /// The context menu's request, on the release of the right button when it scrolled nothing.
    std::function<void(QPoint)> OnContextMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Render();
    /// Whether the zoom rectangle may be drawn into the buffer for a paint through `screen`.
    bool ZoomGoesInBuffer(const QPainter& screen) const;

    chart::Chart chart_;
    QImage buffer_;
    bool dirty_ = true;
    int frames_ = 0;
    bool scrolledSincePress_ = false;
    /// One notch of a wheel, in eighths of a degree.
    static constexpr int WheelNotch = 120;
    /// What the wheel turned since the last whole notch.
    int wheelRest_ = 0;
    QPoint pressAt_;
};

} // namespace chart
