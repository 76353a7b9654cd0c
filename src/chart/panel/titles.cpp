#include "chart/panel/titles.h"

namespace chart {

void PlotShapePosition::SetLeft(int value)
{
    const int width = shapeRect.Width();
    shapeRect.left = value;
    shapeRect.right = value + width;
    customPosition_ = true;
    if (onChange_)
        onChange_();
}

void PlotShapePosition::SetTop(int value)
{
    const int height = shapeRect.Height();
    shapeRect.top = value;
    shapeRect.bottom = value + height;
    customPosition_ = true;
    if (onChange_)
        onChange_();
}

void PlotShapePosition::Assign(const PlotShapePosition& source)
{
    customPosition_ = source.customPosition_;
    if (customPosition_)
        shapeRect = source.shapeRect;
    PlotCustomShape::Assign(source);
}

ChartTitle::ChartTitle(const ChangeHandler& onChange, bool onTop) : PlotShapePosition(onChange), onTop_(onTop)
{
    SetTransparent(true);
    const TColor color = onTop ? clBlue : clRed;
    Font().SetColor(color);
    Font().SetDefaultColor(color);
    if (!onTop) {
        Font().SetStyle(fsItalic);
        Font().SetDefaultStyle(fsItalic);
    }
}

void ChartTitle::Assign(const ChartTitle& source)
{
    adjustFrame_ = source.adjustFrame_;
    alignment_ = source.alignment_;
    text_ = source.text_;
    PlotShapePosition::Assign(source);
}

void ChartTitle::Describe(PropertySink& sink) const
{
    PlotCustomShape::Describe(sink);
    sink.Boolean("AdjustFrame", adjustFrame_);
    sink.Integer("Alignment", static_cast<int>(alignment_));
    sink.Text("Text", text_.join(QChar('\n')).toStdString());
    DescribePosition(sink);
}

void PlotShapePosition::DescribePosition(PropertySink& sink) const
{
    sink.Boolean("CustomPosition", CustomPosition());
    // Otherwise the place is the layout's, worked out anew at every paint.
    if (CustomPosition()) {
        sink.Integer("Left", Left());
        sink.Integer("Top", Top());
    }
}

ChartWall::ChartWall(const ChangeHandler& onChange, TColor color) : PlotCustomShape(onChange)
{
    SetColor(color);
    Brush().SetColor(clWhite);
}

void ChartWall::Assign(const ChartWall& source)
{
    dark3D_ = source.dark3D_;
    size_ = source.size_;
    PlotCustomShape::Assign(source);
}

void ChartWall::Describe(PropertySink& sink) const
{
    PlotCustomShape::Describe(sink);
    sink.Boolean("Dark3D", dark3D_);
    sink.Integer("Size", size_);
}

} // namespace chart
