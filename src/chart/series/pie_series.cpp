#include "chart/series/pie_series.h"

#include "chart/axes/axis.h"
#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/panel/titles.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace chart {

namespace {

constexpr double Pi = std::numbers::pi;

std::array<int, 10> SaveView(const View3DOptions& v)
{
    return {v.Elevation(), v.HorizOffset(), v.OrthoAngle(), v.Orthogonal() ? 1 : 0, v.Perspective(), v.Rotation(),
            v.Tilt(),      v.VertOffset(),  v.Zoom(),       v.ZoomText() ? 1 : 0};
}

void RestoreView(View3DOptions& v, const std::array<int, 10>& s)
{
    v.SetElevation(s[0]);
    v.SetHorizOffset(s[1]);
    v.SetOrthoAngle(s[2]);
    v.SetOrthogonal(s[3] != 0);
    v.SetPerspective(s[4]);
    v.SetRotation(s[5]);
    v.SetTilt(s[6]);
    v.SetVertOffset(s[7]);
    v.SetZoom(s[8]);
    v.SetZoomText(s[9] != 0);
}

} // namespace

const SeriesDescriptor& CircledSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TCircledSeries", &ChartSeries::Descriptor(), {}};
    return descriptor;
}

CircledSeries::CircledSeries()
{
    XValues().SetName("Angle");
    limitToVisible = false;
}

CircledSeries::~CircledSeries()
{
    Adjust3DOptions(true);
}

template <typename F>
void CircledSeries::ForEachCircled(F f)
{
    if (Chart* chart = ParentChart()) {
        for (ChartSeries* s : chart->SeriesList()) {
            if (s != this && Type().IsA(s->Type()))
                f(static_cast<CircledSeries&>(*s));
        }
    }
}

void CircledSeries::SetCircled(bool value)
{
    circled_ = value;
    ForEachCircled([&](CircledSeries& s) {
        s.circled_ = value;
        s.customXRadius_ = 0;
        s.customYRadius_ = 0;
    });
    Repaint();
}

void CircledSeries::SetRotationAngle(int value)
{
    rotationAngle_ = value % 360;
    rotation_ = rotationAngle_ * Pi / 180;
    Repaint();
}

void CircledSeries::SetCustomXRadius(int value)
{
    customXRadius_ = value;
    ForEachCircled([&](CircledSeries& s) { s.customXRadius_ = value; });
    Repaint();
}

void CircledSeries::SetCustomYRadius(int value)
{
    customYRadius_ = value;
    ForEachCircled([&](CircledSeries& s) { s.customYRadius_ = value; });
    Repaint();
}

QPoint CircledSeries::AngleToPos(double angle, int xr, int yr) const
{
    return {circleXCenter + platform::Round(std::cos(angle + rotation_) * xr),
            circleYCenter - platform::Round(std::sin(angle + rotation_) * yr)};
}

double CircledSeries::PointToAngle(int x, int y) const
{
    double angle = 0;
    if (x == circleXCenter) {
        angle = y < circleYCenter ? Pi / 2 : -Pi / 2;
    } else if (xRadius != 0 && yRadius != 0) {
        angle = std::atan2(static_cast<double>(circleYCenter - y) / yRadius,
                           static_cast<double>(x - circleXCenter) / xRadius);
    }
    if (angle < 0)
        angle += 2 * Pi;
    angle -= rotation_;
    if (angle < 0)
        angle += 2 * Pi;
    return angle;
}

TColor CircledSeries::CircleBackColorOf() const
{
    TColor result = circleBackColor_;
    const Chart* chart = ParentChart();
    if (result == clAutoColor && chart) {
        if (chart->printing)
            result = clWhite;
        else if (!const_cast<Chart*>(chart)->BackWall().Transparent())
            result = const_cast<Chart*>(chart)->BackWall().Color();
    }
    if (result == clAutoColor && chart)
        result = chart->Color();
    return result;
}

void CircledSeries::AddedToChart()
{
    ChartSeries::AddedToChart();
    Adjust3DOptions(false);
}

void CircledSeries::SetActive(bool value)
{
    ChartSeries::SetActive(value);
    Adjust3DOptions(!value);
}

