#include "chart/panel/chart.h"

#include "chart/canvas/painter_canvas.h"
#include "chart/chart_texts.h"
#include "chart/panel/routines.h"
#include "chart/series/series_source.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace chart {

Chart::Chart()
    : gradient_(Changed()),
      title_(Changed(), true),
      subTitle_(Changed(), true),
      foot_(Changed(), false),
      subFoot_(Changed(), false),
      legend_(*this),
      backWall_(Changed(), clSilver),
      leftWall_(Changed(), 0x80FFFF),
      bottomWall_(Changed(), clWhite),
      rightWall_(Changed(), clSilver)
{
    autoRepaint = false;
    view3DOptions_.SetOnChange(Changed());
    measure_ = std::make_unique<MeasuringCanvas>();
    axes_.push_back(std::make_unique<ChartAxis>(*this, true, false));
    axes_.push_back(std::make_unique<ChartAxis>(*this, true, true));
    axes_.push_back(std::make_unique<ChartAxis>(*this, false, false));
    axes_.push_back(std::make_unique<ChartAxis>(*this, false, true));
    axes_.push_back(std::make_unique<ChartDepthAxis>(*this));
    LeftAxis().Title().SetDefaultAngle(90);
    RightAxis().Title().SetDefaultAngle(270);
    backWall_.SetTransparent(true);
    rightWall_.SetVisible(false);
    autoRepaint = true;
}

Chart::~Chart()
{
    // Series that others own leave the chart alive; the chart's own go with it.
    destroying_ = true;
    autoRepaint = false;
    tools_.Clear();
    const std::vector<ChartSeries*> series = series_;
    for (ChartSeries* s : series)
        DetachSeries(*s);
    owned_.clear();
}

ChangeHandler Chart::Changed()
{
    return [this] { Invalidate(); };
}

void Chart::SetSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    Invalidate();
}

void Chart::SetChart3DPercent(int value)
{
    if (value < 1 || value > 100)
        throw ChartException(FormatText(texts::Chart3DPercent, {"1", "100"}));
    Change(chart3DPercent_, value);
}

int Chart::Margin(int index) const
{
    if (index < 0 || index > 3)
        throw std::out_of_range("margin");
    return margins_[index];
}

void Chart::SetMargin(int index, int value)
{
    if (index < 0 || index > 3)
        throw std::out_of_range("margin");
    Change(margins_[index], value);
}

void Chart::Invalidate()
{
    if (!autoRepaint || destroying_)
        return;
    if (OnInvalidate)
        OnInvalidate();
}

PlotCanvas& Chart::Canvas()
{
    return canvas_ ? *canvas_ : *measure_;
}

TColor Chart::BackgroundColor() const
{
    return backWall_.Transparent() ? color_ : backWall_.Color();
}

void Chart::RecalcWidthHeight()
{
    if (chartRect.left < chartBounds.left)
        chartRect.left = chartBounds.left;
    if (chartRect.top < chartBounds.top)
        chartRect.top = chartBounds.top;
    if (chartRect.right < chartRect.left)
        chartRect.right = chartRect.left + 1;
    else if (chartRect.right == chartRect.left)
        chartRect.right = chartRect.left + width_;
    if (chartRect.bottom < chartRect.top)
        chartRect.bottom = chartRect.top + 1;
    else if (chartRect.bottom == chartRect.top)
        chartRect.bottom = chartRect.top + height_;
    chartWidth = chartRect.Width();
    chartHeight = chartRect.Height();
    chartXCenter = static_cast<int>((std::int64_t(chartRect.left) + chartRect.right) / 2);
    chartYCenter = static_cast<int>((std::int64_t(chartRect.top) + chartRect.bottom) / 2);
}

void Chart::Draw(PlotCanvas& canvas, const Rect& rect)
{
    PlotCanvas* const previous = canvas_;
    canvas_ = &canvas;
    platform::WithCleanUp(
        [&] {
            canvas.SetMonochrome(monochrome_);
            canvas.BeginDraw(&view3DOptions_, view3D_, rect);
            chartBounds = rect;
            const int w = rect.Width(), h = rect.Height();
            chartRect = {rect.left + borderWidth_ + platform::MulDiv(margins_[0], w, 100),
                         rect.top + borderWidth_ + platform::MulDiv(margins_[1], h, 100),
                         rect.right - borderWidth_ - platform::MulDiv(margins_[2], w, 100),
                         rect.bottom - borderWidth_ - platform::MulDiv(margins_[3], h, 100)};
            RecalcWidthHeight();
            InternalDraw(rect);
            measure_->CopyProjection(canvas);
        },
        [&] { canvas_ = previous; });
}

void Chart::WithCanvas(PlotCanvas& canvas, const std::function<void()>& draw)
{
    PlotCanvas* const previous = canvas_;
    canvas_ = &canvas;
    platform::WithCleanUp(draw, [&] { canvas_ = previous; });
}

