#include "chart/series/bar_series.h"

#include "chart/axes/axis.h"
#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// Pixels from values that may be huge: far beyond any screen, and never past what an int holds.
int Saturated(double value)
{
    constexpr double limit = 1 << 28;
    if (!std::isfinite(value))
        return value < 0 ? static_cast<int>(-limit) : static_cast<int>(limit);
    return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

TColor MoveToward(TColor from, TColor to, double fraction)
{
    TColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        const int c = static_cast<int>(std::lround(a + (b - a) * fraction));
        result |= static_cast<TColor>(std::clamp(c, 0, 255)) << shift;
    }
    return result;
}

} // namespace

BarSeriesGradient::BarSeriesGradient(ChangeHandler onChange, GradientDirection direction)
    : PlotGradient(onChange, direction), onRelativeChange_(std::move(onChange))
{
    SetVisible(true);
}

void BarSeriesGradient::SetRelative(bool value)
{
    ChangeValue(relative_, value, onRelativeChange_);
}

void BarSeriesGradient::Assign(const BarSeriesGradient& source)
{
    relative_ = source.relative_;
    PlotGradient::Assign(source);
}

void BarSeriesGradient::Describe(PropertySink& sink) const
{
    PlotGradient::Describe(sink);
    sink.Boolean("Relative", relative_);
}

const SeriesDescriptor& CustomBarSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TCustomBarSeries", &ChartSeries::Descriptor(), {}};
    return descriptor;
}

CustomBarSeries::CustomBarSeries() : gradient_(Changed(), GradientDirection::gdTopBottom)
{
    Marks().SetVisible(true);
    Marks().SetArrowLength(20);
}

bool CustomBarSeries::Is3D() const
{
    return ParentChart() && ParentChart()->View3D();
}

bool CustomBarSeries::SameFamily(const ChartSeries& other) const
{
    return Type().IsA(other.Type()) || other.Type().IsA(Type());
}

void CustomBarSeries::SetMultiBar(chart::MultiBar value)
{
    if (multiBar_ == value)
        return;
    multiBar_ = value;
    if (Chart* chart = ParentChart()) {
        for (ChartSeries* s : chart->SeriesList()) {
            if (SameFamily(*s))
                static_cast<CustomBarSeries*>(s)->multiBar_ = value;
        }
    }
    Repaint();
}

void CustomBarSeries::SetSideMargins(bool value)
{
    sideMargins_ = value;
    if (Chart* chart = ParentChart()) {
        for (ChartSeries* s : chart->SeriesList()) {
            if (SameFamily(*s))
                static_cast<CustomBarSeries*>(s)->sideMargins_ = value;
        }
    }
    Repaint();
}

void CustomBarSeries::AddedToChart()
{
    ChartSeries::AddedToChart();
    for (ChartSeries* s : ParentChart()->SeriesList()) {
        if (SameFamily(*s)) {
            const auto* first = static_cast<const CustomBarSeries*>(s);
            multiBar_ = first->multiBar_;
            sideMargins_ = first->sideMargins_;
            break;
        }
    }
}

void CustomBarSeries::PrepareDraw()
{
    barOrder_ = 1;
    pointsBefore_ = 0;
    numBars_ = 0;
    maxBarPoints_ = -1;
    Chart* chart = ParentChart();
    if (!chart)
        return;
    std::vector<int> groups;
    bool reached = false;
    for (ChartSeries* s : chart->SeriesList()) {
        if (!s->Active() || !SameFamily(*s))
            continue;
        const auto& bar = static_cast<const CustomBarSeries&>(*s);
        if (s == this)
            reached = true;
        maxBarPoints_ = std::max(maxBarPoints_, s->Count());
        switch (bar.multiBar_) {
        case chart::MultiBar::mbNone: numBars_ = 1; break;
        case chart::MultiBar::mbSide:
        case chart::MultiBar::mbSideAll:
            ++numBars_;
            if (!reached)
                ++barOrder_;
            break;
        case chart::MultiBar::mbStacked:
        case chart::MultiBar::mbStacked100:
            if (std::find(groups.begin(), groups.end(), bar.stackGroup_) == groups.end()) {
                groups.push_back(bar.stackGroup_);
                ++numBars_;
                if (!reached)
                    ++barOrder_;
            }
            break;
        }
        if (!reached)
            pointsBefore_ += s->Count();
    }
    if (multiBar_ == chart::MultiBar::mbStacked || multiBar_ == chart::MultiBar::mbStacked100) {
        const auto it = std::find(groups.begin(), groups.end(), stackGroup_);
        barOrder_ = static_cast<int>(it - groups.begin()) + 1;
    }
    if (chart->MaxPointsPerPage() > 0)
        maxBarPoints_ = chart->MaxPointsPerPage();
    numBars_ = std::max(numBars_, 1);
}

