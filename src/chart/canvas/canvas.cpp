#include "chart/canvas/canvas.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace chart {

namespace {

constexpr double Radians = std::numbers::pi / 180;

/// Liang-Barsky: cuts the segment to the rectangle; false when nothing of it is left.
bool CutSegment(double& x0, double& y0, double& x1, double& y1, const Rect& r)
{
    double t0 = 0;
    double t1 = 1;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left, r.right - x0, y0 - r.top, r.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double nx0 = x0 + t0 * dx;
    const double ny0 = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    return true;
}

/// Sutherland-Hodgman against the four sides of the rectangle.
QPolygon CutPolygon(const QPolygon& points, const Rect& r)
{
    struct P {
        double x, y;
    };
    std::vector<P> poly;
    poly.reserve(points.size());
    for (const QPoint& p : points)
        poly.push_back({double(p.x()), double(p.y())});
    auto clip = [&](auto inside, auto cross) {
        std::vector<P> out;
        const std::size_t n = poly.size();
        for (std::size_t i = 0; i < n; ++i) {
            const P a = poly[(i + n - 1) % n];
            const P b = poly[i];
            const bool ina = inside(a);
            const bool inb = inside(b);
            if (inb) {
                if (!ina)
                    out.push_back(cross(a, b));
                out.push_back(b);
            } else if (ina) {
                out.push_back(cross(a, b));
            }
        }
        poly = std::move(out);
    };
    auto atX = [](P a, P b, double x) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    auto atY = [](P a, P b, double y) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    clip([&](P p) { return p.x >= r.left; }, [&](P a, P b) { return atX(a, b, r.left); });
    clip([&](P p) { return p.x <= r.right; }, [&](P a, P b) { return atX(a, b, r.right); });
    clip([&](P p) { return p.y >= r.top; }, [&](P a, P b) { return atY(a, b, r.top); });
    clip([&](P p) { return p.y <= r.bottom; }, [&](P a, P b) { return atY(a, b, r.bottom); });
    QPolygon result;
    result.reserve(static_cast<qsizetype>(poly.size()));
    for (const P& p : poly)
        result.append(QPoint(PixelOf(p.x), PixelOf(p.y)));
    return result;
}

bool Inside(const QPolygon& points, const Rect& r)
{
    for (const QPoint& p : points) {
        if (p.x() < r.left || p.x() > r.right || p.y() < r.top || p.y() > r.bottom)
            return false;
    }
    return true;
}

TColor Channel(TColor color, int shift)
{
    return color >> shift & 0xFF;
}

} // namespace

int DeviceFont::PixelHeight() const
{
    return std::max(1, platform::MulDiv(size, 96, 72));
}

ChartPen ToChartPen(const DevicePen& pen)
{
    ChartPen result({}, pen.color, pen.width, pen.style);
    result.SetMode(pen.mode);
    result.SetSmallDots(pen.smallDots);
    result.SetEndStyle(pen.endStyle);
    return result;
}

TColor ApplyDark(TColor color, int amount)
{
    const TColor rgb = gui::ColorToRgb(color);
    auto dark = [&](int shift) {
        const int c = Channel(rgb, shift);
        return c > amount ? c - amount : 0;
    };
    return gui::Rgb(dark(0), dark(8), dark(16));
}

PlotCanvas::PlotCanvas()
{
    ResetState();
}

void PlotCanvas::ResetState()
{
    pen_ = DevicePen{};
    brush_ = DeviceBrush{};
    font_ = DeviceFont{};
    backColor_ = clWhite;
    backMode_ = chart::BackMode::Transparent;
    textAlign_ = 0;
}

void PlotCanvas::AssignVisiblePenColor(const ChartPen& pen, TColor color)
{
    if (monochrome_)
        color = clBlack;
    if (!pen.Visible()) {
        pen_.style = PenStyle::psClear;
        return;
    }
    pen_.style = pen.Style();
    pen_.width = pen.Width();
    pen_.mode = pen.Mode();
    pen_.smallDots = pen.SmallDots();
    pen_.endStyle = pen.EndStyle();
    pen_.color = color;
}

void PlotCanvas::AssignBrushColor(const ChartBrush& brush, TColor color, TColor backColor)
{
    if (monochrome_)
        color = clWhite;
    brush_.image = brush.Image();
    brush_.color = color;
    if (!brush.Image().isNull()) {
        brush_.style = BrushStyle::bsClear;
        backMode_ = chart::BackMode::Opaque;
        backColor_ = backColor;
        return;
    }
    brush_.style = brush.Style();
    if (backColor == clNone) {
        backMode_ = chart::BackMode::Transparent;
    } else {
        backMode_ = chart::BackMode::Opaque;
        backColor_ = backColor;
    }
}

void PlotCanvas::AssignFont(const PlotFont& font)
{
    font_.name = font.Name();
    font_.size = font.Size();
    font_.style = font.Style();
    font_.color = monochrome_ ? clBlack : font.Color();
    font_.interChar = font.InterCharSize();
    font_.chartFont = true;
    font_.shadowColor = font.Shadow().Color();
    font_.shadowHoriz = font.Shadow().HorizSize();
    font_.shadowVert = font.Shadow().VertSize();
    font_.outline = font.OutLine().Visible();
    if (font_.outline) {
        DevicePen saved = pen_;
        AssignVisiblePen(font.OutLine());
        font_.outlinePen = pen_;
        pen_ = saved;
    }
}

void PlotCanvas::SetBrushDarkened(TColor color, int amount)
{
    const TColor dark = ApplyDark(color, amount);
    if (brush_.style != BrushStyle::bsSolid && brush_.style != BrushStyle::bsClear)
        backColor_ = dark;
    else
        brush_.color = dark;
}

Rect PlotCanvas::Reach() const
{
    const int m = 2 * std::max(1, pen_.width) + 4;
    return {bounds_.left - m, bounds_.top - m, bounds_.right + m, bounds_.bottom + m};
}

