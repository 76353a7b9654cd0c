#include "chart/panel/chart.h"

namespace chart {

void Chart::HitTest(int x, int y, bool onlyWithEvents, ChartHitPart& part)
{
    part = ChartHitPart{};
    if (legend_.Visible()) {
        const int item = legend_.ItemAtPoint(x, y);
        if (item != -1) {
            part.kind = HitKind::hkLegend;
            part.index = item;
            return;
        }
    }
    for (auto it = series_.rbegin(); it != series_.rend(); ++it) {
        ChartSeries* s = *it;
        if (!s->Active())
            continue;
        if (onlyWithEvents && !s->OnClick && !s->OnDblClick && !OnClickSeries)
            continue;
        const int index = s->PointAt(x, y);
        if (index != -1) {
            part.kind = HitKind::hkSeries;
            part.index = index;
            part.series = s;
            return;
        }
        if (s->Marks().Visible()) {
            const int mark = s->Marks().MarkAt(x, y);
            if (mark != -1) {
                part.kind = HitKind::hkSeriesMarks;
                part.index = mark;
                part.series = s;
                return;
            }
        }
    }
    for (auto& axis : axes_) {
        if (IsAxisVisible(*axis) && axis->IsAt(x, y)) {
            part.kind = HitKind::hkAxis;
            part.axis = axis.get();
            return;
        }
    }
    const std::pair<ChartTitle*, HitKind> titles[] = {{&title_, HitKind::hkTitle},
                                                      {&subTitle_, HitKind::hkSubTitle},
                                                      {&foot_, HitKind::hkFoot},
                                                      {&subFoot_, HitKind::hkSubFoot}};
    for (const auto& [title, kind] : titles) {
        if (title->Clicked(x, y)) {
            part.kind = kind;
            return;
        }
    }
    if (chartRect.Contains(x, y) && ActiveSeriesCount() > 0)
        part.kind = HitKind::hkChartRect;
}

namespace {

PlotEvent MouseEvent(int kind, MouseButton button, int shift, int x, int y)
{
    PlotEvent event;
    event.kind = PlotEvent::Mouse;
    event.mouseEvent = kind;
    event.button = button;
    event.shift = shift;
    event.x = x;
    event.y = y;
    return event;
}

} // namespace

void Chart::MouseDown(MouseButton button, int shift, int x, int y)
{
    cancelMouse = false;
    Broadcast(MouseEvent(0, button, shift, x, y));
    if (cancelMouse || zoom_.active || panning_.active)
        return;
    tools_.BroadcastMouse(ToolMouseEvent::Down, button, shift, x, y);
    if (cancelMouse)
        return;
    ChartHitPart part;
    HitTest(x, y, true, part);
    bool handled = false;
    bool backgroundFired = false;
    auto background = [&] {
        backgroundFired = true;
        if (OnClickBackground) {
            cancelMouse = true;
            OnClickBackground(button, shift, x, y);
            handled = cancelMouse;
        }
    };
    auto startZoomOrScroll = [&] {
        if (!ChartUsesAxes())
            return;
        bool started = false;
        if (zoom_.allow && button == zoom_.mouseButton && (shift & zoom_.keyShift) == zoom_.keyShift) {
            int zx = x, zy = y;
            if (zoom_.direction == ZoomDirection::zdVertical)
                zx = chartRect.left;
            if (zoom_.direction == ZoomDirection::zdHorizontal)
                zy = chartRect.top;
            zoom_.Activate(zx, zy);
            if (zoom_.direction == ZoomDirection::zdVertical)
                zoom_.x1 = chartRect.right;
            if (zoom_.direction == ZoomDirection::zdHorizontal)
                zoom_.y1 = chartRect.bottom;
            if (OnZoomRectangle)
                OnZoomRectangle();
            started = true;
        } else if (allowPanning != PanningMode::pmNone && button == scrollMouseButton) {
            panning_.Activate(x, y);
            lastScroll_ = {x, y};
            started = true;
        }
        if (started) {
            handled = true;
            if (OnSetCursor)
                OnSetCursor(0);
        }
    };
    switch (part.kind) {
    case HitKind::hkLegend:
        handled = legend_.ToggleCheckBox(x, y);
        if (OnClickLegend) {
            cancelMouse = true;
            OnClickLegend(button, shift, x, y);
            handled = cancelMouse;
        }
        break;
    case HitKind::hkAxis:
        if (OnClickAxis) {
            cancelMouse = true;
            OnClickAxis(*part.axis, button, shift, x, y);
            handled = cancelMouse;
        }
        if (!handled)
            startZoomOrScroll();
        break;
    case HitKind::hkSeries: {
        cancelMouse = false;
        ChartSeries& s = *part.series;
        if (shift & ssDouble) {
            if (s.OnDblClick)
                s.OnDblClick(s, part.index, static_cast<int>(button), x, y);
        } else if (s.OnClick) {
            s.OnClick(s, part.index, static_cast<int>(button), x, y);
        }
        handled = cancelMouse;
        if (OnClickSeries) {
            cancelMouse = true;
            OnClickSeries(s, part.index, button, shift, x, y);
            handled = cancelMouse;
        }
        if (!handled)
            startZoomOrScroll();
        break;
    }
    case HitKind::hkTitle:
    case HitKind::hkSubTitle:
    case HitKind::hkFoot:
    case HitKind::hkSubFoot: {
        ChartTitle& t = part.kind == HitKind::hkTitle      ? title_
                        : part.kind == HitKind::hkSubTitle ? subTitle_
                        : part.kind == HitKind::hkFoot     ? foot_
                                                           : subFoot_;
        if (OnClickTitle) {
            cancelMouse = true;
            OnClickTitle(t, button, shift, x, y);
            handled = cancelMouse;
        }
        if (!handled)
            startZoomOrScroll();
        break;
    }
    case HitKind::hkChartRect:
        background();
        if (!handled)
            startZoomOrScroll();
        break;
    default: break;
    }
    if (!handled && !backgroundFired)
        background();
    cancelMouse = false;
}

void Chart::MouseMove(int shift, int x, int y)
{
    cancelMouse = false;
    Broadcast(MouseEvent(2, MouseButton::mbLeft, shift, x, y));
    if (!cancelMouse)
        tools_.BroadcastMouse(ToolMouseEvent::Move, MouseButton::mbLeft, shift, x, y);
    if (cancelMouse)
        return;
    if (zoom_.active) {
        if (zoom_.direction == ZoomDirection::zdVertical)
            x = chartRect.right;
        if (zoom_.direction == ZoomDirection::zdHorizontal)
            y = chartRect.bottom;
        if (x == zoom_.x1 && y == zoom_.y1)
            return;
        zoom_.x1 = x;
        zoom_.y1 = y;
        if (OnZoomRectangle)
            OnZoomRectangle();
        return;
    }
    if (panning_.active) {
        if (!chartRect.Contains(x, y)) {
            panning_.active = false;
            return;
        }
        if (QPoint(x, y) == lastScroll_)
            return;
        bool scrolled = false;
        if (restorePending_) {
            SaveAxisScales();
            restorePending_ = false;
        }
        ScrollAxisByPixels(true, x, lastScroll_.x(), scrolled);
        ScrollAxisByPixels(false, y, lastScroll_.y(), scrolled);
        lastScroll_ = {x, y};
        if (scrolled) {
            if (OnScroll)
                OnScroll();
            Invalidate();
        }
        return;
    }
    if (!OnSetCursor)
        return;
    for (ChartSeries* s : series_) {
        if (s->Active() && s->cursor != 0 && s->PointAt(x, y) != -1) {
            OnSetCursor(s->cursor);
            return;
        }
    }
    OnSetCursor(0);
}

void Chart::MouseUp(MouseButton button, int shift, int x, int y)
{
    cancelMouse = false;
    Broadcast(MouseEvent(1, button, shift, x, y));
    if (zoom_.active && button == zoom_.mouseButton) {
        zoom_.active = false;
        if (zoom_.direction == ZoomDirection::zdVertical)
            x = chartRect.right;
        if (zoom_.direction == ZoomDirection::zdHorizontal)
            y = chartRect.bottom;
        zoom_.x1 = x;
        zoom_.y1 = y;
        if (OnZoomRectangle)
            OnZoomRectangle();
        if (std::abs(zoom_.x1 - zoom_.x0) > zoom_.minimumPixels &&
            std::abs(zoom_.y1 - zoom_.y0) > zoom_.minimumPixels) {
            if (zoom_.x1 > zoom_.x0 && zoom_.y1 > zoom_.y0)
                ZoomRect();
            else
                UndoZoom();
            Invalidate();
        }
    }
    panning_.active = false;
    tools_.BroadcastMouse(ToolMouseEvent::Up, button, shift, x, y);
}

void Chart::MouseWheel(bool up)
{
    for (auto& axis : axes_) {
        if (axis->Horizontal())
            continue;
        const double offset = (axis->Maximum() - axis->Minimum()) * 3 * 0.01;
        axis->ShiftRange(up ? -offset : offset, false);
    }
}

void Chart::ScrollAxisByPixels(bool horizontal, int current, int last, bool& scrolled)
{
    if (current == last)
        return;
    const bool allowed = allowPanning == PanningMode::pmBoth || (horizontal ? allowPanning == PanningMode::pmHorizontal
                                                                            : allowPanning == PanningMode::pmVertical);
    if (!allowed)
        return;
    for (std::size_t i = 0; i < axes_.size(); ++i) {
        if (i == 4 || axes_[i]->Horizontal() != horizontal)
            continue;
        ScrollOneAxis(*axes_[i], last, current);
    }
    scrolled = true;
}

void Chart::ScrollOneAxis(ChartAxis& axis, int last, int current)
{
    const double d = axis.PixelToValue(last) - axis.PixelToValue(current);
    double low = axis.Minimum() + d, high = axis.Maximum() + d;
    bool allow = true;
    if (OnAllowScroll)
        OnAllowScroll(axis, low, high, allow);
    if (allow)
        axis.SetRange(low, high);
}

void Chart::ZoomRect()
{
    zoom_.Normalize();
    ZoomValues(LeftAxis().PixelToValue(zoom_.y1), LeftAxis().PixelToValue(zoom_.y0), RightAxis().PixelToValue(zoom_.y1),
               RightAxis().PixelToValue(zoom_.y0), TopAxis().PixelToValue(zoom_.x0), TopAxis().PixelToValue(zoom_.x1),
               BottomAxis().PixelToValue(zoom_.x0), BottomAxis().PixelToValue(zoom_.x1));
}

void Chart::ZoomValues(double leftMin, double leftMax, double rightMin, double rightMax, double topMin, double topMax,
                       double bottomMin, double bottomMax)
{
    if (restorePending_) {
        SaveAxisScales();
        restorePending_ = false;
    }
    struct Target {
        ChartAxis& axis;
        double minimum, maximum;
    };
    Target targets[] = {{LeftAxis(), leftMin, leftMax},
                        {RightAxis(), rightMin, rightMax},
                        {TopAxis(), topMin, topMax},
                        {BottomAxis(), bottomMin, bottomMax}};
    if (zoom_.animated) {
        for (int step = 1; step < zoom_.animatedSteps; ++step) {
            for (Target& t : targets) {
                const double low = t.axis.Minimum() + (t.minimum - t.axis.Minimum()) / 3;
                const double high = t.axis.Maximum() - (t.axis.Maximum() - t.maximum) / 3;
                t.axis.SetRange(low, high);
            }
            Invalidate();
        }
    }
    for (Target& t : targets)
        t.axis.SetRange(t.minimum, t.maximum);
    zoomed_ = true;
    if (OnZoom)
        OnZoom();
}

void Chart::SaveAxisScales()
{
    ChartAxis* axes[] = {&TopAxis(), &LeftAxis(), &RightAxis(), &BottomAxis()};
    for (int i = 0; i < 4; ++i) {
        savedScales_[i] = {axes[i]->Automatic(), axes[i]->AutomaticMinimum(), axes[i]->AutomaticMaximum(),
                           axes[i]->Minimum(), axes[i]->Maximum()};
    }
}

void Chart::RestoreAxisScales()
{
    // In the order top, bottom, left, right; the range first and the flags after it, or SetRange would clear them.
    ChartAxis* axes[] = {&TopAxis(), &BottomAxis(), &LeftAxis(), &RightAxis()};
    const int saved[] = {0, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        const AxisScale& scale = savedScales_[saved[i]];
        ChartAxis& axis = *axes[i];
        axis.SetRange(scale.minimum, scale.maximum);
        axis.SetAutomaticMinimum(scale.automaticMinimum);
        axis.SetAutomaticMaximum(scale.automaticMaximum);
        if (scale.automatic)
            axis.SetAutomatic(true);
    }
}

void Chart::UndoZoom()
{
    if (!restorePending_) {
        RestoreAxisScales();
        restorePending_ = true;
    }
    if (OnUndoZoom)
        OnUndoZoom();
    Invalidate();
    zoomed_ = false;
}

} // namespace chart
