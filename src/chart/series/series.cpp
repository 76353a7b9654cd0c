#include "chart/series/series.h"

#include "chart/axes/axis.h"
#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "chart/series/series_source.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace chart {

namespace {

QString Shown(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

bool SeriesDescriptor::IsA(const SeriesDescriptor& other) const
{
    for (const SeriesDescriptor* d = this; d; d = d->parent) {
        if (d == &other)
            return true;
    }
    return false;
}

const SeriesDescriptor& ChartSeries::Descriptor()
{
    static const SeriesDescriptor descriptor{"TChartSeries", nullptr, {}};
    return descriptor;
}

bool ChartSeries::SameClass(const ChartSeries& other) const
{
    return Type().IsA(other.Type()) || other.Type().IsA(Type());
}

ChartSeries::ChartSeries()
    : brush_(),
      pen_(),
      marks_(*this),
      valueFormat_(texts::DefaultValueFormat),
      percentFormat_(texts::DefaultPercentFormat),
      self_(std::make_shared<ChartSeries*>(this))
{
    brush_.SetOnChange(Changed());
    pen_.SetOnChange(Changed());
    lists_.push_back(std::make_unique<ChartValueList>(*this, texts::ValueListX));
    lists_.push_back(std::make_unique<ChartValueList>(*this, texts::ValueListY));
    XValues().SetOrder(ChartListOrder::loAscending);
}

ChartSeries::~ChartSeries()
{
    // The chart lets go first, while this is still a whole series; the series never refills itself on the way out.
    dying_ = true;
    if (chart_)
        chart_->DetachSeries(*this);
    function_.reset();
    if (seriesSource_)
        seriesSource_->SeriesGone();
    RemoveAllLinks();
    sources_.clear();
    DetachDependents();
    *self_ = nullptr;
}

ChangeHandler ChartSeries::Changed()
{
    return [this] { Repaint(); };
}

void ChartSeries::Repaint() const
{
    if (chart_ && updateCount_ == 0)
        chart_->Invalidate();
}

PlotCanvas& ChartSeries::Canvas() const
{
    return chart_->Canvas();
}

void ChartSeries::SetActive(bool value)
{
    if (active_ == value)
        return;
    active_ = value;
    if (chart_)
        chart_->SeriesEvent(SeriesEventKind::ActiveChanged, this);
    Repaint();
}

void ChartSeries::SetParentChart(Chart* chart)
{
    if (chart == chart_)
        return;
    if (chart_)
        chart_->DetachSeries(*this);
    if (chart)
        chart->AttachSeries(*this);
}

void ChartSeries::SetTitle(const QString& value)
{
    if (title_ == value)
        return;
    title_ = value;
    if (chart_)
        chart_->SeriesEvent(SeriesEventKind::TitleChanged, this);
    Repaint();
}

ChartValueList& ChartSeries::ValueListByName(const std::string& name)
{
    for (std::size_t i = 2; i < lists_.size(); ++i) {
        if (QString::fromStdString(lists_[i]->Name()).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return *lists_[i];
    }
    return YValues();
}

void ChartSeries::SetSeriesColor(TColor value)
{
    if (seriesColor_ == value)
        return;
    seriesColor_ = value;
    if (chart_)
        chart_->SeriesEvent(SeriesEventKind::ColorChanged, this);
    Repaint();
}

void ChartSeries::SetColorEachPoint(bool value)
{
    if (colorEachPoint_ == value)
        return;
    colorEachPoint_ = value;
    if (!value && std::none_of(colors_.begin(), colors_.end(), [](TColor c) { return c == clNone; }))
        colors_.clear();
    Repaint();
}

void ChartSeries::SetHorizAxis(chart::HorizAxis value)
{
    if (horizAxis_ == value)
        return;
    horizAxis_ = value;
    if (value != chart::HorizAxis::aCustomHorizAxis)
        customHorizAxis_ = nullptr;
    ResolveAxes();
    Repaint();
}

void ChartSeries::SetVertAxis(chart::VertAxis value)
{
    if (vertAxis_ == value)
        return;
    vertAxis_ = value;
    if (value != chart::VertAxis::aCustomVertAxis)
        customVertAxis_ = nullptr;
    ResolveAxes();
    Repaint();
}

void ChartSeries::SetCustomHorizAxis(ChartAxis* axis)
{
    customHorizAxis_ = axis;
    horizAxis_ = axis ? chart::HorizAxis::aCustomHorizAxis : chart::HorizAxis::aBottomAxis;
    ResolveAxes();
    Repaint();
}

void ChartSeries::SetCustomVertAxis(ChartAxis* axis)
{
    customVertAxis_ = axis;
    vertAxis_ = axis ? chart::VertAxis::aCustomVertAxis : chart::VertAxis::aLeftAxis;
    ResolveAxes();
    Repaint();
}

void ChartSeries::ResolveAxes()
{
    if (!chart_) {
        horizAxisPtr_ = vertAxisPtr_ = nullptr;
        return;
    }
    // A custom axis counts only while it is one of this chart's own.
    auto owned = [&](ChartAxis* axis) {
        for (const auto& a : chart_->Axes()) {
            if (a.get() == axis)
                return true;
        }
        return false;
    };
    if (horizAxis_ == chart::HorizAxis::aTopAxis)
        horizAxisPtr_ = &chart_->TopAxis();
    else if (horizAxis_ == chart::HorizAxis::aCustomHorizAxis && customHorizAxis_ && owned(customHorizAxis_))
        horizAxisPtr_ = customHorizAxis_;
    else
        horizAxisPtr_ = &chart_->BottomAxis();
    if (vertAxis_ == chart::VertAxis::aRightAxis)
        vertAxisPtr_ = &chart_->RightAxis();
    else if (vertAxis_ == chart::VertAxis::aCustomVertAxis && customVertAxis_ && owned(customVertAxis_))
        vertAxisPtr_ = customVertAxis_;
    else
        vertAxisPtr_ = &chart_->LeftAxis();
}

bool ChartSeries::IsOnAxis(const ChartAxis& axis) const
{
    if (!DrawsOnAxes())
        return false;
    if (axis.Horizontal())
        return &axis == horizAxisPtr_ || horizAxis_ == chart::HorizAxis::aBothHorizAxis;
    return &axis == vertAxisPtr_ || vertAxis_ == chart::VertAxis::aBothVertAxis;
}

void ChartSeries::SetHorizontal()
{
    yMandatory_ = false;
}

void ChartSeries::AllocateColors()
{
    colors_.assign(static_cast<std::size_t>(Count()), clAutoColor);
}

void ChartSeries::InsertLabel(int index, const QString& text)
{
    // Labels are either none or one for every point.
    if (labels_.empty()) {
        if (text.isEmpty())
            return;
        labels_.assign(static_cast<std::size_t>(Count() - 1), QString());
    }
    labels_.insert(labels_.begin() + std::clamp<int>(index, 0, static_cast<int>(labels_.size())), text);
}

int ChartSeries::AddXY(double x, double y, const QString& label, TColor color)
{
    XValues().tempValue = x;
    YValues().tempValue = y;
    if (OnBeforeAdd && !OnBeforeAdd(*this))
        return -1;
    const int i = XValues().AddChartValue(x);
    YValues().InsertChartValue(i, y);
    for (std::size_t l = 2; l < lists_.size(); ++l)
        lists_[l]->InsertChartValue(i, lists_[l]->tempValue);
    if (!colors_.empty()) {
        colors_.insert(colors_.begin() + i, color);
    } else if (color != clAutoColor) {
        colors_.assign(static_cast<std::size_t>(Count()), clAutoColor);
        colors_[static_cast<std::size_t>(i)] = color;
    }
    if (!label.isEmpty() || !labels_.empty())
        InsertLabel(i, label);
    if (updateCount_ == 0)
        PointAdded(i);
    return i;
}

int ChartSeries::Add(double value, const QString& label, TColor color)
{
    const double n = Count();
    return yMandatory_ ? AddXY(n, value, label, color) : AddXY(value, n, label, color);
}

void ChartSeries::PointAdded(int index)
{
    if (OnAfterAdd)
        OnAfterAdd(*this, index);
    NotifyValue(ValueEvent::Add, index);
    if (active_)
        Repaint();
}

void ChartSeries::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw ChartException(FormatText(texts::SeriesDelete, {std::to_string(index), std::to_string(Count() - 1)}));
    for (auto& list : lists_)
        list->Delete(index);
    if (!colors_.empty())
        colors_.erase(colors_.begin() + index);
    if (!labels_.empty())
        labels_.erase(labels_.begin() + index);
    marks_.Positions().Delete(index);
    NotifyValue(ValueEvent::Delete, index);
    if (active_)
        Repaint();
}

void ChartSeries::Clear()
{
    for (auto& list : lists_)
        list->ClearValues();
    colors_.clear();
    labels_.clear();
    marks_.Positions().Clear();
    if (OnClearValues)
        OnClearValues(*this);
    NotifyValue(ValueEvent::Clear, 0);
    if (active_)
        Repaint();
}

TColor ChartSeries::ValueColor(int index) const
{
    if (index >= 0 && static_cast<std::size_t>(index) < colors_.size()) {
        const TColor color = colors_[static_cast<std::size_t>(index)];
        if (color != clAutoColor)
            return color;
    }
    return colorEachPoint_ ? GetDefaultColor(index) : seriesColor_;
}

void ChartSeries::SetValueColor(int index, TColor color)
{
    if (index < 0 || index >= Count())
        return;
    if (colors_.empty()) {
        if (color == clAutoColor)
            return;
        AllocateColors();
    }
    colors_[static_cast<std::size_t>(index)] = color;
    Repaint();
}

QString ChartSeries::PointLabel(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= labels_.size())
        return {};
    return labels_[static_cast<std::size_t>(index)];
}

void ChartSeries::SetPointLabel(int index, const QString& text)
{
    if (index < 0 || index >= Count())
        return;
    if (labels_.empty()) {
        if (text.isEmpty())
            return;
        labels_.assign(static_cast<std::size_t>(Count()), QString());
    }
    labels_[static_cast<std::size_t>(index)] = text;
    Repaint();
}

void ChartSeries::SwapValueIndex(int a, int b)
{
    for (auto& list : lists_)
        list->Exchange(a, b);
    if (!colors_.empty())
        std::swap(colors_[static_cast<std::size_t>(a)], colors_[static_cast<std::size_t>(b)]);
    if (!labels_.empty())
        std::swap(labels_[static_cast<std::size_t>(a)], labels_[static_cast<std::size_t>(b)]);
}

void ChartSeries::PermutePoints(const std::vector<int>& order)
{
    for (auto& list : lists_) {
        std::vector<double> values(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            values[i] = list->Value(order[i]);
        for (std::size_t i = 0; i < order.size(); ++i)
            list->SetValue(static_cast<int>(i), values[i]);
    }
    auto permute = [&](auto& items) {
        if (items.empty())
            return;
        auto copy = items;
        for (std::size_t i = 0; i < order.size(); ++i)
            items[i] = copy[static_cast<std::size_t>(order[i])];
    };
    permute(colors_);
    permute(labels_);
    NotifyValue(ValueEvent::Modify, 0);
}

void ChartSeries::CheckOrder()
{
    if (MandatoryList().Order() == ChartListOrder::loNone)
        return;
    MandatoryList().Sort();
    if (NotMandatoryList().ValueSource().empty())
        NotMandatoryList().FillSequence();
    Repaint();
}

int ChartSeries::RandomBelow(int n)
{
    static std::minstd_rand generator(std::random_device{}());
    return n <= 1 ? 0 : static_cast<int>(generator() % static_cast<unsigned>(n));
}

ChartValueList& ChartSeries::AddValueList(const std::string& listName)
{
    lists_.push_back(std::make_unique<ChartValueList>(*this, listName));
    ChartValueList& list = *lists_.back();
    // A list that arrives after points takes a zero for each.
    for (int i = 0; i < Count(); ++i)
        list.InsertChartValue(i, 0);
    return list;
}

ChartSeries::SampleRange ChartSeries::SampleRangeOf(int count) const
{
    SampleRange r{0, double(std::max(0, count - 1)), 0, 1000, 1};
    bool any = false;
    if (chart_) {
        for (ChartSeries* s : chart_->SeriesList()) {
            if (!s->Active() || s->Count() == 0 || s == this)
                continue;
            const double lx = s->LowestX(), hx = s->HighestX(), ly = s->LowestY(), hy = s->HighestY();
            if (!any) {
                r = {lx, hx, ly, hy, 1};
                any = true;
            } else {
                r = {std::min(r.minX, lx), std::max(r.maxX, hx), std::min(r.minY, ly), std::max(r.maxY, hy), 1};
            }
        }
    }
    if (any) {
        if (r.minY == r.maxY)
            r.maxY = r.minY == 0 ? 1000 : 2 * r.minY;
        if (r.minX == r.maxX)
            r.maxX = r.minX == 0 ? count : 2 * r.minX;
    } else if (XValues().DateTime()) {
        r.minX = std::floor(platform::Now());
        r.maxX = r.minX + count - 1;
    }
    // The ranges of other series are in axis terms: a horizontal series takes its positions from their Y range.
    if (!yMandatory_ && any) {
        std::swap(r.minX, r.minY);
        std::swap(r.maxX, r.maxY);
    }
    r.stepX = count > 1 ? (r.maxX - r.minX) / (count - 1) : 1;
    return r;
}

void ChartSeries::AddSampleValues(int count)
{
    const SampleRange r = SampleRangeOf(count);
    const int q = platform::Round(r.maxY - r.minY) / 4;
    double y = r.minY + (q > 0 ? RandomBelow(std::max(1, platform::Round(r.maxY - r.minY))) : 0);
    for (int i = 0; i < count; ++i) {
        const double x = r.minX + i * r.stepX;
        const int noise = q > 0 ? RandomBelow(q) : 0;
        const int half = q / 2;
        y = std::abs(y + noise - half);
        if (yMandatory_)
            AddXY(x, y);
        else
            AddXY(y, x);
    }
}

void ChartSeries::FillSampleValues(int count)
{
    if (count < 0)
        throw ChartException(texts::FillSample);
    if (count == 0)
        count = NumSampleValues();
    BeginUpdate();
    Clear();
    AddSampleValues(count);
    CheckOrder();
    EndUpdate();
}

void ChartSeries::PrepareForGallery(bool enabled)
{
    FillSampleValues(4);
    marks_.SetVisible(false);
    marks_.Font().SetSize(7);
    marks_.SetArrowLength(4);
    marks_.SetDrawEvery(2);
    SetColorEachPoint(false);
    const bool first = chart_ && !chart_->SeriesList().empty() && chart_->SeriesList().front() == this;
    SetSeriesColor(enabled ? (first ? clRed : clBlue) : clSilver);
}

void ChartSeries::EndUpdate()
{
    if (updateCount_ == 0)
        return;
    --updateCount_;
    if (updateCount_ == 0)
        RefreshSeries();
}

void ChartSeries::RefreshSeries()
{
    NotifyValue(ValueEvent::Refresh, 0);
    if (chart_)
        chart_->SeriesEvent(SeriesEventKind::Refreshed, this);
    Repaint();
}

void ChartSeries::NotifyValue(ValueEvent event, int index)
{
    if (updateCount_ > 0)
        return;
    const std::vector<ChartSeries*> dependents = linked_;
    for (ChartSeries* d : dependents) {
        switch (event) {
        // A function computes from the whole of its sources, so any change makes it compute again.
        case ValueEvent::Clear:
            if ((d->dependentUpdates & 8) && d->function_)
                d->AddValuesFrom(*this);
            else if (d->dependentUpdates & 8)
                d->Clear();
            break;
        case ValueEvent::Add:
            if ((d->dependentUpdates & 4) && d->function_)
                d->AddValuesFrom(*this);
            else if (d->dependentUpdates & 4)
                d->AddSourcePoint(*this, index);
            break;
        case ValueEvent::Delete:
            if ((d->dependentUpdates & 1) && d->function_)
                d->AddValuesFrom(*this);
            else if ((d->dependentUpdates & 1) && index < d->Count())
                d->Delete(index);
            break;
        case ValueEvent::Modify:
            if (d->dependentUpdates & 2)
                d->AddValuesFrom(*this);
            break;
        case ValueEvent::Refresh: d->AddValuesFrom(*this); break;
        }
    }
}

ChartSeries* ChartSeries::DataSource() const
{
    for (const auto& source : sources_) {
        if (*source)
            return *source;
    }
    return nullptr;
}

std::vector<ChartSeries*> ChartSeries::DataSources() const
{
    std::vector<ChartSeries*> result;
    for (const auto& source : sources_) {
        if (*source)
            result.push_back(*source);
    }
    return result;
}

void ChartSeries::SetDataSource(ChartSeries* source)
{
    // A series as the source, or none, takes the place of a source that is not a series.
    if (SeriesSource* former = seriesSource_)
        former->SetSeries(nullptr);
    if (!source) {
        RemoveAllLinks();
        sources_.clear();
        Clear();
        return;
    }
    if (!chart_)
        throw ChartException(texts::NoParentChart);
    if (!chart_->IsValidDataSource(*this, *source))
        throw ChartException(FormatText(texts::NoValidDataSource, {source->name}));
    const std::vector<ChartSeries*> current = DataSources();
    if (std::find(current.begin(), current.end(), source) != current.end())
        return;
    chart_->CheckCircularSource(*source, *this);
    RemoveAllLinks();
    sources_.clear();
    AddDataSource(source);
}

void ChartSeries::SetSeriesSource(SeriesSource* source)
{
    if (source == seriesSource_)
        return;
    if (SeriesSource* former = seriesSource_) {
        seriesSource_ = nullptr;
        former->SetSeries(nullptr);
    }
    RemoveAllLinks();
    sources_.clear();
    seriesSource_ = source;
    CheckDataSource();
}

void ChartSeries::SourceGone(const SeriesSource& source)
{
    if (seriesSource_ == &source)
        seriesSource_ = nullptr;
}

void ChartSeries::AddDataSource(ChartSeries* source)
{
    if (SeriesSource* former = seriesSource_)
        former->SetSeries(nullptr);
    sources_.push_back(source->self_);
    if (std::find(source->linked_.begin(), source->linked_.end(), this) == source->linked_.end())
        source->linked_.push_back(this);
    // A new source changes what the series shows, as SetDataSource does.
    CheckDataSource();
}

void ChartSeries::RemoveDataSource(ChartSeries* source)
{
    std::erase_if(sources_, [&](const auto& s) { return *s == source || !*s; });
    std::erase(source->linked_, this);
    CheckDataSource();
}

void ChartSeries::RemoveAllLinks()
{
    for (ChartSeries* source : DataSources())
        std::erase(source->linked_, this);
}

void ChartSeries::RelinkSources()
{
    for (ChartSeries* source : DataSources()) {
        if (std::find(source->linked_.begin(), source->linked_.end(), this) == source->linked_.end())
            source->linked_.push_back(this);
    }
}

void ChartSeries::DetachDependents()
{
    const std::vector<ChartSeries*> dependents = linked_;
    linked_.clear();
    for (ChartSeries* d : dependents) {
        std::erase_if(d->sources_, [&](const auto& s) { return *s == this || !*s; });
        if (!d->dying_)
            d->CheckDataSource();
    }
}

void ChartSeries::CheckDataSource()
{
    if (chart_ && !dying_)
        chart_->CheckDataSource(*this);
}

void ChartSeries::AddValuesFrom(ChartSeries& source)
{
    if (!IsValidSourceOf(source) || dying_)
        return;
    BeginUpdate();
    Clear();
    if (function_) {
        XValues().SetDateTime(source.XValues().DateTime());
        YValues().SetDateTime(source.YValues().DateTime());
        function_->AddPoints(*this, DataSources());
    } else {
        for (int i = 0; i < source.Count(); ++i)
            AddSourcePoint(source, i);
    }
    EndUpdate();
}

int ChartSeries::CopySourceValues(ChartSeries& source, int index)
{
    const bool same = source.yMandatory_ == yMandatory_;
    const double x = same ? source.XValueAt(index) : source.YValueAt(index);
    const double y = same ? source.YValueAt(index) : source.XValueAt(index);
    const int i = XValues().AddChartValue(x);
    YValues().InsertChartValue(i, y);
    for (std::size_t l = 2; l < lists_.size(); ++l) {
        const double v = l < source.lists_.size() ? source.lists_[l]->Value(index) : 0;
        lists_[l]->InsertChartValue(i, v);
    }
    return i;
}

void ChartSeries::AddSourcePoint(ChartSeries& source, int index)
{
    const int i = CopySourceValues(source, index);
    const TColor color = static_cast<std::size_t>(index) < source.colors_.size()
                             ? source.colors_[static_cast<std::size_t>(index)]
                             : clAutoColor;
    if (!colors_.empty())
        colors_.insert(colors_.begin() + i, color);
    else if (color != clAutoColor) {
        colors_.assign(static_cast<std::size_t>(Count()), clAutoColor);
        colors_[static_cast<std::size_t>(i)] = color;
    }
    const QString label = source.PointLabel(index);
    if (!label.isEmpty() || !labels_.empty())
        InsertLabel(i, label);
    if (updateCount_ == 0)
        PointAdded(i);
}

void ChartSeries::SetFunction(std::unique_ptr<SeriesFunction> function)
{
    // Given the function that it has already, the series keeps it rather than freeing what it is handed.
    if (function && function.get() == function_.get()) {
        [[maybe_unused]] SeriesFunction* kept = function.release();
        return;
    }
    if (function_)
        function_->SetParent(nullptr);
    function_ = std::move(function);
    if (function_)
        function_->SetParent(this);
    CheckDataSource();
}

std::unique_ptr<SeriesFunction> ChartSeries::TakeFunction()
{
    if (function_)
        function_->SetParent(nullptr);
    return std::move(function_);
}

void ChartSeries::AddedToChart()
{
    if (seriesColor_ == clAutoColor)
        seriesColor_ = chart_->FirstUnusedColor(true);
    ResolveAxes();
    RelinkSources();
    CheckDataSource();
}

void ChartSeries::RemovedFromChart()
{
    RemoveAllLinks();
}

void ChartSeries::CalcZOrder()
{
    if (fixedZOrder < 0) {
        if (chart_->View3D())
            zOrderSlot_ = ++chart_->maxZOrder;
        else
            zOrderSlot_ = 0;
    } else {
        chart_->maxZOrder = std::max(chart_->maxZOrder, fixedZOrder);
    }
}

bool ChartSeries::SharesZOrder() const
{
    if (!chart_ || !chart_->View3D())
        return false;
    for (ChartSeries* other : chart_->SeriesList()) {
        if (other != this && other->Active() && !other->ownZValues && other->ZOrder() == ZOrder())
            return true;
    }
    return false;
}

bool ChartSeries::FirstInZOrder() const
{
    if (!active_)
        return false;
    for (ChartSeries* other : chart_->SeriesList()) {
        if (other == this)
            return true;
        if (other->Active() && other->ZOrder() == ZOrder())
            return false;
    }
    return true;
}

void ChartSeries::CalcVisibleRange()
{
    firstVisible_ = lastVisible_ = -1;
    const int count = Count();
    if (count == 0)
        return;
    const ChartValueList& positions = NotMandatoryList();
    ChartAxis* axis = yMandatory_ ? horizAxisPtr_ : vertAxisPtr_;
    if (!limitToVisible || positions.Order() != ChartListOrder::loAscending || !axis || !chart_) {
        firstVisible_ = 0;
        lastVisible_ = count - 1;
        return;
    }
    const Rect& r = chart_->chartRect;
    double lo = 0, hi = 0;
    if (yMandatory_) {
        lo = axis->PixelToValue(r.left);
        hi = axis->PixelToValue(r.right);
    } else {
        lo = axis->PixelToValue(r.bottom);
        hi = axis->PixelToValue(r.top);
    }
    if (axis->Inverted())
        std::swap(lo, hi);
    const double* v = positions.Data();
    // Ordered values: the first visible one by bisection, then the far edge.
    const double* first = std::lower_bound(v, v + count, lo);
    if (first == v + count)
        return;
    firstVisible_ = static_cast<int>(first - v);
    if (v[count - 1] > hi) {
        const double* last = std::lower_bound(first, v + count, hi);
        int index = last == v + count ? count - 1 : static_cast<int>(last - v);
        if (!keepEdgePoints && v[index] > hi)
            --index;
        lastVisible_ = index;
        if (lastVisible_ < firstVisible_)
            firstVisible_ = lastVisible_ = -1;
    } else {
        lastVisible_ = count - 1;
    }
}

bool ChartSeries::DrawsForward() const
{
    if (!yMandatory_)
        return !(vertAxisPtr_ && vertAxisPtr_->Inverted());
    const bool inverted = horizAxisPtr_ && horizAxisPtr_->Inverted();
    if (!chart_ || !chart_->View3D() || chart_->View3DOptions().Orthogonal() ||
        chart_->View3DOptions().Rotation() > 269)
        return !inverted;
    return inverted;
}

void ChartSeries::DrawPoints()
{
    if (firstVisible_ < 0)
        return;
    const int last = std::min(lastVisible_, Count() - 1);
    if (DrawsForward()) {
        for (int i = firstVisible_; i <= last; ++i)
            DrawPoint(i);
    } else {
        for (int i = last; i >= firstVisible_; --i)
            DrawPoint(i);
    }
}

void ChartSeries::DoBeforeDrawValues()
{
    if (BeforeDrawValues)
        BeforeDrawValues(*this);
}

void ChartSeries::DoAfterDrawValues()
{
    if (AfterDrawValues)
        AfterDrawValues(*this);
}

void ChartSeries::DrawMarks()
{
    if (firstVisible_ < 0)
        return;
    PlotCanvas& canvas = Canvas();
    const int every = marks_.DrawEvery();
    const int last = std::min(lastVisible_, Count() - 1);
    for (int i = firstVisible_; i <= last; ++i) {
        if (i % every != 0 || IsNull(i) || !std::isfinite(XValueAt(i)) || !std::isfinite(MandatoryValue(i)))
            continue;
        const QString text = MarkText(i);
        if (text.isEmpty())
            continue;
        canvas.AssignFont(marks_.Font());
        if (chart_->View3D() && chart_->View3DOptions().ZoomText())
            canvas.Font().size =
                std::max(1, platform::Round(canvas.Font().size * chart_->View3DOptions().Zoom() * 0.01));
        int lines = 0;
        int w = chart_->MultiLineTextWidth(text, lines) + canvas.TextWidth(QStringLiteral("W"));
        int h = canvas.FontHeight() * lines;
        if (marks_.Frame().Visible()) {
            w += 2 * marks_.Frame().Width();
            h += 2 * marks_.Frame().Width();
        } else {
            h += 1;
        }
        SeriesMarkPosition position;
        const int x = PointX(i), y = PointY(i);
        position.pointEnd = position.markEnd = QPoint(x, y);
        position.corner = QPoint(x - w / 2, y - h + 1);
        position.width = w;
        position.height = h;
        DrawMark(i, text, position);
    }
}

void ChartSeries::DrawMark(int index, const QString& text, SeriesMarkPosition& position)
{
    marks_.Draw(Canvas(), index, ValueColor(index), position, text);
}

int ChartSeries::WidestMark()
{
    int widest = 0;
    for (int i = 0; i < Count(); ++i) {
        int lines = 0;
        widest = std::max(widest, chart_->MultiLineTextWidth(MarkText(i), lines));
    }
    return widest;
}

int ChartSeries::PointAt(int, int)
{
    return -1;
}

QString ChartSeries::ValueText(int index, bool forLegend) const
{
    const double value = MandatoryValue(index);
    if (forLegend && MandatoryList().DateTime())
        return Shown(platform::FormatDateTime(DateTimeDefaultFormat(value), value));
    return Shown(platform::FormatFloat(valueFormat_, value));
}

QString ChartSeries::XText(int index) const
{
    if (horizAxisPtr_)
        return horizAxisPtr_->FormatLabel(XValueAt(index));
    return Shown(platform::FormatFloat(valueFormat_, XValueAt(index)));
}

QString ChartSeries::PercentText(int index, bool withTotal) const
{
    const double total = MandatoryList().TotalABS();
    const double percent = total == 0 ? 100 : std::abs(MandatoryValue(index)) * 100 / total;
    const std::string text = platform::FormatFloat(percentFormat_, percent);
    if (!withTotal)
        return Shown(text);
    const char* format = marks_.MultiLine() ? texts::ValueOfTotalLines : texts::ValueOfTotal;
    return Shown(FormatText(format, {text, platform::FormatFloat(valueFormat_, total)}));
}

QString ChartSeries::MarkText(int index)
{
    const QChar joiner = marks_.MultiLine() ? LineSeparator : QChar(' ');
    const QString label = PointLabel(index);
    const QString labelOrValue = label.isEmpty() ? ValueText(index) : label;
    QString text;
    switch (marks_.Style()) {
    case SeriesMarksStyle::smsValue: text = ValueText(index); break;
    case SeriesMarksStyle::smsPercent: text = PercentText(index, false); break;
    case SeriesMarksStyle::smsLabel: text = labelOrValue; break;
    case SeriesMarksStyle::smsLabelPercent: text = labelOrValue + joiner + PercentText(index, false); break;
    case SeriesMarksStyle::smsLabelValue: text = labelOrValue + joiner + ValueText(index); break;
    case SeriesMarksStyle::smsLegend: text = chart_ ? chart_->ValueLegendText(this, index) : QString(); break;
    case SeriesMarksStyle::smsPercentTotal: text = PercentText(index, true); break;
    case SeriesMarksStyle::smsLabelPercentTotal: text = labelOrValue + joiner + PercentText(index, true); break;
    case SeriesMarksStyle::smsXValue: text = XText(index); break;
    case SeriesMarksStyle::smsXY: text = XText(index) + joiner + ValueText(index); break;
    }
    if (OnGetMarkText)
        OnGetMarkText(*this, index, text);
    return text;
}

QString ChartSeries::LegendString(int index, LegendTextStyle style) const
{
    const int i = LegendToValueIndex(index);
    if (i < 0 || i >= Count())
        return {};
    QString label = PointLabel(i);
    QString value = ValueText(i, true);
    const double total = MandatoryList().TotalABS();
    QString percent =
        Shown(platform::FormatFloat(percentFormat_, total == 0 ? 100 : std::abs(MandatoryValue(i)) * 100 / total));
    const QString s = ColumnSeparator;
    switch (style) {
    case LegendTextStyle::ltsPlain: return label;
    case LegendTextStyle::ltsLeftValue: return label.isEmpty() ? value : value + s + label;
    case LegendTextStyle::ltsRightValue: return label.isEmpty() ? value : label + s + value;
    case LegendTextStyle::ltsLeftPercent: return label.isEmpty() ? percent : percent + s + label;
    case LegendTextStyle::ltsRightPercent: return label.isEmpty() ? percent : label + s + percent;
    case LegendTextStyle::ltsXValue: return XText(i);
    case LegendTextStyle::ltsValue: return value;
    case LegendTextStyle::ltsPercent: return percent;
    case LegendTextStyle::ltsXAndValue: return XText(i) + s + value;
    case LegendTextStyle::ltsXAndPercent: return XText(i) + s + percent;
    }
    return {};
}

void ChartSeries::PaintLegendItem(PlotCanvas& canvas, int index, const Rect& rect)
{
    if (index == -1 && colorEachPoint_)
        return;
    canvas.AssignVisiblePen(pen_);
    const TColor color = index == -1 ? seriesColor_ : LegendItemColor(index);
    if (color == clNone)
        return;
    TColor backColor = chart_ ? chart_->legendColor : clWhite;
    BrushStyle style = brush_.Style();
    PrepareLegendCanvas(canvas, index, backColor, style);
    if (backColor == clAutoColor)
        backColor = chart_ && chart_->legendColor != clAutoColor ? chart_->legendColor
                    : chart_                                     ? chart_->Color()
                                                                 : clWhite;
    ChartBrush brush({}, brush_.Color(), brush_.Image().isNull() ? style : brush_.Style());
    brush.SetImage(brush_.Image());
    TColor fill = color;
    if (brush.Style() != BrushStyle::bsSolid && brush.Style() != BrushStyle::bsClear && fill == backColor)
        fill = backColor == clBlack ? clWhite : clBlack;
    canvas.AssignBrushColor(brush, fill, backColor);
    DrawLegendShape(canvas, index, rect);
    if (chart_ && color == chart_->legendColor) {
        canvas.SetBrushStyle(BrushStyle::bsClear);
        canvas.Pen().style = PenStyle::psSolid;
        canvas.Pen().color = color == clBlack ? clWhite : clBlack;
        canvas.DrawRect(rect);
    }
}

void ChartSeries::DrawLegendShape(PlotCanvas& canvas, int, const Rect& rect)
{
    canvas.DrawRect(rect);
}

int ChartSeries::PointX(int index) const
{
    return horizAxisPtr_ ? horizAxisPtr_->ValueToPixelX(XValueAt(index)) : 0;
}

int ChartSeries::PointY(int index) const
{
    return vertAxisPtr_ ? vertAxisPtr_->ValueToPixelY(YValueAt(index)) : 0;
}

int ChartSeries::XToPixel(double value) const
{
    return horizAxisPtr_ ? horizAxisPtr_->ValueToPixelX(value) : 0;
}

int ChartSeries::YToPixel(double value) const
{
    return vertAxisPtr_ ? vertAxisPtr_->ValueToPixelY(value) : 0;
}

int ChartSeries::ValueToPixelAlong(double value) const
{
    return yMandatory_ ? YToPixel(value) : XToPixel(value);
}

double ChartSeries::PixelToX(int pixel) const
{
    return horizAxisPtr_ ? horizAxisPtr_->PixelToValue(pixel) : 0;
}

int ChartSeries::XSizeToPixels(double span) const
{
    return horizAxisPtr_ ? horizAxisPtr_->SizeToPixels(span) : 0;
}

int ChartSeries::YSizeToPixels(double span) const
{
    return vertAxisPtr_ ? vertAxisPtr_->SizeToPixels(span) : 0;
}

void ChartSeries::Assign(const ChartSeries& source)
{
    showInLegend_ = source.showInLegend_;
    title_ = source.title_;
    styleFlags = source.styleFlags;
    identifier = source.identifier;
    active_ = source.active_;
    brush_.Assign(source.brush_);
    pen_.Assign(source.pen_);
    tag = source.tag;
    SetDataSource(nullptr);
    const bool same = source.yMandatory_ == yMandatory_;
    XValues().Assign(same ? source.XValues() : source.YValues());
    YValues().Assign(same ? source.YValues() : source.XValues());
    for (std::size_t i = 2; i < lists_.size() && i < source.lists_.size(); ++i)
        lists_[i]->Assign(*source.lists_[i]);
    const std::vector<ChartSeries*> sources = source.DataSources();
    if (!sources.empty()) {
        for (ChartSeries* s : sources)
            AddDataSource(s);
    } else {
        AddValuesFromCopy(source);
    }
    marks_.Assign(source.marks_);
    seriesColor_ = source.seriesColor_;
    colorEachPoint_ = source.colorEachPoint_;
    valueFormat_ = source.valueFormat_;
    percentFormat_ = source.percentFormat_;
    horizAxis_ = source.horizAxis_;
    vertAxis_ = source.vertAxis_;
    customHorizAxis_ = source.customHorizAxis_;
    customVertAxis_ = source.customVertAxis_;
    dependentUpdates = source.dependentUpdates;
    cursor = source.cursor;
    depth_ = source.depth_;
    ResolveAxes();
    CheckDataSource();
}

void ChartSeries::AddValuesFromCopy(const ChartSeries& source)
{
    BeginUpdate();
    for (auto& list : lists_)
        list->ClearValues();
    colors_ = source.colors_;
    labels_ = source.labels_;
    for (int i = 0; i < source.Count(); ++i)
        CopySourceValues(const_cast<ChartSeries&>(source), i);
    --updateCount_;
}

void ChartSeries::Describe(PropertySink& sink) const
{
    sink.Boolean("Active", active_);
    sink.Text("Title", title_.toStdString());
    sink.Boolean("ShowInLegend", showInLegend_);
    if (!identifier.empty())
        sink.Text("Identifier", identifier);
    if (styleFlags != 0)
        sink.Integer("Style", styleFlags);
    sink.Integer("SeriesColor", seriesColor_);
    sink.Boolean("ColorEachPoint", colorEachPoint_);
    sink.Integer("Cursor", cursor);
    sink.Integer("Depth", depth_);
    sink.Integer("HorizAxis", static_cast<int>(horizAxis_));
    sink.Integer("VertAxis", static_cast<int>(vertAxis_));
    // A custom axis by its place among the chart's custom axes, as the chart writes them.
    const auto customIndex = [this](const ChartAxis* axis) -> std::int64_t {
        if (chart_) {
            const auto& axes = chart_->Axes();
            for (std::size_t i = 5; i < axes.size(); ++i)
                if (axes[i].get() == axis)
                    return static_cast<std::int64_t>(i - 5);
        }
        return -1;
    };
    if (customHorizAxis_)
        sink.Integer("CustomHorizAxis", customIndex(customHorizAxis_));
    if (customVertAxis_)
        sink.Integer("CustomVertAxis", customIndex(customVertAxis_));
    sink.Begin("Marks");
    marks_.Describe(sink);
    sink.End();
    sink.Text("ValueFormat", valueFormat_);
    sink.Text("PercentFormat", percentFormat_);
    for (const auto& list : lists_) {
        sink.Begin(list->Name() == texts::ValueListX   ? "XValues"
                   : list->Name() == texts::ValueListY ? "YValues"
                                                       : list->Name());
        sink.Boolean("DateTime", list->DateTime());
        sink.Text("Name", list->Name());
        sink.Integer("Order", static_cast<int>(list->Order()));
        sink.Text("ValueSource", list->ValueSource());
        sink.End();
    }
}

QString SeriesTitleOrName(const ChartSeries& series)
{
    if (!series.Title().isEmpty())
        return series.Title();
    if (!series.name.empty())
        return QString::fromStdString(series.name);
    if (!series.ParentChart())
        return {};
    return QString::fromLatin1(texts::SeriesStem) + QChar(' ') + QString::number(series.ParentChart()->IndexOf(series));
}

} // namespace chart