PlotCanvas::Cut PlotCanvas::CutSegmentForDevice(QPoint a, QPoint b, QPoint& p0, QPoint& p1) const
{
    if (pen_.IsClear())
        return Cut::Nothing;
    const Rect reach = Reach();
    auto within = [&](QPoint p) {
        return p.x() >= reach.left && p.x() <= reach.right && p.y() >= reach.top && p.y() <= reach.bottom;
    };
    if (within(a) && within(b)) {
        // Nothing to cut: the cut would give both ends back as they are.
        p0 = a;
        p1 = b;
    } else {
        double x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
        if (!CutSegment(x0, y0, x1, y1, reach))
            return Cut::Nothing;
        p0 = QPoint(PixelOf(x0), PixelOf(y0));
        p1 = QPoint(PixelOf(x1), PixelOf(y1));
    }
    // The platform's lines leave out their last pixel; a thin straight line shows it.
    if (pen_.width <= 1 && p1 == b && p0 != p1) {
        if (p0.x() == p1.x())
            p1.ry() += p1.y() > p0.y() ? -1 : 1;
        else if (p0.y() == p1.y())
            p1.rx() += p1.x() > p0.x() ? -1 : 1;
    }
    if (p0 == p1 && pen_.width <= 1)
        return p0 != b ? Cut::Pixel : Cut::Nothing;
    return Cut::Line;
}

void PlotCanvas::DrawSegment(QPoint a, QPoint b)
{
    QPoint p0, p1;
    switch (CutSegmentForDevice(a, b, p0, p1)) {
    case Cut::Nothing: break;
    case Cut::Pixel: DevicePixel(p0.x(), p0.y(), pen_.color); break;
    case Cut::Line: DevicePolyline(QPolygon({p0, p1})); break;
    }
}

void PlotCanvas::QueueSegment(QPoint a, QPoint b)
{
    QPoint p0, p1;
    switch (CutSegmentForDevice(a, b, p0, p1)) {
    case Cut::Nothing: break;
    // A thin pen's line never starts and ends on one pixel: such a line stands for that pixel, in its place among
    // the lines, for under a mode that inverts the order shows.
    case Cut::Pixel: lines_.emplace_back(p0, p0); break;
    case Cut::Line: lines_.emplace_back(p0, p1); break;
    }
}

void PlotCanvas::FlushSegments()
{
    if (!lines_.empty())
        DeviceLines(lines_.data(), lines_.size());
    lines_.clear();
}

void PlotCanvas::Lines(const QPoint* points, std::size_t count)
{
    if (count == 0)
        return;
    for (std::size_t i = 1; i < count; ++i)
        QueueSegment(points[i - 1], points[i]);
    FlushSegments();
    position_ = points[count - 1];
}

void PlotCanvas::Segments(const QLine* lines, std::size_t count)
{
    if (count == 0)
        return;
    for (std::size_t i = 0; i < count; ++i)
        QueueSegment(lines[i].p1(), lines[i].p2());
    FlushSegments();
    position_ = lines[count - 1].p2();
}

void PlotCanvas::ColumnSpans(const QLine* spans, std::size_t count)
{
    if (!pen_.IsClear() && count > 0)
        DeviceColumnSpans(spans, count);
}

void PlotCanvas::DeviceLines(const QLine* lines, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (IsPixel(lines[i]))
            DevicePixel(lines[i].x1(), lines[i].y1(), pen_.color);
        else
            DevicePolyline(QPolygon({lines[i].p1(), lines[i].p2()}));
    }
}

void PlotCanvas::DeviceColumnSpans(const QLine* spans, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        for (int y = spans[i].y1(); y <= spans[i].y2(); ++y)
            DevicePixel(spans[i].x1(), y, pen_.color);
    }
}

bool PlotCanvas::MergesColumns() const
{
    return !is3D_ && pen_.style == PenStyle::psSolid && pen_.width <= 1 && !pen_.smallDots &&
           pen_.mode == PenMode::pmCopy && DeviceMergesColumns();
}

void PlotCanvas::LineTo(int x, int y)
{
    DrawSegment(position_, {x, y});
    position_ = {x, y};
}

void PlotCanvas::Line(int x0, int y0, int x1, int y1)
{
    DrawSegment({x0, y0}, {x1, y1});
    position_ = {x1, y1};
}

void PlotCanvas::Polyline(const QPolygon& points)
{
    for (qsizetype i = 1; i < points.size(); ++i)
        DrawSegment(points[i - 1], points[i]);
    if (!points.isEmpty())
        position_ = points.back();
}

void PlotCanvas::Rectangle(int x0, int y0, int x1, int y1)
{
    const Rect box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const Rect reach = Reach();
    const Rect cut{std::max(box.left, reach.left), std::max(box.top, reach.top), std::min(box.right, reach.right),
                   std::min(box.bottom, reach.bottom)};
    if (cut.left >= cut.right || cut.top >= cut.bottom)
        return;
    if (!brush_.IsClear())
        DeviceFillRect(cut.ToQRect());
    if (pen_.IsClear())
        return;
    const int r = box.right - 1;
    const int b = box.bottom - 1;
    DrawSegment({box.left, box.top}, {r, box.top});
    DrawSegment({r, box.top}, {r, b});
    DrawSegment({r, b}, {box.left, b});
    DrawSegment({box.left, b}, {box.left, box.top});
    if (box.right - box.left == 1 || box.bottom - box.top == 1)
        DevicePixel(r, b, pen_.color);
}

void PlotCanvas::FillRect(const Rect& rect)
{
    const Rect reach = Reach();
    const Rect cut{std::max(std::min(rect.left, rect.right), reach.left),
                   std::max(std::min(rect.top, rect.bottom), reach.top),
                   std::min(std::max(rect.left, rect.right), reach.right),
                   std::min(std::max(rect.top, rect.bottom), reach.bottom)};
    if (cut.left < cut.right && cut.top < cut.bottom && !brush_.IsClear())
        DeviceFillRect(cut.ToQRect());
}

void PlotCanvas::Ellipse(int x0, int y0, int x1, int y1)
{
    const Rect box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const Rect reach = Reach();
    if (box.right < reach.left || box.left > reach.right || box.bottom < reach.top || box.top > reach.bottom)
        return;
    if (box.Width() > 4 * AxisPixelLimit / 8 || box.Height() > 4 * AxisPixelLimit / 8)
        return;
    DeviceEllipse(box.ToQRect());
}

void PlotCanvas::RoundRect(int x0, int y0, int x1, int y1, int width, int height)
{
    const Rect box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (!Inside(QPolygon({QPoint(box.left, box.top), QPoint(box.right, box.bottom)}), Reach())) {
        Rectangle(x0, y0, x1, y1);
        return;
    }
    DeviceRoundRect(box.ToQRect(), width, height);
}

