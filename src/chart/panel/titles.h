// Titles above and below the chart, and its walls.
#pragma once

#include "chart/panel/shapes.h"

#include <QStringList>

namespace chart {

enum class Alignment { taLeftJustify, taRightJustify, taCenter };

/// A shape that may be placed by hand.
class PlotShapePosition : public PlotCustomShape {
public:
    using PlotCustomShape::PlotCustomShape;
    bool CustomPosition() const { return customPosition_; }
    void SetCustomPosition(bool value) { ChangeValue(customPosition_, value, onChange_); }
    int Left() const { return shapeRect.left; }
    void SetLeft(int value);
    int Top() const { return shapeRect.top; }
    void SetTop(int value);
    /// CustomPosition, and Left and Top when it is on.
    void DescribePosition(PropertySink& sink) const;
    void Assign(const PlotShapePosition& source);

private:
    bool customPosition_ = false;
};

class ChartTitle : public PlotShapePosition {
public:
    ChartTitle(const ChangeHandler& onChange, bool onTop);

    bool AdjustFrame() const { return adjustFrame_; }
    void SetAdjustFrame(bool value) { ChangeValue(adjustFrame_, value, onChange_); }
    chart::Alignment Alignment() const { return alignment_; }
    void SetAlignment(chart::Alignment value) { ChangeValue(alignment_, value, onChange_); }
    const QStringList& Text() const { return text_; }
    void SetText(const QStringList& value) { ChangeValue(text_, value, onChange_); }
    bool OnTop() const { return onTop_; }
    /// Left and top inclusive, right and bottom exclusive.
    bool Clicked(int x, int y) const { return Visible() && shapeRect.Contains(x, y); }
    void Assign(const ChartTitle& source);
    void Describe(PropertySink& sink) const;

private:
    bool adjustFrame_ = true;
    chart::Alignment alignment_ = chart::Alignment::taCenter;
    QStringList text_;
    bool onTop_;
};

class ChartWall : public PlotCustomShape {
public:
    ChartWall(const ChangeHandler& onChange, TColor color);
    bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { ChangeValue(dark3D_, value, onChange_); }
    int Size() const { return size_; }
    void SetSize(int value) { ChangeValue(size_, value, onChange_); }
    /// The frame pen under its published name.
    ChartPen& Pen() { return Frame(); }
    bool DarkSides() const { return dark3D_ && brush_.Style() != BrushStyle::bsClear && brush_.Image().isNull(); }
    void Assign(const ChartWall& source);
    void Describe(PropertySink& sink) const;

private:
    bool dark3D_ = true;
    int size_ = 0;
};

} // namespace chart
