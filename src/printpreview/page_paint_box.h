// The drawing surface inside the preview's scrolling area: it paints the sheet and turns the mouse into zooming and
// panning. A click zooms in, Shift+click zooms out, Ctrl+drag zooms to a rectangle, and the right button pans.
#pragma once

#include <QPoint>
#include <QWidget>

class QRubberBand;

namespace printpreview {

class DocPreview;

class PagePaintBox : public QWidget {
    Q_OBJECT

public:
    enum class Mode { None, Pan, ZoomIn, ZoomOut, DragZoom };

    explicit PagePaintBox(DocPreview& preview);

    Mode GetMode() const { return mode_; }
    /// Chooses the mode from the buttons and keys held, and shows its cursor.
    void UpdateCursor(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FinishDragZoom();

    DocPreview& preview_;
    Mode mode_ = Mode::None;
    bool inside_ = false;
    bool rightDown_ = false;
    bool dragged_ = false;
    QPoint down_;
    QPoint start_;
    QPoint last_;
    QRubberBand* band_;
};

} // namespace printpreview