void PlotCanvas::ArcOrPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, bool pie)
{
    const Rect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (box.Width() == 0 || box.Height() == 0 || box.Width() > AxisPixelLimit / 4 || box.Height() > AxisPixelLimit / 4)
        return;
    const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    // The angle on the ellipse where each radial line meets it.
    auto angle = [&](int x, int y) { return std::atan2(rx * (cy - y), ry * (x - cx)) * 180 / std::numbers::pi; };
    const double start = angle(x3, y3);
    double span = angle(x4, y4) - start;
    if (span <= 0)
        span += 360;
    DeviceArc(box.ToQRect(), start, span, pie);
}

void PlotCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!pen_.IsClear())
        ArcOrPie(x1, y1, x2, y2, x3, y3, x4, y4, false);
}

void PlotCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    ArcOrPie(x1, y1, x2, y2, x3, y3, x4, y4, true);
}

void PlotCanvas::Polygon(const QPolygon& points)
{
    if (points.size() < 2)
        return;
    const Rect reach = Reach();
    if (Inside(points, reach)) {
        DevicePolygon(points);
        return;
    }
    const QPolygon cut = CutPolygon(points, reach);
    if (cut.size() >= 2)
        DevicePolygon(cut);
}

void PlotCanvas::SetPixel(int x, int y, TColor color)
{
    if (bounds_.Contains(x, y) || Reach().Contains(x, y))
        DevicePixel(x, y, monochrome_ ? clBlack : color);
}

void PlotCanvas::TextWithShadow(int x, int y, const QString& text, int angle)
{
    if (text.isEmpty())
        return;
    const QSize size = DeviceTextSize(text);
    int dx = 0;
    if ((textAlign_ & taCenter) == taCenter)
        dx = -size.width() / 2;
    else if (textAlign_ & taRight)
        dx = -size.width();
    int dy = 0;
    if ((textAlign_ & taBaseline) == taBaseline)
        dy = -DeviceTextAscent();
    else if (textAlign_ & taBottom)
        dy = -size.height();
    const TColor color = font_.color;
    if (font_.chartFont && (font_.shadowHoriz != 0 || font_.shadowVert != 0)) {
        const int sx = font_.shadowHoriz > 0 ? font_.shadowHoriz : 0;
        const int sy = font_.shadowVert > 0 ? font_.shadowVert : 0;
        font_.color = monochrome_ ? clBlack : font_.shadowColor;
        DeviceText(x, y, dx + sx, dy + sy, text, angle);
        font_.color = color;
        dx += font_.shadowHoriz < 0 ? -font_.shadowHoriz : 0;
        dy += font_.shadowVert < 0 ? -font_.shadowVert : 0;
    }
    DeviceText(x, y, dx, dy, text, angle);
}

void PlotCanvas::TextOut(int x, int y, const QString& text)
{
    TextWithShadow(x, y, text, 0);
}

void PlotCanvas::RotatedText(int x, int y, const QString& text, int angle)
{
    if (angle > 360)
        angle -= 360;
    brush_.style = BrushStyle::bsClear;
    const int size = font_.size;
    if (zoomText_ && zoomFactor_ != 1)
        font_.size = std::max(1, platform::Round(size * zoomFactor_));
    TextWithShadow(x, y, text, angle);
    font_.size = size;
}

int PlotCanvas::TextWidth(const QString& text)
{
    const int width = text.isEmpty() ? 0 : DeviceTextSize(text).width();
    return width + (font_.chartFont ? std::abs(font_.shadowHoriz) : 0);
}

int PlotCanvas::TextHeight(const QString& text)
{
    const int height = DeviceTextSize(text.isEmpty() ? QStringLiteral("W") : text).height();
    return height + (font_.chartFont ? std::abs(font_.shadowVert) : 0);
}