void Chart::InternalDraw(const Rect& rect)
{
    const bool repaint = autoRepaint;
    autoRepaint = false;
    platform::WithCleanUp(
        [&] {
            PlotCanvas& canvas = Canvas();
            PaintPanelBackground(rect);
            tools_.Broadcast(ToolEvent::BeforeDraw);
            if (OnBeforeDrawChart)
                OnBeforeDrawChart();
            for (ChartSeries* s : series_) {
                if (s->Active())
                    s->PrepareDraw();
            }
            DrawTitlesAndLegend(true);
            maxZOrder = 0;
            if (separateDepthRows && view3D_) {
                maxZOrder = -1;
                for (ChartSeries* s : series_) {
                    if (s->Active())
                        s->CalcZOrder();
                }
                maxZOrder = std::max(maxZOrder, 0);
            }
            for (ChartSeries* s : series_) {
                if (s->Active())
                    s->zIndex = separateDepthRows && view3D_ ? maxZOrder - s->ZOrder() : 0;
            }
            PrepareChartRect();
            for (auto& axis : axes_)
                axis->RecalcMinMax();
            for (auto& axis : axes_)
                axis->UpdatePixelRange();
            Rect r = chartRect;
            for (std::size_t i = 0; i < axes_.size(); ++i) {
                if (!IsAxisVisible(*axes_[i]))
                    continue;
                Rect copy = r;
                axes_[i]->ReserveSpace(copy, i < 5);
                const Rect cut{std::max(copy.left, r.left), std::max(copy.top, r.top), std::min(copy.right, r.right),
                               std::min(copy.bottom, r.bottom)};
                if (cut.left < cut.right && cut.top < cut.bottom)
                    r = cut;
            }
            chartRect = r;
            RecalcWidthHeight();
            for (auto& axis : axes_)
                axis->UpdatePixelRange();
            for (ChartSeries* s : series_) {
                if (!s->Active())
                    continue;
                s->startZ = seriesDepth3D * s->zIndex;
                s->endZ = s->startZ + (s->Depth() == -1 ? seriesDepth3D : s->Depth());
                s->middleZ = (s->startZ + s->endZ) / 2;
                s->Marks().zPosition = s->middleZ;
            }
            for (int a = 0; a < 4; ++a) {
                ChartAxis& axis = *axes_[static_cast<std::size_t>(a)];
                int start = 0, end = 0;
                for (ChartSeries* s : series_) {
                    if (!s->Active() || !s->IsOnAxis(axis))
                        continue;
                    int m0 = 0, m1 = 0;
                    if (axis.Horizontal()) {
                        s->HorizMargins(m0, m1);
                        if (axis.AutomaticMinimum())
                            start = std::max(start, m0);
                        if (axis.AutomaticMaximum())
                            end = std::max(end, m1);
                    } else {
                        s->VertMargins(m0, m1);
                        if (axis.AutomaticMaximum())
                            start = std::max(start, m0);
                        if (axis.AutomaticMinimum())
                            end = std::max(end, m1);
                    }
                }
                if (start != 0 || end != 0)
                    axis.FitPixelMargins(start, end);
            }
            canvas.SetProjectionBounds(width3D, chartRect);
            DrawWalls();
            if (axisBehind)
                DrawAxes();
            tools_.Broadcast(ToolEvent::BeforeDrawSeries);
            if (OnBeforeDrawSeries)
                OnBeforeDrawSeries();
            for (ChartSeries* s : std::vector<ChartSeries*>(series_)) {
                if (s->Active())
                    DrawSeries(*s);
            }
            if (!axisBehind)
                DrawAxes();
            DrawTitlesAndLegend(false);
            tools_.Broadcast(ToolEvent::AfterDraw);
            if (OnAfterDraw)
                OnAfterDraw();
        },
        [&] { autoRepaint = repaint; });
}

void Chart::PaintPanelBackground(const Rect& rect)
{
    FillPanelRect(rect);
    if (!backImage.isNull() && !backImageInside)
        DrawBackImage(rect, 0);
    DrawPanelBevels(rect);
}

void Chart::FillPanelRect(const Rect& rect)
{
    PlotCanvas& canvas = Canvas();
    if (gradient_.Visible()) {
        gradient_.Draw(canvas, rect);
        return;
    }
    if (color_ == clNone || (printing && !PrintPanel))
        return;
    canvas.Brush().image = QImage();
    canvas.SetBrushStyle(BrushStyle::bsSolid);
    canvas.SetBrushColor(color_);
    canvas.EraseRect(rect);
}

void Chart::DrawBackImage(const Rect& rect, int depth)
{
    if (backImage.isNull())
        return;
    PlotCanvas& canvas = Canvas();
    if (depth != 0 && view3D_ && !view3DOptions_.Orthogonal())
        return;
    Rect r = rect;
    if (depth > 0) {
        r = canvas.ProjectRect(rect, depth);
        if (!view3D_)
            r.top += 1;
    }
    QImage keyed;
    if (BackImageTransp()) {
        keyed = backImage.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = keyed.pixel(0, keyed.height() - 1);
        for (int y = 0; y < keyed.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if (line[x] == key)
                    line[x] = qRgba(0, 0, 0, 0);
        }
    }
    const QImage& picture = keyed.isNull() ? backImage : keyed;
    switch (backImageMode) {
    case BackImageMode::pbmStretch: canvas.StretchDraw(r, picture); break;
    case BackImageMode::pbmTile:
    case BackImageMode::pbmCenter: {
        canvas.ClipRect(r);
        const int w = picture.width(), h = picture.height();
        if (backImageMode == BackImageMode::pbmTile) {
            if (w > 0 && h > 0) {
                // Only the tiles that reach the target are drawn, however large the rectangle.
                const Rect& b = canvas.Bounds();
                const std::int64_t firstX = std::max<std::int64_t>(0, (std::int64_t(b.left) - r.left) / w * w);
                const std::int64_t firstY = std::max<std::int64_t>(0, (std::int64_t(b.top) - r.top) / h * h);
                const std::int64_t lastX = std::min<std::int64_t>(r.Width(), std::int64_t(b.right) - r.left);
                const std::int64_t lastY = std::min<std::int64_t>(r.Height(), std::int64_t(b.bottom) - r.top);
                for (std::int64_t y = firstY; y < lastY; y += h) {
                    for (std::int64_t x = firstX; x < lastX; x += w)
                        canvas.Draw(static_cast<int>(r.left + x), static_cast<int>(r.top + y), picture);
                }
            }
        } else {
            FillPanelRect(r);
            canvas.Draw(r.left + (r.Width() - w) / 2, r.top + (r.Height() - h) / 2, picture);
        }
        canvas.RestoreClip();
        break;
    }
    }
}