void CircledSeries::Adjust3DOptions(bool restore)
{
    Chart* chart = ParentChart();
    if (!chart)
        return;
    View3DOptions& view = chart->View3DOptions();
    if (restore) {
        if (saved3D_)
            RestoreView(view, *saved3D_);
        saved3D_.reset();
        return;
    }
    if (saved3D_)
        return;
    saved3D_ = SaveView(view);
    view.SetOrthogonal(false);
    view.SetRotation(360);
    view.SetElevation(315);
    view.SetPerspective(0);
    view.SetTilt(0);
}

void CircledSeries::NormalizeCircle()
{
    if (circleRect.right < circleRect.left)
        std::swap(circleRect.left, circleRect.right);
    if (circleRect.bottom < circleRect.top)
        std::swap(circleRect.top, circleRect.bottom);
    if ((circleRect.right - circleRect.left) % 2 != 0)
        --circleRect.right;
    if ((circleRect.bottom - circleRect.top) % 2 != 0)
        --circleRect.bottom;
    if (circleRect.right - circleRect.left < 4)
        circleRect.right = circleRect.left + 4;
    if (circleRect.bottom - circleRect.top < 4)
        circleRect.bottom = circleRect.top + 4;
    circleWidth = circleRect.right - circleRect.left;
    circleHeight = circleRect.bottom - circleRect.top;
    circleXCenter = (circleRect.left + circleRect.right) / 2;
    circleYCenter = (circleRect.top + circleRect.bottom) / 2;
}

void CircledSeries::CalcRadii()
{
    if (customXRadius_ != 0) {
        xRadius = customXRadius_;
        circleWidth = 2 * customXRadius_;
    } else {
        xRadius = circleWidth / 2;
    }
    if (customYRadius_ != 0) {
        yRadius = customYRadius_;
        circleHeight = 2 * customYRadius_;
    } else {
        yRadius = circleHeight / 2;
    }
    circleRect = {circleXCenter - xRadius, circleYCenter - yRadius, circleXCenter + xRadius, circleYCenter + yRadius};
}

void CircledSeries::DoBeforeDrawValues()
{
    ChartSeries::DoBeforeDrawValues();
    Chart* chart = ParentChart();
    if (!chart)
        return;
    circleRect = chart->chartRect;
    NormalizeCircle();
    if (Marks().Visible()) {
        PlotCanvas& canvas = Canvas();
        int a = Marks().ArrowLength();
        if (Marks().Frame().Visible())
            a += 2 * Marks().Frame().Width();
        canvas.AssignFont(Marks().Font());
        int widest = 0;
        for (ChartSeries* s : chart->SeriesList()) {
            if (s->Active())
                widest = std::max(widest, s->WidestMark());
        }
        const int vertical = a + canvas.FontHeight();
        const int horizontal = canvas.TextWidth(QStringLiteral("W")) + widest + a;
        circleRect.top += vertical;
        circleRect.bottom -= vertical;
        circleRect.left += horizontal;
        circleRect.right -= horizontal;
        NormalizeCircle();
    }
    if (circled_) {
        CalcRadii();
        // Screen pixels are taken as square: the device reports no physical aspect of its own here.
        constexpr double ratio = 1.0;
        if (platform::Round(yRadius * ratio) < xRadius) {
            const int cut = xRadius - platform::Round(yRadius * ratio);
            circleRect.left += cut;
            circleRect.right -= cut;
        } else {
            const int cut = yRadius - platform::Round(xRadius / ratio);
            circleRect.top += cut;
            circleRect.bottom -= cut;
        }
        NormalizeCircle();
    }
    CalcRadii();
}

void CircledSeries::PrepareLegendCanvas(PlotCanvas&, int, TColor& backColor, BrushStyle&)
{
    backColor = CircleBackColorOf();
}

void CircledSeries::Assign(const ChartSeries& source)
{
    if (const auto* circled = dynamic_cast<const CircledSeries*>(&source)) {
        circled_ = circled->circled_;
        rotationAngle_ = circled->rotationAngle_;
        rotation_ = circled->rotation_;
        customXRadius_ = circled->customXRadius_;
        customYRadius_ = circled->customYRadius_;
        circleBackColor_ = circled->circleBackColor_;
    }
    ChartSeries::Assign(source);
}