void PlotCanvas::Frame3D(const Rect& rect, TColor topColor, TColor bottomColor, int width)
{
    Rect r = rect;
    const DevicePen saved = pen_;
    pen_.width = 1;
    pen_.style = PenStyle::psSolid;
    r.bottom -= 1;
    r.right -= 1;
    for (int i = 0; i < width; ++i) {
        pen_.color = topColor;
        Polyline(QPolygon({QPoint(r.left, r.bottom), QPoint(r.left, r.top), QPoint(r.right, r.top)}));
        pen_.color = bottomColor;
        Polyline(QPolygon({QPoint(r.right, r.top), QPoint(r.right, r.bottom), QPoint(r.left - 1, r.bottom)}));
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    pen_ = saved;
}

void PlotCanvas::GradientFill(const Rect& rect, TColor startColor, TColor endColor, GradientDirection direction)
{
    using enum GradientDirection;
    if (direction != gdTopBottom && direction != gdLeftRight)
        std::swap(startColor, endColor);
    const TColor start = gui::ColorToRgb(startColor);
    const TColor end = gui::ColorToRgb(endColor);
    const Rect r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                 std::max(rect.top, rect.bottom)};
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // Only what lies inside the target is worked on: a zoomed area can be millions of pixels long.
    const Rect reach = Reach();
    const Rect cut{std::max(r.left, reach.left), std::max(r.top, reach.top), std::min(r.right, reach.right),
                   std::min(r.bottom, reach.bottom)};
    if (cut.left >= cut.right || cut.top >= cut.bottom)
        return;
    auto band = [&](std::int64_t i, std::int64_t n) {
        if (n <= 0)
            return start;
        auto mix = [&](int shift) {
            const int s = Channel(start, shift);
            const int d = Channel(end, shift) - s;
            return s + static_cast<int>(std::llround(double(i) * d / double(n)));
        };
        return gui::Rgb(mix(0), mix(8), mix(16));
    };
    const DeviceBrush saved = brush_;
    const DevicePen savedPen = pen_;
    brush_ = DeviceBrush{};
    auto fill = [&](Rect area, TColor color) {
        area = {std::max(area.left, cut.left), std::max(area.top, cut.top), std::min(area.right, cut.right),
                std::min(area.bottom, cut.bottom)};
        if (area.left >= area.right || area.top >= area.bottom)
            return;
        brush_.color = color;
        DeviceFillRect(area.ToQRect());
    };
    switch (direction) {
    case gdTopBottom:
    case gdBottomTop:
    case gdLeftRight:
    case gdRightLeft: {
        const bool vertical = direction == gdTopBottom || direction == gdBottomTop;
        const std::int64_t length = vertical ? r.Height() : r.Width();
        const std::int64_t count = std::min<std::int64_t>(length, 256);
        for (std::int64_t i = 0; i < count; ++i) {
            const int from = static_cast<int>(length * (i + 1) / count);
            const int to = static_cast<int>(length * i / count);
            const TColor color = band(i, count - 1);
            if (vertical)
                fill({r.left, r.bottom - from, r.right, r.bottom - to}, color);
            else
                fill({r.right - from, r.top, r.right - to, r.bottom}, color);
        }
        break;
    }
    case gdFromCenter: {
        const std::int64_t w = r.Width() / 2;
        const std::int64_t h = r.Height() / 2;
        // A pixel's ring is its least distance from the edges; only the rings that the cut part holds are drawn.
        const std::int64_t nearest =
            std::max<std::int64_t>(0, std::min({std::int64_t(cut.left) - r.left, std::int64_t(r.right) - cut.right,
                                                std::int64_t(cut.top) - r.top, std::int64_t(r.bottom) - cut.bottom}));
        const std::int64_t last = std::min<std::int64_t>(std::max(w, h), nearest + cut.Width() + cut.Height());
        for (std::int64_t k = nearest; k <= last; ++k) {
            const std::int64_t i = std::min(k, w);
            const std::int64_t j = std::min(k, h);
            const TColor color = band(i + j, w + h);
            const int l = static_cast<int>(r.left + i), ri = static_cast<int>(r.right - i);
            const int t = static_cast<int>(r.top + j), b = static_cast<int>(r.bottom - j);
            if (l >= ri || t >= b)
                break;
            fill({l, t, l + 1, b}, color);
            fill({ri - 1, t, ri, b}, color);
            fill({l, t, ri, t + 1}, color);
            fill({l, b - 1, ri, b}, color);
        }
        break;
    }
    case gdFromTopLeft:
    case gdFromBottomLeft: {
        QImage image(cut.Width(), cut.Height(), QImage::Format_RGB32);
        const double n = double(r.Width()) + r.Height();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const std::int64_t dy = direction == gdFromTopLeft ? std::int64_t(cut.top) + y - r.top
                                                               : std::int64_t(r.bottom) - 1 - (cut.top + y);
            for (int x = 0; x < image.width(); ++x) {
                const std::int64_t index = std::int64_t(cut.left) + x - r.left + dy;
                const TColor c = band(index, static_cast<std::int64_t>(n));
                line[x] = qRgb(Channel(c, 0), Channel(c, 8), Channel(c, 16));
            }
        }
        DeviceImage(cut.ToQRect(), image);
        break;
    }
    }
    brush_ = saved;
    pen_ = savedPen;
}

void PlotCanvas::Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                       double holePercent)
{
    const int n = std::clamp(platform::Round((endAngle - startAngle) * 128 / std::numbers::pi), 2, 128);
    const double step = (endAngle - startAngle) / (n - 1);
    QPolygon outer, inner;
    for (int k = 0; k < n; ++k) {
        const double a = startAngle + k * step;
        outer.append(QPoint(xCenter + PixelOf(xRadius * std::cos(a)), yCenter - PixelOf(yRadius * std::sin(a))));
        inner.append(QPoint(xCenter + PixelOf(xRadius * holePercent / 100 * std::cos(a)),
                            yCenter - PixelOf(yRadius * holePercent / 100 * std::sin(a))));
    }
    QPolygon points;
    points.append(inner[0]);
    points += outer;
    for (int k = n - 1; k >= 1; --k)
        points.append(inner[k]);
    Polygon(points);
}

void PlotCanvas::Draw(int x, int y, const QImage& image)
{
    if (!image.isNull())
        DeviceImage(QRect(x, y, image.width(), image.height()), image);
}

void PlotCanvas::StretchDraw(const Rect& rect, const QImage& image)
{
    if (!image.isNull() && rect.Width() != 0 && rect.Height() != 0)
        DeviceImage(rect.ToQRect(), image);
}

void PlotCanvas::BeginBlend(int transparency)
{
    DeviceOpacity((100 - std::clamp(transparency, 0, 100)) / 100.0);
}

void PlotCanvas::EndBlend()
{
    DeviceOpacity(1);
}

void PlotCanvas::PushClip(const QRegion& region)
{
    clips_.push_back(clip_);
    clip_ = clip_ ? clip_->intersected(region) : region;
    DeviceClip(clip_);
}

void PlotCanvas::ClipRect(const Rect& rect)
{
    const Rect reach = Reach();
    const Rect cut{std::max(rect.left, reach.left), std::max(rect.top, reach.top), std::min(rect.right, reach.right),
                   std::min(rect.bottom, reach.bottom)};
    PushClip(cut.left < cut.right && cut.top < cut.bottom ? QRegion(cut.ToQRect()) : QRegion());
}

void PlotCanvas::ClipPolygon(const QPolygon& points)
{
    PushClip(QRegion(CutPolygon(points, Reach())));
}

void PlotCanvas::ClipEllipse(const Rect& rect)
{
    PushClip(QRegion(rect.ToQRect(), QRegion::Ellipse));
}

void PlotCanvas::ClipRoundRect(const Rect& rect, int radius)
{
    QPainterPath path;
    path.addRoundedRect(rect.ToQRect(), radius / 2.0, radius / 2.0);
    PushClip(QRegion(path.toFillPolygon().toPolygon()));
}

void PlotCanvas::RestoreClip()
{
    if (clips_.empty())
        return;
    clip_ = clips_.back();
    clips_.pop_back();
    DeviceClip(clip_);
}

