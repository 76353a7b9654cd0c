#include "chart/canvas/painter_canvas.h"

#include <QFontMetrics>

#include <QPaintEngine>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace chart {

namespace {

Qt::PenStyle QtPenStyle(const DevicePen& pen)
{
    switch (pen.style) {
    case PenStyle::psDash: return Qt::DashLine;
    case PenStyle::psDot: return Qt::DotLine;
    case PenStyle::psDashDot: return Qt::DashDotLine;
    case PenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case PenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(BrushStyle style)
{
    switch (style) {
    case BrushStyle::bsClear: return Qt::NoBrush;
    case BrushStyle::bsHorizontal: return Qt::HorPattern;
    case BrushStyle::bsVertical: return Qt::VerPattern;
    case BrushStyle::bsFDiagonal: return Qt::BDiagPattern;
    case BrushStyle::bsBDiagonal: return Qt::FDiagPattern;
    case BrushStyle::bsCross: return Qt::CrossPattern;
    case BrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// A tab in a title (a column's name may hold one) has no columns to line up with. Qt would take it to a tab stop
// that is a fixed distance of the device, on a printer many times the whole text on the screen, and a legend that
// wide would not fit: a tab is drawn and measured as a blank alike on every device.
QString Shown(const QString& text)
{
    if (!text.contains(QChar('\t')))
        return text;
    QString shown = text;
    shown.replace(QChar('\t'), QChar(' '));
    return shown;
}

bool SameFont(const DeviceFont& a, const DeviceFont& b)
{
    return a.name == b.name && a.size == b.size && a.style == b.style && a.interChar == b.interChar;
}

} // namespace

QFont QtFont(const DeviceFont& font)
{
    QFont result(QString::fromStdString(font.name));
    result.setPixelSize(font.PixelHeight());
    result.setBold(font.style & fsBold);
    result.setItalic(font.style & fsItalic);
    result.setUnderline(font.style & fsUnderline);
    result.setStrikeOut(font.style & fsStrikeOut);
    if (font.interChar != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, font.interChar);
    result.setHintingPreference(QFont::PreferFullHinting);
    return result;
}

QSize MeasuringCanvas::DeviceTextSize(const QString& text)
{
    const QFontMetrics metrics(QtFont(Font()));
    return {metrics.horizontalAdvance(Shown(text)), metrics.height()};
}

int MeasuringCanvas::DeviceTextAscent()
{
    return QFontMetrics(QtFont(Font())).ascent();
}

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

QColor PainterCanvas::Color(TColor color) const
{
    if (color == clAutoColor)
        color = clBlack;
    return gui::ToQColor(gui::ColorToRgb(color));
}

namespace {

/// The Qt pen of a chart pen.
QPen QtPen(const DevicePen& pen, const QColor& color)
{
    QPen q(color);
    const int width = std::max(1, pen.width);
    q.setWidth(width);
    q.setStyle(QtPenStyle(pen));
    if (pen.smallDots) {
        q.setWidth(1);
        q.setDashPattern({1, 1});
    }
    q.setCapStyle(width <= 1                              ? Qt::FlatCap
                  : pen.endStyle == PenEndStyle::esSquare ? Qt::SquareCap
                  : pen.endStyle == PenEndStyle::esFlat   ? Qt::FlatCap
                                                          : Qt::RoundCap);
    q.setJoinStyle(width <= 1 ? Qt::MiterJoin : Qt::RoundJoin);
    return q;
}

} // namespace

void PainterCanvas::UsePen()
{
    const DevicePen& pen = Pen();
    if (penSet_ && pen == pen_)
        return;
    pen_ = pen;
    penSet_ = true;
    painter_.setPen(QtPen(pen, Color(pen.color)));
    if (IsRaster())
        painter_.setCompositionMode(pen.mode == PenMode::pmNotXor ? QPainter::RasterOp_NotSourceXorDestination
                                    : pen.mode == PenMode::pmXor  ? QPainter::RasterOp_SourceXorDestination
                                                                  : QPainter::CompositionMode_SourceOver);
}

void PainterCanvas::UseBrush()
{
    const DeviceBrush& brush = Brush();
    if (!brush.image.isNull()) {
        painter_.setBrush(QBrush(brush.image));
        return;
    }
    painter_.setBrush(QBrush(Color(brush.color), QtBrushStyle(brush.style)));
    if (brush.style != BrushStyle::bsSolid && brush.style != BrushStyle::bsClear) {
        painter_.setBackgroundMode(BackMode() == BackMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
        painter_.setBackground(Color(BackColor()));
    }
}

void PainterCanvas::UseFont()
{
    const DeviceFont& font = Font();
    if (!fontSet_ || !SameFont(font, fontKey_)) {
        fontKey_ = font;
        fontSet_ = true;
        qfont_ = QtFont(font);
        metrics_.reset();
    }
    painter_.setFont(qfont_);
}

namespace {

/// The widths of texts in `font` on devices of the resolution and pixel ratio of `device`: the last few fonts.
std::shared_ptr<TextCache> TextsOf(const QFont& font, const QPaintDevice* device, qreal ratio)
{
    struct Widths {
        QFont font;
        int dpiX, dpiY;
        qreal ratio;
        std::shared_ptr<TextCache> texts;
    };
    thread_local std::vector<Widths> fonts;
    const int dpiX = device ? device->logicalDpiX() : 0, dpiY = device ? device->logicalDpiY() : 0;
    for (const Widths& known : fonts) {
        if (known.dpiX == dpiX && known.dpiY == dpiY && known.ratio == ratio && known.font == font)
            return known.texts;
    }
    if (fonts.size() >= 16)
        fonts.erase(fonts.begin());
    fonts.push_back({font, dpiX, dpiY, ratio, std::make_shared<TextCache>()});
    return fonts.back().texts;
}

} // namespace

const QFontMetrics& PainterCanvas::Metrics()
{
    UseFont();
    const QPaintDevice* device = painter_.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1;
    if (!metrics_ || device != metricsDevice_ || ratio != metricsRatio_) {
        metrics_.emplace(qfont_, device);
        texts_ = TextsOf(qfont_, device, ratio);
        metricsDevice_ = device;
        metricsRatio_ = ratio;
        // Above one device pixel to a unit the rounded height can fall short of the glyphs: an underscore then
        // reaches into the line below, where the next row or a frame covers it. There the height is rounded up.
        const int height =
            ratio > 1 ? static_cast<int>(std::ceil(QFontMetricsF(qfont_, device).height())) : metrics_->height();
        metricsHeight_ = std::max(height, metrics_->height());
    }
    return *metrics_;
}

void PainterCanvas::DevicePolyline(const QPolygon& points)
{
    UsePen();
    if (points.size() != 2) {
        painter_.drawPolyline(points);
        return;
    }
    const QLine line(points[0], points[1]);
    if (!WriteThinLine(line) && !WriteXorLine(line))
        painter_.drawLine(line);
}

namespace {

/// The pixels that the raster engine lights for a thin line of a pen from (0, 0) to (dx, dy), as runs along rows
/// (a line wider than high) or columns: asked of the engine itself once a shape, so that writing them lights what it
/// would, a dash pattern's gaps too.
struct LineShape {
    struct Run {
        int x, y, length;
    };
    std::vector<Run> runs;
    bool rows = false;
};

LineShape MeasureShape(const QPen& pen, int dx, int dy)
{
    const int width = std::abs(dx) + 5, height = std::abs(dy) + 5;
    QImage scratch(width, height, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    const QPoint from(dx < 0 ? width - 3 : 2, dy < 0 ? height - 3 : 2);
    {
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(pen);
        painter.drawLine(from, from + QPoint(dx, dy));
    }
    LineShape shape;
    shape.rows = width > height;
    const auto lit = [&](int x, int y) { return scratch.pixel(x, y) != 0xFFFFFFFF; };
    const int across = shape.rows ? height : width, along = shape.rows ? width : height;
    for (int i = 0; i < across; ++i) {
        const auto at = [&](int j) { return shape.rows ? lit(j, i) : lit(i, j); };
        for (int j = 0; j < along; ++j) {
            if (!at(j))
                continue;
            int last = j;
            while (last + 1 < along && at(last + 1))
                ++last;
            if (shape.rows)
                shape.runs.push_back({j - from.x(), i - from.y(), last - j + 1});
            else
                shape.runs.push_back({i - from.x(), j - from.y(), last - j + 1});
            j = last;
        }
    }
    return shape;
}

/// The shape of a thin line of `pen` from (0, 0) to (dx, dy) for the lines that charts draw most: steep solid lines
/// of a line series, and the straight lines of grids, ticks and frames in any style. Null for others.
const LineShape* ShapeOf(const DevicePen& pen, int dx, int dy)
{
    constexpr int Reach = 2048;
    if (dx < -Reach || dx > Reach || dy < -Reach || dy > Reach)
        return nullptr;
    const bool solid = pen.style == PenStyle::psSolid && !pen.smallDots;
    if (solid && dx >= -1 && dx <= 1) {
        struct Known {
            LineShape shape;
            bool known = false;
        };
        thread_local std::vector<Known> steep(3 * (2 * Reach + 1));
        Known& known = steep[static_cast<std::size_t>((dx + 1) * (2 * Reach + 1) + dy + Reach)];
        if (!known.known) {
            known.shape = MeasureShape(QtPen(pen, Qt::black), dx, dy);
            known.known = true;
        }
        return &known.shape;
    }
    if (dx != 0 && dy != 0)
        return nullptr;
    thread_local std::unordered_map<std::uint64_t, LineShape> straight;
    const std::uint64_t style = pen.smallDots ? 7 : static_cast<std::uint64_t>(pen.style);
    const std::uint64_t key =
        style << 32 | static_cast<std::uint64_t>(dx + Reach) << 16 | static_cast<std::uint64_t>(dy + Reach);
    auto shape = straight.find(key);
    if (shape == straight.end()) {
        if (straight.size() >= 4096)
            straight.clear();
        shape = straight.emplace(key, MeasureShape(QtPen(pen, Qt::black), dx, dy)).first;
    }
    return &shape->second;
}

/// The pixels that the engine combines with a thin solid line of an inverting pen along a row or a column, under a
/// whole scale of device pixels to a unit: a rectangle reaching from the scaled ends of the line by fixed steps, each
/// of its pixels combined with the same bits. The engine hands the pixels of every longer line of a raster operation
/// to its threads, a wait that costs far more than the pixels: so the line is asked of the engine once, at two
/// lengths, and written from then on.
struct XorShape {
    bool rectangle = false;           ///< Whether the engine lit such a rectangle; else it draws the line itself.
    int alongFrom = 0, alongTo = 0;   ///< From the scaled lower end and to the scaled upper end, along the line.
    int acrossFrom = 0, acrossTo = 0; ///< From and to the scaled line, across it.
    std::uint32_t bits = 0;           ///< What each pixel is combined with, alpha byte and all.
};

XorShape MeasureXorShape(const QPen& pen, QPainter::CompositionMode mode, int scale, bool vertical, bool reversed)
{
    XorShape shape;
    bool first = true;
    for (const int length : {3, 6}) {
        const int along = length + 6, across = 6;
        const QSize size = vertical ? QSize(across, along) : QSize(along, across);
        const QPoint low(3, 3), high = low + (vertical ? QPoint(0, length) : QPoint(length, 0));
        // Two backgrounds: the same bits combined with both show that a pixel is only combined with them.
        const std::uint32_t backgrounds[] = {0xFFFFFFFF, 0xFF000000};
        for (const std::uint32_t background : backgrounds) {
            QImage scratch(size * scale, QImage::Format_RGB32);
            scratch.setDevicePixelRatio(scale);
            for (int y = 0; y < scratch.height(); ++y)
                std::fill_n(reinterpret_cast<std::uint32_t*>(scratch.scanLine(y)), scratch.width(), background);
            {
                QPainter painter(&scratch);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(pen);
                painter.setCompositionMode(mode);
                painter.drawLine(reversed ? high : low, reversed ? low : high);
            }
            QRect lit;
            for (int y = 0; y < scratch.height(); ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(y));
                for (int x = 0; x < scratch.width(); ++x)
                    if (row[x] != background)
                        lit |= QRect(x, y, 1, 1);
            }
            if (lit.isEmpty())
                return {};
            const std::uint32_t bits =
                reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(lit.top()))[lit.left()] ^ background;
            for (int y = lit.top(); y <= lit.bottom(); ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(y));
                for (int x = lit.left(); x <= lit.right(); ++x)
                    if ((row[x] ^ background) != bits)
                        return {};
            }
            const QPoint from = low * scale, to = high * scale;
            const XorShape found{.rectangle = true,
                                 .alongFrom = vertical ? lit.top() - from.y() : lit.left() - from.x(),
                                 .alongTo = vertical ? lit.bottom() - to.y() : lit.right() - to.x(),
                                 .acrossFrom = vertical ? lit.left() - from.x() : lit.top() - from.y(),
                                 .acrossTo = vertical ? lit.right() - from.x() : lit.bottom() - from.y(),
                                 .bits = bits};
            if (first) {
                shape = found;
                first = false;
            } else if (found.alongFrom != shape.alongFrom || found.alongTo != shape.alongTo ||
                       found.acrossFrom != shape.acrossFrom || found.acrossTo != shape.acrossTo ||
                       found.bits != shape.bits) {
                return {};
            }
        }
    }
    return shape;
}

/// The shape of a thin solid line of an inverting pen along a row or a column, the last few asked for.
const XorShape& XorShapeOf(const QPen& pen, QPainter::CompositionMode mode, int scale, bool vertical, bool reversed)
{
    struct Known {
        QRgb color;
        QPainter::CompositionMode mode;
        int scale;
        bool vertical, reversed;
        XorShape shape;
    };
    thread_local std::vector<Known> known;
    const QRgb color = pen.color().rgba();
    for (const Known& k : known)
        if (k.color == color && k.mode == mode && k.scale == scale && k.vertical == vertical && k.reversed == reversed)
            return k.shape;
    if (known.size() >= 32)
        known.erase(known.begin());
    known.push_back({color, mode, scale, vertical, reversed, MeasureXorShape(pen, mode, scale, vertical, reversed)});
    return known.back().shape;
}

} // namespace

QImage* PainterCanvas::DirectImage()
{
    // Pixels written straight into an image of 32-bit pixels are what the engine would write only while it paints
    // there opaquely, unscaled, unblended, and clipped to a rectangle at most.
    QPaintDevice* device = painter_.device();
    if (!device || device->devType() != QInternal::Image || !DeviceMergesColumns() ||
        !painter_.deviceTransform().isIdentity() || painter_.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    directArea_ = image->rect();
    if (painter_.hasClipping()) {
        const QRegion clip = painter_.clipRegion();
        if (clip.rectCount() > 1)
            return nullptr;
        directArea_ &= clip.boundingRect();
    }
    return image;
}

bool PainterCanvas::WriteThinLine(const QLine& line)
{
    const DevicePen& pen = Pen();
    if (pen.width > 1 || pen.mode != PenMode::pmCopy || pen.IsClear())
        return false;
    const int dx = line.dx(), dy = line.dy();
    if (dx != 0 && dy != 0 && (dx < -1 || dx > 1 || pen.style != PenStyle::psSolid || pen.smallDots))
        return false;
    UsePen();
    QImage* image = DirectImage();
    if (!image)
        return false;
    WriteLines(*image, &line, 1);
    return true;
}

bool PainterCanvas::WriteXorLine(const QLine& line)
{
    const DevicePen& pen = Pen();
    if (pen.mode == PenMode::pmCopy || pen.width > 1 || pen.style != PenStyle::psSolid || pen.smallDots ||
        (line.dx() != 0) == (line.dy() != 0))
        return false;
    UsePen();
    // An image of 32-bit pixels without alpha, a whole number of its pixels to a unit, clipped to a rectangle at most.
    QPaintDevice* device = painter_.device();
    if (!device || device->devType() != QInternal::Image || !IsRaster() ||
        painter_.testRenderHint(QPainter::Antialiasing) || painter_.opacity() != 1)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QTransform transform = painter_.deviceTransform();
    const int scale = static_cast<int>(transform.m11());
    // At three pixels a unit and more the engine lights a line along the image's edge otherwise than elsewhere.
    if (image->format() != QImage::Format_RGB32 || transform.type() > QTransform::TxScale || scale < 1 || scale > 2 ||
        transform.m11() != scale || transform.m22() != scale || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()))
        return false;
    QRect area = image->rect();
    if (painter_.hasClipping()) {
        const QRegion clip = painter_.deviceTransform().map(painter_.clipRegion());
        if (clip.rectCount() > 1)
            return false;
        area &= clip.boundingRect();
    }
    const bool vertical = line.dx() == 0;
    const bool reversed = vertical ? line.dy() < 0 : line.dx() < 0;
    const XorShape& shape = XorShapeOf(painter_.pen(), painter_.compositionMode(), scale, vertical, reversed);
    if (!shape.rectangle)
        return false;
    const QPoint shift(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    const QPoint low = QPoint(std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2())) * scale + shift;
    const QPoint high = QPoint(std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2())) * scale + shift;
    const QRect lit = vertical ? QRect(QPoint(low.x() + shape.acrossFrom, low.y() + shape.alongFrom),
                                       QPoint(low.x() + shape.acrossTo, high.y() + shape.alongTo))
                               : QRect(QPoint(low.x() + shape.alongFrom, low.y() + shape.acrossFrom),
                                       QPoint(high.x() + shape.alongTo, low.y() + shape.acrossTo));
    const QRect written = lit & area;
    // The engine paints into the very pixels of the image: they are combined where it would combine them.
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    for (int y = written.top(); y <= written.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        for (int x = written.left(); x <= written.right(); ++x)
            row[x] ^= shape.bits;
    }
    return true;
}

void PainterCanvas::WriteLines(QImage& image, const QLine* lines, std::size_t count)
{
    // The engine paints into the very pixels of the image: they are written where it would write them.
    uchar* bits = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    const DevicePen& pen = Pen();
    const QRgb rgb = Color(pen.color).rgb();
    const QRect area = directArea_.adjusted(1, 1, -1, -1);
    for (std::size_t i = 0; i < count; ++i) {
        const QLine& line = lines[i];
        if (IsPixel(line)) {
            if (directArea_.contains(line.p1()))
                reinterpret_cast<QRgb*>(bits + line.y1() * stride)[line.x1()] = rgb;
            continue;
        }
        const LineShape* shape = nullptr;
        if (area.contains(line.p1()) && area.contains(line.p2()))
            shape = ShapeOf(pen, line.dx(), line.dy());
        if (!shape || shape->runs.empty()) {
            painter_.drawLine(line);
            continue;
        }
        const int x0 = line.x1(), y0 = line.y1();
        if (shape->rows) {
            for (const LineShape::Run& run : shape->runs) {
                QRgb* row = reinterpret_cast<QRgb*>(bits + (y0 + run.y) * stride) + x0 + run.x;
                std::fill(row, row + run.length, rgb);
            }
        } else {
            for (const LineShape::Run& run : shape->runs) {
                uchar* at = bits + (y0 + run.y) * stride + (x0 + run.x) * qsizetype{4};
                for (int k = 0; k < run.length; ++k, at += stride)
                    *reinterpret_cast<QRgb*>(at) = rgb;
            }
        }
    }
}

void PainterCanvas::DeviceLines(const QLine* lines, std::size_t count)
{
    if (count == 0)
        return;
    const DevicePen& pen = Pen();
    QImage* image = nullptr;
    if (pen.style == PenStyle::psSolid && pen.width <= 1 && !pen.smallDots && pen.mode == PenMode::pmCopy) {
        UsePen();
        image = DirectImage();
    }
    // One call a line: lines handed over together may be joined, their shared pixels drawn otherwise.
    if (!image) {
        for (std::size_t i = 0; i < count; ++i) {
            if (IsPixel(lines[i])) {
                DevicePixel(lines[i].x1(), lines[i].y1(), pen.color);
            } else {
                UsePen();
                painter_.drawLine(lines[i]);
            }
        }
        return;
    }
    WriteLines(*image, lines, count);
}

void PainterCanvas::DeviceColumnSpans(const QLine* spans, std::size_t count)
{
    const QColor color = Color(Pen().color);
    QImage* image = DirectImage();
    if (!image) {
        for (std::size_t i = 0; i < count; ++i)
            painter_.fillRect(QRect(spans[i].x1(), spans[i].y1(), 1, spans[i].y2() - spans[i].y1() + 1), color);
        return;
    }
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    const QRgb rgb = color.rgb();
    for (std::size_t i = 0; i < count; ++i) {
        const int x = spans[i].x1();
        if (x < directArea_.left() || x > directArea_.right())
            continue;
        const int from = std::max(spans[i].y1(), directArea_.top()), to = std::min(spans[i].y2(), directArea_.bottom());
        for (int y = from; y <= to; ++y)
            reinterpret_cast<QRgb*>(bits + y * stride)[x] = rgb;
    }
}

bool PainterCanvas::IsRaster() const
{
    return painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Raster;
}

bool PainterCanvas::DeviceMergesColumns() const
{
    // A scaled device (a screen of two device pixels a pixel, a printer) widens the pen past one pixel.
    const QTransform device = painter_.deviceTransform();
    return IsRaster() && !painter_.testRenderHint(QPainter::Antialiasing) && painter_.opacity() == 1 &&
           device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
           device.dy() == std::floor(device.dy());
}

void PainterCanvas::DevicePolygon(const QPolygon& points)
{
    UsePen();
    UseBrush();
    painter_.drawPolygon(points);
}

void PainterCanvas::DeviceFillRect(const QRect& rect)
{
    const DeviceBrush& brush = Brush();
    if (!brush.image.isNull()) {
        painter_.fillRect(rect, QBrush(brush.image));
        return;
    }
    if (brush.style == BrushStyle::bsSolid) {
        painter_.fillRect(rect, Color(brush.color));
        return;
    }
    if (BackMode() == BackMode::Opaque)
        painter_.fillRect(rect, Color(BackColor()));
    painter_.fillRect(rect, QBrush(Color(brush.color), QtBrushStyle(brush.style)));
}

void PainterCanvas::DeviceEllipse(const QRect& box)
{
    UsePen();
    UseBrush();
    painter_.drawEllipse(box.adjusted(0, 0, -1, -1));
}

void PainterCanvas::DeviceRoundRect(const QRect& box, int width, int height)
{
    UsePen();
    UseBrush();
    painter_.drawRoundedRect(box.adjusted(0, 0, -1, -1), width / 2.0, height / 2.0);
}

void PainterCanvas::DeviceArc(const QRect& box, double startAngle, double spanAngle, bool pie)
{
    UsePen();
    const int start = static_cast<int>(std::lround(startAngle * 16));
    const int span = static_cast<int>(std::lround(spanAngle * 16));
    if (pie) {
        UseBrush();
        painter_.drawPie(box.adjusted(0, 0, -1, -1), start, span);
    } else {
        painter_.drawArc(box.adjusted(0, 0, -1, -1), start, span);
    }
}

void PainterCanvas::DevicePixel(int x, int y, TColor color)
{
    painter_.fillRect(QRect(x, y, 1, 1), Color(color));
}

const TextGlyphs* PainterCanvas::GlyphsOf(const QString& text)
{
    // Laid out as one line of a layout, a text gets the glyphs and places that the painter gives it, where nothing
    // but the glyphs is drawn: no decoration line, no line break, tab or control character, no script written from
    // the right or shaped across its letters. Printers, files and pictures keep texts as texts.
    if (!IsRaster() || qfont_.underline() || qfont_.strikeOut() || qfont_.overline())
        return nullptr;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x590 || c.unicode() == 0x7F)
            return nullptr;
    }
    QHash<QString, TextGlyphs>& known = texts_->glyphs;
    auto glyphs = known.constFind(text);
    if (glyphs == known.constEnd()) {
        if (known.size() > 256)
            known.clear();
        QTextLayout layout(text, qfont_, painter_.device());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid())
            return nullptr;
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        glyphs = known.insert(text, {layout.glyphRuns(), line.ascent()});
    }
    return &*glyphs;
}