void CircledSeries::Describe(PropertySink& sink) const
{
    ChartSeries::Describe(sink);
    sink.Integer("CircleBackColor", circleBackColor_);
    sink.Boolean("Circled", circled_);
    sink.Integer("CustomXRadius", customXRadius_);
    sink.Integer("CustomYRadius", customYRadius_);
    sink.Integer("RotationAngle", rotationAngle_);
}

// The other slice.

void PieOtherSlice::SetColor(TColor value)
{
    if (color_ != value) {
        color_ = value;
        owner_.Repaint();
    }
}

void PieOtherSlice::SetStyle(PieOtherStyle value)
{
    if (style_ != value) {
        style_ = value;
        owner_.Repaint();
    }
}

void PieOtherSlice::SetText(const QString& value)
{
    if (text_ != value) {
        text_ = value;
        owner_.Repaint();
    }
}

void PieOtherSlice::SetValue(double value)
{
    if (value_ != value) {
        value_ = value;
        owner_.Repaint();
    }
}

void PieOtherSlice::Assign(const PieOtherSlice& source)
{
    color_ = source.color_;
    style_ = source.style_;
    text_ = source.text_;
    value_ = source.value_;
}

void PieOtherSlice::Describe(PropertySink& sink) const
{
    sink.Integer("Color", color_);
    sink.Integer("Style", static_cast<int>(style_));
    if (text_ != QLatin1String(texts::PieOther))
        sink.Text("Text", text_.toStdString());
    sink.Float("Value", value_);
}

// The pie.

const SeriesDescriptor& PieSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TPieSeries", &CircledSeries::Descriptor(),
                                             [] { return std::make_unique<PieSeries>(); }};
    return descriptor;
}

PieSeries::PieSeries() : otherSlice_(*this), shadow_(Changed())
{
    XValues().SetName("");
    YValues().SetName("Pie");
    Marks().SetVisible(true);
    Marks().SetArrowLength(8);
    SetColorEachPoint(true);
    showsSeriesColor = false;
    otherSlice_.SetText(QString::fromLatin1(texts::PieOther));
    shadow_.SetColor(0xA0A0A0);
}

void PieSeries::SetExplodeBiggest(int value)
{
    Change(explodeBiggest_, value);
    ApplyExplodeBiggest();
}

int PieSeries::ExplodedSlice(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < exploded_.size() ? exploded_[static_cast<std::size_t>(index)]
                                                                            : 0;
}

void PieSeries::SetExplodedSlice(int index, int percent)
{
    if (index < 0)
        return;
    if (static_cast<std::size_t>(index) >= exploded_.size())
        exploded_.resize(static_cast<std::size_t>(index) + 1, 0);
    Change(exploded_[static_cast<std::size_t>(index)], percent);
}

void PieSeries::ApplyExplodeBiggest()
{
    // An empty pie has no biggest slice.
    if (explodeBiggest_ <= 0 || Count() == 0)
        return;
    int biggest = 0;
    for (int i = 1; i < Count(); ++i) {
        if (YValueAt(i) > YValueAt(biggest))
            biggest = i;
    }
    SetExplodedSlice(biggest, explodeBiggest_);
}

void PieSeries::PrepareDraw()
{
    BeginUpdate();
    if (PieValues().Order() != ChartListOrder::loNone && Count() > 1) {
        std::vector<int> order(static_cast<std::size_t>(Count()));
        std::iota(order.begin(), order.end(), 0);
        const bool up = PieValues().Order() == ChartListOrder::loAscending;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return up ? YValueAt(a) < YValueAt(b) : YValueAt(a) > YValueAt(b); });
        PermutePoints(order);
    }
    for (int i = 0; i < Count(); ++i) {
        if (XValueAt(i) == OtherSliceX) {
            Delete(i);
            break;
        }
    }
    for (int i = 0; i < Count(); ++i)
        XValues().SetValue(i, i);
    const double total = YValues().TotalABS();
    if (otherSlice_.Style() != PieOtherStyle::poNone && total > 0) {
        double sum = 0;
        bool grouped = false;
        for (int i = 0; i < Count(); ++i) {
            const double y = YValueAt(i);
            const double v = otherSlice_.Style() == PieOtherStyle::poBelowPercent ? y * 100 / total : y;
            if (v < otherSlice_.Value()) {
                sum += y;
                XValues().SetValue(i, -1);
                grouped = true;
            }
        }
        if (grouped)
            AddXY(OtherSliceX, sum, otherSlice_.Text(), otherSlice_.Color());
    }
    EndUpdate();
}