void PlotCanvas::BeginDraw(const View3DOptions* options, bool is3D, const Rect& bounds)
{
    bounds_ = bounds;
    options_ = options;
    zoomFactor_ = 1;
    isOrthogonal_ = false;
    is3D_ = is3D;
    perspectiveFactor_ = 0;
    zoomText_ = true;
    if (is3D && options) {
        isOrthogonal_ = options->Orthogonal();
        if (isOrthogonal_) {
            const double a = options->OrthoAngle() * Radians;
            tanOrthoAngle_ = std::cos(a) < 0.01 ? 1 : std::sin(a) / std::cos(a);
        }
        zoomFactor_ = options->Zoom() * 0.01;
        zoomText_ = options->ZoomText();
    }
    if (is3D && !isOrthogonal_) {
        const double r = options ? options->Rotation() * Radians : 0;
        const double e = options ? options->Elevation() * Radians : 0;
        const double t = options ? options->Tilt() * Radians : 0;
        sinR_ = std::sin(r);
        cosR_ = std::cos(r);
        sinE_ = std::sin(e);
        const double cosE = std::cos(e);
        sinT_ = std::sin(t);
        cosT_ = std::cos(t);
        c1_ = cosE * sinR_;
        c2_ = cosE * sinT_;
        c3_ = std::max(cosE * cosT_, 0.00001);
        c4_ = cosR_ * cosE;
        c5_ = std::max(sinR_ * sinE_ * sinT_ + cosR_ * cosT_, 0.00001);
        c6_ = cosT_ * sinR_ * sinE_ - cosR_ * sinT_;
        c7_ = cosR_ * sinE_ * sinT_ - cosT_ * sinR_;
        c8_ = cosR_ * cosT_ * sinE_ + sinR_ * sinT_;
    }
    clips_.clear();
    clip_.reset();
    suspended_ = 0;
}

void PlotCanvas::SetProjectionBounds(int maxDepth, const Rect& chartRect)
{
    xCenter_ = static_cast<int>((std::int64_t(chartRect.left) + chartRect.right) / 2);
    yCenter_ = static_cast<int>((std::int64_t(chartRect.top) + chartRect.bottom) / 2);
    zCenter_ = maxDepth / 2;
    xCenterOffset_ = xCenter_;
    yCenterOffset_ = yCenter_;
    perspectiveFactor_ = 0;
    if (options_) {
        xCenterOffset_ += options_->HorizOffset();
        yCenterOffset_ += options_->VertOffset();
        // A chart rectangle without width has no perspective.
        if (options_->Perspective() >= 1 && chartRect.Width() != 0)
            perspectiveFactor_ = options_->Perspective() / 150.0 / chartRect.Width();
    }
}

void PlotCanvas::ProjectPoint(int& x, int& y, int z) const
{
    if (isOrthogonal_) {
        const double px = (double(x) - xCenter_ + z) * zoomFactor_;
        const double py = (double(y) - yCenter_ - z * tanOrthoAngle_) * zoomFactor_;
        x = PixelOf(double(PixelOf(px)) + xCenterOffset_);
        y = PixelOf(double(PixelOf(py)) + yCenterOffset_);
    } else if (is3D_) {
        const double dx = double(x) - xCenter_;
        const double dy = double(y) - yCenter_;
        const double dz = double(z) - zCenter_;
        double f = zoomFactor_;
        if (perspectiveFactor_ > 0)
            f = zoomFactor_ * (1 - (dx * c1_ - dy * sinE_ + dz * c4_) * perspectiveFactor_);
        x = PixelOf(double(PixelOf((dx * c5_ + dy * c2_ + dz * c7_) * f)) + xCenterOffset_);
        y = PixelOf(double(PixelOf((dx * c6_ + dy * c3_ + dz * c8_) * f)) + yCenterOffset_);
    }
}

QPoint PlotCanvas::Project(int x, int y, int z) const
{
    ProjectPoint(x, y, z);
    return {x, y};
}

Rect PlotCanvas::ProjectRect(const Rect& rect, int z) const
{
    const QPoint a = Project(rect.left, rect.top, z);
    const QPoint b = Project(rect.right, rect.bottom, z);
    return {a.x(), a.y(), b.x(), b.y()};
}

void PlotCanvas::Unproject(int& x, int& y, int z) const
{
    if (zoomFactor_ == 0)
        return;
    const double f = 1 / zoomFactor_;
    if (isOrthogonal_) {
        x = PixelOf(double(PixelOf(f * (double(x) - xCenterOffset_))) - z + xCenter_);
        y = PixelOf(double(PixelOf(f * (double(y) - yCenterOffset_) + z * tanOrthoAngle_)) + yCenter_);
    } else if (is3D_) {
        const int x0 = x;
        x = PixelOf(double(PixelOf((f * (double(x) - xCenterOffset_) - (double(z) - zCenter_) * c7_ -
                                    (double(y) - yCenter_) * c2_) /
                                   c5_)) +
                    xCenter_);
        y = PixelOf(double(PixelOf((f * (double(y) - yCenterOffset_) - (double(z) - zCenter_) * c8_ -
                                    (double(x0) - xCenter_) * c6_) /
                                   c3_)) +
                    yCenter_);
    }
}

void PlotCanvas::CopyProjection(const PlotCanvas& o)
{
    bounds_ = o.bounds_;
    options_ = o.options_;
    is3D_ = o.is3D_;
    isOrthogonal_ = o.isOrthogonal_;
    zoomText_ = o.zoomText_;
    zoomFactor_ = o.zoomFactor_;
    tanOrthoAngle_ = o.tanOrthoAngle_;
    perspectiveFactor_ = o.perspectiveFactor_;
    xCenter_ = o.xCenter_;
    yCenter_ = o.yCenter_;
    zCenter_ = o.zCenter_;
    xCenterOffset_ = o.xCenterOffset_;
    yCenterOffset_ = o.yCenterOffset_;
    sinE_ = o.sinE_;
    sinR_ = o.sinR_;
    cosR_ = o.cosR_;
    sinT_ = o.sinT_;
    cosT_ = o.cosT_;
    c1_ = o.c1_;
    c2_ = o.c2_;
    c3_ = o.c3_;
    c4_ = o.c4_;
    c5_ = o.c5_;
    c6_ = o.c6_;
    c7_ = o.c7_;
    c8_ = o.c8_;
}

void PlotCanvas::SuspendProjection()
{
    // Pairs nest: a legend symbol drawn flat inside the flat legend must not lose the chart's 3D.
    if (suspended_++ == 0) {
        savedIs3D_ = is3D_;
        is3D_ = false;
    }
}

void PlotCanvas::ResumeProjection()
{
    if (suspended_ == 0)
        return;
    --suspended_;
    if (suspended_ == 0)
        is3D_ = savedIs3D_;
}