void Chart::DrawPanelBevels(const Rect& rect)
{
    if (printing && !PrintPanel)
        return;
    PlotCanvas& canvas = Canvas();
    canvas.Pen().style = PenStyle::psSolid;
    canvas.Pen().width = 1;
    canvas.Pen().mode = PenMode::pmCopy;
    canvas.SetBrushStyle(BrushStyle::bsClear);
    Rect r = rect;
    const auto frame = [&](TColor top, TColor bottom, int width) {
        canvas.Frame3D(r, top, bottom, width);
        r = {r.left + width, r.top + width, r.right - width, r.bottom - width};
    };
    const auto bevel = [&](BevelCut cut) {
        if (cut == BevelCut::bvRaised)
            frame(clBtnHighlight, clBtnShadow, bevelWidth_);
        else if (cut == BevelCut::bvLowered)
            frame(clBtnShadow, clBtnHighlight, bevelWidth_);
    };
    if (borderStyle_ == PanelBorderStyle::bsSingle)
        frame(clWindowFrame, clWindowFrame, 1);
    bevel(bevelOuter_);
    if (borderWidth_ > 0 && color_ != clNone)
        frame(color_, color_, borderWidth_);
    bevel(bevelInner_);
}

void Chart::Compute3DSize()
{
    if (!view3D_) {
        seriesDepth3D = seriesHeight3D = width3D = height3D = 0;
        return;
    }
    const bool orthogonal = view3DOptions_.Orthogonal();
    double f = chart3DPercent_ * 0.001;
    if (!orthogonal)
        f *= 2;
    seriesDepth3D = platform::Round(chartWidth * f);
    double t = 1;
    if (orthogonal) {
        t = std::tan(view3DOptions_.OrthoAngle() * std::numbers::pi / 180);
        if (!std::isfinite(t))
            t = 1;
    }
    if (t > 1)
        seriesDepth3D = platform::Round(seriesDepth3D / t);
    seriesHeight3D = platform::Round(t * seriesDepth3D);
    const int k = separateDepthRows ? std::max(1, maxZOrder + 1) : 1;
    height3D = k * seriesHeight3D;
    width3D = k * seriesDepth3D;
}

void Chart::PrepareChartRect()
{
    Compute3DSize();
    if (view3D_ && view3DOptions_.Orthogonal()) {
        const int n = ChartUsesAxes() ? backWall_.Size() : 0;
        chartRect.right -= std::abs(width3D) + n;
        chartRect.top += std::abs(height3D) + n;
        if (rightWall_.Visible())
            chartRect.right -= rightWall_.Size() + 1;
    }
    RecalcWidthHeight();
}

bool Chart::LegendDrawn() const
{
    return legend_.Visible() && (legend_.HasCheckBoxes() || ActiveSeriesCount() > 0);
}

void Chart::DrawTitlesAndLegend(bool beforeSeries)
{
    PlotCanvas& canvas = Canvas();
    canvas.SuspendProjection();
    ChartTitle* titles[] = {&title_, &subTitle_, &foot_, &subFoot_};
    auto drawTitles = [&](bool custom) {
        for (ChartTitle* t : titles) {
            if (t->CustomPosition() == custom)
                DrawTitle(*t);
        }
    };
    if (beforeSeries) {
        if (legend_.CustomPosition() || !LegendDrawn()) {
            drawTitles(false);
        } else if (legend_.IsVertical()) {
            legend_.DrawLegend(canvas);
            drawTitles(false);
        } else {
            drawTitles(false);
            legend_.DrawLegend(canvas);
        }
    } else {
        if (legend_.CustomPosition() && LegendDrawn())
            legend_.DrawLegend(canvas);
        drawTitles(true);
    }
    canvas.ResumeProjection();
    if (!beforeSeries && ChartUsesAxes() && view3D_ && view3DWalls) {
        if (rightWall_.Visible() && RightWallFacing())
            DrawWall(rightWall_, 3);
        if (leftWall_.Visible() && !view3DOptions_.Orthogonal() && view3DOptions_.Rotation() <= 269) {
            DrawWall(leftWall_, 1);
            if (IsAxisVisible(LeftAxis())) {
                LeftAxis().skipBackGrid = true;
                LeftAxis().PaintAxis(false);
                LeftAxis().skipBackGrid = false;
            }
        }
    }
}

void Chart::DrawTitle(ChartTitle& t)
{
    if (!t.Visible() || t.Text().isEmpty())
        return;
    PlotCanvas& canvas = Canvas();
    int w = t.Frame().Visible() && t.Frame().Color() != clAutoColor ? t.Frame().Width() : 0;
    if (t.Bevel() != BevelCut::bvNone)
        w = t.BevelWidth();
    Rect r = t.shapeRect;
    if (!t.CustomPosition()) {
        r = chartRect;
        if (t.OnTop())
            r.top += w;
    }
    canvas.AssignFont(t.Font());
    const int h = canvas.FontHeight();
    const int n = static_cast<int>(t.Text().size());
    if (t.OnTop() || t.CustomPosition())
        r.bottom = r.top + n * h;
    else
        r.top = r.bottom - n * h;
    if (!t.CustomPosition())
        r = {r.left - w, r.top - w, r.right + w, r.bottom + w};
    const int m = canvas.TextWidth(QStringLiteral("W"));
    if (t.AdjustFrame()) {
        int widest = 0;
        for (const QString& line : t.Text())
            widest = std::max(widest, canvas.TextWidth(line));
        const int l = m + w + widest;
        switch (t.Alignment()) {
        case Alignment::taLeftJustify: r.right = r.left + l; break;
        case Alignment::taRightJustify: r.left = r.right - l; break;
        case Alignment::taCenter: {
            if (t.CustomPosition())
                r.right = r.left + l;
            const int centre = static_cast<int>((std::int64_t(r.left) + r.right) / 2);
            r.left = centre - l / 2;
            r.right = centre + l / 2;
            break;
        }
        }
    }
    t.shapeRect = r;
    t.Draw(canvas);
    canvas.AssignFont(t.Font());
    canvas.SetBackMode(BackMode::Transparent);
    canvas.SetTextAlign(taLeft | taTop);
    for (int i = 0; i < n; ++i) {
        const QString& line = t.Text()[i];
        const int lineWidth = canvas.TextWidth(line);
        const int y = t.OnTop() ? r.top + i * h + w : r.bottom - h - (i * h + w);
        int x = 0;
        switch (t.Alignment()) {
        case Alignment::taLeftJustify: x = r.left + m / 2; break;
        case Alignment::taRightJustify: x = r.right - lineWidth - m / 2; break;
        case Alignment::taCenter: x = static_cast<int>((std::int64_t(r.left) + r.right) / 2) - lineWidth / 2; break;
        }
        canvas.TextOut(x, y, line);
    }
    if (!t.CustomPosition()) {
        const int g = 5 + w + (t.Transparent() ? 0 : t.ShadowSize());
        if (t.OnTop())
            chartRect.top = r.bottom + g;
        else
            chartRect.bottom = r.bottom - g - n * h;
        RecalcWidthHeight();
    }
}