void CustomBarSeries::CalcBarSize(const ChartAxis* axis) const
{
    if (customBarWidth_ != 0) {
        barSize_ = customBarWidth_;
        return;
    }
    if (maxBarPoints_ < 1 || !axis) {
        barSize_ = 0;
        return;
    }
    int slot = 0;
    if (autoBarSize_) {
        const double range = axis->Maximum() - axis->Minimum() + 2;
        slot = range > 0 ? Saturated(axis->pixelSize / range) : 0;
    } else {
        slot = axis->pixelSize / (sideMargins_ ? maxBarPoints_ + 1 : maxBarPoints_);
    }
    barSize_ = platform::Round(barWidthPercent_ * 0.01 * slot) / std::max(numBars_, 1);
    if (barSize_ % 2 != 0)
        ++barSize_;
}

void CustomBarSeries::PositionMargins(int& a, int& b) const
{
    int m = multiBar_ == chart::MultiBar::mbSideAll ? barSize_ : barSize_ * numBars_;
    if (!sideMargins_)
        m /= 2;
    a = b = m;
}

void CustomBarSeries::ValueMargins(int extent, const ChartAxis* axis, int& lowSide, int& highSide) const
{
    lowSide = highSide = 0;
    if (Count() == 0 || !Marks().Visible() || !axis)
        return;
    extent += Marks().ArrowLength();
    if (Marks().Frame().Visible())
        extent += 2 * Marks().Frame().Width();
    if (extent <= 0)
        return;
    ++extent;
    const double low = MandatoryList().MinValue(), high = MandatoryList().MaxValue();
    if (useYOrigin_ && low < yOrigin_)
        lowSide = extent;
    if (!(useYOrigin_ && high <= yOrigin_))
        highSide = extent;
    if (axis->Inverted())
        std::swap(lowSide, highSide);
}

int CustomBarSeries::PositionOffset(int basePixel, int index) const
{
    int p = 0;
    switch (multiBar_) {
    case chart::MultiBar::mbSideAll:
    case chart::MultiBar::mbNone: p = basePixel - barSize_ / 2; break;
    default: p = basePixel + platform::Round((barOrder_ - numBars_ * 0.5 - 1) * barSize_); break;
    }
    (void)index;
    if (offsetPercent_ != 0)
        p += platform::Round(offsetPercent_ * barSize_ * 0.01);
    return p;
}

double CustomBarSeries::StackSum(int index, bool sumAll) const
{
    double sum = 0;
    const Chart* chart = ParentChart();
    if (!chart || index < 0 || index >= Count())
        return sum;
    const bool positive = MarkValue(index) >= 0;
    for (ChartSeries* s : chart->SeriesList()) {
        if (s == this && !sumAll)
            break;
        if (s->Active() && SameFamily(*s) && s->Count() > index &&
            static_cast<const CustomBarSeries*>(s)->stackGroup_ == stackGroup_) {
            const double v = s->MarkValue(index);
            if (std::isfinite(v) && (positive ? v > 0 : v < 0))
                sum += v;
        }
    }
    return sum;
}

double CustomBarSeries::PointOrigin(int index, bool sumAll) const
{
    if (multiBar_ == chart::MultiBar::mbStacked || multiBar_ == chart::MultiBar::mbStacked100)
        return StackSum(index, sumAll);
    return yOrigin_;
}

