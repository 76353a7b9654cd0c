#include "chart/series/functions.h"

#include "chart/axes/axis.h"
#include "chart/chart_texts.h"
#include "chart/panel/routines.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

bool Reaches(const ChartSeries& s, int index)
{
    return index < s.Count();
}

} // namespace

void PlotFunction::SetParentSeries(ChartSeries& series)
{
    if (parent_ == &series)
        return;
    if (!parent_ || parent_->Function() != this)
        throw ChartException("A function moves only from the series that owns it");
    std::unique_ptr<SeriesFunction> owned = parent_->TakeFunction();
    series.SetFunction(std::move(owned));
}

void PlotFunction::SetPeriod(double value)
{
    if (value < 0)
        throw ChartException(texts::FunctionPeriod);
    if (period_ == value)
        return;
    period_ = value;
    Changed();
}

void PlotFunction::SetPeriodStyle(FunctionPeriodStyle value)
{
    if (periodStyle_ != value) {
        periodStyle_ = value;
        Changed();
    }
}

void PlotFunction::SetPeriodAlign(FunctionPeriodAlign value)
{
    if (periodAlign_ != value) {
        periodAlign_ = value;
        Changed();
    }
}

void PlotFunction::Changed()
{
    Recalculate();
}

void PlotFunction::EndUpdate()
{
    if (updating_) {
        updating_ = false;
        Recalculate();
    }
}

void PlotFunction::Recalculate()
{
    if (!updating_ && parent_)
        parent_->CheckDataSource();
}

void PlotFunction::Assign(const PlotFunction& source)
{
    period_ = source.period_;
    periodStyle_ = source.periodStyle_;
    periodAlign_ = source.periodAlign_;
}

void PlotFunction::AddPoints(ChartSeries& parent, const std::vector<ChartSeries*>& sources)
{
    parent_ = &parent;
    if (updating_ || sources.empty())
        return;
    if (sources.size() > 1) {
        AddPointsMany(*sources.front(), sources);
        return;
    }
    ChartSeries& source = *sources.front();
    if (source.Count() > 0)
        CalculateFrom(source, source.NotMandatoryList());
}

const ChartValueList& PlotFunction::SourceValues(ChartSeries& source) const
{
    const std::string& name = parent_ ? parent_->MandatoryList().ValueSource() : std::string();
    if (name.empty())
        return source.MandatoryList();
    return source.ValueListByName(name);
}

void PlotFunction::AddFunctionXY(bool sourceVertical, double position, double value)
{
    if (sourceVertical)
        parent_->AddXY(position, value, {}, clAutoColor);
    else
        parent_->AddXY(value, position, {}, clAutoColor);
}

void PlotFunction::CalculateFrom(ChartSeries& source, const ChartValueList& positions)
{
    if (period_ != 0)
        CalculateByPeriod(source, positions);
    else
        CalculateAll(source, positions);
}

void PlotFunction::CalculateAll(ChartSeries& source, const ChartValueList& positions)
{
    const double v = Calculate(source, -1, -1);
    if (parent_->singlePointCentered) {
        const double mid = positions.Range() * 0.5 + positions.MinValue();
        if (parent_->YMandatory())
            parent_->AddXY(mid, v, {}, clAutoColor);
        else
            parent_->AddXY(v, mid, {}, clAutoColor);
        return;
    }
    AddFunctionXY(source.YMandatory(), positions.MinValue(), v);
    AddFunctionXY(source.YMandatory(), positions.MaxValue(), v);
}

void PlotFunction::CalculateByPeriod(ChartSeries& source, const ChartValueList& positions)
{
    const int n = source.Count();
    if (n == 0)
        return;
    const bool vertical = source.YMandatory();
    auto add = [&](double position, double value) { AddFunctionXY(vertical, position, value); };
    auto align = [&](double start, double end) {
        switch (periodAlign_) {
        case FunctionPeriodAlign::paFirst: return start;
        case FunctionPeriodAlign::paLast: return end;
        case FunctionPeriodAlign::paCenter: break;
        }
        return (start + end) * 0.5;
    };
    if (periodStyle_ == FunctionPeriodStyle::psNumPoints) {
        // A period above 0 rounds to at least one point, and never past the end of the data.
        const double rounded = std::round(std::min(period_, static_cast<double>(n) + 1));
        const int period = std::clamp(static_cast<int>(rounded), 1, n + 1);
        for (int first = 0; first <= n - 1;) {
            const int last = first + period - 1;
            if (last >= n)
                break; // an unfinished last period is dropped
            add(align(positions.Value(first), positions.Value(last)), Calculate(source, first, last));
            first = last + 1;
        }
        return;
    }
    const ChartAxis* axis = parent_->GetHorizAxis();
    const int step = FindDateTimeStep(period_);
    auto next = [&](double r) {
        double value = r;
        if (axis)
            axis->StepLabelValue(true, value, step, period_);
        else
            value += period_;
        return value;
    };
    int first = 0;
    while (first < n && !std::isfinite(positions.Value(first)))
        ++first;
    if (first >= n)
        return;
    double r = positions.Value(first);
    long long emptyPeriods = 0;
    while (first <= n - 1) {
        if (!std::isfinite(positions.Value(first))) {
            ++first; // positions that are no number take no period
            continue;
        }
        const double start = r;
        const double moved = next(r);
        if (!(moved > r))
            break; // the period no longer moves: nothing further can be reached
        r = moved;
        const double end = r - 0.001 * period_;
        if (positions.Value(first) < r) {
            int last = first;
            while (last < n - 1 && positions.Value(last + 1) < r)
                ++last;
            add(align(start, end), Calculate(source, first, last));
            first = last + 1;
            emptyPeriods = 0;
        } else {
            add(align(start, end), 0);
            // A long gap: after a million empty periods the rest of it is jumped over.
            if (++emptyPeriods >= 1'000'000) {
                const double gap = positions.Value(first) - r;
                double target = r + std::floor(gap / period_) * period_;
                if (!std::isfinite(target) || target <= r || target > positions.Value(first))
                    target = positions.Value(first);
                r = std::max(r, target);
                emptyPeriods = 0;
            }
        }
    }
}

