// The one drawing interface of every chart part. It keeps the drawing platform's pixel rules (exclusive right and
// bottom edges, a current position, text alignment), a stack of clips, and the 3D projection of chart coordinates.
// What reaches a device is a handful of primitives that a subclass puts on a painter or records for a test.
#pragma once

#include "chart/canvas/attributes.h"
#include "platform/numbers.h"

#include <QLine>
#include <QPainterPath>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace chart {

/// A rectangle as the chart keeps it: Right and Bottom are coordinates, and the pixel rules exclude them.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
    /// The pixels that it covers, for a device.
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top).normalized(); }
};

/// The clamp of every double-to-pixel conversion.
inline constexpr int AxisPixelLimit = 0x3FFFFFF;

/// Rounds halves to even and clamps to ±AxisPixelLimit; NaN gives 0. Inline, for the million points of a line.
inline int PixelOf(double value)
{
    if (std::isnan(value))
        return 0;
    // Within the clamp, adding and taking away 1.5 x 2^52 rounds as std::rint does, halves to even, without a call.
    constexpr double shift = 6755399441055744.0;
    const double clamped = std::clamp(value, -double(AxisPixelLimit), double(AxisPixelLimit));
    return static_cast<int>((clamped + shift) - shift);
}

enum TextAlign { taLeft = 0, taRight = 2, taCenter = 6, taTop = 0, taBottom = 8, taBaseline = 24 };
enum class BackMode { Transparent = 1, Opaque = 2 };
enum class GradientDirection {
    gdTopBottom,
    gdBottomTop,
    gdLeftRight,
    gdRightLeft,
    gdFromCenter,
    gdFromTopLeft,
    gdFromBottomLeft
};

struct DevicePen {
    TColor color = clBlack;
    int width = 1;
    PenStyle style = PenStyle::psSolid;
    PenMode mode = PenMode::pmCopy;
    bool smallDots = false;
    PenEndStyle endStyle = PenEndStyle::esRound;
    bool IsClear() const { return style == PenStyle::psClear; }
    bool operator==(const DevicePen&) const = default;
};

struct DeviceBrush {
    TColor color = clWhite;
    BrushStyle style = BrushStyle::bsSolid;
    QImage image;
    bool IsClear() const { return style == BrushStyle::bsClear && image.isNull(); }
};

/// The settings of a chart font, copied: the canvas never points at a font that may die first.
struct DeviceFont {
    std::string name = "Arial";
    int size = 10; ///< Points, drawn at 96 pixels per inch.
    int style = 0;
    TColor color = clBlack;
    int interChar = 0;
    bool chartFont = false;
    TColor shadowColor = clSilver;
    int shadowHoriz = 0;
    int shadowVert = 0;
    bool outline = false;
    DevicePen outlinePen;
    /// Pixels from the top of a line to the top of the next.
    int PixelHeight() const;
};

ChartPen ToChartPen(const DevicePen& pen);

TColor ApplyDark(TColor color, int amount);

class PlotCanvas {
public:
    PlotCanvas();
    virtual ~PlotCanvas() = default;
    PlotCanvas(const PlotCanvas&) = delete;
    PlotCanvas& operator=(const PlotCanvas&) = delete;

