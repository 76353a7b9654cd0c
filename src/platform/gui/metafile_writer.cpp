#include "platform/gui/metafile_writer.h"

#include "platform/qt_text.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace gui {

namespace {

/// Little-endian bytes of a record or header.
class Bytes {
public:
    void U8(std::uint8_t v) { data_.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v)
    {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    void U32(std::uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void I16(int v) { U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32768, 32767)))); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void Raw(const std::string& bytes) { data_ += bytes; }
    void Pad(std::size_t multiple)
    {
        while (data_.size() % multiple != 0)
            U8(0);
    }
    std::size_t Size() const { return data_.size(); }
    std::string& Data() { return data_; }

private:
    std::string data_;
};

std::uint32_t ColorRef(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return static_cast<std::uint32_t>(rgb.red() | rgb.green() << 8 | rgb.blue() << 16);
}

struct PenAttributes {
    int style = 0; ///< PS_SOLID .. PS_NULL
    int width = 1;
    std::uint32_t color = 0;
    bool operator==(const PenAttributes&) const = default;
};

struct BrushAttributes {
    int style = 1; ///< BS_SOLID 0, BS_NULL 1, BS_HATCHED 2
    std::uint32_t color = 0;
    int hatch = 0;
    bool operator==(const BrushAttributes&) const = default;
};

struct FontAttributes {
    int height = 0;
    int escapement = 0;
    int weight = 400;
    bool italic = false, underline = false, strike = false;
    QString face;
    bool operator==(const FontAttributes&) const = default;
};

/// A line of text as the screen lays it out: where each character starts comes with it, so that a reader with
/// other fonts keeps the text within the room that the chart gave it.
struct TextRun {
    QPoint baseline;
    QString text;
    std::vector<int> advances; ///< One per UTF-16 unit; the second unit of a pair has 0.
    QRect bounds;
    bool turned = false;
};

/// The records that both formats know, each written in its own way.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    virtual int CreatePen(const PenAttributes& pen) = 0;
    virtual int CreateBrush(const BrushAttributes& brush) = 0;
    virtual int CreateFont(const FontAttributes& font) = 0;
    virtual void Select(int object) = 0;
    virtual void Delete(int object) = 0;
    virtual void Polyline(const QPolygon& points) = 0;
    virtual void Polygon(const QPolygon& points) = 0;
    virtual void Rectangle(const QRect& box) = 0;
    virtual void Ellipse(const QRect& box) = 0;
    virtual void Pixel(QPoint p, std::uint32_t color) = 0;
    virtual void TextColor(std::uint32_t color) = 0;
    virtual void BackMode(bool opaque, std::uint32_t color) = 0;
    virtual void Text(const TextRun& run) = 0;
    virtual void Image(const QRect& target, const QImage& image) = 0;
    /// Sets the clip to these device rectangles, or removes it.
    virtual void Clip(const std::optional<QRegion>& region) = 0;
    virtual std::string Finish(const QRect& frame) = 0;
};

/// A bottom-up 32-bit DIB: header and bits.
std::string Dib(const QImage& source, std::uint32_t& headerSize)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    Bytes b;
    b.U32(40);
    b.I32(image.width());
    b.I32(image.height());
    b.U16(1);
    b.U16(32);
    b.U32(0);
    b.U32(static_cast<std::uint32_t>(image.width() * image.height() * 4));
    b.I32(3780);
    b.I32(3780);
    b.U32(0);
    b.U32(0);
    headerSize = 40;
    for (int y = image.height() - 1; y >= 0; --y)
        b.Raw(std::string(reinterpret_cast<const char*>(image.constScanLine(y)),
                          static_cast<std::size_t>(image.width() * 4)));
    return b.Data();
}

class EmfWriter : public RecordWriter {
public:
    EmfWriter()
    {
        Record(17, [](Bytes& b) { b.U32(1); });
    }

