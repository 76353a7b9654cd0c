// A canvas that draws nothing and keeps a list of what it was asked to draw. Every character is 6 pixels wide and
// every line 13 high, so that layouts come out the same whatever fonts the machine has.
#pragma once

#include "chart/canvas/canvas.h"

#include <QString>

#include <string>
#include <vector>

namespace chart::testing {

struct Drawn {
    enum Kind { Line, Polygon, Fill, Ellipse, Pixel, Text, Image, Arc } kind;
    QPolygon points;
    QRect box;
    QString text;
    int angle = 0;
    DevicePen pen;
    TColor color = clBlack; ///< Brush colour, text colour or pixel colour.
};

class RecordingCanvas : public PlotCanvas {
public:
    static constexpr int CharWidth = 6;
    static constexpr int LineHeight = 13;

    std::vector<Drawn> drawn;
    std::vector<bool> clipStates;

    std::vector<QString> Texts() const
    {
        std::vector<QString> result;
        for (const Drawn& d : drawn) {
            if (d.kind == Drawn::Text)
                result.push_back(d.text);
        }
        return result;
    }
    const Drawn* FindText(const QString& text) const
    {
        for (const Drawn& d : drawn) {
            if (d.kind == Drawn::Text && d.text == text)
                return &d;
        }
        return nullptr;
    }
    std::size_t Count(Drawn::Kind kind) const
    {
        std::size_t n = 0;
        for (const Drawn& d : drawn)
            n += d.kind == kind;
        return n;
    }

protected:
    void DevicePolyline(const QPolygon& points) override
    {
        drawn.push_back({Drawn::Line, points, {}, {}, 0, Pen(), Pen().color});
    }
    void DevicePolygon(const QPolygon& points) override
    {
        drawn.push_back({Drawn::Polygon, points, {}, {}, 0, Pen(), Brush().color});
    }
    void DeviceFillRect(const QRect& rect) override
    {
        drawn.push_back({Drawn::Fill, {}, rect, {}, 0, Pen(), Brush().color});
    }
    void DeviceEllipse(const QRect& box) override
    {
        drawn.push_back({Drawn::Ellipse, {}, box, {}, 0, Pen(), Brush().color});
    }
    void DeviceRoundRect(const QRect& box, int, int) override
    {
        drawn.push_back({Drawn::Fill, {}, box, {}, 0, Pen(), Brush().color});
    }
    void DeviceArc(const QRect& box, double startAngle, double spanAngle, bool pie) override
    {
        // The two angles go where the points of a line would.
        drawn.push_back({Drawn::Arc,
                         QPolygon({QPoint(qRound(startAngle), qRound(spanAngle))}),
                         box,
                         {},
                         pie ? 1 : 0,
                         Pen(),
                         Brush().color});
    }
    void DevicePixel(int x, int y, TColor color) override
    {
        drawn.push_back({Drawn::Pixel, QPolygon({QPoint(x, y)}), {}, {}, 0, Pen(), color});
    }
    void DeviceText(int x, int y, int dx, int dy, const QString& text, int angle) override
    {
        // The box as drawn when unturned: its top-left corner.
        drawn.push_back({Drawn::Text, QPolygon({QPoint(x + dx, y + dy)}), {}, text, angle, Pen(), Font().color});
    }
    QSize DeviceTextSize(const QString& text) override
    {
        return {CharWidth * static_cast<int>(text.size()), LineHeight};
    }
    int DeviceTextAscent() override { return 10; }
    void DeviceImage(const QRect& target, const QImage&) override
    {
        drawn.push_back({Drawn::Image, {}, target, {}, 0, Pen(), clNone});
    }
    void DeviceClip(const std::optional<QRegion>& clip) override { clipStates.push_back(clip.has_value()); }
    void DeviceOpacity(double) override {}
};

} // namespace chart::testing