int CustomBarSeries::ValueEndPixel(int index) const
{
    const double value = MandatoryValue(index);
    switch (multiBar_) {
    case chart::MultiBar::mbStacked: return ValueToPixelAlong(PointOrigin(index, false) + value);
    case chart::MultiBar::mbStacked100: {
        const double total = PointOrigin(index, true);
        if (total == 0)
            return 0;
        return ValueToPixelAlong((PointOrigin(index, false) + value) * 100 / total);
    }
    default: return YMandatory() ? ChartSeries::PointY(index) : ChartSeries::PointX(index);
    }
}

int CustomBarSeries::OriginPixel(int index) const
{
    switch (multiBar_) {
    case chart::MultiBar::mbStacked: return ValueToPixelAlong(PointOrigin(index, false));
    case chart::MultiBar::mbStacked100: {
        const double total = PointOrigin(index, true);
        if (total == 0)
            return 0;
        return ValueToPixelAlong(PointOrigin(index, false) * 100 / total);
    }
    default:
        if (useYOrigin_)
            return ValueToPixelAlong(yOrigin_);
        if (YMandatory())
            return GetVertAxis() ? GetVertAxis()->pixelEnd : 0;
        return GetHorizAxis() ? GetHorizAxis()->pixelStart : 0;
    }
}

double CustomBarSeries::StackedExtreme(bool highest) const
{
    const ChartValueList& list = MandatoryList();
    double result = highest ? list.MaxValue() : list.MinValue();
    if (multiBar_ == chart::MultiBar::mbStacked) {
        for (int i = 0; i < Count(); ++i) {
            const double v = PointOrigin(i, false) + list.Value(i);
            if (std::isfinite(v))
                result = highest ? std::max(result, v) : std::min(result, v);
        }
    }
    if (useYOrigin_)
        result = highest ? std::max(result, yOrigin_) : std::min(result, yOrigin_);
    return result;
}

void CustomBarSeries::CalcZOrder()
{
    if (multiBar_ != chart::MultiBar::mbNone && fixedZOrder < 0 && ParentChart()) {
        for (ChartSeries* s : ParentChart()->SeriesList()) {
            if (s == this)
                break;
            if (s->Active() && SameFamily(*s)) {
                SetZOrderSlot(s->ZOrder());
                return;
            }
        }
    }
    ChartSeries::CalcZOrder();
}

chart::BarStyle CustomBarSeries::StyleAt(int index)
{
    chart::BarStyle style = barStyle_;
    if (OnGetBarStyle)
        OnGetBarStyle(*this, index, style);
    return style;
}

void CustomBarSeries::PrepareBarCanvas()
{
    PlotCanvas& canvas = Canvas();
    canvas.AssignVisiblePen(BarPen());
    const TColor back = Brush().Color() == clAutoColor ? ParentChart()->Color() : Brush().Color();
    canvas.AssignBrushColor(Brush(), barColor, back);
}

TColor CustomBarSeries::GradientEnd(int index) const
{
    if (!gradient_.Relative())
        return barColor;
    const ChartValueList& list = MandatoryList();
    const double high = list.MaxValue();
    const double low = useYOrigin_ ? yOrigin_ : list.MinValue();
    const double span = high - low;
    double fraction = span > 0 && std::isfinite(span) ? (list.Value(index) - low) / span : 1;
    if (!std::isfinite(fraction))
        fraction = 1;
    return MoveToward(gradient_.StartColor(), barColor, std::clamp(fraction, 0.0, 1.0));
}