void PlotCanvas::SetPixel3D(int x, int y, int z, TColor color)
{
    const QPoint p = Project(x, y, z);
    if (pen_.width <= 1) {
        SetPixel(p.x(), p.y(), color);
    } else {
        const DevicePen saved = pen_;
        pen_.color = color;
        if (!pen_.IsClear())
            DevicePolyline(QPolygon({p, p}));
        pen_ = saved;
    }
}

void PlotCanvas::MoveTo3D(int x, int y, int z)
{
    const QPoint p = Project(x, y, z);
    MoveTo(p.x(), p.y());
}

void PlotCanvas::LineTo3D(int x, int y, int z)
{
    const QPoint p = Project(x, y, z);
    LineTo(p.x(), p.y());
}

void PlotCanvas::Line3D(int x0, int y0, int x1, int y1, int z)
{
    const QPoint a = Project(x0, y0, z);
    const QPoint b = Project(x1, y1, z);
    Line(a.x(), a.y(), b.x(), b.y());
}

void PlotCanvas::DepthLine3D(int x, int y, int z0, int z1)
{
    const QPoint a = Project(x, y, z0);
    const QPoint b = Project(x, y, z1);
    Line(a.x(), a.y(), b.x(), b.y());
}

void PlotCanvas::Rectangle3D(const Rect& rect, int z)
{
    if (!is3D_ && !isOrthogonal_) {
        Rectangle(rect.left, rect.top, rect.right, rect.bottom);
        return;
    }
    Polygon(QPolygon({Project(rect.left, rect.top, z), Project(rect.right, rect.top, z),
                      Project(rect.right, rect.bottom, z), Project(rect.left, rect.bottom, z)}));
}

void PlotCanvas::RectangleXZ(int left, int y, int right, int z0, int z1)
{
    Polygon(QPolygon({Project(left, y, z1), Project(right, y, z1), Project(right, y, z0), Project(left, y, z0)}));
}

void PlotCanvas::RectangleYZ(int x, int top, int bottom, int z0, int z1)
{
    Polygon(QPolygon({Project(x, top, z0), Project(x, top, z1), Project(x, bottom, z1), Project(x, bottom, z0)}));
}

void PlotCanvas::Plane3D(QPoint a, QPoint b, int z0, int z1)
{
    Polygon(QPolygon(
        {Project(a.x(), a.y(), z0), Project(b.x(), b.y(), z0), Project(b.x(), b.y(), z1), Project(a.x(), a.y(), z1)}));
}

void PlotCanvas::QuadAtDepth(QPoint p1, QPoint p2, QPoint p3, QPoint p4, int z)
{
    Polygon(QPolygon({Project(p1.x(), p1.y(), z), Project(p2.x(), p2.y(), z), Project(p3.x(), p3.y(), z),
                      Project(p4.x(), p4.y(), z)}));
}

void PlotCanvas::QuadBetweenDepths(const QPoint (&p)[4], int z0, int z1)
{
    Polygon(QPolygon({Project(p[0].x(), p[0].y(), z0), Project(p[1].x(), p[1].y(), z0), Project(p[2].x(), p[2].y(), z1),
                      Project(p[3].x(), p[3].y(), z1)}));
}

void PlotCanvas::Polygon3D(const QPolygon& points, int z)
{
    QPolygon projected;
    projected.reserve(points.size());
    for (const QPoint& p : points)
        projected.append(Project(p.x(), p.y(), z));
    Polygon(projected);
}

void PlotCanvas::TriangleAtDepth(QPoint p1, QPoint p2, QPoint p3, int z)
{
    Polygon(QPolygon({Project(p1.x(), p1.y(), z), Project(p2.x(), p2.y(), z), Project(p3.x(), p3.y(), z)}));
}

void PlotCanvas::Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides)
{
    const TColor c =
        brush_.style != BrushStyle::bsSolid && brush_.style != BrushStyle::bsClear ? backColor_ : brush_.color;
    Rectangle3D({left, top, right, bottom}, z0);
    if (Project(right, bottom, z1).x() > Project(right, bottom, z0).x()) {
        if (darkSides)
            SetBrushDarkened(c, 128);
        RectangleYZ(right, top, bottom, z0, z1);
    } else if (Project(left, bottom, z0).x() > Project(left, bottom, z1).x()) {
        if (darkSides)
            SetBrushDarkened(c, 128);
        RectangleYZ(left, top, bottom, z0, z1);
    }
    if (Project(left, top, z1).y() < Project(left, top, z0).y()) {
        if (darkSides)
            SetBrushDarkened(c, 64);
        RectangleXZ(left, top, right, z0, z1);
    }
}

void PlotCanvas::Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides)
{
    const TColor c =
        brush_.style != BrushStyle::bsSolid && brush_.style != BrushStyle::bsClear ? backColor_ : brush_.color;
    auto half = [](int a, int b) { return static_cast<int>((std::int64_t(a) + b) / 2); };
    if (vertical) {
        if (top != bottom) {
            const QPoint apex = Project(half(left, right), top, half(z0, z1));
            Polygon(QPolygon({Project(left, bottom, z0), apex, Project(right, bottom, z0)}));
            const bool back = top < bottom && Project(left, bottom, z1).y() < apex.y();
            if (back)
                Polygon(QPolygon({Project(left, bottom, z0), apex, Project(left, bottom, z1)}));
            if (darkSides)
                SetBrushDarkened(c, 128);
            Polygon(QPolygon({Project(right, bottom, z0), apex, Project(right, bottom, z1)}));
            if (back)
                Polygon(QPolygon({apex, Project(left, bottom, z1), Project(right, bottom, z1)}));
        }
        if (top >= bottom) {
            if (darkSides)
                SetBrushDarkened(c, 64);
            RectangleXZ(left, bottom, right, z0, z1);
        }
    } else {
        if (left != right) {
            const QPoint apex = Project(right, half(top, bottom), half(z0, z1));
            Polygon(QPolygon({Project(left, top, z0), apex, Project(left, bottom, z0)}));
            if (darkSides)
                SetBrushDarkened(c, 64);
            Polygon(QPolygon({Project(left, top, z0), apex, Project(left, top, z1)}));
        }
        if (left >= right) {
            if (darkSides)
                SetBrushDarkened(c, 128);
            RectangleYZ(left, top, bottom, z0, z1);
        }
    }
}