void PlotMovingFunction::CalculateFrom(ChartSeries& source, const ChartValueList& positions)
{
    const int n = source.Count();
    const double rounded = std::round(std::min(period_, static_cast<double>(n) + 1));
    const int p = std::clamp(static_cast<int>(rounded), 1, n + 1);
    for (int i = p - 1; i <= n - 1; ++i)
        AddFunctionXY(source.YMandatory(), positions.Value(i), Calculate(source, i - p + 1, i));
}

void PlotFunction::AddPointsMany(ChartSeries& source, const std::vector<ChartSeries*>& sources)
{
    ChartSeries* reference = &source;
    for (ChartSeries* s : sources) {
        if (s->Count() > reference->Count())
            reference = s;
    }
    for (int i = 0; i < reference->Count(); ++i) {
        double x = reference->NotMandatoryList().Value(i);
        double y = CalculateMany(sources, i);
        if (!reference->YMandatory())
            std::swap(x, y);
        parent_->AddXY(x, y, reference->PointLabel(i), clAutoColor);
    }
}

// The functions.

double AddFunction::Calculate(ChartSeries& source, int first, int last)
{
    const ChartValueList& values = SourceValues(source);
    if (first == -1)
        return values.Total();
    double sum = 0;
    for (int i = first; i <= last; ++i)
        sum += values.Value(i);
    return sum;
}

double AddFunction::CalculateMany(const std::vector<ChartSeries*>& sources, int index)
{
    double sum = 0;
    for (ChartSeries* s : sources) {
        if (Reaches(*s, index))
            sum += SourceValues(*s).Value(index);
    }
    return sum;
}

double ManySeriesFunction::CalculateMany(const std::vector<ChartSeries*>& sources, int index)
{
    return FoldAt(sources, index, [this](double a, double b) { return CalculateValue(a, b); });
}

namespace {

template <typename Better>
double Extreme(const ChartValueList& values, int first, int last, double all, Better better)
{
    if (first == -1)
        return all;
    if (last < first)
        return 0;
    double result = values.Value(first);
    for (int i = first + 1; i <= last; ++i) {
        if (better(values.Value(i), result))
            result = values.Value(i);
    }
    return result;
}

} // namespace

double HighFunction::Calculate(ChartSeries& source, int first, int last)
{
    const ChartValueList& values = SourceValues(source);
    return Extreme(values, first, last, first == -1 ? values.MaxValue() : 0, std::greater<>());
}

double HighFunction::CalculateMany(const std::vector<ChartSeries*>& sources, int index)
{
    return FoldAt(sources, index, [](double a, double b) { return std::max(a, b); });
}

double LowFunction::Calculate(ChartSeries& source, int first, int last)
{
    const ChartValueList& values = SourceValues(source);
    return Extreme(values, first, last, first == -1 ? values.MinValue() : 0, std::less<>());
}

double LowFunction::CalculateMany(const std::vector<ChartSeries*>& sources, int index)
{
    return FoldAt(sources, index, [](double a, double b) { return std::min(a, b); });
}

void AverageFunction::SetIncludeNulls(bool value)
{
    if (includeNulls_ != value) {
        includeNulls_ = value;
        Recalculate();
    }
}

double AverageFunction::Calculate(ChartSeries& source, int first, int last)
{
    const ChartValueList& values = SourceValues(source);
    if (first == -1 && includeNulls_)
        return source.Count() == 0 ? 0 : values.Total() / source.Count();
    if (first == -1) {
        first = 0;
        last = source.Count() - 1;
    }
    double sum = 0;
    int count = 0;
    for (int i = first; i <= last; ++i) {
        if (!includeNulls_ && source.IsNull(i))
            continue;
        sum += values.Value(i);
        ++count;
    }
    return count == 0 ? 0 : sum / count;
}

double AverageFunction::CalculateMany(const std::vector<ChartSeries*>& sources, int index)
{
    double sum = 0;
    int count = 0;
    for (ChartSeries* s : sources) {
        if (!Reaches(*s, index) || (!includeNulls_ && s->IsNull(index)))
            continue;
        sum += SourceValues(*s).Value(index);
        ++count;
    }
    return count == 0 ? 0 : sum / count;
}

} // namespace chart