void CustomBarSeries::AvoidEarlierMarks(int index, SeriesMarkPosition& position)
{
    if (!autoMarkPosition_)
        return;
    const Rect before = position.Bounds();
    const Rect mine{before.left + 1, before.top + 1, before.right - 1, before.bottom - 1};
    for (int i = std::max(FirstVisibleIndex(), 0); i < index; ++i) {
        // Marks that this pass skips keep no position of now.
        const SeriesMarkPosition* other = Marks().Positions().Position(i);
        if (!other || IsNull(i) || i % std::max(Marks().DrawEvery(), 1) != 0)
            continue;
        const Rect r = other->Bounds();
        const Rect theirs{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        const bool overlap = mine.left < theirs.right && theirs.left < mine.right && mine.top < theirs.bottom &&
                             theirs.top < mine.bottom;
        if (overlap) {
            const int shift = before.bottom - r.top;
            position.corner.ry() -= shift;
            position.markEnd.ry() -= shift;
        }
    }
}

int CustomBarSeries::PointAt(int x, int y)
{
    if (!ParentChart() || FirstVisibleIndex() < 0)
        return -1;
    Canvas().Unproject(x, y, startZ);
    const int last = std::min(LastVisibleIndex(), Count() - 1);
    for (int i = FirstVisibleIndex(); i <= last; ++i) {
        if (BarClicked(i, QPoint(x, y)))
            return i;
    }
    return -1;
}

void CustomBarSeries::DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect)
{
    if (!Brush().Image().isNull())
        canvas.AssignBrushColor(Brush(), canvas.Brush().color, canvas.BackColor());
    ChartSeries::DrawLegendShape(canvas, index, rect);
}

void CustomBarSeries::PrepareLegendCanvas(PlotCanvas& canvas, int, TColor& backColor, BrushStyle& style)
{
    canvas.AssignVisiblePen(BarPen());
    style = Brush().Style();
    backColor = Brush().Color() == clAutoColor && ParentChart() ? ParentChart()->Color() : Brush().Color();
}

void CustomBarSeries::PrepareForGallery(bool enabled)
{
    ChartSeries::PrepareForGallery(enabled);
    SetBarWidthPercent(85);
    SetMultiBar(chart::MultiBar::mbNone);
}

int CustomBarSeries::NumSampleValues() const
{
    const Chart* chart = ParentChart();
    if (!chart || chart->SeriesCount() <= 1)
        return 6;
    for (ChartSeries* s : chart->SeriesList()) {
        if (s != this && dynamic_cast<const CustomBarSeries*>(s) && s->Count() > 0)
            return s->Count();
    }
    return 6;
}

std::vector<const char*> CustomBarSeries::SubStyles() const
{
    std::vector<const char*> styles{texts::Normal, texts::Colors, texts::Pyramid, texts::Ellipse, texts::InvPyramid};
    if (StackedInGallery()) {
        styles.push_back(texts::Stack);
        styles.push_back(texts::Stack100);
    }
    styles.push_back(texts::Sides);
    styles.push_back(texts::SideAll);
    return styles;
}

void CustomBarSeries::ApplySubStyle(int index)
{
    switch (index) {
    case 1: SetColorEachPoint(true); return;
    case 2: SetBarStyle(chart::BarStyle::bsPyramid); return;
    case 3: SetBarStyle(chart::BarStyle::bsEllipse); return;
    case 4: SetBarStyle(chart::BarStyle::bsInvPyramid); return;
    default: break;
    }
    if (index < 5)
        return;
    Chart* chart = ParentChart();
    if (chart && chart->SeriesCount() == 1) {
        auto created = Type().create();
        auto& second = static_cast<CustomBarSeries&>(chart->AddSeries(std::move(created)));
        for (CustomBarSeries* s : {this, &second}) {
            s->Clear();
            s->FillSampleValues(2);
            s->Marks().SetVisible(false);
        }
        second.SetBarWidthPercent(barWidthPercent_);
        second.ApplySubStyle(index);
    }
    const int step = StackedInGallery() ? index : index + 2;
    switch (step) {
    case 5: SetMultiBar(chart::MultiBar::mbStacked); break;
    case 6: SetMultiBar(chart::MultiBar::mbStacked100); break;
    case 7: SetMultiBar(chart::MultiBar::mbSide); break;
    case 8: SetMultiBar(chart::MultiBar::mbSideAll); break;
    default: break;
    }
}

