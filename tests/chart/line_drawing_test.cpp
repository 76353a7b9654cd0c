// A line drawn with each pixel column's points cut down lights the very pixels that drawing every segment lights,
// and pens or devices for which that does not hold still get every segment.
#include "chart/canvas/painter_canvas.h"
#include "chart/panel/chart.h"
#include "chart/series/axis_pixels.h"
#include "chart/series/column_polyline.h"
#include "chart/series/column_rows.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/line_series.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace chart {
namespace {

/// Draws on a painter and counts the lines that reach it.
class CountingCanvas : public PainterCanvas {
public:
    using PainterCanvas::PainterCanvas;
    std::size_t lines = 0;
    std::size_t spans = 0;
    std::size_t pixels = 0;

protected:
    void DevicePixel(int x, int y, TColor color) override
    {
        ++pixels;
        PainterCanvas::DevicePixel(x, y, color);
    }
    void DeviceColumnSpans(const QLine* spans, std::size_t count) override
    {
        this->spans += count;
        PainterCanvas::DeviceColumnSpans(spans, count);
    }
    void DeviceLines(const QLine* lines, std::size_t count) override
    {
        this->lines += count;
        PainterCanvas::DeviceLines(lines, count);
    }
};

/// Every segment one painter call, as a device that cannot merge columns gets it.
class EverySegmentCanvas : public PainterCanvas {
public:
    using PainterCanvas::PainterCanvas;
    std::size_t lines = 0;
    std::size_t spans = 0;
    std::size_t pixels = 0;

protected:
    void DeviceLines(const QLine* lines, std::size_t count) override
    {
        this->lines += count;
        PlotCanvas::DeviceLines(lines, count);
    }
    void DevicePixel(int x, int y, TColor color) override
    {
        ++pixels;
        PainterCanvas::DevicePixel(x, y, color);
    }
    bool DeviceMergesColumns() const override { return false; }
};

struct Drawing {
    QImage image;
    std::size_t lines = 0;
    std::size_t spans = 0;
    std::size_t pixels = 0;
    std::size_t Calls() const { return lines + spans + pixels; }
};

/// The chart drawn into an image, or into a pixmap: a device that the canvas does not write into itself.
template <typename Canvas>
Drawing Draw(Chart& chart, double ratio = 1, bool pixmap = false)
{
    Drawing result;
    result.image = QImage(QSize(chart.Width(), chart.Height()) * ratio, QImage::Format_RGB32);
    result.image.setDevicePixelRatio(ratio);
    result.image.fill(Qt::white);
    QPixmap target(result.image.size());
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::white);
    QPainter painter;
    if (pixmap)
        painter.begin(&target);
    else
        painter.begin(&result.image);
    Canvas canvas(painter);
    chart.Draw(canvas, chart.GetRectangle());
    painter.end();
    if (pixmap)
        result.image = target.toImage().convertToFormat(QImage::Format_RGB32);
    if constexpr (!std::is_same_v<Canvas, PainterCanvas>) {
        result.lines = canvas.lines;
        result.spans = canvas.spans;
        result.pixels = canvas.pixels;
    }
    return result;
}

