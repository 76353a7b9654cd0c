#include "chart/series/series_source.h"

#include "chart/series/series.h"

#include <typeinfo>

namespace chart {

SeriesSource::~SeriesSource()
{
    dying_ = true;
    active_ = false;
    if (series_)
        series_->SourceGone(*this);
    series_ = nullptr;
}

void SeriesSource::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    if (!series_)
        return;
    if (value)
        Load();
    else if (!dying_ && !series_->Dying())
        series_->Clear();
}

void SeriesSource::SetSeries(ChartSeries* series)
{
    if (series == series_)
        return;
    Close();
    if (ChartSeries* former = series_) {
        series_ = nullptr;
        former->SourceGone(*this);
    }
    series_ = series;
    if (series)
        series->SetSeriesSource(this);
}

bool SeriesSource::IsSourceOf(const ChartSeries& series) const
{
    const SeriesSource* source = series.SeriesSourceOf();
    return source && typeid(*source) == typeid(*this);
}

std::vector<SeriesSourceClass>& SeriesSourceClasses()
{
    static std::vector<SeriesSourceClass> classes;
    return classes;
}

} // namespace chart
