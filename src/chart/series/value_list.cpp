#include "chart/series/value_list.h"

#include "chart/chart_texts.h"
#include "chart/panel/routines.h"
#include "chart/series/series.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace chart {

ValueStore::~ValueStore()
{
    release();
}

void ValueStore::reserve(std::size_t count)
{
    if (count <= capacity_)
        return;
    if (count > SIZE_MAX / sizeof(double))
        throw std::bad_alloc();
    // The values are plain numbers: realloc may keep them where they are, or move a large block's pages whole.
    void* grown = std::realloc(data_, count * sizeof(double));
    if (!grown)
        throw std::bad_alloc();
    data_ = static_cast<double*>(grown);
    capacity_ = count;
}

void ValueStore::insert(std::size_t index, double value)
{
    std::memmove(data_ + index + 1, data_ + index, (size_ - index) * sizeof(double));
    data_[index] = value;
    ++size_;
}

void ValueStore::erase(std::size_t index)
{
    std::memmove(data_ + index, data_ + index + 1, (size_ - index - 1) * sizeof(double));
    --size_;
}

void ValueStore::release() noexcept
{
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

ChartValueList::ChartValueList(ChartSeries& owner, std::string name) : owner_(owner), name_(std::move(name)) {}

void ChartValueList::SetDateTime(bool value)
{
    if (dateTime_ == value)
        return;
    dateTime_ = value;
    owner_.Repaint();
}

void ChartValueList::SetValueSource(const std::string& value)
{
    if (valueSource_ == value)
        return;
    valueSource_ = value;
    owner_.CheckDataSource();
}

void ChartValueList::SetValue(int index, double value)
{
    values_[static_cast<std::size_t>(index)] = value;
    statsStale_ = true;
}

void ChartValueList::Reserve(std::size_t count)
{
    // Room grows in whole blocks of 1000 values, and doubles at least, so that adding stays linear.
    if (count <= values_.capacity())
        return;
    std::size_t capacity = std::max(values_.capacity() + 1000, values_.capacity() * 2);
    capacity = (capacity + 999) / 1000 * 1000;
    values_.reserve(std::max(capacity, count));
}

int ChartValueList::AddInOrder(double value)
{
    Reserve(values_.size() + 1);
    const int count = Count();
    if (order_ == ChartListOrder::loNone || count == 0) {
        values_.push_back(value);
        return count;
    }
    int i = count - 1;
    if (order_ == ChartListOrder::loAscending) {
        if (!(value < values_.back())) {
            values_.push_back(value);
            return count;
        }
        while (i >= 0 && values_[static_cast<std::size_t>(i)] > value)
            --i;
    } else {
        if (!(value > values_.back())) {
            values_.push_back(value);
            return count;
        }
        while (i >= 0 && values_[static_cast<std::size_t>(i)] < value)
            --i;
    }
    values_.insert(static_cast<std::size_t>(i + 1), value);
    return i + 1;
}

void ChartValueList::GrowAndInsert(int index, double value)
{
    Reserve(values_.size() + 1);
    if (index >= Count())
        values_.push_back(value);
    else
        values_.insert(static_cast<std::size_t>(std::max(0, index)), value);
}

void ChartValueList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    values_.erase(static_cast<std::size_t>(index));
    statsStale_ = true;
}

void ChartValueList::ClearValues()
{
    values_.release();
    statsStale_ = true;
}

int ChartValueList::Locate(double value) const
{
    for (int i = 0; i < Count(); ++i) {
        if (values_[static_cast<std::size_t>(i)] == value)
            return i;
    }
    return -1;
}

void ChartValueList::RecalcStats() const
{
    if (!statsStale_)
        return;
    bool first = true;
    maxValue_ = minValue_ = total_ = totalAbs_ = 0;
    for (const double v : values_) {
        if (!std::isfinite(v))
            continue;
        if (first) {
            maxValue_ = minValue_ = total_ = v;
            totalAbs_ = std::abs(v);
            first = false;
            continue;
        }
        if (v < minValue_)
            minValue_ = v;
        else if (v > maxValue_)
            maxValue_ = v;
        total_ += v;
        totalAbs_ += std::abs(v);
    }
    statsStale_ = false;
}

double ChartValueList::MaxValue() const
{
    RecalcStats();
    return maxValue_;
}

double ChartValueList::MinValue() const
{
    RecalcStats();
    return minValue_;
}

double ChartValueList::Total() const
{
    RecalcStats();
    return total_;
}

double ChartValueList::TotalABS() const
{
    RecalcStats();
    return totalAbs_;
}

void ChartValueList::Exchange(int index1, int index2)
{
    for (const int index : {index1, index2}) {
        if (index < 0 || index >= Count())
            throw ChartException(FormatText(texts::ListIndex, {std::to_string(index)}));
    }
    std::swap(values_[static_cast<std::size_t>(index1)], values_[static_cast<std::size_t>(index2)]);
    statsStale_ = true;
    owner_.NotifyValue(ValueEvent::Modify, index1);
}

void ChartValueList::FillSequence()
{
    for (std::size_t i = 0; i < values_.size(); ++i)
        values_[i] = static_cast<double>(i);
    statsStale_ = true;
    owner_.NotifyValue(ValueEvent::Modify, 0);
}

int ChartValueList::CompareValueIndex(int a, int b) const
{
    const double va = Value(a), vb = Value(b);
    const int result = va < vb ? -1 : va > vb ? 1 : 0;
    return order_ == ChartListOrder::loDescending ? -result : result;
}

void ChartValueList::Sort()
{
    if (order_ == ChartListOrder::loNone || Count() < 2)
        return;
    // A stable order of the point indexes, then one permutation of every list of the series.
    std::vector<int> order(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return CompareValueIndex(a, b) < 0; });
    owner_.PermutePoints(order);
}

void ChartValueList::RotateValues()
{
    if (values_.empty())
        return;
    std::rotate(values_.begin(), values_.begin() + 1, values_.end());
    statsStale_ = true;
}

void ChartValueList::Assign(const ChartValueList& source)
{
    order_ = source.order_;
    dateTime_ = source.dateTime_;
    valueSource_ = source.valueSource_;
}

} // namespace chart