/// The pixels where two pictures differ.
int Differences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int PixelsOf(const QImage& image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

/// The polyline through `points` drawn segment by segment, on white.
QImage EverySegment(QSize size, const Rect& bounds, const std::vector<QPoint>& points)
{
    QImage every(size, QImage::Format_RGB32);
    every.fill(Qt::white);
    QPainter painter(&every);
    PainterCanvas canvas(painter);
    canvas.BeginDraw(nullptr, false, bounds);
    for (std::size_t i = 1; i < points.size(); ++i)
        canvas.Line(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
    return every;
}

// Lines in a few pixel columns, merged and not, on random walks, spikes and points past the bounds, many times
// over: every way of reaching a column's ends and leaving them turns up.
TEST(MergedColumns, LightWhatEverySegmentLights)
{
    std::mt19937 random(7);
    const Rect bounds{0, 0, 24, 24};
    ColumnPolyline merged;
    int fewer = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        std::vector<QPoint> points;
        int x = int(random() % 4), y = int(random() % 24);
        const int n = 2 + int(random() % 40);
        for (int i = 0; i < n; ++i) {
            if (random() % 4 == 0)
                x += 1 + int(random() % 3);
            const int kind = int(random() % 10);
            y = kind == 0 ? int(random() % 60) - 18 : kind < 3 ? y : std::clamp(y + int(random() % 7) - 3, -2, 26);
            points.emplace_back(x, y);
        }
        const QImage every = EverySegment(QSize(24, 24), bounds, points);
        QImage cut(24, 24, QImage::Format_RGB32);
        cut.fill(Qt::white);
        QPainter painter(&cut);
        CountingCanvas canvas(painter);
        canvas.BeginDraw(nullptr, false, bounds);
        ASSERT_TRUE(canvas.MergesColumns());
        merged.Start(true, bounds);
        for (const QPoint& p : points)
            merged.Add(p);
        merged.Draw(canvas);
        painter.end();
        fewer += canvas.lines + canvas.spans + canvas.pixels < points.size() - 1;
        ASSERT_EQ(Differences(every, cut), 0) << "trial " << trial;
    }
    EXPECT_GT(fewer, 2000) << "most lines take fewer calls";
}

// Straight thin lines of every pen style, written into the image, against the same lines drawn by the engine: at
// random places and lengths both ways, one after another on one painter, ends at and past the image's edges and
// a clip rectangle's, and steep solid lines beside them.
TEST(StraightLines, LightWhatTheEngineLights)
{
    std::mt19937 random(5);
    const Rect bounds{0, 0, 120, 90};
    const std::pair<PenStyle, bool> pens[] = {{PenStyle::psSolid, false},      {PenStyle::psDot, false},
                                              {PenStyle::psDash, false},       {PenStyle::psDashDot, false},
                                              {PenStyle::psDashDotDot, false}, {PenStyle::psSolid, true}};
    for (int trial = 0; trial < 300; ++trial) {
        const auto [style, smallDots] = pens[trial % std::size(pens)];
        const bool clipped = trial % 4 == 3;
        std::vector<QLine> lines;
        for (int i = 0; i < 30; ++i) {
            const int x = int(random() % 130) - 5, y = int(random() % 100) - 5, length = int(random() % 140) - 70;
            const int kind = int(random() % 5);
            lines.emplace_back(x, y, kind < 2 ? x + length : x + kind - 3, kind < 2 ? y : y + length);
        }
        const auto draw = [&]<typename Canvas>(QImage& image) {
            image = QImage(120, 90, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            Canvas canvas(painter);
            canvas.BeginDraw(nullptr, false, bounds);
            canvas.Pen().style = style;
            canvas.Pen().smallDots = smallDots;
            canvas.Pen().color = trial % 2 ? clRed : clNavy;
            if (clipped)
                painter.setClipRect(13, 7, 80, 61);
            for (const QLine& line : lines)
                canvas.Line(line.x1(), line.y1(), line.x2(), line.y2());
        };
        QImage direct, engine;
        draw.operator()<PainterCanvas>(direct);
        draw.operator()<EverySegmentCanvas>(engine);
        ASSERT_EQ(Differences(direct, engine), 0) << "trial " << trial;
        ASSERT_GT(PixelsOf(direct, 0xFFFFFFFF), 0);
        ASSERT_LT(PixelsOf(direct, 0xFFFFFFFF), 120 * 90) << "the lines are there to see";
    }
}

// Texts drawn from the glyphs that a canvas keeps from frame to frame, against the painter drawing each text itself:
// fonts of several sizes, styles and letter spacings, on devices of one and two pixels a unit, each text at a few
// places so that later ones come from what was kept.
TEST(KeptGlyphs, DrawWhatThePainterDraws)
{
    struct Style {
        int size, style, interChar;
    };
    const Style styles[] = {{10, 0, 0}, {8, fsBold, 0}, {14, fsItalic, 0}, {9, 0, 2}, {12, fsBold | fsItalic, -1}};
    const QString texts[] = {"0", "1,000", "-1.5", "Series 0", QString::fromUtf8("Température (°C) é"), "W.AV/ij"};
    for (const qreal ratio : {1.0, 2.0}) {
        for (const Style& style : styles) {
            SCOPED_TRACE("size " + std::to_string(style.size) + ", ratio " + std::to_string(ratio));
            QImage kept(QSize(300, 200) * ratio, QImage::Format_RGB32), drawn(kept.size(), kept.format());
            for (QImage* image : {&kept, &drawn}) {
                image->setDevicePixelRatio(ratio);
                image->fill(Qt::white);
            }
            QPainter painter(&kept);
            PainterCanvas canvas(painter);
            canvas.BeginDraw(nullptr, false, Rect{0, 0, 300, 200});
            DeviceFont& font = canvas.Font();
            font.size = style.size;
            font.style = style.style;
            font.interChar = style.interChar;
            font.color = clNavy;
            QPainter reference(&drawn);
            reference.setRenderHint(QPainter::TextAntialiasing, true);
            reference.setFont(QtFont(font));
            reference.setPen(gui::ToQColor(gui::ColorToRgb(clNavy)));
            const int ascent = QFontMetrics(QtFont(font), &drawn).ascent();
            int y = 3;
            for (const QString& text : texts) {
                for (const int x : {2, 101, 197}) {
                    canvas.TextOut(x, y + x % 3, text);
                    reference.drawText(QPoint(x, y + x % 3 + ascent), text);
                }
                y += 30;
            }
            painter.end();
            reference.end();
            ASSERT_LT(PixelsOf(kept, 0xFFFFFFFF), kept.width() * kept.height() - 500) << "the texts are there to see";
            EXPECT_EQ(Differences(kept, drawn), 0);
        }
    }
}

// A dense column's rows, four lines at a time and one by one, against the rows that each line lights by itself:
// noise, staircases of one and two rows a step both ways, and heights at both ends of the word.
TEST(MergedColumns, AColumnsRowsAreThoseOfItsLines)
{
    std::mt19937 random(3);
    for (int trial = 0; trial < 3000; ++trial) {
        const int base = int(random() % 700) - 20, span = 1 + int(random() % ColumnRowsSpan);
        const int n = int(random() % 300);
        std::vector<int> heights;
        int y = base + int(random() % (span + 1));
        const int previous = y;
        const int stride = int(random() % 3);
        for (int i = 0; i < n; ++i) {
            y = trial % 3 == 0
                    ? base + int(random() % (span + 1))
                    : std::clamp(y + (random() % 2 ? stride : -stride) * int(random() % 2), base, base + span);
            heights.push_back(y);
        }
        std::uint64_t lit = 0;
        int a = previous;
        for (const int b : heights) {
            const auto [first, last] = PlotCanvas::ThinVerticalRows(a, b);
            for (int row = first; row <= last; ++row)
                lit |= std::uint64_t{1} << (row - base);
            a = b;
        }
        for (const ColumnRows rows : {LightColumnRows(heights.data(), heights.size(), previous, base),
                                      LightColumnRowsOneByOne(heights.data(), heights.size(), previous, base)}) {
            ASSERT_EQ(rows.lit, lit) << "trial " << trial;
        }
    }
}

// Many values mapped at once, whatever the processor's vectors, give each the pixel that one value alone gives: on
// both axes and inverted, at whole and half pixels, past the ends, and at values that are no numbers, which the
// mapping tells apart.
TEST(AxisPixels, ManyValuesAtOnceMapAsOneAtATime)
{
    std::mt19937 random(13);
    for (const bool inverted : {false, true}) {
        Chart chart;
        chart.SetView3D(false);
        chart.SetSize(900, 500);
        chart.LeftAxis().SetRange(-3.25, 17.5);
        chart.BottomAxis().SetRange(1000, 1e6);
        chart.LeftAxis().SetInverted(inverted);
        (void)Draw<PainterCanvas>(chart);
        for (const bool horizontal : {true, false}) {
            SCOPED_TRACE(std::string(horizontal ? "bottom" : "left") + (inverted ? ", inverted" : ""));
            const ChartAxis& axis = horizontal ? chart.BottomAxis() : chart.LeftAxis();
            const AxisPixels pixels(&axis, horizontal);
            const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      1e300,
                                      -1e300,
                                      -0.0,
                                      std::numeric_limits<double>::denorm_min(),
                                      axis.rangeMinimum,
                                      axis.rangeMaximum};
            std::vector<double> values(1031);
            for (double& value : values) {
                const int kind = int(random() % 4);
                const double halfPixels = int(random() % 4000) - 1000;
                value = kind == 0   ? special[random() % std::size(special)]
                        : kind == 1 ? axis.rangeMinimum + halfPixels * 0.5 / axis.pixelsPerUnit
                                    : axis.rangeMinimum + (random() / double(random.max()) * 3 - 1) * axis.rangeWidth;
            }
            for (const std::size_t from : {0, 1, 3}) {
                for (std::size_t count = 0; from + count <= values.size(); count += count < 40 ? 1 : 331) {
                    std::vector<int> mapped(count);
                    const auto [low, high] = pixels.MapRange(values.data() + from, mapped.data(), count);
                    int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
                    for (std::size_t i = 0; i < count; ++i) {
                        const int one = pixels(values[from + i]);
                        ASSERT_EQ(mapped[i], one) << "value " << values[from + i] << ", " << count << " at once";
                        lowest = std::min(lowest, one);
                        highest = std::max(highest, one);
                    }
                    if (count > 0) {
                        ASSERT_EQ(low, lowest);
                        ASSERT_EQ(high, highest);
                    }
                    // The same with the check for numbers beside it.
                    std::vector<int> checked(count);
                    const MappedRange range = pixels.MapNumbers(values.data() + from, checked.data(), count);
                    ASSERT_EQ(checked, mapped);
                    ASSERT_EQ(range.low, low);
                    ASSERT_EQ(range.high, high);
                    const bool numbers = std::all_of(values.begin() + from, values.begin() + from + count,
                                                     [](double v) { return std::isfinite(v); });
                    ASSERT_EQ(range.numbers, numbers) << count << " at once from " << from;
                }
            }
        }
    }
}

// A value that is no number is left out of a long line as it is where the line is drawn point by point (a series
// with colours of its own), wherever it falls: its first point, its last, and anywhere in the groups of points that
// the line maps at a time.
TEST(LineSeries, ANumberThatIsNoneIsLeftOutAsPointByPoint)
{
    const double none[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
    for (const int at : {1, 2047, 2048, 2049, 3001, 4094, 4095, 4097, 4998}) {
        for (const bool inX : {false, true}) {
            SCOPED_TRACE("point " + std::to_string(at) + (inX ? " in X" : " in Y"));
            auto picture = [&](bool pointByPoint) {
                Chart chart;
                chart.SetView3D(false);
                chart.SetSize(600, 350);
                chart.BottomAxis().SetRange(0, 5000);
                chart.LeftAxis().SetRange(-2, 2);
                LineSeries series;
                chart.AddSeries(series);
                series.BeginUpdate();
                for (int i = 0; i < 5000; ++i) {
                    const double x = i == at && inX ? none[i % 3] : i;
                    const double y = i == at && !inX ? none[i % 3] : std::sin(i / 40.0) * 1.5;
                    if (i == 0 && pointByPoint)
                        series.AddXY(x, y, {}, series.SeriesColor());
                    else
                        series.AddXY(x, y);
                }
                series.EndUpdate();
                return Draw<PainterCanvas>(chart).image;
            };
            const QImage pieces = picture(false);
            ASSERT_EQ(Differences(pieces, picture(true)), 0);
            const QImage whole = [&] {
                Chart chart;
                chart.SetView3D(false);
                chart.SetSize(600, 350);
                return Draw<PainterCanvas>(chart).image;
            }();
            EXPECT_GT(Differences(pieces, whole), 1000) << "the line is drawn";
        }
    }
}

/// Pixels as they are: X by the tenth, Y as it is, for points given as values.
struct TenthsAlong {
    int last = std::numeric_limits<int>::min();
    int Along(double x) { return last = int(std::floor(x / 10)); }
    std::size_t RunLength(const double* xs, std::size_t count) const
    {
        std::size_t i = 0;
        while (i < count && int(std::floor(xs[i] / 10)) == last)
            ++i;
        return i;
    }
};
struct Rows {
    int operator()(double y) const { return int(y); }
    std::pair<int, int> MapRange(const double* ys, int* pixels, std::size_t count) const
    {
        int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
        for (std::size_t i = 0; i < count; ++i) {
            pixels[i] = int(ys[i]);
            low = std::min(low, pixels[i]);
            high = std::max(high, pixels[i]);
        }
        return {low, high};
    }
};

// Columns of many points each, added all at once: noise over many rows and few, walks, staircases of one row a step,
// and points past the bounds; each column as every segment would light it.
TEST(MergedColumns, ManyPointsToAColumnLightWhatEverySegmentLights)
{
    std::mt19937 random(9);
    const Rect bounds{0, 0, 12, 199};
    ColumnPolyline merged;
    for (int trial = 0; trial < 600; ++trial) {
        std::vector<double> xs, ys;
        const int kind = trial % 4, spread = 1 + int(random() % 200), n = 2 + int(random() % 2000);
        double y = random() % 200;
        for (int i = 0; i < n; ++i) {
            xs.push_back(i * 130.0 / n);
            if (kind == 0)
                y = int(random() % spread) + (200 - spread) / 2;
            else if (kind == 1)
                y = std::clamp(y + int(random() % 5) - 2.0, 0.0, 199.0);
            else if (kind == 2)
                y = std::clamp(y + (random() % 8 == 0 ? 1.0 : 0.0) * (trial % 8 < 4 ? 1 : -1) * (1 + trial % 2), 0.0,
                               199.0);
            else
                y = int(random() % 230) - 15;
            ys.push_back(y);
        }
        TenthsAlong along;
        const Rows rows;
        std::vector<QPoint> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(int(std::floor(xs[i] / 10)), int(ys[i]));
        const QImage every = EverySegment(QSize(13, 200), bounds, points);
        QImage cut(13, 200, QImage::Format_RGB32);
        cut.fill(Qt::white);
        QPainter painter(&cut);
        PainterCanvas canvas(painter);
        canvas.BeginDraw(nullptr, false, bounds);
        merged.Start(true, bounds);
        merged.Add({along.Along(xs[0]), rows(ys[0])});
        merged.AddAll(xs.data() + 1, ys.data() + 1, xs.size() - 1, along, rows);
        merged.Draw(canvas);
        painter.end();
        ASSERT_EQ(Differences(every, cut), 0) << "trial " << trial << ", kind " << kind;
    }
}

/// An axis' pixels with its linear formula hidden, so that a column's points go the way of any other mapping.
struct WithoutLinearForm {
    const AxisPixels& pixels;
    int operator()(double y) const { return pixels(y); }
    std::pair<int, int> MapRange(const double* ys, int* mapped, std::size_t count) const
    {
        return pixels.MapRange(ys, mapped, count);
    }
    MappedRange MapNumbers(const double* ys, int* mapped, std::size_t count) const
    {
        return pixels.MapNumbers(ys, mapped, count);
    }
};

// Columns of many points mapped by the axes themselves, whose points are mapped and lit eight at a time where they
// stay within a few rows: against every segment drawn, and against the same columns taken the general way. Smooth
// and steep lines, flat ones, many points to one X, X turning back, columns of one point, values past the frame
// and at the pixels' edges, and values that are no numbers, which a plain line stops before.
TEST(MergedColumns, ColumnsMappedInEightsLightWhatEverySegmentLights)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(17);
    int trials = 0, stopped = 0;
    for (const bool inverted : {false, true}) {
        Chart chart;
        chart.SetView3D(false);
        chart.SetSize(300, 200);
        chart.BottomAxis().SetRange(0, 1000);
        chart.LeftAxis().SetRange(-1, 1);
        chart.LeftAxis().SetInverted(inverted);
        (void)Draw<PainterCanvas>(chart);
        const ChartAxis& bottom = chart.BottomAxis();
        const ChartAxis& left = chart.LeftAxis();
        const Rect bounds = chart.chartRect;
        for (int trial = 0; trial < 200; ++trial, ++trials) {
            SCOPED_TRACE("trial " + std::to_string(trial) + (inverted ? ", inverted" : ""));
            const int kind = trial % 8, n = 8 + int(random() % 3000);
            const double perColumn = 1 / bottom.pixelsPerUnit, perRow = 1 / left.pixelsPerUnit;
            std::vector<double> xs, ys;
            double x = int(random() % 40) * perColumn, y = (int(random() % 100) - 50) / 60.0;
            for (int i = 0; i < n; ++i) {
                const double phase = i * (1 + trial % 5) / double(n);
                switch (kind) {
                case 0: y = std::sin(phase * 6.3) * 0.9; break;                                     // smooth
                case 1: y = std::clamp(y + (int(random() % 9) - 4) * perRow * 3, -1.2, 1.2); break; // steep
                case 2: y = i % 500 < 250 ? 0.25 : 0.25 + perRow / 2; break;                        // flat, on an edge
                case 3: y = std::sin(phase * 20) * 1.3; break;                                      // past the frame
                case 4: y = int(random() % 200 - 100) * perRow / 2; break;                          // at rows' edges
                default: y = std::sin(phase * 9) * 0.8 + (int(random() % 3) - 1) * perRow; break;
                }
                // Every other trial with values that are no numbers, noise over many rows to a column.
                const bool noise = kind == 7 && trial / 8 % 2 == 1;
                if (noise)
                    y = (int(random() % 120) - 60) / 70.0;
                if (kind == 5 && random() % 700 == 0)
                    x -= int(random() % 5) * perColumn; // X turns back
                else if (kind == 6)
                    x += random() % 200 == 0 ? 3 * perColumn : 0; // many points to one X, a few columns of one
                else if (noise)
                    x += random() % 60 == 0 ? perColumn : 0;
                else
                    x += (1000.0 / n) * (random() % 4 == 0 ? 0 : 1.3);
                xs.push_back(random() % 997 == 0 ? x + (int(random() % 2) * 2 - 1) * perColumn / 2 : x);
                ys.push_back(y);
            }
            if (kind == 7) {
                // No numbers, in X and in Y, anywhere in a group of eight.
                const double none[] = {nan, inf, -inf};
                for (int k = 0; k < 3; ++k)
                    (random() % 2 ? xs : ys)[random() % n] = none[random() % 3];
            }
            const AxisPixels pixelY(&left, false);
            auto picture = [&](auto draw) {
                QImage image(chart.Width(), chart.Height(), QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter painter(&image);
                PainterCanvas canvas(painter);
                canvas.BeginDraw(nullptr, false, bounds);
                draw(canvas);
                painter.end();
                return image;
            };
            for (const bool numbersOnly : {false, true}) {
                // What a plain line takes: up to the first point that is no number.
                std::size_t end = xs.size();
                if (numbersOnly) {
                    end = 1;
                    while (end < xs.size() && std::isfinite(xs[end]) && std::isfinite(ys[end]))
                        ++end;
                    if (!std::isfinite(xs[0]) || !std::isfinite(ys[0]))
                        continue;
                }
                const QImage every = picture([&](PlotCanvas& canvas) {
                    AxisPixels pixelX(&bottom, true);
                    for (std::size_t i = 1; i < end; ++i)
                        canvas.Line(pixelX(xs[i - 1]), pixelY(ys[i - 1]), pixelX(xs[i]), pixelY(ys[i]));
                });
                auto merged = [&](const auto& mapY) {
                    return picture([&](PlotCanvas& canvas) {
                        AxisPixels pixelX(&bottom, true);
                        ColumnPolyline line;
                        line.Start(true, bounds);
                        line.Add({pixelX.Along(xs[0]), pixelY(ys[0])});
                        const std::size_t taken =
                            numbersOnly ? line.AddAll<true>(xs.data() + 1, ys.data() + 1, xs.size() - 1, pixelX, mapY)
                                        : line.AddAll(xs.data() + 1, ys.data() + 1, xs.size() - 1, pixelX, mapY);
                        EXPECT_EQ(taken, end - 1);
                        line.Draw(canvas);
                    });
                };
                const QImage inEights = merged(pixelY);
                ASSERT_EQ(Differences(every, inEights), 0) << "kind " << kind << (numbersOnly ? ", numbers" : "");
                ASSERT_EQ(Differences(merged(WithoutLinearForm{pixelY}), inEights), 0) << "kind " << kind;
                stopped += end < xs.size();
            }
        }
    }
    EXPECT_GT(stopped, trials / 16) << "lines stopped before a value that is no number";
}

enum class Data { Sine, RandomWalk, Noise, Spikes, Gaps, PixelBoundaries };
enum class Pen { Solid, Dashed, Wide, Xor, SmallDots };

struct Case {
    const char* name;
    bool fast;
    Pen pen;
    bool zoomed;
    bool view3D = false;
    bool inverted = false;
    double ratio = 1;
    bool drawAllPoints = true;
    bool pixmap = false;
    bool merges() const { return pen == Pen::Solid && !view3D && ratio == 1; }
};

void Fill(ChartSeries& series, Data data, std::mt19937& random, Chart& chart, int index)
{
    std::normal_distribution<double> step(0, 1);
    double y = 0;
    // Noise dense enough that a column holds more lines than the rows they span.
    const int n = data == Data::PixelBoundaries ? 6000 : data == Data::Noise ? 100'000 : 20000;
    for (int i = 0; i < n; ++i) {
        double x = i * 0.05;
        switch (data) {
        case Data::Sine: series.AddXY(x, (1 + index) * std::sin(i * 9.0 / n)); break;
        case Data::Noise: series.AddXY(x, index * 6 + step(random)); break;
        case Data::RandomWalk:
            y += step(random);
            series.AddXY(x, y + index * 40);
            break;
        case Data::Spikes: series.AddXY(x, i % 97 == 0 ? 1e6 * (i % 2 ? 1 : -1) : (i % 5) * 0.1 + index); break;
        case Data::Gaps:
            y += step(random);
            if (i % 331 < 7)
                series.AddNullXY(x, y);
            else if (i % 211 == 0)
                series.AddXY(x, std::numeric_limits<double>::quiet_NaN());
            else
                series.AddXY(x, y, {}, i % 1500 < 700 ? clAutoColor : clRed);
            break;
        case Data::PixelBoundaries: {
            // Whole and half pixels of the axes as they were last drawn, ten points to each: halves round to even.
            const ChartAxis& bottom = chart.BottomAxis();
            const ChartAxis& left = chart.LeftAxis();
            x = bottom.rangeMinimum + (i / 10) * 0.5 / bottom.pixelsPerUnit;
            series.AddXY(x, left.rangeMinimum + int(random() % 400) * 0.5 / left.pixelsPerUnit);
            break;
        }
        }
    }
}

void SetPen(ChartPen& pen, Pen kind)
{
    switch (kind) {
    case Pen::Solid: break;
    case Pen::Dashed: pen.SetStyle(PenStyle::psDash); break;
    case Pen::Wide: pen.SetWidth(2); break;
    case Pen::Xor: pen.SetMode(PenMode::pmXor); break;
    case Pen::SmallDots: pen.SetSmallDots(true); break;
    }
}

// Whole charts of two series, drawn through the series with columns merged where the canvas allows it, against the
// same chart on a canvas that draws every segment by its own painter call.
TEST(MergedColumns, AChartLooksAsWithEverySegmentDrawn)
{
    const Case cases[] = {
        {"line", false, Pen::Solid, false},
        {"line zoomed", false, Pen::Solid, true},
        {"line inverted", false, Pen::Solid, true, false, true},
        {"line dashed", false, Pen::Dashed, true},
        {"line wide", false, Pen::Wide, false},
        {"line inverting", false, Pen::Xor, true},
        {"line small dots", false, Pen::SmallDots, false},
        {"line at twice the pixels", false, Pen::Solid, true, false, false, 2},
        {"line on a pixmap", false, Pen::Solid, false, false, false, 1, true, true},
        {"line zoomed on a pixmap", false, Pen::Solid, true, false, false, 1, true, true},
        {"fast line", true, Pen::Solid, false},
        {"fast line zoomed", true, Pen::Solid, true},
        {"fast line inverted", true, Pen::Solid, false, false, true},
        {"fast line thinned", true, Pen::Solid, true, false, false, 1, false},
        {"fast line dashed", true, Pen::Dashed, false},
        {"fast line wide", true, Pen::Wide, true},
        {"fast line inverting", true, Pen::Xor, false},
        {"fast line in 3D", true, Pen::Solid, false, true},
        {"fast line at twice the pixels", true, Pen::Solid, false, false, false, 2},
        {"fast line on a pixmap", true, Pen::Solid, false, false, false, 1, true, true},
    };
    for (const Data data :
         {Data::Sine, Data::RandomWalk, Data::Noise, Data::Spikes, Data::Gaps, Data::PixelBoundaries}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", data " + std::to_string(int(data)));
            if (c.fast && data == Data::Gaps)
                continue; // A fast line draws through null points: it has no gaps.
            Chart chart;
            chart.SetView3D(c.view3D);
            chart.SetSize(600, 350);
            chart.BottomAxis().SetInverted(c.inverted);
            if (data == Data::PixelBoundaries) {
                chart.LeftAxis().SetRange(0, 100);
                chart.BottomAxis().SetRange(0, 100);
            }
            (void)Draw<PainterCanvas>(chart);
            std::mt19937 random(11);
            LineSeries lines[2];
            FastLineSeries fastLines[2];
            for (int i = 0; i < 2; ++i) {
                ChartSeries& series = c.fast ? static_cast<ChartSeries&>(fastLines[i]) : lines[i];
                chart.AddSeries(series);
                SetPen(series.Pen(), c.pen);
                fastLines[i].SetDrawAllPoints(c.drawAllPoints);
                series.BeginUpdate();
                Fill(series, data, random, chart, i);
                series.EndUpdate();
            }
            if (c.zoomed) {
                (void)Draw<PainterCanvas>(chart);
                const ChartAxis& left = chart.LeftAxis();
                const double middle = (left.rangeMinimum + left.rangeMaximum) / 2, half = left.rangeWidth / 6;
                chart.LeftAxis().SetRange(middle - half, middle + half);
                const ChartAxis& bottom = chart.BottomAxis();
                chart.BottomAxis().SetRange(bottom.rangeMinimum + bottom.rangeWidth * 0.3,
                                            bottom.rangeMinimum + bottom.rangeWidth * 0.42);
            }
            const Drawing merged = Draw<CountingCanvas>(chart, c.ratio, c.pixmap);
            const Drawing every = Draw<EverySegmentCanvas>(chart, c.ratio, c.pixmap);
            ASSERT_EQ(Differences(merged.image, every.image), 0);
            // The series are there to see, and the lines were merged exactly where they may be.
            const QRgb color = gui::ToQColor(gui::ColorToRgb(chart.GetSeries(0).SeriesColor())).rgb();
            if (c.pen != Pen::Xor) {
                EXPECT_GT(PixelsOf(merged.image, color), 20);
            }
            if (c.merges()) {
                EXPECT_LE(merged.Calls(), every.Calls());
                if (!c.zoomed && c.drawAllPoints && data != Data::Sine) {
                    EXPECT_LT(merged.Calls(), every.Calls() / 2);
                }
            } else {
                EXPECT_EQ(merged.lines, every.lines);
                EXPECT_EQ(merged.pixels, every.pixels);
                EXPECT_EQ(merged.spans, 0u);
            }
        }
    }
}

} // namespace
} // namespace chart
