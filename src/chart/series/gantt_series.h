// Point series whose marker comes from further value lists: a Gantt series draws each point as a task bar from
// a start to an end date, linked to the task that follows it; an arrow series an arrow from a start to an end
// position; a bubble series a circle whose size is a radius on the value axis.
#pragma once

#include "chart/series/line_series.h"

namespace chart {

class GanttSeries : public PointSeries {
public:
    GanttSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    ChartPen& ConnectingPen() { return LinePen(); }
    ChartValueList& StartValues() { return XValues(); }
    ChartValueList& EndValues() { return *end_; }
    const ChartValueList& EndValues() const { return *end_; }
    /// The index of the task that a point leads to, -1 for none.
    ChartValueList& NextTask() { return *next_; }
    const ChartValueList& NextTask() const { return *next_; }

    int AddGanttColor(double start, double end, double y, const QString& label, TColor color);
    int AddGantt(double start, double end, double y, const QString& label = {})
    {
        return AddGanttColor(start, end, y, label, clAutoColor);
    }

    void DrawPoint(int index) override;
    void DrawMark(int index, const QString& text, SeriesMarkPosition& position) override;
    double HighestX() const override;
    bool ClickedPointer(int index, int pointX, int pointY, int x, int y) const override;
    void PrepareForGallery(bool enabled) override;
    bool IsValidSourceOf(const ChartSeries& series) const override;
    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;

private:
    void AddSampleValues(int count) override;

    ChartValueList* end_;
    ChartValueList* next_;
};

class ArrowSeries : public PointSeries {
public:
    ArrowSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    int ArrowWidth() const { return Pointer().HorizSize(); }
    void SetArrowWidth(int value) { Pointer().SetHorizSize(value); }
    int ArrowHeight() const { return Pointer().VertSize(); }
    void SetArrowHeight(int value) { Pointer().SetVertSize(value); }
    ChartValueList& StartXValues() { return XValues(); }
    ChartValueList& StartYValues() { return YValues(); }
    ChartValueList& EndXValues() { return *endX_; }
    const ChartValueList& EndXValues() const { return *endX_; }
    ChartValueList& EndYValues() { return *endY_; }
    const ChartValueList& EndYValues() const { return *endY_; }

    int AddArrow(double x0, double y0, double x1, double y1, const QString& label = {}, TColor color = clAutoColor);

    void DrawPoint(int index) override;
    double HighestX() const override;
    double LowestX() const override;
    double HighestY() const override;
    double LowestY() const override;
    void PrepareForGallery(bool enabled) override;
    bool IsValidSourceOf(const ChartSeries& series) const override;
    void Describe(PropertySink& sink) const override;

private:
    void AddSampleValues(int count) override;

    ChartValueList* endX_;
    ChartValueList* endY_;
};

class BubbleSeries : public PointSeries {
public:
    BubbleSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    ChartValueList& RadiusValues() { return *radius_; }
    const ChartValueList& RadiusValues() const { return *radius_; }
    bool Squared() const { return squared_; }
    void SetSquared(bool value) { Change(squared_, value); }

    int AddBubble(double x, double y, double radius, const QString& label = {}, TColor color = clAutoColor);

    void DrawPoint(int index) override;
    void DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect) override;
    /// Each bubble is hit within its own radius, not that of the last one drawn.
    bool ClickedPointer(int index, int pointX, int pointY, int x, int y) const override;
    double HighestY() const override;
    double LowestY() const override;
    double HighestZ() const override;
    double LowestZ() const override;
    int NumSampleValues() const override { return 8; }
    bool IsValidSourceOf(const ChartSeries& series) const override;
    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;

private:
    void AddSampleValues(int count) override;
    struct Radii {
        int horiz, vert;
    };
    Radii PixelRadii(int index) const;

    ChartValueList* radius_;
    bool squared_ = true;
};

} // namespace chart