void CustomBarSeries::Assign(const ChartSeries& source)
{
    if (const auto* bar = dynamic_cast<const CustomBarSeries*>(&source)) {
        autoMarkPosition_ = bar->autoMarkPosition_;
        barWidthPercent_ = bar->barWidthPercent_;
        barStyle_ = bar->barStyle_;
        customBarWidth_ = bar->customBarWidth_;
        dark3D_ = bar->dark3D_;
        gradient_.Assign(bar->gradient_);
        multiBar_ = bar->multiBar_;
        offsetPercent_ = bar->offsetPercent_;
        yOrigin_ = bar->yOrigin_;
        sideMargins_ = bar->sideMargins_;
        stackGroup_ = bar->stackGroup_;
        useYOrigin_ = bar->useYOrigin_;
    }
    ChartSeries::Assign(source);
}

void CustomBarSeries::Describe(PropertySink& sink) const
{
    ChartSeries::Describe(sink);
    sink.Boolean("AutoBarSize", autoBarSize_);
    sink.Boolean("AutoMarkPosition", autoMarkPosition_);
    sink.Begin("BarBrush");
    Brush().Describe(sink);
    sink.End();
    sink.Begin("BarPen");
    Pen().Describe(sink);
    sink.End();
    sink.Integer("BarStyle", static_cast<int>(barStyle_));
    sink.Integer("BarWidthPercent", barWidthPercent_);
    sink.Integer(YMandatory() ? "CustomBarWidth" : "CustomBarHeight", customBarWidth_);
    sink.Boolean("Dark3D", dark3D_);
    sink.Begin("Gradient");
    gradient_.Describe(sink);
    sink.End();
    sink.Integer("MultiBar", static_cast<int>(multiBar_));
    sink.Integer("OffsetPercent", offsetPercent_);
    sink.Boolean("SideMargins", sideMargins_);
    sink.Integer("StackGroup", stackGroup_);
    sink.Boolean("UseYOrigin", useYOrigin_);
    sink.Float("YOrigin", yOrigin_);
}

void CustomBarSeries::DrawBarShape(int index, const Rect& box, bool vertical)
{
    PrepareBarCanvas();
    PlotCanvas& canvas = Canvas();
    const int left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    const bool is3D = Is3D();
    auto rectangle = [&] {
        if (is3D) {
            canvas.Cube(left, right, top, bottom, startZ, endZ, Dark3D());
            return;
        }
        const bool solid = Brush().Style() == BrushStyle::bsSolid;
        if (solid && (right == left || bottom == top)) {
            canvas.Pen().style = PenStyle::psSolid;
            canvas.Pen().color = barColor;
            canvas.Line(left, top, right, bottom);
        } else if (solid && (right - left < BarPen().Width() || bottom - top < BarPen().Width())) {
            canvas.Pen().color = barColor;
            canvas.SetBrushStyle(BrushStyle::bsClear);
            canvas.Rectangle(left, top, right, bottom);
        } else {
            canvas.Rectangle(left, top, right, bottom);
        }
    };
    // A pyramid, cone or arrow points away from the origin: up for an upright bar, right for a lying one.
    const chart::BarStyle style = StyleAt(index);
    switch (style) {
    case chart::BarStyle::bsRectangle: rectangle(); break;
    case chart::BarStyle::bsPyramid:
    case chart::BarStyle::bsCone:
        if (is3D && style == chart::BarStyle::bsCone)
            canvas.Cone(vertical, left, top, right, bottom, startZ, endZ, Dark3D(), conePercent_);
        else if (is3D)
            canvas.Pyramid(vertical, left, top, right, bottom, startZ, endZ, Dark3D());
        else if (vertical)
            canvas.Polygon(QPolygon({QPoint(left, bottom), QPoint(midX, top), QPoint(right, bottom)}));
        else
            canvas.Polygon(QPolygon({QPoint(left, top), QPoint(right, midY), QPoint(left, bottom)}));
        break;
    case chart::BarStyle::bsInvPyramid:
        if (is3D && vertical)
            canvas.Pyramid(true, left, bottom, right, top, startZ, endZ, Dark3D());
        else if (is3D)
            canvas.Pyramid(false, right, top, left, bottom, startZ, endZ, Dark3D());
        else if (vertical)
            canvas.Polygon(QPolygon({QPoint(left, top), QPoint(midX, bottom), QPoint(right, top)}));
        else
            canvas.Polygon(QPolygon({QPoint(right, top), QPoint(left, midY), QPoint(right, bottom)}));
        break;
    case chart::BarStyle::bsCylinder:
        if (is3D)
            canvas.Cylinder(vertical, left, top, right, bottom, startZ, endZ, Dark3D());
        else
            rectangle();
        break;
    case chart::BarStyle::bsEllipse:
        if (is3D)
            canvas.Ellipse3D(left, top, right, bottom, middleZ);
        else
            canvas.Ellipse(left, top, right, bottom);
        break;
    case chart::BarStyle::bsArrow:
        if (vertical)
            canvas.Arrow(true, QPoint(midX, bottom), QPoint(midX, top), right - left, (right - left) / 2, middleZ);
        else
            canvas.Arrow(true, QPoint(left, midY), QPoint(right, midY), bottom - top, (bottom - top) / 2, middleZ);
        break;
    case chart::BarStyle::bsRectGradient: {
        BarSeriesGradient gradient({}, Gradient().Direction());
        gradient.Assign(Gradient());
        gradient.SetEndColor(GradientEnd(index));
        if (is3D) {
            rectangle();
            if (ParentChart()->View3DOptions().Orthogonal()) {
                Rect face = canvas.ProjectRect(box, startZ);
                if (BarPen().Visible()) {
                    face.left += 1;
                    face.top += 1;
                    face.right -= BarPen().Width() - 1;
                    face.bottom -= BarPen().Width() - 1;
                }
                canvas.SuspendProjection();
                gradient.Draw(canvas, face);
                canvas.ResumeProjection();
            }
        } else {
            gradient.Draw(canvas, box);
            if (BarPen().Visible()) {
                canvas.AssignVisiblePen(BarPen());
                canvas.SetBrushStyle(BrushStyle::bsClear);
                canvas.Rectangle(left, top, right, bottom);
            }
        }
        break;
    }
    }
}

