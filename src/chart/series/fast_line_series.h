// A series drawn as one polyline with a single pen: no markers, per-point colours, gaps, stairs or areas.
// Dense data can be thinned to one point per pixel column, and a point can be drawn as it is added.
#pragma once

#include "chart/series/column_polyline.h"
#include "chart/series/series.h"

namespace chart {

class FastLineSeries : public ChartSeries {
public:
    FastLineSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    ChartPen& LinePen() { return Pen(); }
    const ChartPen& LinePen() const { return Pen(); }
    /// False: an added point is drawn at once onto the canvas, without a repaint or an add event.
    bool autoRepaint = true;
    bool DrawAllPoints() const { return drawAllPoints_; }
    void SetDrawAllPoints(bool value) { Change(drawAllPoints_, value); }

    void SetSeriesColor(TColor value) override;
    void AddedToChart() override;
    void DrawPoints() override;
    void DrawPoint(int index) override;
    void DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect) override;
    void DrawMark(int index, const QString& text, SeriesMarkPosition& position) override;
    int PointAt(int x, int y) override;
    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;
    void ApplySubStyle(int index);
    static std::vector<const char*> SubStyles();

protected:
    void PointAdded(int index) override;

private:
    void PrepareCanvas(PlotCanvas& canvas) const;
    void PenTakesSeriesColor();
    bool Is3D() const;

    bool drawAllPoints_ = true;
    int lastX_ = 0, lastY_ = 0;
    ColumnPolyline line_;
};

} // namespace chart