int Chart::WallSizeForAxis(const ChartAxis& axis) const
{
    if (!view3D_ || !view3DWalls)
        return 0;
    if (&axis == axes_[2].get())
        return leftWall_.Size();
    if (&axis == axes_[0].get())
        return bottomWall_.Size();
    return 0;
}

bool Chart::RightWallFacing()
{
    PlotCanvas& canvas = Canvas();
    const int bottom = chartRect.bottom + WallSizeForAxis(BottomAxis());
    const QPoint back = canvas.Project(chartRect.right, bottom, backWall_.Size() + width3D);
    const QPoint front = canvas.Project(chartRect.right, chartRect.top, 0);
    return back.x() >= front.x();
}

void Chart::DrawWall(ChartWall& wall, int which)
{
    PlotCanvas& canvas = Canvas();
    canvas.AssignVisiblePen(wall.Pen());
    if (wall.Transparent()) {
        canvas.SetBrushStyle(BrushStyle::bsClear);
        canvas.Brush().image = QImage();
    } else {
        canvas.AssignBrush(wall.Brush(), wall.Color());
    }
    const bool dark = wall.DarkSides();
    const int size = wall.Size();
    const Rect& r = chartRect;
    const int bottomLimit = r.bottom + WallSizeForAxis(BottomAxis());
    switch (which) {
    case 0: {
        if (!view3D_) {
            const Rect area{r.left, r.top, r.right + 1, r.bottom + 1};
            if (wall.Transparency() > 0)
                canvas.BeginBlend(wall.Transparency());
            if (wall.Gradient().Visible() && !wall.Transparent()) {
                wall.Gradient().Draw(canvas, area);
                canvas.SetBrushStyle(BrushStyle::bsClear);
                canvas.Brush().image = QImage();
            }
            canvas.DrawRect(area);
            if (wall.Transparency() > 0)
                canvas.EndBlend();
        } else if (view3DWalls) {
            if (size < 1) {
                if (wall.Gradient().Visible() && !wall.Transparent()) {
                    const Rect p = canvas.ProjectRect(r, width3D);
                    wall.Gradient().Draw(canvas, p);
                    canvas.SetBrushStyle(BrushStyle::bsClear);
                }
                canvas.Rectangle3D(r, width3D);
            } else {
                const int s = width3D < 0 ? -size : size;
                canvas.Cube(r.left - WallSizeForAxis(LeftAxis()), r.right, r.top,
                            r.bottom + WallSizeForAxis(BottomAxis()), width3D, width3D + s, dark);
            }
        }
        if (!backImage.isNull() && backImageInside) {
            const int inset = wall.Pen().Visible() ? 1 : 0;
            DrawBackImage({r.left + inset, r.top + inset, r.right, r.bottom}, width3D);
        }
        break;
    }
    case 1:
        if (size < 1)
            canvas.RectangleYZ(r.left, r.top, bottomLimit, 0, width3D);
        else
            canvas.Cube(r.left - size, r.left, r.top, bottomLimit, 0, width3D, dark);
        break;
    case 2:
        if (size < 1)
            canvas.RectangleXZ(r.left, r.bottom, r.right, 0, width3D);
        else
            canvas.Cube(r.left, r.right, r.bottom, r.bottom + size, 0, width3D, dark);
        break;
    case 3:
        if (size < 1)
            canvas.RectangleYZ(r.right, r.top, bottomLimit, 0, width3D + 1);
        else
            canvas.Cube(r.right, r.right + size, r.top, bottomLimit, 0, backWall_.Size() + width3D, dark);
        break;
    default: break;
    }
}

void Chart::DrawWalls()
{
    if (!ChartUsesAxes())
        return;
    if (view3D_ && view3DWalls && rightWall_.Visible() && !RightWallFacing())
        DrawWall(rightWall_, 3);
    if (backWall_.Visible())
        DrawWall(backWall_, 0);
    if (view3D_ && view3DWalls) {
        if (leftWall_.Visible() && (view3DOptions_.Orthogonal() || view3DOptions_.Rotation() > 269))
            DrawWall(leftWall_, 1);
        if (bottomWall_.Visible())
            DrawWall(bottomWall_, 2);
    }
}

void Chart::DrawAxes()
{
    if (!axisVisible_)
        return;
    if (OnBeforeDrawAxes)
        OnBeforeDrawAxes();
    for (auto& axis : axes_) {
        if (IsAxisVisible(*axis))
            axis->PaintAxis(true);
    }
}