void PieSeries::CalcAngles()
{
    const int n = Count();
    angles_.assign(static_cast<std::size_t>(n), {});
    // The slices drawn share the full angle: grouped points are inside the other slice already.
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const double y = std::abs(YValueAt(i));
        if (!IsGrouped(i) && std::isfinite(y))
            total += y;
    }
    const double full = angleSize_ * 2 * Pi / 360;
    double sum = 0;
    double previous = 0;
    for (int i = 0; i < n; ++i) {
        PieAngle& a = angles_[static_cast<std::size_t>(i)];
        a.startAngle = previous;
        if (total == 0) {
            a.endAngle = full;
        } else {
            const double y = std::abs(YValueAt(i));
            if (!IsGrouped(i) && std::isfinite(y))
                sum += y;
            a.endAngle = sum == total ? full : sum * full / total;
            if (a.endAngle - a.startAngle > full)
                a.endAngle = a.startAngle + full;
        }
        a.midAngle = (a.startAngle + a.endAngle) / 2;
        previous = a.endAngle;
    }
}

QPoint PieSeries::ExplodeOffset(int index) const
{
    const int p = ExplodedSlice(index);
    if (!isExploded_ || p <= 0 || static_cast<std::size_t>(index) >= angles_.size())
        return {0, 0};
    const double mid = angles_[static_cast<std::size_t>(index)].midAngle + Rotation();
    return {platform::Round(std::cos(mid) * xRadius * p / 100), platform::Round(std::sin(mid) * yRadius * p / 100)};
}