    // Selection.
    DevicePen& Pen() { return pen_; }
    DeviceBrush& Brush() { return brush_; }
    DeviceFont& Font() { return font_; }
    void ResetState();
    void AssignVisiblePen(const ChartPen& pen) { AssignVisiblePenColor(pen, pen.Color()); }
    void AssignVisiblePenColor(const ChartPen& pen, TColor color);
    void AssignBrush(const ChartBrush& brush, TColor color) { AssignBrushColor(brush, color, brush.Color()); }
    void AssignBrushColor(const ChartBrush& brush, TColor color, TColor backColor);
    void AssignFont(const PlotFont& font);
    void SetBrushDarkened(TColor color, int amount);
    void SetBrushColor(TColor color) { brush_.color = color; }
    void SetBrushStyle(BrushStyle style) { brush_.style = style; }
    void SetPenClear() { pen_.style = PenStyle::psClear; }

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color) { backColor_ = color; }
    chart::BackMode BackMode() const { return backMode_; }
    void SetBackMode(chart::BackMode mode) { backMode_ = mode; }
    int TextAlign() const { return textAlign_; }
    void SetTextAlign(int flags) { textAlign_ = flags; }
    bool Monochrome() const { return monochrome_; }
    void SetMonochrome(bool value) { monochrome_ = value; }
    bool Metafiling() const { return metafiling_; }
    void SetMetafiling(bool value) { metafiling_ = value; }

    // 2D drawing.
    void MoveTo(int x, int y) { position_ = {x, y}; }
    void LineTo(int x, int y);
    void Line(int x0, int y0, int x1, int y1);
    void HorizontalLine(int x0, int x1, int y) { Line(x0, y, x1, y); }
    void VerticalLine(int x, int y0, int y1) { Line(x, y0, x, y1); }
    void Polyline(const QPolygon& points);
    /// Joins the points in turn, each line cut and ended as Line ends it, each handed to the device without delay.
    void Lines(const QPoint* points, std::size_t count);
    /// Separate lines, each drawn as Line draws it.
    void Segments(const QLine* lines, std::size_t count);
    /// Lights the pixels from each line's first point down to its last, both included, in the pen's colour.
    void ColumnSpans(const QLine* spans, std::size_t count);
    /// Whether a thin line in one pixel column lights, on this device and with this pen, the pixels that
    /// ThinVerticalRows gives, so that the column's lines may be drawn as the spans they light together: a solid
    /// opaque pen one pixel wide, no antialiasing, blending or scaling, and no 3D projection.
    bool MergesColumns() const;
    /// The rows, first to last, that Line(x, a, x, b) lights within the bounds on a device that merges columns; none
    /// when last < first. The device lights the rows between the ends and the nearer one, and Line holds back one
    /// pixel of the far end.
    static std::pair<int, int> ThinVerticalRows(int a, int b)
    {
        // In masks rather than branches: a million points of noise take each way at random.
        const int step = b - a;
        const int down = -static_cast<int>(step > 0);
        const int unit = -static_cast<int>(step == 1 || step == -1);
        const int first = b + 1 + ((a - b - 1) & (down | unit));
        const int far = a - 1 + ((b - 1 - a) & down);
        const int last = far + ((a - far) & unit);
        return {first, last};
    }
    void Rectangle(int x0, int y0, int x1, int y1);
    void DrawRect(const Rect& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    void FillRect(const Rect& rect);
    void EraseRect(const Rect& rect) { FillRect(rect); }
    void Ellipse(int x0, int y0, int x1, int y1);
    void RoundRect(int x0, int y0, int x1, int y1, int width, int height);
    /// The platform's elliptic arc and pie slice: from the radial line through (x3, y3) counter-clockwise to the
    /// one through (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Polygon(const QPolygon& points);
    void SetPixel(int x, int y, TColor color);
    void TextOut(int x, int y, const QString& text);
    void RotatedText(int x, int y, const QString& text, int angle);
    int TextWidth(const QString& text);
    int TextHeight(const QString& text);
    int FontHeight() { return TextHeight(QStringLiteral("W")); }
    void Frame3D(const Rect& rect, TColor topColor, TColor bottomColor, int width);
    void GradientFill(const Rect& rect, TColor startColor, TColor endColor, GradientDirection direction);
    void Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
               double holePercent);
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const Rect& rect, const QImage& image);
    /// Everything drawn until EndBlend shows through by `transparency` percent.
    void BeginBlend(int transparency);
    void EndBlend();

    // Clips: a stack. A clip that clips nothing still pushes; a restore of an empty stack does nothing.
    void ClipRect(const Rect& rect);
    void ClipPolygon(const QPolygon& points);
    void ClipEllipse(const Rect& rect);
    void ClipRoundRect(const Rect& rect, int radius);
    void RestoreClip();
    std::size_t ClipDepth() const { return clips_.size(); }

    // Projection.
    void BeginDraw(const View3DOptions* options, bool is3D, const Rect& bounds);
    void SetProjectionBounds(int maxDepth, const Rect& chartRect);
    const Rect& Bounds() const { return bounds_; }
    bool Is3D() const { return is3D_; }
    bool IsOrthogonal() const { return isOrthogonal_; }
    double ZoomFactor() const { return zoomFactor_; }
    bool IsFull3D() const { return false; }
    bool HandlesTextZoom() const { return false; }
    QPoint Project(int x, int y, int z) const;
    void ProjectPoint(int& x, int& y, int z) const;
    Rect ProjectRect(const Rect& rect, int z) const;
    void Unproject(int& x, int& y, int z) const;
    void SuspendProjection();
    /// Takes over another canvas' projection and bounds, so that hit tests between frames map as the last one did.
    void CopyProjection(const PlotCanvas& other);
    void ResumeProjection();

    // 3D drawing.
    void SetPixel3D(int x, int y, int z, TColor color);
    void MoveTo3D(int x, int y, int z);
    void LineTo3D(int x, int y, int z);
    void Line3D(int x0, int y0, int x1, int y1, int z);
    void HorizontalLine3D(int left, int right, int y, int z) { Line3D(left, y, right, y, z); }
    void VerticalLine3D(int x, int top, int bottom, int z) { Line3D(x, top, x, bottom, z); }
    void DepthLine3D(int x, int y, int z0, int z1);
    void Rectangle3D(const Rect& rect, int z);
    void RectangleXZ(int left, int y, int right, int z0, int z1);
    void RectangleYZ(int x, int top, int bottom, int z0, int z1);
    void Plane3D(QPoint a, QPoint b, int z0, int z1);
    void QuadAtDepth(QPoint p1, QPoint p2, QPoint p3, QPoint p4, int z);
    void QuadBetweenDepths(const QPoint (&points)[4], int z0, int z1);
    void Polygon3D(const QPolygon& points, int z);
    void TriangleAtDepth(QPoint p1, QPoint p2, QPoint p3, int z);
    void Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides);
    void Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides);
    void TruncatedPyramid(const Rect& rect, int startZ, int endZ, int truncX, int truncZ);
    void Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides);
    void Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides, int conePercent);
    void Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle, double endAngle,
               bool darkSides, bool drawSides);
    struct Point3D {
        int x, y, z;
    };
    void Triangle3D(const Point3D (&points)[3], const TColor (&colors)[3]);
    void Ellipse3D(int x0, int y0, int x1, int y1, int z);
    void Sphere(int x, int y, int z, double radius);
    void Arrow(bool filled, QPoint from, QPoint to, int headWidth, int headLength, int z);
    void ClipCube(const Rect& rect, int minZ, int maxZ);
    void TextOut3D(int x, int y, int z, const QString& text);
    void RotatedText3D(int x, int y, int z, const QString& text, int angle);

