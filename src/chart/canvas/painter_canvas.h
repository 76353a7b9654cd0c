// The chart canvas on a QPainter: a window's buffer, a bitmap, a printer or a metafile.
#pragma once

#include "chart/canvas/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainter>

#include <memory>
#include <optional>

namespace chart {

/// A text laid out in one font: its glyph runs, placed on a line whose baseline lies `baseline` below its top.
struct TextGlyphs {
    QList<QGlyphRun> runs;
    qreal baseline = 0;
};

/// What is known of the texts of one font on one kind of device.
struct TextCache {
    QHash<QString, int> widths;
    QHash<QString, TextGlyphs> glyphs;
};

class PainterCanvas : public PlotCanvas {
public:
    explicit PainterCanvas(QPainter& painter);

    QPainter& Painter() { return painter_; }

protected:
    void DevicePolyline(const QPolygon& points) override;
    void DeviceLines(const QLine* lines, std::size_t count) override;
    void DeviceColumnSpans(const QLine* spans, std::size_t count) override;
    bool DeviceMergesColumns() const override;
    void DevicePolygon(const QPolygon& points) override;
    void DeviceFillRect(const QRect& rect) override;
    void DeviceEllipse(const QRect& box) override;
    void DeviceRoundRect(const QRect& box, int width, int height) override;
    void DeviceArc(const QRect& box, double startAngle, double spanAngle, bool pie) override;
    void DevicePixel(int x, int y, TColor color) override;
    void DeviceText(int anchorX, int anchorY, int dx, int dy, const QString& text, int angle) override;
    QSize DeviceTextSize(const QString& text) override;
    int DeviceTextAscent() override;
    void DeviceImage(const QRect& target, const QImage& image) override;
    void DeviceClip(const std::optional<QRegion>& clip) override;
    void DeviceOpacity(double opacity) override;

private:
    void UsePen();
    bool IsRaster() const;
    /// The image that thin opaque lines and spans may be written straight into, with directArea_ the part of it
    /// that may be written; none when the engine could paint otherwise.
    QImage* DirectImage();
    QRect directArea_;
    /// Writes a thin line of the pen straight into the image where it may: false where the engine draws it.
    bool WriteThinLine(const QLine& line);
    /// Combines a thin line of an inverting pen along a row or a column straight with the pixels of the image where
    /// it may: false where the engine draws it.
    bool WriteXorLine(const QLine& line);
    /// Writes the lines (a line of one point is that pixel) that have a known shape into `image`, and has the
    /// engine draw the others.
    void WriteLines(QImage& image, const QLine* lines, std::size_t count);
    void UseBrush();
    void UseFont();
    /// The metrics of the font in use on the painter's device, kept while both stay; `metricsHeight_` is the height
    /// that a text takes there.
    const QFontMetrics& Metrics();
    QColor Color(TColor color) const;

    QPainter& painter_;
    DevicePen pen_;
    bool penSet_ = false;
    QFont qfont_;
    DeviceFont fontKey_;
    bool fontSet_ = false;
    std::optional<QFontMetrics> metrics_;
    const QPaintDevice* metricsDevice_ = nullptr;
    qreal metricsRatio_ = 0;
    int metricsHeight_ = 0;
    /// Of the texts measured with metrics_ and drawn in its font, shared by the canvases of this thread that use
    /// the same font on the same kind of device: an axis measures its labels more than once a frame, draws the same
    /// labels frame after frame, and a canvas lasts a frame.
    std::shared_ptr<TextCache> texts_;
    /// The glyphs of a text of the font in use, laid out as the painter lays out a text that it draws; none for a
    /// text that the painter may draw otherwise.
    const TextGlyphs* GlyphsOf(const QString& text);
};

/// Measures texts with the screen's fonts and draws nothing: the canvas between frames.
class MeasuringCanvas : public PlotCanvas {
protected:
    void DevicePolyline(const QPolygon&) override {}
    void DeviceLines(const QLine*, std::size_t) override {}
    void DeviceColumnSpans(const QLine*, std::size_t) override {}
    void DevicePolygon(const QPolygon&) override {}
    void DeviceFillRect(const QRect&) override {}
    void DeviceEllipse(const QRect&) override {}
    void DeviceRoundRect(const QRect&, int, int) override {}
    void DeviceArc(const QRect&, double, double, bool) override {}
    void DevicePixel(int, int, TColor) override {}
    void DeviceText(int, int, int, int, const QString&, int) override {}
    QSize DeviceTextSize(const QString& text) override;
    int DeviceTextAscent() override;
    void DeviceImage(const QRect&, const QImage&) override {}
    void DeviceClip(const std::optional<QRegion>&) override {}
    void DeviceOpacity(double) override {}
};

/// The Qt font of a chart font's settings.
QFont QtFont(const DeviceFont& font);

} // namespace chart