    int CreatePen(const PenAttributes& pen) override
    {
        const int handle = Allocate();
        Record(38, [&](Bytes& b) {
            b.U32(static_cast<std::uint32_t>(handle));
            b.U32(static_cast<std::uint32_t>(pen.style));
            b.I32(pen.width);
            b.I32(0);
            b.U32(pen.color);
        });
        return handle;
    }
    int CreateBrush(const BrushAttributes& brush) override
    {
        const int handle = Allocate();
        Record(39, [&](Bytes& b) {
            b.U32(static_cast<std::uint32_t>(handle));
            b.U32(static_cast<std::uint32_t>(brush.style));
            b.U32(brush.color);
            b.U32(static_cast<std::uint32_t>(brush.hatch));
        });
        return handle;
    }
    int CreateFont(const FontAttributes& font) override
    {
        const int handle = Allocate();
        Record(82, [&](Bytes& b) {
            b.U32(static_cast<std::uint32_t>(handle));
            b.I32(font.height);
            b.I32(0);
            b.I32(font.escapement);
            b.I32(font.escapement);
            b.I32(font.weight);
            b.U8(font.italic);
            b.U8(font.underline);
            b.U8(font.strike);
            b.U8(1);
            b.U8(0);
            b.U8(0);
            b.U8(0);
            b.U8(0);
            for (int i = 0; i < 32; ++i)
                b.U16(i < font.face.size() && i < 31 ? font.face[i].unicode() : 0);
        });
        return handle;
    }
    void Select(int object) override
    {
        Record(37, [&](Bytes& b) { b.U32(static_cast<std::uint32_t>(object)); });
    }
    void Delete(int object) override
    {
        Record(40, [&](Bytes& b) { b.U32(static_cast<std::uint32_t>(object)); });
        free_.push_back(object);
    }
    void Polyline(const QPolygon& points) override { Poly(4, points); }
    void Polygon(const QPolygon& points) override { Poly(3, points); }
    void Rectangle(const QRect& box) override { Box(43, box); }
    void Ellipse(const QRect& box) override { Box(42, box); }
    void Pixel(QPoint p, std::uint32_t color) override
    {
        Record(15, [&](Bytes& b) {
            b.I32(p.x());
            b.I32(p.y());
            b.U32(color);
        });
    }
    void TextColor(std::uint32_t color) override
    {
        Record(24, [&](Bytes& b) { b.U32(color); });
    }
    void BackMode(bool opaque, std::uint32_t color) override
    {
        Record(18, [&](Bytes& b) { b.U32(opaque ? 2 : 1); });
        Record(25, [&](Bytes& b) { b.U32(color); });
    }
    void Text(const TextRun& run) override
    {
        if (!alignSet_) {
            Record(22, [](Bytes& b) { b.U32(24); });
            alignSet_ = true;
        }
        const QString text = run.text.left(32000);
        const std::uint32_t n = static_cast<std::uint32_t>(text.size());
        const std::uint32_t stringOffset = 76;
        const std::uint32_t dxOffset = stringOffset + (n * 2 + 3) / 4 * 4;
        Record(84, [&](Bytes& b) {
            Bounds(b, run.bounds);
            b.U32(1);
            b.F32(0);
            b.F32(0);
            b.I32(run.baseline.x());
            b.I32(run.baseline.y());
            b.U32(n);
            b.U32(stringOffset);
            b.U32(0);
            b.I32(0);
            b.I32(0);
            b.I32(-1);
            b.I32(-1);
            b.U32(dxOffset);
            for (const QChar c : text)
                b.U16(c.unicode());
            b.Pad(4);
            for (std::uint32_t i = 0; i < n; ++i)
                b.I32(run.advances[i]);
        });
    }
    void Image(const QRect& target, const QImage& image) override
    {
        std::uint32_t headerSize = 0;
        const std::string dib = Dib(image, headerSize);
        Record(81, [&](Bytes& b) {
            Bounds(b, target);
            b.I32(target.x());
            b.I32(target.y());
            b.I32(0);
            b.I32(0);
            b.I32(image.width());
            b.I32(image.height());
            b.U32(80);
            b.U32(headerSize);
            b.U32(80 + headerSize);
            b.U32(static_cast<std::uint32_t>(dib.size() - headerSize));
            b.U32(0);
            b.U32(0x00CC0020);
            b.I32(target.width());
            b.I32(target.height());
            b.Raw(dib);
        });
    }
    void Clip(const std::optional<QRegion>& region) override
    {
        Record(75, [&](Bytes& b) {
            if (!region) {
                b.U32(0);
                b.U32(5);
                return;
            }
            const auto count = static_cast<std::uint32_t>(std::distance(region->begin(), region->end()));
            b.U32(32 + count * 16);
            b.U32(5);
            b.U32(32);
            b.U32(1);
            b.U32(count);
            b.U32(count * 16);
            const QRect r = region->boundingRect();
            b.I32(r.left());
            b.I32(r.top());
            b.I32(r.right() + 1);
            b.I32(r.bottom() + 1);
            for (const QRect& rect : *region) {
                b.I32(rect.left());
                b.I32(rect.top());
                b.I32(rect.right() + 1);
                b.I32(rect.bottom() + 1);
            }
        });
    }
    std::string Finish(const QRect& frame) override
    {
        Record(14, [](Bytes& b) {
            b.U32(0);
            b.U32(16);
            b.U32(20);
        });
        Bytes header;
        const std::uint32_t headerSize = 108;
        const std::uint32_t total = static_cast<std::uint32_t>(headerSize + body_.Size());
        header.U32(1);
        header.U32(headerSize);
        const QRect bounds = frame;
        header.I32(bounds.left());
        header.I32(bounds.top());
        header.I32(bounds.right());
        header.I32(bounds.bottom());
        // The frame in hundredths of a millimetre at 96 pixels per inch.
        auto mm = [](int pixels) { return static_cast<std::int32_t>(std::lround(pixels * 2540.0 / 96)); };
        header.I32(mm(bounds.left()));
        header.I32(mm(bounds.top()));
        header.I32(mm(bounds.right() + 1));
        header.I32(mm(bounds.bottom() + 1));
        header.U32(0x464D4520);
        header.U32(0x10000);
        header.U32(total);
        header.U32(records_ + 1);
        header.U16(static_cast<std::uint16_t>(next_));
        header.U16(0);
        header.U32(0);
        header.U32(0);
        header.U32(0);
        header.I32(1920);
        header.I32(1080);
        header.I32(508);
        header.I32(286);
        header.U32(0);
        header.U32(0);
        header.U32(0);
        header.I32(508000);
        header.I32(285750);
        return header.Data() + body_.Data();
    }

private:
    int Allocate()
    {
        if (!free_.empty()) {
            const int handle = free_.back();
            free_.pop_back();
            return handle;
        }
        return next_++;
    }
    template <typename Fill>
    void Record(std::uint32_t type, Fill fill)
    {
        Bytes b;
        fill(b);
        b.Pad(4);
        body_.U32(type);
        body_.U32(static_cast<std::uint32_t>(b.Size() + 8));
        body_.Raw(b.Data());
        ++records_;
    }
    static void Bounds(Bytes& b, const QRect& r)
    {
        b.I32(r.left());
        b.I32(r.top());
        b.I32(r.right());
        b.I32(r.bottom());
    }
    void Poly(std::uint32_t type, const QPolygon& points)
    {
        Record(type, [&](Bytes& b) {
            Bounds(b, points.boundingRect());
            b.U32(static_cast<std::uint32_t>(points.size()));
            for (const QPoint& p : points) {
                b.I32(p.x());
                b.I32(p.y());
            }
        });
    }
    void Box(std::uint32_t type, const QRect& box)
    {
        Record(type, [&](Bytes& b) {
            b.I32(box.left());
            b.I32(box.top());
            b.I32(box.right() + 1);
            b.I32(box.bottom() + 1);
        });
    }