void Chart::DrawSeries(ChartSeries& series)
{
    PlotCanvas& canvas = Canvas();
    if (view3D_ && series.SharesZOrder()) {
        if (series.FirstInZOrder())
            DrawSharedSeries(series);
        return;
    }
    series.CalcVisibleRange();
    if (series.FirstVisibleIndex() < 0)
        return;
    series.DoBeforeDrawValues();
    const Rect clip{chartRect.left, chartRect.top, chartRect.right, chartRect.bottom + 1};
    const bool clipped = series.DrawsOnAxes() && clipPoints;
    if (clipped)
        canvas.ClipCube(clip, 0, width3D);
    series.DrawPoints();
    if (clipped)
        canvas.RestoreClip();
    if (series.Count() > 0 && series.Marks().Visible()) {
        if (series.Marks().Clip())
            canvas.ClipCube(clip, 0, width3D);
        series.DrawMarks();
        if (series.Marks().Clip())
            canvas.RestoreClip();
    }
    series.DoAfterDrawValues();
}

void Chart::DrawSharedSeries(ChartSeries& first)
{
    PlotCanvas& canvas = Canvas();
    std::vector<ChartSeries*> group;
    for (ChartSeries* s : series_) {
        if (s->Active() && !s->ownZValues && s->ZOrder() == first.ZOrder())
            group.push_back(s);
    }
    int from = -1, to = -1;
    for (ChartSeries* s : group) {
        s->CalcVisibleRange();
        if (s->FirstVisibleIndex() >= 0) {
            // The least first index: series with other X values keep their own visible points.
            from = from < 0 ? s->FirstVisibleIndex() : std::min(from, s->FirstVisibleIndex());
            to = std::max(to, s->LastVisibleIndex());
            s->DoBeforeDrawValues();
        }
    }
    if (from < 0)
        return;
    const Rect clip{chartRect.left, chartRect.top, chartRect.right, chartRect.bottom + 1};
    if (clipPoints)
        canvas.ClipCube(clip, 0, width3D);
    const bool forward = first.DrawsForward();
    for (int k = 0; k <= to - from; ++k) {
        const int i = forward ? from + k : to - k;
        auto draw = [&](ChartSeries* s) {
            if (s->FirstVisibleIndex() >= 0 && i >= s->FirstVisibleIndex() && i <= s->LastVisibleIndex() &&
                i < s->Count())
                s->DrawPoint(i);
        };
        if (first.ForwardAtIndex(i)) {
            for (ChartSeries* s : group)
                draw(s);
        } else {
            for (auto it = group.rbegin(); it != group.rend(); ++it)
                draw(*it);
        }
    }
    if (clipPoints)
        canvas.RestoreClip();
    for (ChartSeries* s : group) {
        if (s->FirstVisibleIndex() < 0)
            continue;
        if (s->Marks().Visible())
            s->DrawMarks();
        s->DoAfterDrawValues();
    }
}

void Chart::DrawZoomRectangle(PlotCanvas& canvas)
{
    const TColor b = gui::ColorToRgb(BackgroundColor());
    const TColor inverse = 0xFFFFFF - (b & 0xFFFFFF);
    ChartBrush brush;
    brush.Assign(zoom_.brush);
    canvas.AssignBrushColor(brush, (gui::ColorToRgb(zoom_.brush.Color()) ^ inverse) & 0xFFFFFF, b);
    canvas.AssignVisiblePenColor(zoom_.pen, (gui::ColorToRgb(zoom_.pen.Color()) ^ inverse) & 0xFFFFFF);
    canvas.Pen().mode = PenMode::pmNotXor;
    if (zoom_.brush.Style() == BrushStyle::bsClear)
        canvas.SetBackMode(BackMode::Transparent);
    canvas.Rectangle(zoom_.x0, zoom_.y0, zoom_.x1, zoom_.y1);
    canvas.Pen().mode = PenMode::pmCopy;
}

ChartSeries& Chart::AddSeries(ChartSeries& series)
{
    series.SetParentChart(this);
    return series;
}

ChartSeries& Chart::AddSeries(std::unique_ptr<ChartSeries> series)
{
    ChartSeries& s = *series;
    owned_.push_back(std::move(series));
    return AddSeries(s);
}

void Chart::AttachSeries(ChartSeries& series)
{
    if (IndexOf(series) >= 0)
        return;
    series.chart_ = this;
    series.AddedToChart();
    series_.push_back(&series);
    SeriesEvent(SeriesEventKind::Added, &series);
    Invalidate();
}

void Chart::DetachSeries(ChartSeries& series)
{
    const int index = IndexOf(series);
    if (index < 0) {
        if (series.chart_ == this)
            series.chart_ = nullptr;
        return;
    }
    series.RemovedFromChart();
    series_.erase(series_.begin() + index);
    series.chart_ = nullptr;
    series.ResolveAxes();
    if (legend_.series == &series)
        legend_.series = nullptr;
    if (!destroying_) {
        SeriesEvent(SeriesEventKind::Removed, &series);
        Invalidate();
    }
}

void Chart::RemoveSeries(ChartSeries& series)
{
    if (IndexOf(series) >= 0)
        DetachSeries(series);
}

std::unique_ptr<ChartSeries> Chart::ReleaseOwned(ChartSeries& series)
{
    const auto found = std::find_if(owned_.begin(), owned_.end(), [&](const auto& s) { return s.get() == &series; });
    if (found == owned_.end())
        return nullptr;
    std::unique_ptr<ChartSeries> released = std::move(*found);
    owned_.erase(found);
    return released;
}

void Chart::RemoveAllSeries()
{
    while (!series_.empty())
        RemoveSeries(*series_.front());
}

int Chart::IndexOf(const ChartSeries& series) const
{
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (series_[i] == &series)
            return static_cast<int>(i);
    }
    return -1;
}

int Chart::ActiveSeriesCount() const
{
    return static_cast<int>(std::count_if(series_.begin(), series_.end(), [](ChartSeries* s) { return s->Active(); }));
}