// Vertical bars.

const SeriesDescriptor& BarSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TBarSeries", &CustomBarSeries::Descriptor(),
                                             [] { return std::make_unique<BarSeries>(); }};
    return descriptor;
}

BarSeries::BarSeries()
{
    Gradient().SetDirection(GradientDirection::gdTopBottom);
    YValues().SetName("Bar");
}

void BarSeries::HorizMargins(int& left, int& right) const
{
    CalcBarSize(GetHorizAxis());
    PositionMargins(left, right);
}

void BarSeries::VertMargins(int& top, int& bottom) const
{
    int extent = 0;
    if (Count() > 0 && Marks().Visible() && ParentChart()) {
        PlotCanvas& canvas = const_cast<Chart*>(ParentChart())->Canvas();
        canvas.AssignFont(Marks().Font());
        extent = canvas.FontHeight();
    }
    int low = 0, high = 0;
    ValueMargins(extent, GetVertAxis(), low, high);
    top = high;
    bottom = low;
}

int BarSeries::MaxMarkExtent(int)
{
    PlotCanvas& canvas = Canvas();
    canvas.AssignFont(Marks().Font());
    return canvas.FontHeight();
}

bool BarSeries::SharesZOrder() const
{
    return MultiBar() != chart::MultiBar::mbSideAll && ChartSeries::SharesZOrder();
}

double BarSeries::HighestX() const
{
    if (MultiBar() == chart::MultiBar::mbSideAll)
        return Count() + PointsBefore() - 1;
    return ChartSeries::HighestX();
}

double BarSeries::HighestY() const
{
    if (MultiBar() == chart::MultiBar::mbStacked100)
        return 100;
    return StackedExtreme(true);
}

double BarSeries::LowestY() const
{
    if (MultiBar() == chart::MultiBar::mbStacked100)
        return 0;
    return StackedExtreme(false);
}

int BarSeries::PointX(int index) const
{
    if (MultiBar() == chart::MultiBar::mbSideAll)
        return PositionOffset(XToPixel(index + PointsBefore()), index);
    return PositionOffset(ChartSeries::PointX(index), index);
}