    Bytes body_;
    std::uint32_t records_ = 0;
    int next_ = 1;
    std::vector<int> free_;
    bool alignSet_ = false;
};

class WmfWriter : public RecordWriter {
public:
    WmfWriter() = default;

    int CreatePen(const PenAttributes& pen) override
    {
        Record(0x02FA, [&](Bytes& b) {
            b.U16(static_cast<std::uint16_t>(pen.style));
            b.I16(pen.width);
            b.I16(0);
            b.U32(pen.color);
        });
        return Allocate();
    }
    int CreateBrush(const BrushAttributes& brush) override
    {
        Record(0x02FC, [&](Bytes& b) {
            b.U16(static_cast<std::uint16_t>(brush.style));
            b.U32(brush.color);
            b.U16(static_cast<std::uint16_t>(brush.hatch));
        });
        return Allocate();
    }
    int CreateFont(const FontAttributes& font) override
    {
        Record(0x02FB, [&](Bytes& b) {
            b.I16(font.height);
            b.I16(0);
            b.I16(font.escapement);
            b.I16(font.escapement);
            b.I16(font.weight);
            b.U8(font.italic);
            b.U8(font.underline);
            b.U8(font.strike);
            b.U8(0);
            b.U8(0);
            b.U8(0);
            b.U8(0);
            b.U8(0);
            const std::string face = platform::ToAnsi(font.face).substr(0, 31);
            b.Raw(face);
            for (std::size_t i = face.size(); i < 32; ++i)
                b.U8(0);
        });
        return Allocate();
    }
    void Select(int object) override
    {
        if (object < 0)
            return;
        Record(0x012D, [&](Bytes& b) { b.U16(static_cast<std::uint16_t>(object)); });
    }
    void Delete(int object) override
    {
        if (object < 0)
            return;
        Record(0x01F0, [&](Bytes& b) { b.U16(static_cast<std::uint16_t>(object)); });
        slots_[static_cast<std::size_t>(object)] = false;
    }
    void Polyline(const QPolygon& points) override { Poly(0x0325, points); }
    void Polygon(const QPolygon& points) override { Poly(0x0324, points); }
    void Rectangle(const QRect& box) override { Box(0x041B, box); }
    void Ellipse(const QRect& box) override { Box(0x0418, box); }
    void Pixel(QPoint p, std::uint32_t color) override
    {
        Record(0x041F, [&](Bytes& b) {
            b.U32(color);
            b.I16(p.y());
            b.I16(p.x());
        });
    }
    void TextColor(std::uint32_t color) override
    {
        Record(0x0209, [&](Bytes& b) { b.U32(color); });
    }
    void BackMode(bool opaque, std::uint32_t color) override
    {
        Record(0x0102, [&](Bytes& b) { b.U16(opaque ? 2 : 1); });
        Record(0x0201, [&](Bytes& b) { b.U32(color); });
    }
    void Text(const TextRun& run) override
    {
        if (!alignSet_) {
            Record(0x012E, [](Bytes& b) { b.U16(24); });
            alignSet_ = true;
        }
        // One byte per character here: the second unit of a pair adds its advance to the first. Readers of this
        // format space turned text along the page rather than its line, so it goes without advances.
        std::vector<int> widths;
        for (qsizetype i = 0; i < run.text.size() && !run.turned; ++i) {
            if (run.text[i].isLowSurrogate() && i > 0 && run.text[i - 1].isHighSurrogate())
                widths.back() += run.advances[static_cast<std::size_t>(i)];
            else
                widths.push_back(run.advances[static_cast<std::size_t>(i)]);
        }
        const std::string bytes = platform::ToAnsi(run.text).substr(0, 32000);
        Record(0x0A32, [&](Bytes& b) {
            b.I16(run.baseline.y());
            b.I16(run.baseline.x());
            b.I16(static_cast<int>(bytes.size()));
            b.U16(0);
            b.Raw(bytes);
            b.Pad(2);
            for (std::size_t i = 0; i < bytes.size() && !run.turned; ++i)
                b.I16(i < widths.size() ? widths[i] : 0);
        });
    }
    void Image(const QRect& target, const QImage& image) override
    {
        std::uint32_t headerSize = 0;
        const std::string dib = Dib(image, headerSize);
        Record(0x0F43, [&](Bytes& b) {
            b.U32(0x00CC0020);
            b.U16(0);
            b.I16(image.height());
            b.I16(image.width());
            b.I16(0);
            b.I16(0);
            b.I16(target.height());
            b.I16(target.width());
            b.I16(target.y());
            b.I16(target.x());
            b.Raw(dib);
        });
    }
    void Clip(const std::optional<QRegion>& region) override
    {
        // The old format has no region to copy: back to the saved state, then narrow to the region's bounds.
        Record(0x0127, [](Bytes& b) { b.I16(-1); });
        Record(0x001E, [](Bytes&) {});
        alignSet_ = false;
        if (region) {
            const QRect r = region->boundingRect();
            Box(0x0416, r);
        }
    }
    std::string Finish(const QRect& frame) override
    {
        Record(0x0000, [](Bytes&) {});
        // Window origin and extent go first, so they are written into the prologue here.
        Bytes prologue;
        auto record = [&](std::uint16_t function, std::initializer_list<int> params) {
            prologue.U32(static_cast<std::uint32_t>(3 + params.size()));
            prologue.U16(function);
            for (const int p : params)
                prologue.I16(p);
        };
        record(0x0103, {8});
        record(0x020B, {frame.top(), frame.left()});
        record(0x020C, {frame.height(), frame.width()});
        record(0x001E, {});
        const std::size_t bodyWords = (prologue.Size() + body_.Size()) / 2;
        Bytes header;
        header.U32(0x9AC6CDD7);
        header.U16(0);
        header.I16(frame.left());
        header.I16(frame.top());
        header.I16(frame.right() + 1);
        header.I16(frame.bottom() + 1);
        header.U16(96);
        header.U32(0);
        std::uint16_t sum = 0;
        const std::string& h = header.Data();
        for (std::size_t i = 0; i + 1 < h.size(); i += 2)
            sum ^=
                static_cast<std::uint16_t>(static_cast<std::uint8_t>(h[i]) | static_cast<std::uint8_t>(h[i + 1]) << 8);
        header.U16(sum);
        header.U16(1);
        header.U16(9);
        header.U16(0x0300);
        header.U32(static_cast<std::uint32_t>(9 + bodyWords));
        header.U16(static_cast<std::uint16_t>(std::max<std::size_t>(slots_.size(), 1)));
        header.U32(maxRecord_);
        header.U16(0);
        return header.Data() + prologue.Data() + body_.Data();
    }

private:
    int Allocate()
    {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i]) {
                slots_[i] = true;
                return static_cast<int>(i);
            }
        }
        slots_.push_back(true);
        return static_cast<int>(slots_.size() - 1);
    }
    template <typename Fill>
    void Record(std::uint16_t function, Fill fill)
    {
        Bytes b;
        fill(b);
        b.Pad(2);
        const auto words = static_cast<std::uint32_t>(3 + b.Size() / 2);
        body_.U32(words);
        body_.U16(function);
        body_.Raw(b.Data());
        maxRecord_ = std::max(maxRecord_, words);
    }
    void Poly(std::uint16_t function, const QPolygon& points)
    {
        Record(function, [&](Bytes& b) {
            b.I16(static_cast<int>(points.size()));
            for (const QPoint& p : points) {
                b.I16(p.x());
                b.I16(p.y());
            }
        });
    }
    void Box(std::uint16_t function, const QRect& box)
    {
        Record(function, [&](Bytes& b) {
            b.I16(box.bottom() + 1);
            b.I16(box.right() + 1);
            b.I16(box.top());
            b.I16(box.left());
        });
    }

    Bytes body_;
    std::vector<bool> slots_;
    std::uint32_t maxRecord_ = 0;
    bool alignSet_ = false;
};