ChartSeries* Chart::FirstActiveSeries() const
{
    for (ChartSeries* s : series_) {
        if (s->Active())
            return s;
    }
    return nullptr;
}

void Chart::ExchangeSeries(int index1, int index2)
{
    std::swap(series_.at(static_cast<std::size_t>(index1)), series_.at(static_cast<std::size_t>(index2)));
    SeriesEvent(SeriesEventKind::Swapped, nullptr);
    Invalidate();
}

ChartSeries* Chart::SeriesForLegend(int index, bool onlyActive) const
{
    int n = 0;
    for (ChartSeries* s : series_) {
        if (!s->ShowInLegend() || (onlyActive && !s->Active()))
            continue;
        if (n++ == index)
            return s;
    }
    return nullptr;
}

QString Chart::SeriesTitleForLegend(int index, bool onlyActive) const
{
    const ChartSeries* s = SeriesForLegend(index, onlyActive);
    return s ? SeriesTitleOrName(*s) : QString();
}

void Chart::SeriesEvent(SeriesEventKind kind, ChartSeries* series)
{
    if (destroying_)
        return;
    if (OnSeriesEvent)
        OnSeriesEvent(kind, series);
    chart::PlotEvent event;
    event.kind = chart::PlotEvent::Series;
    event.seriesKind = kind;
    event.series = series;
    Broadcast(event);
}

void Chart::SetView3D(bool value)
{
    if (view3D_ == value)
        return;
    view3D_ = value;
    Invalidate();
    chart::PlotEvent event;
    event.kind = chart::PlotEvent::View3D;
    Broadcast(event);
}

int Chart::AddListener(PlotEventListener& listener)
{
    listeners_.push_back(&listener);
    return static_cast<int>(listeners_.size() - 1);
}

int Chart::RemoveListener(PlotEventListener& listener)
{
    const auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
    if (it == listeners_.end())
        return -1;
    const int index = static_cast<int>(it - listeners_.begin());
    listeners_.erase(it);
    return index;
}

void Chart::Broadcast(const chart::PlotEvent& event)
{
    if (destroying_)
        return;
    const std::vector<PlotEventListener*> listeners = listeners_;
    for (PlotEventListener* listener : listeners) {
        // One that an earlier listener took off (or freed) hears no more.
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            continue;
        listener->PlotEvent(*this, event);
        if (event.kind == chart::PlotEvent::Mouse && cancelMouse)
            return;
    }
}

void Chart::Assign(const Chart& source)
{
    if (&source == this)
        return;
    const bool repaint = autoRepaint;
    autoRepaint = false;
    platform::WithCleanUp(
        [&] {
            backWall_.Assign(source.backWall_);
            bottomWall_.Assign(source.bottomWall_);
            foot_.Assign(source.foot_);
            leftWall_.Assign(source.leftWall_);
            legend_.Assign(source.legend_);
            rightWall_.Assign(source.rightWall_);
            scrollMouseButton = source.scrollMouseButton;
            subFoot_.Assign(source.subFoot_);
            subTitle_.Assign(source.subTitle_);
            title_.Assign(source.title_);
            axisBehind = source.axisBehind;
            axisVisible_ = source.axisVisible_;
            for (std::size_t i = 0; i < 5; ++i)
                axes_[i]->Assign(*source.axes_[i]);
            clipPoints = source.clipPoints;
            // The custom axes are made afresh: series lose the old ones, as when an axis is removed.
            while (axes_.size() > 5)
                RemoveCustomAxis(*axes_.back());
            for (std::size_t i = 5; i < source.axes_.size(); ++i) {
                const ChartAxis& axis = *source.axes_[i];
                AddCustomAxis(axis.Horizontal(), axis.OtherSide()).Assign(axis);
            }
            maxPointsPerPage_ = source.maxPointsPerPage_;
            page_ = source.page_;
            scaleLastPage_ = source.scaleLastPage_;
            view3DWalls = source.view3DWalls;
            backImage = source.backImage;
            backImageInside = source.backImageInside;
            backImageMode = source.backImageMode;
            backImageTransp_ = source.backImageTransp_;
            gradient_.Assign(source.gradient_);
            allowPanning = source.allowPanning;
            zoom_.Assign(source.zoom_);
            printMargins = source.printMargins;
            printProportional = source.printProportional;
            printResolution = source.printResolution;
            std::copy(std::begin(source.margins_), std::end(source.margins_), std::begin(margins_));
            monochrome_ = source.monochrome_;
            view3D_ = source.view3D_;
            view3DOptions_.Assign(source.view3DOptions_);
            chart3DPercent_ = source.chart3DPercent_;
            color_ = source.color_;
        },
        [&] { autoRepaint = repaint; });
    Invalidate();
}

ChartAxis& Chart::AddCustomAxis(bool horizontal, bool otherSide)
{
    axes_.push_back(std::make_unique<ChartAxis>(*this, horizontal, otherSide));
    Invalidate();
    return *axes_.back();
}

void Chart::RemoveCustomAxis(ChartAxis& axis)
{
    for (std::size_t i = 5; i < axes_.size(); ++i) {
        if (axes_[i].get() != &axis)
            continue;
        for (ChartSeries* s : series_) {
            if (s->CustomHorizAxis() == &axis)
                s->SetCustomHorizAxis(nullptr);
            if (s->CustomVertAxis() == &axis)
                s->SetCustomVertAxis(nullptr);
        }
        axes_.erase(axes_.begin() + static_cast<std::ptrdiff_t>(i));
        Invalidate();
        return;
    }
}

bool Chart::IsAxisVisible(const ChartAxis& axis) const
{
    if (!axisVisible_ || !axis.Visible())
        return false;
    if (&axis == axes_[4].get())
        return view3D_;
    bool anyActive = false;
    for (ChartSeries* s : series_) {
        if (!s->Active())
            continue;
        anyActive = true;
        if (!s->DrawsOnAxes())
            return false;
        if (s->IsOnAxis(axis))
            return true;
    }
    return !anyActive;
}