int BarSeries::PointY(int index) const
{
    return ValueEndPixel(index);
}

bool BarSeries::ForwardAtIndex(int index) const
{
    const bool inverted = GetVertAxis() && GetVertAxis()->Inverted();
    switch (MultiBar()) {
    case chart::MultiBar::mbStacked: return (YValueAt(index) >= YOrigin()) == !inverted;
    case chart::MultiBar::mbStacked100: return !inverted;
    default: return true;
    }
}

void BarSeries::DrawPoint(int index)
{
    barColor = ValueColor(index);
    if (barColor == clNone)
        return;
    barBounds.left = PointX(index);
    barBounds.right =
        BarWidthPercent() == 100 && index < Count() - 1 ? PointX(index + 1) : barBounds.left + BarSize() + 1;
    barBounds.top = PointY(index);
    barBounds.bottom = OriginPixel(index);
    if (!BarPen().Visible()) {
        (barBounds.top > barBounds.bottom ? barBounds.top : barBounds.bottom) += 1;
        ++barBounds.right;
    }
    DrawBar(index, std::min(barBounds.top, barBounds.bottom), std::max(barBounds.top, barBounds.bottom));
}

void BarSeries::DrawBar(int index, int start, int end)
{
    DrawBarShape(index, {barBounds.left, start, barBounds.right, end}, true);
}

void BarSeries::DrawMark(int index, const QString& text, SeriesMarkPosition& position)
{
    const int half = BarSize() / 2;
    int arrow = Marks().ArrowLength();
    if (OriginPixel(index) < position.pointEnd.y())
        arrow = -arrow - position.height;
    position.corner.rx() += half;
    position.pointEnd.rx() += half;
    position.markEnd.rx() += half;
    position.corner.ry() -= arrow;
    position.markEnd.ry() -= arrow;
    AvoidEarlierMarks(index, position);
    ChartSeries::DrawMark(index, text, position);
}

bool BarSeries::BarClicked(int index, QPoint p) const
{
    const int left = PointX(index);
    if (p.x() < left || p.x() > left + BarSize())
        return false;
    const int a = PointY(index), b = OriginPixel(index);
    const int top = std::min(a, b), bottom = std::max(a, b);
    const int mid = left + BarSize() / 2;
    switch (BarStyle()) {
    case chart::BarStyle::bsPyramid:
    case chart::BarStyle::bsCone:
        return PointInPolygon(p, QPolygon({QPoint(left, bottom), QPoint(mid, top), QPoint(left + BarSize(), bottom)}));
    case chart::BarStyle::bsInvPyramid:
        return PointInPolygon(p, QPolygon({QPoint(left, top), QPoint(mid, bottom), QPoint(left + BarSize(), top)}));
    case chart::BarStyle::bsEllipse: return PointInEllipse(p, {left, top, left + BarSize(), bottom});
    default: return p.y() >= top && p.y() <= bottom;
    }
}

// Horizontal bars.

const SeriesDescriptor& HorizBarSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"THorizBarSeries", &CustomBarSeries::Descriptor(),
                                             [] { return std::make_unique<HorizBarSeries>(); }};
    return descriptor;
}

HorizBarSeries::HorizBarSeries()
{
    SetHorizontal();
    Gradient().SetDirection(GradientDirection::gdLeftRight);
    XValues().SetName("Bar");
    XValues().SetOrder(ChartListOrder::loNone);
    YValues().SetOrder(ChartListOrder::loAscending);
}

void HorizBarSeries::VertMargins(int& top, int& bottom) const
{
    CalcBarSize(GetVertAxis());
    PositionMargins(top, bottom);
}

void HorizBarSeries::HorizMargins(int& left, int& right) const
{
    const int extent = const_cast<HorizBarSeries*>(this)->MaxMarkExtent(-1);
    int low = 0, high = 0;
    ValueMargins(extent, GetHorizAxis(), low, high);
    left = low;
    right = high;
}