void PlotCanvas::TruncatedPyramid(const Rect& r, int startZ, int endZ, int truncX, int truncZ)
{
    const int cx = half(r.left, r.right), cz = half(startZ, endZ);
    auto base = [&] { RectangleXZ(r.left, r.bottom, r.right, startZ, endZ); };
    auto cut = [&] {
        if (truncX != 0)
            RectangleXZ(cx - truncX, r.top, cx + truncX, cz - truncZ, cz + truncZ);
    };
    if (r.bottom > r.top)
        base();
    else
        cut();
    const QPoint back[4] = {{cx - truncX, r.top}, {cx + truncX, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    QuadBetweenDepths(back, cz + truncZ, endZ);
    Polygon(QPolygon({Project(cx - truncX, r.top, cz - truncZ), Project(cx - truncX, r.top, cz + truncZ),
                      Project(r.left, r.bottom, endZ), Project(r.left, r.bottom, startZ)}));
    QuadBetweenDepths(back, cz - truncZ, startZ);
    Polygon(QPolygon({Project(cx + truncX, r.top, cz - truncZ), Project(cx + truncX, r.top, cz + truncZ),
                      Project(r.right, r.bottom, endZ), Project(r.right, r.bottom, startZ)}));
    if (r.bottom > r.top)
        cut();
    else
        base();
}

void PlotCanvas::Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides)
{
    Cone(vertical, left, top, right, bottom, z0, z1, darkSides, 100);
}

void PlotCanvas::Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
                      int conePercent)
{
    if (conePercent == 0)
        conePercent = 10;
    const TColor c =
        brush_.style != BrushStyle::bsSolid && brush_.style != BrushStyle::bsClear ? backColor_ : brush_.color;
    const int rz = (z1 - z0) / 2, cz = half(z0, z1);
    // Signed halves: a bar scrolled past the edge has a negative sum.
    QPoint full[17], scaled[17];
    for (int k = 1; k <= 16; ++k) {
        const double a = (k - (vertical ? 4 : 5)) * std::numbers::pi / 8;
        if (vertical) {
            const double rx = (double(right) - left) / 2, cx = (double(right) + left) / 2;
            const int h = std::abs(bottom - top), y0 = std::min(top, bottom);
            const int z = cz - PixelOf(rz * std::cos(a));
            const int zs = cz - PixelOf(PixelOf(rz * conePercent / 100.0) * std::cos(a));
            full[k] = Project(PixelOf(cx + PixelOf(rx * std::sin(a))), y0 + h, z);
            scaled[k] = Project(PixelOf(cx + PixelOf(PixelOf(rx * conePercent / 100.0) * std::sin(a))), y0, zs);
        } else {
            const double ry = (double(bottom) - top) / 2, cy = (double(bottom) + top) / 2;
            const int w = std::abs(right - left), x0 = std::max(left, right);
            const int z = cz - PixelOf(rz * std::cos(a));
            const int zs = cz - PixelOf(PixelOf(rz * conePercent / 100.0) * std::cos(a));
            full[k] = Project(x0 - w, PixelOf(cy + PixelOf(ry * std::sin(a))), z);
            scaled[k] = Project(x0, PixelOf(cy + PixelOf(PixelOf(ry * conePercent / 100.0) * std::sin(a))), zs);
        }
    }
    for (int k = 2; k <= 16; ++k) {
        const int n = k - 2;
        if (std::int64_t(full[k].x()) + scaled[k].x() > std::int64_t(full[k - 1].x()) + scaled[k - 1].x()) {
            if (darkSides)
                SetBrushDarkened(c, 16 * n);
            Polygon(QPolygon({scaled[k - 1], full[k - 1], full[k], scaled[k]}));
        }
    }
    if (darkSides)
        SetBrushDarkened(c, 64);
    QPolygon cap;
    for (int k = 1; k <= 16; ++k)
        cap.append(scaled[k]);
    Polygon(cap);
}

void PlotCanvas::Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle,
                       double endAngle, bool darkSides, bool drawSides)
{
    const int n = std::min(30, platform::Round(std::abs(endAngle - startAngle) * 180 / std::numbers::pi / 10)) + 2;
    const double step = (endAngle - startAngle) / (n - 1);
    std::vector<QPoint> f(static_cast<std::size_t>(n) + 1), k(static_cast<std::size_t>(n) + 1);
    f[0] = Project(xCenter, yCenter, z1);
    k[0] = Project(xCenter, yCenter, z0);
    for (int i = 1; i <= n; ++i) {
        const double a = startAngle + (i - 1) * step;
        const int x = xCenter + PixelOf(xRadius * std::cos(a));
        const int y = yCenter - PixelOf(yRadius * std::sin(a));
        f[static_cast<std::size_t>(i)] = Project(x, y, z1);
        k[static_cast<std::size_t>(i)] = Project(x, y, z0);
    }
    const TColor c =
        brush_.style != BrushStyle::bsSolid && brush_.style != BrushStyle::bsClear ? backColor_ : brush_.color;
    auto at = [&](std::vector<QPoint>& v, int i) { return v[static_cast<std::size_t>(i)]; };
    if (drawSides) {
        if (at(f, n).x() < xCenter) {
            if (darkSides)
                SetBrushDarkened(c, 32);
            Polygon(QPolygon({f[0], at(f, n), at(k, n), k[0]}));
        }
        if (f[1].x() > xCenter) {
            if (darkSides)
                SetBrushDarkened(c, 32);
            Polygon(QPolygon({f[0], f[1], k[1], k[0]}));
        }
    }
    brush_.color = c;
    QPolygon face;
    for (int i = 0; i <= n; ++i)
        face.append(at(f, i));
    Polygon(face);
    auto wall = [&](int from, int to) {
        QPolygon points;
        for (int i = from; i <= to; ++i)
            points.append(at(f, i));
        for (int i = to; i >= from; --i)
            points.append(at(k, i));
        if (darkSides)
            SetBrushDarkened(c, 32);
        Polygon(points);
    };
    int start = -1;
    for (int i = 2; i <= n; ++i) {
        if (at(f, i).x() > at(f, i - 1).x()) {
            start = i - 1;
            break;
        }
    }
    if (start < 0)
        return;
    int end = n;
    for (int j = start + 1; j <= n - 1; ++j) {
        if (at(f, j + 1).x() < at(f, j).x()) {
            end = j;
            break;
        }
    }
    if (end == n && !(at(f, n).x() >= at(f, n - 1).x()))
        end = n - 1;
    wall(start, end);
    if (end != n && at(f, n).x() > at(f, n - 1).x()) {
        int from = n - 1;
        while (from > 1 && at(f, from).x() > at(f, from - 1).x())
            --from;
        wall(std::max(from, 2), n);
    }
}