QString Chart::AxisTitleOrName(const ChartAxis& axis) const
{
    if (!axis.Title().Caption().isEmpty())
        return axis.Title().Caption();
    if (&axis == axes_[4].get())
        return texts::DepthAxis;
    if (axis.Horizontal())
        return axis.OtherSide() ? texts::TopAxis : texts::BottomAxis;
    return axis.OtherSide() ? texts::RightAxis : texts::LeftAxis;
}

ChartSeries* Chart::FirstSeriesOnAxis(const ChartAxis& axis) const
{
    const bool none = NoActiveSeriesOnAxis(axis);
    for (ChartSeries* s : series_) {
        if (s->IsOnAxis(axis) && (s->Active() || none))
            return s;
    }
    return nullptr;
}

bool Chart::NoActiveSeriesOnAxis(const ChartAxis& axis) const
{
    return std::none_of(series_.begin(), series_.end(),
                        [&](ChartSeries* s) { return s->Active() && s->IsOnAxis(axis); });
}

int Chart::MaxPointCount() const
{
    int count = 0;
    for (ChartSeries* s : series_) {
        if (s->Active())
            count = std::max(count, s->Count());
    }
    return count;
}

double Chart::AxisValueLimit(ChartAxis& axis, bool isMinimum, bool isX)
{
    if (&axis == axes_[4].get()) {
        if (axis.EffectiveLabelStyle() != AxisLabelStyle::talValue)
            return isMinimum ? -0.5 : maxZOrder + 0.5;
        bool first = true;
        double result = 0;
        for (ChartSeries* s : series_) {
            if (!s->Active())
                continue;
            const double v = isMinimum ? s->LowestZ() : s->HighestZ();
            if (first || (isMinimum ? v < result : v > result))
                result = v;
            first = false;
        }
        return result;
    }
    ChartSeries* first = FirstSeriesOnAxis(axis);
    const bool pagedX = !first || first->YMandatory();
    if (maxPointsPerPage_ > 0 && isX == pagedX) {
        if (!first || first->Count() == 0)
            return 0;
        const int count = first->Count();
        const int per = maxPointsPerPage_;
        std::int64_t from = std::int64_t(page_ - 1) * per;
        if (from >= count)
            from = std::int64_t(std::max(0, count / per - 1)) * per;
        std::int64_t last = from + per - 1;
        if (last >= count)
            last = from + (count % per) - 1;
        last = std::clamp<std::int64_t>(last, from, count - 1);
        const ChartValueList& list = isX ? first->XValues() : first->YValues();
        const double v0 = list.Value(static_cast<int>(from));
        if (isMinimum)
            return v0;
        double v1 = list.Value(static_cast<int>(last));
        const std::int64_t n = last - from + 1;
        if (!scaleLastPage_ && n < per)
            v1 = v0 + (v1 - v0) * per / double(n);
        return v1;
    }
    const bool none = NoActiveSeriesOnAxis(axis);
    bool found = false;
    double result = 0;
    for (ChartSeries* s : series_) {
        if (!(s->Active() || none) || s->Count() == 0)
            continue;
        const bool bound = isX ? (s->HorizAxis() == HorizAxis::aBothHorizAxis || s->GetHorizAxis() == &axis)
                               : (s->VertAxis() == VertAxis::aBothVertAxis || s->GetVertAxis() == &axis);
        if (!bound)
            continue;
        const double v = isX ? (isMinimum ? s->LowestX() : s->HighestX()) : (isMinimum ? s->LowestY() : s->HighestY());
        if (!found || (isMinimum ? v < result : v > result))
            result = v;
        found = true;
    }
    return result;
}

int Chart::MultiLineTextWidth(const QString& text, int& numLines)
{
    numLines = 0;
    if (text.isEmpty())
        return 0;
    PlotCanvas& canvas = Canvas();
    int widest = 0;
    for (const QString& part : text.split(LineSeparator)) {
        widest = std::max(widest, canvas.TextWidth(part));
        ++numLines;
    }
    return widest;
}

int Chart::MaxLabelsWidth()
{
    int widest = 0;
    for (ChartSeries* s : series_) {
        if (!s->HasLabels())
            continue;
        for (int i = 0; i < s->Count(); ++i) {
            int lines = 0;
            widest = std::max(widest, MultiLineTextWidth(s->PointLabel(i), lines));
        }
    }
    return widest;
}

int Chart::MaxMarkWidth()
{
    int widest = 0;
    for (ChartSeries* s : series_) {
        if (s->Active())
            widest = std::max(widest, s->WidestMark());
    }
    return widest;
}

bool Chart::ChartUsesAxes() const
{
    if (ActiveSeriesCount() == 0)
        return true;
    return std::any_of(series_.begin(), series_.end(), [](ChartSeries* s) { return s->Active() && s->DrawsOnAxes(); });
}

int Chart::NumPages() const
{
    if (maxPointsPerPage_ < 1 || series_.empty())
        return 1;
    const bool horizontal = series_.front()->YMandatory();
    int result = 1;
    for (int a = 0; a < 2; ++a) {
        const ChartAxis& axis = *axes_[static_cast<std::size_t>(horizontal ? a : 2 + a)];
        int count = 0;
        for (ChartSeries* s : series_) {
            if (s->Active() && s->IsOnAxis(axis))
                count = std::max(count, s->Count());
        }
        if (count > 0)
            result =
                std::max(result, static_cast<int>((std::int64_t(count) + maxPointsPerPage_ - 1) / maxPointsPerPage_));
    }
    return result;
}