int HorizBarSeries::MaxMarkExtent(int index)
{
    if (!ParentChart() || Count() == 0 || !Marks().Visible())
        return 0;
    if (index == -1)
        return WidestMark();
    PlotCanvas& canvas = Canvas();
    canvas.AssignFont(Marks().Font());
    return canvas.TextWidth(MarkText(index));
}

double HorizBarSeries::HighestX() const
{
    if (MultiBar() == chart::MultiBar::mbStacked100)
        return 100;
    return StackedExtreme(true);
}

double HorizBarSeries::LowestX() const
{
    if (MultiBar() == chart::MultiBar::mbStacked100)
        return 0;
    return StackedExtreme(false);
}

double HorizBarSeries::HighestY() const
{
    if (MultiBar() == chart::MultiBar::mbSideAll)
        return Count() + PointsBefore() - 1;
    return ChartSeries::HighestY();
}

int HorizBarSeries::PointY(int index) const
{
    if (MultiBar() == chart::MultiBar::mbSideAll)
        return PositionOffset(YToPixel(index + PointsBefore()), index);
    return PositionOffset(ChartSeries::PointY(index), index);
}

int HorizBarSeries::PointX(int index) const
{
    return ValueEndPixel(index);
}

bool HorizBarSeries::ForwardAtIndex(int index) const
{
    const bool inverted = GetHorizAxis() && GetHorizAxis()->Inverted();
    switch (MultiBar()) {
    case chart::MultiBar::mbNone: return true;
    case chart::MultiBar::mbStacked: return (XValueAt(index) >= 0) == !inverted;
    case chart::MultiBar::mbStacked100: return !inverted;
    default: return false;
    }
}

void HorizBarSeries::DrawPoint(int index)
{
    barColor = ValueColor(index);
    if (barColor == clNone)
        return;
    barBounds.top = PointY(index);
    barBounds.bottom = BarWidthPercent() == 100 && index > 0 ? PointY(index - 1) : barBounds.top + BarSize() + 1;
    barBounds.right = PointX(index);
    barBounds.left = OriginPixel(index);
    if (!BarPen().Visible()) {
        if (barBounds.left < barBounds.right) {
            ++barBounds.right;
        } else {
            ++barBounds.left;
            --barBounds.right;
        }
        ++barBounds.bottom;
    }
    DrawBar(index, std::min(barBounds.left, barBounds.right), std::max(barBounds.left, barBounds.right));
}

void HorizBarSeries::DrawBar(int index, int start, int end)
{
    DrawBarShape(index, {start, barBounds.top, end, barBounds.bottom}, false);
}

void HorizBarSeries::DrawMark(int index, const QString& text, SeriesMarkPosition& position)
{
    const int half = BarSize() / 2;
    int arrow = Marks().ArrowLength();
    if (OriginPixel(index) > position.pointEnd.x())
        arrow = -arrow - position.width;
    position.corner.rx() += arrow + position.width / 2;
    position.corner.ry() += half + position.height / 2;
    position.markEnd.rx() += arrow;
    position.markEnd.ry() += half;
    position.pointEnd.ry() += half;
    AvoidEarlierMarks(index, position);
    ChartSeries::DrawMark(index, text, position);
}

bool HorizBarSeries::BarClicked(int index, QPoint p) const
{
    const int top = PointY(index);
    if (p.y() < top || p.y() > top + BarSize())
        return false;
    const int a = PointX(index), b = OriginPixel(index);
    const int left = std::min(a, b), right = std::max(a, b);
    const int mid = top + BarSize() / 2;
    switch (BarStyle()) {
    case chart::BarStyle::bsPyramid:
    case chart::BarStyle::bsCone:
        return PointInPolygon(p, QPolygon({QPoint(left, top), QPoint(right, mid), QPoint(left, top + BarSize())}));
    case chart::BarStyle::bsInvPyramid:
        return PointInPolygon(p, QPolygon({QPoint(right, top), QPoint(left, mid), QPoint(right, top + BarSize())}));
    case chart::BarStyle::bsEllipse: return PointInEllipse(p, {left, top, right, top + BarSize()});
    default: return p.x() >= left && p.x() <= right;
    }
}

} // namespace chart