void PlotCanvas::Triangle3D(const Point3D (&p)[3], const TColor (&colors)[3])
{
    if (!brush_.IsClear())
        brush_.color = colors[0];
    Polygon(
        QPolygon({Project(p[0].x, p[0].y, p[0].z), Project(p[1].x, p[1].y, p[1].z), Project(p[2].x, p[2].y, p[2].z)}));
}

void PlotCanvas::Ellipse3D(int x0, int y0, int x1, int y1, int z)
{
    if (isOrthogonal_) {
        const QPoint a = Project(x0, y0, z);
        const QPoint b = Project(x1, y1, z);
        Ellipse(a.x(), a.y(), b.x(), b.y());
    } else if (!is3D_) {
        Ellipse(x0, y0, x1 + 1, y1 + 1);
    } else {
        const int cx = half(x0, x1), cy = half(y0, y1);
        const int rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
        QPolygon points;
        points.append(Project(cx, y1, z));
        for (int k = 1; k < 32; ++k)
            points.append(Project(cx + PixelOf(rx * std::sin(k * std::numbers::pi / 10)),
                                  cy + PixelOf(ry * std::cos(k * std::numbers::pi / 10)), z));
        if (!brush_.IsClear()) {
            const DevicePen saved = pen_;
            pen_.style = PenStyle::psClear;
            const QPoint centre = Project(cx, cy, z);
            for (int k = 1; k < 32; ++k)
                Polygon(QPolygon({centre, points[k - 1], points[k]}));
            pen_ = saved;
        }
        if (!pen_.IsClear())
            Polyline(points);
    }
}

int PlotCanvas::half(int a, int b)
{
    return static_cast<int>((std::int64_t(a) + b) / 2);
}

void PlotCanvas::Sphere(int x, int y, int z, double radius)
{
    const int r = PixelOf(radius);
    Ellipse3D(x - r, y - r, x + r, y + r, z);
}

void PlotCanvas::Arrow(bool filled, QPoint from, QPoint to, int headWidth, int headLength, int z)
{
    const double dx = double(to.x()) - from.x();
    const double dy = double(from.y()) - to.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0)
        return;
    const double h = std::min<double>(PixelOf(length), headLength);
    const double ux = dx / length, uy = dy / length;
    // Along and across the arrow, back to the screen: across is the along direction turned left.
    auto at = [&](double along, double across) {
        const double x = from.x() + along * ux - across * uy;
        const double y = from.y() - (along * uy + across * ux);
        return Project(PixelOf(x), PixelOf(y), z);
    };
    const double base = length - h;
    const double w2 = headWidth / 2.0, w4 = headWidth / 4.0;
    const QPoint tip = Project(to.x(), to.y(), z);
    if (filled) {
        Polygon(QPolygon({at(0, w4), at(0, -w4), at(base, -w4), at(base, -w2), tip, at(base, w2), at(base, w4)}));
    } else {
        const QPoint a = Project(from.x(), from.y(), z);
        const QPoint c1 = at(base, w2), c2 = at(base, -w2);
        Line(a.x(), a.y(), tip.x(), tip.y());
        Line(tip.x(), tip.y(), c1.x(), c1.y());
        Line(tip.x(), tip.y(), c2.x(), c2.y());
    }
}

void PlotCanvas::ClipCube(const Rect& rect, int minZ, int maxZ)
{
    if (!is3D_) {
        ClipRect({rect.left + 1, rect.top + 1, rect.right, rect.bottom - 1});
        return;
    }
    if (!options_) {
        // Without options the view is the oblique one: the front face, the top and the right side.
        const QPoint a = Project(rect.left, rect.bottom, minZ);
        const QPoint b = Project(rect.left, rect.top, minZ);
        const QPoint c = Project(rect.left, rect.top, maxZ);
        const QPoint d = Project(rect.right, rect.top, maxZ);
        const QPoint e = Project(rect.right, rect.bottom, maxZ);
        const QPoint f = Project(rect.right, rect.bottom, minZ);
        ClipPolygon(QPolygon({a, b, c, d, e, f}));
        return;
    }
    const int elevation = options_->Elevation();
    const int rotation = options_->Rotation();
    if (elevation == 270 && (rotation == 270 || rotation == 360)) {
        const QPoint a = Project(rect.left, rect.top, minZ);
        const QPoint b = Project(rect.right, rect.top, maxZ);
        ClipRect({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())});
        return;
    }
    if (rotation < 270) {
        PushClip(QRegion(Reach().ToQRect()));
        return;
    }
    QPoint a = Project(rect.left, rect.bottom, minZ);
    const QPoint b = Project(rect.left, rect.top, minZ);
    const QPoint rtMin = Project(rect.right, rect.top, minZ);
    const QPoint ltMax = Project(rect.left, rect.top, maxZ);
    const QPoint c = rtMin.y() < ltMax.y() ? rtMin : ltMax;
    const QPoint d = Project(rect.right, rect.top, maxZ);
    const QPoint rbMax = Project(rect.right, rect.bottom, maxZ);
    const QPoint e = rtMin.x() > rbMax.x() ? rtMin : rbMax;
    const QPoint f = Project(rect.right, rect.bottom, minZ);
    if (f.x() < a.x()) {
        a.rx() = f.x();
        if (rtMin.y() < a.y())
            a.ry() = rtMin.y();
    }
    ClipPolygon(QPolygon({a, b, c, d, e, f}));
}

void PlotCanvas::TextOut3D(int x, int y, int z, const QString& text)
{
    const QPoint p = Project(x, y, z);
    const int size = font_.size;
    if (zoomText_ && zoomFactor_ != 1)
        font_.size = std::max(1, platform::Round(size * zoomFactor_));
    TextWithShadow(p.x(), p.y(), text, 0);
    font_.size = size;
}

void PlotCanvas::RotatedText3D(int x, int y, int z, const QString& text, int angle)
{
    const QPoint p = Project(x, y, z);
    RotatedText(p.x(), p.y(), text, angle);
}

} // namespace chart