void Chart::SetPage(int value)
{
    value = std::min(value, NumPages());
    if (value < 1)
        value = 1;
    if (value == page_)
        return;
    page_ = value;
    Invalidate();
    chart::PlotEvent event;
    event.kind = chart::PlotEvent::ChangePage;
    Broadcast(event);
    if (OnPageChange)
        OnPageChange();
}

void Chart::SetMaxPointsPerPage(int value)
{
    if (value < 0)
        throw ChartException(texts::MaxPointsPerPage);
    Change(maxPointsPerPage_, value);
    if (NumPages() < page_)
        page_ = NumPages();
    chart::PlotEvent event;
    event.kind = chart::PlotEvent::ChangePage;
    Broadcast(event);
}

void Chart::CheckCircularSource(const ChartSeries& source, const ChartSeries& series) const
{
    // Every source at every level: a series with two sources may reach itself through the second.
    std::vector<const ChartSeries*> pending{&source};
    std::set<const ChartSeries*> seen;
    while (!pending.empty()) {
        const ChartSeries* s = pending.back();
        pending.pop_back();
        if (s == &series)
            throw ChartException(texts::CircularSeries);
        if (!seen.insert(s).second)
            continue;
        for (ChartSeries* up : s->DataSources())
            pending.push_back(up);
    }
}

bool Chart::IsValidDataSource(const ChartSeries& series, const ChartSeries& source) const
{
    return series.IsValidSourceOf(source);
}

void Chart::CheckDataSource(ChartSeries& series)
{
    if (SeriesSource* source = series.SeriesSourceOf()) {
        if (source->Active())
            source->Load();
        return;
    }
    if (ChartSeries* source = series.DataSource())
        series.AddValuesFrom(*source);
}

bool Chart::IsColorUnused(TColor color, bool checkBackground) const
{
    for (ChartSeries* s : series_) {
        if (s->SeriesColor() == color)
            return false;
    }
    return !(checkBackground && (color == color_ || color == backWall_.Color()));
}

TColor Chart::FirstUnusedColor(bool checkBackground) const
{
    for (int i = 0; i < 20; ++i) {
        if (IsColorUnused(GetDefaultColor(i), checkBackground))
            return GetDefaultColor(i);
    }
    return GetDefaultColor(20);
}

QString Chart::FormattedLegend(int index) const
{
    QString text = legend_.ItemText(index);
    if (OnGetLegendText)
        OnGetLegendText(legend_.ResolvedStyle(), index, text);
    return text;
}

QString Chart::ValueLegendText(ChartSeries* series, int valueIndex) const
{
    return series ? legend_.ValueText(series, valueIndex) : QString();
}

void Chart::Describe(PropertySink& sink) const
{
    sink.Integer("AllowPanning", static_cast<int>(allowPanning));
    sink.Boolean("AxisBehind", axisBehind);
    sink.Boolean("AxisVisible", axisVisible_);
    if (!backImage.isNull())
        sink.Picture("BackImage", backImage);
    sink.Boolean("BackImageInside", backImageInside);
    sink.Integer("BackImageMode", static_cast<int>(backImageMode));
    sink.Boolean("BackImageTransp", BackImageTransp());
    sink.Integer("BevelInner", static_cast<int>(bevelInner_));
    sink.Integer("BevelOuter", static_cast<int>(bevelOuter_));
    sink.Integer("BevelWidth", bevelWidth_);
    sink.Integer("BorderStyle", static_cast<int>(borderStyle_));
    sink.Integer("BorderWidth", borderWidth_);
    sink.Integer("Chart3DPercent", chart3DPercent_);
    sink.Boolean("ClipPoints", clipPoints);
    sink.Integer("Color", color_);
    sink.Nested("Gradient", gradient_);
    sink.Integer("MarginLeft", margins_[0]);
    sink.Integer("MarginTop", margins_[1]);
    sink.Integer("MarginRight", margins_[2]);
    sink.Integer("MarginBottom", margins_[3]);
    sink.Integer("MaxPointsPerPage", maxPointsPerPage_);
    sink.Boolean("Monochrome", monochrome_);
    sink.Integer("Page", page_);
    sink.Begin("PrintMargins");
    sink.Integer("Left", printMargins.left);
    sink.Integer("Top", printMargins.top);
    sink.Integer("Right", printMargins.right);
    sink.Integer("Bottom", printMargins.bottom);
    sink.End();
    sink.Boolean("PrintProportional", printProportional);
    sink.Boolean("ScaleLastPage", scaleLastPage_);
    sink.Integer("ScrollMouseButton", static_cast<int>(scrollMouseButton));
    sink.Boolean("View3D", view3D_);
    sink.Nested("View3DOptions", view3DOptions_);
    sink.Boolean("View3DWalls", view3DWalls);
    static constexpr const char* AxisNames[] = {"BottomAxis", "TopAxis", "LeftAxis", "RightAxis", "DepthAxis"};
    for (std::size_t i = 0; i < 5; ++i)
        sink.Nested(AxisNames[i], *axes_[i]);
    if (axes_.size() > 5) {
        // A custom axis says which way it runs and on which side, which the standard ones have by name.
        sink.Begin("CustomAxes");
        for (std::size_t i = 5; i < axes_.size(); ++i) {
            sink.Begin("Axis");
            sink.Boolean("Horizontal", axes_[i]->Horizontal());
            sink.Boolean("OtherSide", axes_[i]->OtherSide());
            axes_[i]->Describe(sink);
            sink.End();
        }
        sink.End();
    }
    sink.Nested("BackWall", backWall_);
    sink.Nested("BottomWall", bottomWall_);
    sink.Nested("LeftWall", leftWall_);
    sink.Nested("RightWall", rightWall_);
    sink.Nested("Legend", legend_);
    sink.Nested("Title", title_);
    sink.Nested("SubTitle", subTitle_);
    sink.Nested("Foot", foot_);
    sink.Nested("SubFoot", subFoot_);
    sink.Nested("Zoom", zoom_);
}

} // namespace chart