protected:
    // What a device has to do. Coordinates are already cut to the bounds where it matters.
    virtual void DevicePolyline(const QPolygon& points) = 0;
    /// Separate lines in the current pen, drawn as DevicePolyline would draw each, and pixels drawn as DevicePixel
    /// would draw them: a line that IsPixel.
    virtual void DeviceLines(const QLine* lines, std::size_t count);
    bool IsPixel(const QLine& line) const { return line.p1() == line.p2() && pen_.width <= 1; }
    /// Spans of pixels in one column, ends included, in the current pen's colour.
    virtual void DeviceColumnSpans(const QLine* spans, std::size_t count);
    /// Whether the device draws a thin solid line as the pixels of each line alone, whatever it drew before.
    virtual bool DeviceMergesColumns() const { return false; }
    virtual void DevicePolygon(const QPolygon& points) = 0;
    virtual void DeviceFillRect(const QRect& rect) = 0;
    virtual void DeviceEllipse(const QRect& box) = 0;
    virtual void DeviceRoundRect(const QRect& box, int width, int height) = 0;
    /// Angles in degrees, counter-clockwise from three o'clock, as Qt counts them.
    virtual void DeviceArc(const QRect& box, double startAngle, double spanAngle, bool pie) = 0;
    virtual void DevicePixel(int x, int y, TColor color) = 0;
    /// `text` in the current font and colour: its box's top-left lies at (dx, dy) from the anchor, both turned
    /// by `angle` degrees counter-clockwise about it.
    virtual void DeviceText(int anchorX, int anchorY, int dx, int dy, const QString& text, int angle) = 0;
    virtual QSize DeviceTextSize(const QString& text) = 0;
    virtual int DeviceTextAscent() = 0;
    virtual void DeviceImage(const QRect& target, const QImage& image) = 0;
    virtual void DeviceClip(const std::optional<QRegion>& clip) = 0;
    virtual void DeviceOpacity(double opacity) = 0;

    /// A line of current pen colour drawn straight through to the device, after cutting.
    void DrawSegment(QPoint a, QPoint b);

private:
    /// The line that the device draws for a segment from a to b, or a single pixel, or nothing.
    enum class Cut { Nothing, Pixel, Line };
    Cut CutSegmentForDevice(QPoint a, QPoint b, QPoint& p0, QPoint& p1) const;
    void QueueSegment(QPoint a, QPoint b);
    void FlushSegments();
    void PushClip(const QRegion& region);
    Rect Reach() const;
    void TextWithShadow(int x, int y, const QString& text, int angle);
    static int half(int a, int b);
    void ArcOrPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, bool pie);

    DevicePen pen_;
    DeviceBrush brush_;
    DeviceFont font_;
    TColor backColor_ = clWhite;
    chart::BackMode backMode_ = chart::BackMode::Transparent;
    int textAlign_ = 0;
    bool monochrome_ = false;
    bool metafiling_ = false;
    QPoint position_;
    Rect bounds_{0, 0, 400, 250};
    std::optional<QRegion> clip_;
    std::vector<std::optional<QRegion>> clips_;
    std::vector<QLine> lines_;

    const View3DOptions* options_ = nullptr;
    bool is3D_ = false;
    bool savedIs3D_ = false;
    int suspended_ = 0;
    bool isOrthogonal_ = false;
    bool zoomText_ = true;
    double zoomFactor_ = 1;
    double tanOrthoAngle_ = 1;
    double perspectiveFactor_ = 0;
    int xCenter_ = 0, yCenter_ = 0, zCenter_ = 0;
    int xCenterOffset_ = 0, yCenterOffset_ = 0;
    double sinE_ = 0, sinR_ = 0, cosR_ = 1, sinT_ = 0, cosT_ = 1;
    double c1_ = 0, c2_ = 0, c3_ = 1, c4_ = 0, c5_ = 1, c6_ = 0, c7_ = 0, c8_ = 0;
};

inline Rect MakeRect(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}

} // namespace chart