/// Neither format blends: a colour drawn at part opacity is mixed with the white of paper instead.
std::uint32_t Blended(const QColor& color, double opacity)
{
    if (opacity >= 1)
        return ColorRef(color);
    const QColor rgb = color.toRgb();
    auto mix = [&](int c) { return static_cast<int>(std::lround(c * opacity + 255 * (1 - opacity))); };
    return static_cast<std::uint32_t>(mix(rgb.red()) | mix(rgb.green()) << 8 | mix(rgb.blue()) << 16);
}

class MetafileEngine : public QPaintEngine {
public:
    explicit MetafileEngine(RecordWriter& writer) : QPaintEngine(QPaintEngine::AllFeatures), writer_(writer) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override
    {
        for (int* object : {&pen_, &brush_}) {
            if (*object >= 0)
                writer_.Delete(*object);
            *object = -1;
        }
        if (font_)
            writer_.Delete(*font_);
        font_.reset();
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled | DirtyTransform))
            clipDirty_ = true;
    }

    void drawLines(const QLineF* lines, int count) override
    {
        Prepare(true, false);
        for (int i = 0; i < count; ++i)
            writer_.Polyline(QPolygon({Map(lines[i].p1()), Map(lines[i].p2())}));
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            if (Simple()) {
                Prepare(true, true);
                const QRect r = Transform().mapRect(rects[i]).toRect();
                if (painter()->pen().style() == Qt::NoPen)
                    writer_.Rectangle(r.adjusted(0, 0, 1, 1));
                else
                    writer_.Rectangle(r);
            } else {
                drawPolygon(QPolygonF(rects[i]).constData(), 4, OddEvenMode);
            }
        }
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawEllipse(const QRectF& rect) override
    {
        if (!Simple()) {
            QPainterPath path;
            path.addEllipse(rect);
            drawPath(path);
            return;
        }
        Prepare(true, true);
        writer_.Ellipse(Transform().mapRect(rect).toRect());
    }
    void drawPoints(const QPointF* points, int count) override
    {
        const std::uint32_t color = ColorRef(painter()->pen().color());
        PrepareClip();
        for (int i = 0; i < count; ++i)
            writer_.Pixel(Map(points[i]), color);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygon polygon;
        for (int i = 0; i < count; ++i)
            polygon.append(Map(points[i]));
        if (mode == PolylineMode) {
            Prepare(true, false);
            writer_.Polyline(polygon);
        } else {
            Prepare(true, true);
            writer_.Polygon(polygon);
        }
    }
    void drawPath(const QPainterPath& path) override
    {
        if (painter()->brush().style() != Qt::NoBrush) {
            Prepare(false, true);
            for (const QPolygonF& polygon : path.toFillPolygons(Transform()))
                writer_.Polygon(polygon.toPolygon());
        }
        if (painter()->pen().style() != Qt::NoPen) {
            Prepare(true, false);
            for (const QPolygonF& polygon : path.toSubpathPolygons(Transform()))
                writer_.Polyline(polygon.toPolygon());
        }
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        PrepareClip();
        writer_.Image(Transform().mapRect(r).toRect(), image.copy(sr.toRect()));
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QTransform t = Transform();
        const double scale = std::sqrt(std::abs(t.determinant()));
        const QFont font = item.font();
        FontAttributes wanted;
        const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        wanted.height = -static_cast<int>(std::lround(pixels * scale));
        wanted.escapement = static_cast<int>(std::lround(std::atan2(-t.m12(), t.m11()) * 1800 / M_PI));
        wanted.weight = font.bold() ? 700 : 400;
        wanted.italic = font.italic();
        wanted.underline = font.underline();
        wanted.strike = font.strikeOut();
        wanted.face = font.family();
        PrepareClip();
        if (!font_ || !(selectedFont_ == wanted)) {
            const int old = font_.value_or(-1);
            font_ = writer_.CreateFont(wanted);
            writer_.Select(*font_);
            if (old >= 0)
                writer_.Delete(old);
            selectedFont_ = wanted;
        }
        const std::uint32_t color = ColorRef(painter()->pen().color());
        if (!textColor_ || *textColor_ != color) {
            writer_.TextColor(color);
            textColor_ = color;
        }
        // Text never paints a box behind it, whatever the last hatch asked for.
        if (!backModeSet_ || opaque_) {
            writer_.BackMode(false, 0xFFFFFF);
            backModeSet_ = true;
            opaque_ = false;
        }
        TextRun run = Run(p, item.text(), font, scale);
        run.turned = wanted.escapement != 0;
        writer_.Text(run);
    }

