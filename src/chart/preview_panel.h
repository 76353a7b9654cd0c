// A sheet of paper in the shape of the printer's page with one or more charts on it at their print margins. The
// user drags the chart to move it or its edges to resize it, which changes the first chart's print margins.
#pragma once

#include "chart/panel/chart.h"
#include "platform/gui/printer.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

namespace chart {

enum class PreviewOrientation { ppoDefault, ppoPortrait, ppoLandscape };

/// The part of the chart image under the mouse: 0 none, 1 left, 2 top, 3 right, 4 bottom, 5 the whole image,
/// 6 top left, 7 top right, 8 bottom left, 9 bottom right.
enum DragPart { dpNone, dpLeft, dpTop, dpRight, dpBottom, dpMove, dpTopLeft, dpTopRight, dpBottomLeft, dpBottomRight };

/// The paper in a client area: four fifths of the limiting side, centred.
Rect PaperRect(int clientWidth, int clientHeight, int paperWidth, int paperHeight);
/// Margins are percentages of the paper's width (left, right) and height (top, bottom).
Rect ImageRect(const Rect& paper, const Rect& margins);
/// Within 4 pixels of an edge counts as the edge; resizing and moving are asked for separately.
DragPart DragPartAt(const Rect& image, int x, int y, bool allowMove, bool allowResize);
/// The image rectangle after dragging `part` to (x, y); unchanged where the move would leave the paper or turn the
/// image inside out. `pressed` and `atPress` are where a move began.
Rect DragImageRect(DragPart part, const Rect& image, const Rect& paper, int x, int y, QPoint pressed,
                   const Rect& atPress);
/// The margins, in percent of the paper, that place the image where it is.
Rect MarginsOf(const Rect& image, const Rect& paper);

class PlotPreviewPanel : public QWidget {
    Q_OBJECT

public:
    explicit PlotPreviewPanel(QWidget* parent = nullptr);
    ~PlotPreviewPanel() override;

    bool allowResize = true;
    bool allowMove = true;
    /// Draw and print the chart as a bitmap at its print resolution instead of as vectors.
    bool asBitmap = false;
    /// Redraw the whole image while dragging, not only the margin lines.
    bool dragImage = false;
    bool showImage = true;
    TColor paperColor = clWhite;
    TColor shadowColor = clGray;
    int shadowSize = 4;
    /// The print job's title; empty uses "Chart".
    QString title;
    /// The margin lines are shown.
    bool showMargins = true;

    PreviewOrientation Orientation() const { return orientation_; }
    void SetOrientation(PreviewOrientation value);
    /// The page that the preview shows and prints on: the current printer unless one is set.
    gui::Printer& Printer() const;
    void SetPrinter(gui::Printer* printer) { printer_ = printer; }
    /// When false the paper takes the screen's shape and nothing prints.
    std::function<bool()> HasPrinter;

    /// The first chart shown; null takes the first away.
    void SetPanel(chart::Chart* chart);
    chart::Chart* Panel() const { return panels_.empty() ? nullptr : panels_.front(); }
    /// Further charts on the same sheet.
    void AddPanel(chart::Chart& chart);
    void RemovePanel(chart::Chart& chart);
    const std::vector<chart::Chart*>& Panels() const { return panels_; }

    /// The paper's size in its own pixels: the printable area of the printer's page, or the screen.
    QSize PaperSize() const;
    Rect Paper() const { return paper_; }
    Rect Image() const { return image_; }
    /// Works out the paper and image rectangles for the current size and margins.
    void Relayout();
    /// A chart that prints proportionally works out its margins for the printer's page.
    void RecalcProportional(chart::Chart& chart);

    /// Prints every chart on one sheet.
    void Print();
    /// Prints the pages `from` to `to` of the first chart, a sheet each, and shows its former page again.
    void PrintPages(int from, int to);

    /// After a drag changed the first chart's margins; the flag says that proportional printing is now off.
    std::function<void(bool disableProportional, const Rect& margins)> OnChangeMargins;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool PrinterReady() const;
    void ApplyOrientation();
    QPixmap RenderChart(chart::Chart& chart, const Rect& rect);
    /// The screen pixels that an image rectangle covers, wholly or in part.
    QRect DevicePixels(const Rect& rect) const;
    void DrawChartImage(QPainter& painter, const Rect& rect, const QPixmap& picture) const;
    void PrintOn(gui::Printer& printer, const std::function<void(QPainter&, const gui::PrinterMetrics&)>& sheets);
    void PrintChart(chart::Chart& chart, QPainter& painter, const gui::PrinterMetrics& metrics);
    void SetCursorFor(int x, int y);

    std::vector<chart::Chart*> panels_;
    gui::Printer* printer_ = nullptr;
    PreviewOrientation orientation_ = PreviewOrientation::ppoDefault;
    Rect paper_;
    Rect image_;
    DragPart dragging_ = dpNone;
    QPoint pressed_;
    Rect atPress_;
    QPixmap cache_;
};

} // namespace chart