void PieSeries::DrawPoints()
{
    ApplyExplodeBiggest();
    int biggest = -1;
    for (int i = 0; i < Count(); ++i) {
        if (ExplodedSlice(i) > 0 && (biggest < 0 || ExplodedSlice(i) > ExplodedSlice(biggest)))
            biggest = i;
    }
    CalcAngles();
    isExploded_ = biggest >= 0;
    if (isExploded_) {
        const QPoint d = ExplodeOffset(biggest);
        circleRect.left += std::abs(d.x()) / 2;
        circleRect.right -= std::abs(d.x()) / 2;
        circleRect.top += std::abs(d.y()) / 2;
        circleRect.bottom -= std::abs(d.y()) / 2;
        NormalizeCircle();
        CalcRadii();
    }
    startEdge_ = AngleToPos(0, xRadius, yRadius);
    PlotCanvas& canvas = Canvas();
    if (shadow_.Color() != clNone && (shadow_.HorizSize() != 0 || shadow_.VertSize() != 0)) {
        canvas.SetPenClear();
        canvas.SetBrushStyle(BrushStyle::bsSolid);
        canvas.SetBrushColor(shadow_.Color());
        canvas.Ellipse3D(circleRect.left + shadow_.HorizSize(), circleRect.top + shadow_.VertSize(),
                         circleRect.right + shadow_.HorizSize(), circleRect.bottom + shadow_.VertSize(), endZ - 10);
    }
    const Chart* chart = ParentChart();
    if (chart && chart->View3D() && isExploded_ && !canvas.IsFull3D()) {
        const double full = angleSize_ * 2 * Pi / 360;
        const double quarter = full / 4;
        auto distance = [&](int i) {
            double k = angles_[static_cast<std::size_t>(i)].midAngle + Rotation();
            if (k > full)
                k -= full;
            if (k <= quarter)
                return quarter - k;
            if (k - quarter <= Pi)
                return k - quarter;
            return full - (k - quarter);
        };
        std::vector<int> order(static_cast<std::size_t>(Count()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
        for (const int i : order)
            DrawPoint(i);
        return;
    }
    for (int i = 0; i < Count(); ++i)
        DrawPoint(i);
}

BrushStyle PieSeries::PatternOf(int index) const
{
    static constexpr BrushStyle patterns[] = {BrushStyle::bsHorizontal, BrushStyle::bsVertical,
                                              BrushStyle::bsFDiagonal,  BrushStyle::bsBDiagonal,
                                              BrushStyle::bsCross,      BrushStyle::bsDiagCross};
    return patterns[index % 6];
}

void PieSeries::DrawPoint(int index)
{
    if (circleWidth < 5 || circleHeight < 5 || index >= Count() || IsGrouped(index) ||
        static_cast<std::size_t>(index) >= angles_.size())
        return;
    const Chart* chart = ParentChart();
    const bool mono = chart && chart->Monochrome();
    PlotCanvas& canvas = Canvas();
    ChartBrush brush({}, Brush().Color(), usePatterns_ || mono ? PatternOf(index) : BrushStyle::bsSolid);
    canvas.AssignBrushColor(brush, mono ? clBlack : ValueColor(index), CircleBackColorOf());
    canvas.AssignVisiblePen(PiePen());
    DrawPie(index);
}

void PieSeries::DrawPie(int index)
{
    const QPoint d = ExplodeOffset(index);
    const PieAngle& a = angles_[static_cast<std::size_t>(index)];
    PlotCanvas& canvas = Canvas();
    if (ParentChart() && ParentChart()->View3D()) {
        canvas.Pie3D(circleXCenter + d.x(), circleYCenter - d.y(), xRadius, yRadius, startZ, endZ,
                     a.startAngle + Rotation(), a.endAngle + Rotation(), dark3D_, isExploded_);
        return;
    }
    endEdge_ = AngleToPos(a.endAngle, xRadius, yRadius);
    if (endEdge_ == startEdge_ && Count() > 1 && a.endAngle - a.startAngle <= 1)
        return;
    canvas.Pie(circleRect.left + d.x(), circleRect.top - d.y(), circleRect.right + d.x(), circleRect.bottom - d.y(),
               startEdge_.x() + d.x(), startEdge_.y() - d.y(), endEdge_.x() + d.x(), endEdge_.y() - d.y());
    startEdge_ = endEdge_;
}

void PieSeries::DrawMark(int index, const QString& text, SeriesMarkPosition& position)
{
    if (IsGrouped(index) || static_cast<std::size_t>(index) >= angles_.size())
        return;
    Marks().zPosition = endZ;
    const int p = ExplodedSlice(index);
    const int xr = platform::Round(xRadius * (1 + p / 100.0));
    const int yr = platform::Round(yRadius * (1 + p / 100.0));
    const double mid = angles_[static_cast<std::size_t>(index)].midAngle;
    const int arrow = Marks().ArrowLength();
    position.pointEndFixed = true;
    position.markEnd = AngleToPos(mid, xr + arrow, yr + arrow);
    position.pointEnd = AngleToPos(mid, xr, yr);
    position.corner.setX(position.markEnd.x() <= circleXCenter ? position.markEnd.x() - position.width
                                                               : position.markEnd.x());
    position.corner.setY(position.markEnd.y() <= circleYCenter ? position.markEnd.y() - position.height
                                                               : position.markEnd.y());
    ChartSeries::DrawMark(index, text, position);
}

int PieSeries::PointAt(int x, int y)
{
    if (!ParentChart() || static_cast<int>(angles_.size()) < Count())
        return -1;
    Canvas().Unproject(x, y, 0);
    const double angle = PointToAngle(x, y);
    for (int i = 0; i < Count(); ++i) {
        if (IsGrouped(i))
            continue;
        const QPoint d = ExplodeOffset(i);
        const PieAngle& a = angles_[static_cast<std::size_t>(i)];
        if (std::abs(x - circleXCenter) <= xRadius + d.x() && std::abs(y - circleYCenter) <= yRadius + d.y() &&
            a.startAngle <= angle && angle <= a.endAngle)
            return i;
    }
    return -1;
}

int PieSeries::PointX(int index) const
{
    return XValueAt(index) == OtherSliceX ? 0 : ChartSeries::PointX(index);
}

double PieSeries::HighestX() const
{
    return GetHorizAxis() ? GetHorizAxis()->Maximum() : 0;
}

double PieSeries::LowestX() const
{
    return GetHorizAxis() ? GetHorizAxis()->Minimum() : 0;
}

double PieSeries::HighestY() const
{
    return GetVertAxis() ? GetVertAxis()->Maximum() : 0;
}

double PieSeries::LowestY() const
{
    return GetVertAxis() ? GetVertAxis()->Minimum() : 0;
}

int PieSeries::ValuesCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += !IsGrouped(i);
    return n;
}

int PieSeries::LegendToValueIndex(int index) const
{
    int n = -1;
    for (int i = 0; i < Count(); ++i) {
        if (!IsGrouped(i) && ++n == index)
            return i;
    }
    return index;
}

void PieSeries::PrepareLegendCanvas(PlotCanvas& canvas, int index, TColor& backColor, BrushStyle& style)
{
    backColor = CircleBackColorOf();
    canvas.AssignVisiblePen(PiePen());
    const Chart* chart = ParentChart();
    if (usePatterns_ || (chart && chart->Monochrome()))
        style = PatternOf(std::max(index, 0));
}

void PieSeries::AddSampleValues(int count)
{
    static const char* const labels[] = {"Cars",  "Phones",    "Tables", "Monitors",
                                         "Lamps", "Keyboards", "Bikes",  "Chairs"};
    for (int i = 0; i < count; ++i)
        Add(RandomBelow(1000) + 1, QString::fromLatin1(labels[i % 8]));
}

void PieSeries::PrepareForGallery(bool enabled)
{
    ChartSeries::PrepareForGallery(enabled);
    FillSampleValues(8);
    if (Chart* chart = ParentChart()) {
        chart->SetChart3DPercent(75);
        chart->View3DOptions().SetOrthogonal(false);
        chart->View3DOptions().SetRotation(0);
        chart->View3DOptions().SetElevation(305);
    }
    Marks().SetArrowLength(0);
    Marks().SetDrawEvery(1);
    SetColorEachPoint(enabled);
}

std::vector<const char*> PieSeries::SubStyles()
{
    return {texts::Normal, texts::Patterns, texts::Exploded, texts::Shadow,
            texts::Marks,  texts::SemiPie,  texts::NoBorder};
}

void PieSeries::ApplySubStyle(int index)
{
    switch (index) {
    case 1: SetUsePatterns(true); break;
    case 2: SetExplodeBiggest(30); break;
    case 3:
        shadow_.SetHorizSize(10);
        shadow_.SetVertSize(10);
        break;
    case 4:
        Marks().SetVisible(true);
        Clear();
        Add(30, QStringLiteral("A"));
        Add(70, QStringLiteral("B"));
        break;
    case 5: SetAngleSize(180); break;
    case 6: PiePen().SetVisible(false); break;
    default: break;
    }
}

void PieSeries::Assign(const ChartSeries& source)
{
    if (const auto* pie = dynamic_cast<const PieSeries*>(&source)) {
        angleSize_ = pie->angleSize_;
        dark3D_ = pie->dark3D_;
        usePatterns_ = pie->usePatterns_;
        explodeBiggest_ = pie->explodeBiggest_;
        otherSlice_.Assign(pie->otherSlice_);
        shadow_.Assign(pie->shadow_);
    }
    CircledSeries::Assign(source);
    SetColorEachPoint(true);
}

void PieSeries::Describe(PropertySink& sink) const
{
    CircledSeries::Describe(sink);
    sink.Integer("AngleSize", angleSize_);
    sink.Boolean("Dark3D", dark3D_);
    sink.Integer("ExplodeBiggest", explodeBiggest_);
    sink.Begin("OtherSlice");
    otherSlice_.Describe(sink);
    sink.End();
    sink.Nested("PiePen", Pen());
    sink.Begin("Shadow");
    shadow_.Describe(sink);
    sink.End();
    sink.Boolean("UsePatterns", usePatterns_);
}

} // namespace chart
