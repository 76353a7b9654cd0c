// The labelled boxes that a series can draw beside its points, joined to them by an arrow.
#pragma once

#include "chart/panel/shapes.h"

#include <memory>
#include <vector>

namespace chart {

class ChartSeries;

enum class SeriesMarksStyle {
    smsValue,
    smsPercent,
    smsLabel,
    smsLabelPercent,
    smsLabelValue,
    smsLegend,
    smsPercentTotal,
    smsLabelPercentTotal,
    smsXValue,
    smsXY
};

struct SeriesMarkPosition {
    QPoint pointEnd;
    bool pointEndFixed = false;
    QPoint markEnd;
    bool placed = false;
    int height = 0;
    QPoint corner;
    int width = 0;
    Rect Bounds() const { return {corner.x(), corner.y(), corner.x() + width, corner.y() + height}; }
    /// Every field but `placed` and `pointEndFixed`.
    void CopyFrom(const SeriesMarkPosition& source);
};

class SeriesMarksPositions {
public:
    SeriesMarkPosition* Position(int index) const;
    SeriesMarkPosition& Use(int index);
    void Delete(int index);
    void Clear() { items_.clear(); }
    bool ExistCustom() const;
    std::size_t Size() const { return items_.size(); }

private:
    std::vector<std::unique_ptr<SeriesMarkPosition>> items_;
};

class SeriesMarks : public PlotCustomShape {
public:
    explicit SeriesMarks(ChartSeries& series);

    int Angle() const { return angle_; }
    void SetAngle(int value) { ChangeValue(angle_, value, onChange_); }
    ChartPen& Arrow() { return arrow_; }
    int ArrowLength() const { return arrowLength_; }
    void SetArrowLength(int value) { ChangeValue(arrowLength_, value, onChange_); }
    TColor BackColor() const { return Color(); }
    void SetBackColor(TColor value) { SetColor(value); }
    bool Clip() const { return clip_; }
    void SetClip(bool value) { ChangeValue(clip_, value, onChange_); }
    /// 0 counts as 1.
    int DrawEvery() const { return std::max(1, drawEvery_); }
    void SetDrawEvery(int value) { ChangeValue(drawEvery_, value, onChange_); }
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value) { ChangeValue(multiLine_, value, onChange_); }
    SeriesMarksStyle Style() const { return style_; }
    void SetStyle(SeriesMarksStyle value) { ChangeValue(style_, value, onChange_); }

    ChartSeries& ParentSeries() const { return series_; }
    SeriesMarksPositions& Positions() { return positions_; }
    int zPosition = 0;

    void UsePosition(int index, SeriesMarkPosition& position);
    void ApplyArrowLength(SeriesMarkPosition& position) const;
    void Draw(PlotCanvas& canvas, int index, TColor color, SeriesMarkPosition& position, const QString& text);
    int MarkAt(int x, int y) const;
    void Assign(const SeriesMarks& source);
    void Describe(PropertySink& sink) const;

private:
    void DrawTextLines(PlotCanvas& canvas, const Rect& rect, const QString& text) const;

    ChartSeries& series_;
    int angle_ = 0;
    ChartPen arrow_;
    int arrowLength_ = 8;
    bool clip_ = false;
    int drawEvery_ = 1;
    bool multiLine_ = false;
    SeriesMarksStyle style_ = SeriesMarksStyle::smsLabel;
    SeriesMarksPositions positions_;
};

} // namespace chart