private:
    QTransform Transform() const { return painter()->combinedTransform(); }

    /// Each character's advance in device pixels, rounded so that their sum never drifts from the line's width.
    TextRun Run(const QPointF& p, const QString& text, const QFont& font, double scale) const
    {
        TextRun run{Map(p), text, {}, {}};
        const QFontMetricsF metrics(font);
        double x = 0;
        int placed = 0;
        run.advances.reserve(static_cast<std::size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                x += metrics.horizontalAdvance(text.mid(i, 2)) * scale;
            else if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate())
                x += metrics.horizontalAdvance(text[i]) * scale;
            const int end = static_cast<int>(std::lround(x));
            run.advances.push_back(end - placed);
            placed = end;
        }
        // Turned text has turned bounds: map the line's box as the painter would.
        const double width = scale > 0 ? placed / scale : 0;
        run.bounds = Transform()
                         .mapRect(QRectF(p.x(), p.y() - metrics.ascent(), std::max(width, 1.0), metrics.height()))
                         .toAlignedRect();
        return run;
    }
    bool Simple() const { return Transform().type() <= QTransform::TxScale; }
    QPoint Map(const QPointF& p) const { return Transform().map(p).toPoint(); }

    void PrepareClip()
    {
        const bool clipped = painter()->hasClipping();
        std::optional<QRegion> region;
        if (clipped)
            region = painter()->transform().map(painter()->clipRegion());
        if (!clipDirty_ && region == clip_)
            return;
        clipDirty_ = false;
        if (region == clip_ && clipSet_)
            return;
        clip_ = region;
        clipSet_ = true;
        writer_.Clip(region);
        // The old format's clip reset also drops the selections: they are made again.
        selectedPen_.reset();
        selectedBrush_.reset();
        selectedFont_.reset();
        if (font_) {
            writer_.Delete(*font_);
            font_.reset();
        }
        textColor_.reset();
        backModeSet_ = false;
    }

    void Prepare(bool usePen, bool useBrush)
    {
        PrepareClip();
        PenAttributes pen;
        const QPen& qpen = painter()->pen();
        if (!usePen || qpen.style() == Qt::NoPen) {
            pen.style = 5;
        } else {
            static constexpr int Styles[] = {5, 0, 1, 2, 3, 4, 0};
            pen.style = Styles[std::clamp(static_cast<int>(qpen.style()), 0, 6)];
            const double scale = std::sqrt(std::abs(Transform().determinant()));
            pen.width = std::max(
                1, static_cast<int>(std::lround(std::max(1.0, qpen.widthF()) * (qpen.isCosmetic() ? 1 : scale))));
            pen.color = Blended(qpen.color(), painter()->opacity());
        }
        if (!selectedPen_ || !(*selectedPen_ == pen)) {
            const int old = pen_;
            pen_ = writer_.CreatePen(pen);
            writer_.Select(pen_);
            if (old >= 0)
                writer_.Delete(old);
            selectedPen_ = pen;
        }
        BrushAttributes brush;
        const QBrush& qbrush = painter()->brush();
        if (useBrush && qbrush.style() != Qt::NoBrush) {
            brush.color = Blended(qbrush.color(), painter()->opacity());
            switch (qbrush.style()) {
            case Qt::HorPattern: brush = {2, brush.color, 0}; break;
            case Qt::VerPattern: brush = {2, brush.color, 1}; break;
            case Qt::FDiagPattern: brush = {2, brush.color, 2}; break;
            case Qt::BDiagPattern: brush = {2, brush.color, 3}; break;
            case Qt::CrossPattern: brush = {2, brush.color, 4}; break;
            case Qt::DiagCrossPattern: brush = {2, brush.color, 5}; break;
            default: brush.style = 0; break;
            }
        }
        if (!selectedBrush_ || !(*selectedBrush_ == brush)) {
            const int old = brush_;
            brush_ = writer_.CreateBrush(brush);
            writer_.Select(brush_);
            if (old >= 0)
                writer_.Delete(old);
            selectedBrush_ = brush;
        }
        const bool opaque = painter()->backgroundMode() == Qt::OpaqueMode;
        if (brush.style == 2 && (!backModeSet_ || opaque != opaque_)) {
            writer_.BackMode(opaque, ColorRef(painter()->background().color()));
            opaque_ = opaque;
            backModeSet_ = true;
        }
    }

    RecordWriter& writer_;
    int pen_ = -1;
    int brush_ = -1;
    std::optional<int> font_;
    std::optional<PenAttributes> selectedPen_;
    std::optional<BrushAttributes> selectedBrush_;
    std::optional<FontAttributes> selectedFont_;
    std::optional<std::uint32_t> textColor_;
    bool backModeSet_ = false;
    bool opaque_ = false;
    bool clipDirty_ = true;
    bool clipSet_ = false;
    std::optional<QRegion> clip_;
};

class MetafileDevice : public QPaintDevice {
public:
    MetafileDevice(RecordWriter& writer, QSize size) : engine_(writer), size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    mutable MetafileEngine engine_;
    QSize size_;
};

} // namespace

std::string WriteMetafile(const QPicture& picture, MetafileFormat format)
{
    std::unique_ptr<RecordWriter> writer;
    if (format == MetafileFormat::Emf)
        writer = std::make_unique<EmfWriter>();
    else
        writer = std::make_unique<WmfWriter>();
    QRect frame = picture.boundingRect();
    if (frame.isEmpty())
        frame = QRect(0, 0, 1, 1);
    {
        MetafileDevice device(*writer, frame.size());
        QPainter painter(&device);
        QPicture copy = picture;
        copy.play(&painter);
    }
    return writer->Finish(frame);
}

} // namespace gui
