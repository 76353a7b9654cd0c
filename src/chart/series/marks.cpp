#include "chart/series/marks.h"

#include "chart/panel/chart.h"
#include "chart/series/series.h"

#include <cmath>
#include <numbers>

namespace chart {

void SeriesMarkPosition::CopyFrom(const SeriesMarkPosition& source)
{
    pointEnd = source.pointEnd;
    markEnd = source.markEnd;
    height = source.height;
    corner = source.corner;
    width = source.width;
}

SeriesMarkPosition* SeriesMarksPositions::Position(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

SeriesMarkPosition& SeriesMarksPositions::Use(int index)
{
    if (static_cast<std::size_t>(index) >= items_.size())
        items_.resize(static_cast<std::size_t>(index) + 1);
    auto& item = items_[static_cast<std::size_t>(index)];
    if (!item)
        item = std::make_unique<SeriesMarkPosition>();
    return *item;
}

void SeriesMarksPositions::Delete(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size())
        items_.erase(items_.begin() + index);
}

bool SeriesMarksPositions::ExistCustom() const
{
    for (const auto& item : items_) {
        if (item && item->placed)
            return true;
    }
    return false;
}

SeriesMarks::SeriesMarks(ChartSeries& series) : PlotCustomShape({}), series_(series), arrow_(ArrowPen())
{
    const ChangeHandler repaint = [this] { series_.Repaint(); };
    SetOnChange(repaint);
    Font().SetOnChange(repaint);
    arrow_.SetOnChange(repaint);
    SetGradientDefaults(GradientDirection::gdRightLeft, clSilver, clWhite);
    Gradient().SetOnChange(repaint);
    SetColor(clInfoBk);
    SetShadowSize(1);
    SetShadowColor(clGray);
    SetVisible(false);
}

void SeriesMarks::UsePosition(int index, SeriesMarkPosition& position)
{
    SeriesMarkPosition& stored = positions_.Use(index);
    if (!stored.placed) {
        stored.CopyFrom(position);
        return;
    }
    const QPoint pointEnd = position.pointEnd;
    const bool fixed = position.pointEndFixed;
    position.CopyFrom(stored);
    if (fixed)
        position.pointEnd = pointEnd;
}

void SeriesMarks::ApplyArrowLength(SeriesMarkPosition& position) const
{
    position.corner.ry() -= arrowLength_;
    position.markEnd.ry() -= arrowLength_;
}

void SeriesMarks::Draw(PlotCanvas& canvas, int index, TColor, SeriesMarkPosition& position, const QString& text)
{
    UsePosition(index, position);
    Chart* chart = series_.ParentChart();
    const bool is3D = chart && chart->View3D();
    if (arrow_.Visible()) {
        canvas.SetBrushStyle(BrushStyle::bsClear);
        canvas.AssignVisiblePen(arrow_);
        if (is3D) {
            const QPoint a = canvas.Project(position.pointEnd.x(), position.pointEnd.y(), zPosition);
            const QPoint b = canvas.Project(position.markEnd.x(), position.markEnd.y(), zPosition);
            canvas.Line(a.x(), a.y(), b.x(), b.y());
        } else {
            canvas.Line(position.pointEnd.x(), position.pointEnd.y(), position.markEnd.x(), position.markEnd.y());
        }
    }
    if (is3D) {
        const QPoint offset = position.markEnd - position.corner;
        const QPoint end = canvas.Project(position.markEnd.x(), position.markEnd.y(), zPosition);
        position.corner = end - offset;
    }
    const Rect box = position.Bounds();
    if (Transparency() > 0)
        canvas.BeginBlend(Transparency());
    // A transparent mark has text and arrow only.
    if (!Transparent())
        DrawRectRotated(canvas, box, ((Angle() % 360) + 360) % 360, zPosition + 1);
    canvas.SetBrushStyle(BrushStyle::bsClear);
    canvas.AssignFont(Font());
    canvas.SetTextAlign(taCenter);
    DrawTextLines(canvas, {box.left + 2, box.top, box.right + 2, box.bottom}, text);
    canvas.SetTextAlign(taLeft);
    if (Transparency() > 0)
        canvas.EndBlend();
}

void SeriesMarks::DrawTextLines(PlotCanvas& canvas, const Rect& rect, const QString& text) const
{
    const QStringList lines = text.split(LineSeparator);
    const int h = canvas.FontHeight();
    const int cx = static_cast<int>((std::int64_t(rect.left) + rect.right) / 2);
    const int cy = static_cast<int>((std::int64_t(rect.top) + rect.bottom) / 2);
    const int angle = ((Angle() % 360) + 360) % 360;
    const int frame = Frame().Visible() ? Frame().Width() : 0;
    for (int n = 0; n < lines.size(); ++n) {
        if (angle == 0) {
            canvas.TextOut(cx, rect.top + n * h + frame, lines[n]);
        } else {
            const double a = angle * std::numbers::pi / 180;
            const int d = n * h - (rect.bottom - cy);
            canvas.RotatedText(cx + PixelOf(std::sin(a) * d) + (angle == 90 ? 2 : 0), cy + PixelOf(std::cos(a) * d),
                               lines[n], angle);
        }
    }
}

int SeriesMarks::MarkAt(int x, int y) const
{
    if (Chart* chart = series_.ParentChart()) {
        const QPoint p = chart->Canvas().Project(x, y, zPosition);
        x = p.x();
        y = p.y();
    }
    for (std::size_t i = 0; i < positions_.Size(); ++i) {
        const SeriesMarkPosition* position = positions_.Position(static_cast<int>(i));
        if (position && static_cast<int>(i) % DrawEvery() == 0 && position->Bounds().Contains(x, y))
            return static_cast<int>(i);
    }
    return -1;
}

void SeriesMarks::Assign(const SeriesMarks& source)
{
    angle_ = source.angle_;
    arrow_.Assign(source.arrow_);
    arrowLength_ = source.arrowLength_;
    clip_ = source.clip_;
    drawEvery_ = source.drawEvery_;
    style_ = source.style_;
    multiLine_ = source.multiLine_;
    PlotCustomShape::Assign(source);
}

void SeriesMarks::Describe(PropertySink& sink) const
{
    PlotCustomShape::Describe(sink);
    sink.Integer("Angle", angle_);
    sink.Begin("Arrow");
    arrow_.Describe(sink);
    sink.End();
    sink.Integer("ArrowLength", arrowLength_);
    sink.Boolean("Clip", clip_);
    sink.Integer("DrawEvery", drawEvery_);
    sink.Boolean("MultiLine", multiLine_);
    sink.Integer("Style", static_cast<int>(style_));
}

} // namespace chart