void PainterCanvas::DeviceText(int anchorX, int anchorY, int dx, int dy, const QString& given, int angle)
{
    const QString text = Shown(given);
    const int ascent = Metrics().ascent();
    const bool outline = Font().outline && !Font().outlinePen.IsClear();
    if (angle == 0 && !outline && !text.isEmpty()) {
        if (const TextGlyphs* glyphs = GlyphsOf(text)) {
            const QPainter::CompositionMode mode = painter_.compositionMode();
            if (mode != QPainter::CompositionMode_SourceOver)
                painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter_.setPen(Color(Font().color));
            const QPointF top(anchorX + dx, anchorY + dy + ascent - glyphs->baseline);
            for (const QGlyphRun& run : glyphs->runs)
                painter_.drawGlyphRun(top, run);
            if (mode != QPainter::CompositionMode_SourceOver)
                painter_.setCompositionMode(mode);
            penSet_ = false;
            return;
        }
    }
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setPen(Color(Font().color));
    painter_.translate(anchorX, anchorY);
    if (angle != 0)
        painter_.rotate(-angle);
    if (outline) {
        // Outlined glyphs: the outline pen strokes the text and the font colour fills it.
        QPainterPath path;
        path.addText(QPointF(dx, dy + ascent), qfont_, text);
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.fillPath(path, Color(Font().color));
        painter_.strokePath(path, QPen(Color(Font().outlinePen.color), std::max(1, Font().outlinePen.width)));
    } else {
        painter_.drawText(QPoint(dx, dy + ascent), text);
    }
    painter_.restore();
    penSet_ = false;
}

QSize PainterCanvas::DeviceTextSize(const QString& text)
{
    const QFontMetrics& metrics = Metrics();
    QHash<QString, int>& widths = texts_->widths;
    auto width = widths.constFind(text);
    if (width == widths.constEnd()) {
        if (widths.size() > 256)
            widths.clear();
        width = widths.insert(text, metrics.horizontalAdvance(Shown(text)));
    }
    return {*width, metricsHeight_};
}

int PainterCanvas::DeviceTextAscent()
{
    return Metrics().ascent();
}

void PainterCanvas::DeviceImage(const QRect& target, const QImage& image)
{
    painter_.drawImage(target, image);
}

void PainterCanvas::DeviceClip(const std::optional<QRegion>& clip)
{
    if (clip)
        painter_.setClipRegion(*clip);
    else
        painter_.setClipping(false);
}

void PainterCanvas::DeviceOpacity(double opacity)
{
    painter_.setOpacity(opacity);
}

} // namespace chart
