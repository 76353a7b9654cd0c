// One column of numbers of a series: X, Y or a list that a series type adds. It keeps its values ordered when
// asked to, and answers cached statistics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace chart {

class ChartSeries;

/// The room of a value list, for plain numbers alone. Growing it keeps the values where they are when the block can
/// grow in place, and moves a large block's pages instead of copying them, so that the pages that a long list has
/// touched are neither copied nor touched afresh at each growth.
class ValueStore {
public:
    ValueStore() = default;
    ValueStore(const ValueStore&) = delete;
    ValueStore& operator=(const ValueStore&) = delete;
    ~ValueStore();

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    double* data() { return data_; }
    const double* data() const { return data_; }
    double* begin() { return data_; }
    double* end() { return data_ + size_; }
    const double* begin() const { return data_; }
    const double* end() const { return data_ + size_; }
    double& operator[](std::size_t index) { return data_[index]; }
    double operator[](std::size_t index) const { return data_[index]; }
    double front() const { return data_[0]; }
    double back() const { return data_[size_ - 1]; }

    /// Room for `count` values at least; throws std::bad_alloc when there is none.
    void reserve(std::size_t count);
    /// These need room for one more.
    void push_back(double value) { data_[size_++] = value; }
    void insert(std::size_t index, double value);
    void erase(std::size_t index);
    /// Lets go of the room too.
    void release() noexcept;

private:
    double* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

enum class ChartListOrder { loNone, loAscending, loDescending };

class ChartValueList {
public:
    ChartValueList(ChartSeries& owner, std::string name);

    ChartSeries& Owner() const { return owner_; }
    bool DateTime() const { return dateTime_; }
    void SetDateTime(bool value);
    const std::string& Name() const { return name_; }
    void SetName(std::string value) { name_ = std::move(value); }
    ChartListOrder Order() const { return order_; }
    void SetOrder(ChartListOrder value) { order_ = value; }
    const std::string& ValueSource() const { return valueSource_; }
    void SetValueSource(const std::string& value);

    int Count() const { return static_cast<int>(values_.size()); }
    std::size_t Capacity() const { return values_.capacity(); }
    double Value(int index) const { return values_[static_cast<std::size_t>(index)]; }
    double operator[](int index) const { return Value(index); }
    void SetValue(int index, double value);
    const double* Data() const { return values_.data(); }

    /// The value that the owner's next AddXY puts into this list.
    double tempValue = 0;

    int AddChartValue(double value)
    {
        // Most points come in order and find room: they go on the end at once.
        statsStale_ = true;
        const std::size_t count = values_.size();
        if (count < values_.capacity() &&
            (count == 0 || order_ == ChartListOrder::loNone ||
             (order_ == ChartListOrder::loAscending ? !(value < values_.back()) : !(value > values_.back())))) {
            values_.push_back(value);
            return static_cast<int>(count);
        }
        return AddInOrder(value);
    }
    void InsertChartValue(int index, double value)
    {
        statsStale_ = true;
        if (index >= Count() && values_.size() < values_.capacity())
            values_.push_back(value);
        else
            GrowAndInsert(index, value);
    }
    void Delete(int index);
    void ClearValues();
    /// 0 for an empty list.
    double First() const { return values_.empty() ? 0 : values_.front(); }
    double Last() const { return values_.empty() ? 0 : values_.back(); }
    int Locate(double value) const;

    /// Finite values only: NaN and infinities count for neither extreme nor total.
    double MaxValue() const;
    double MinValue() const;
    double Total() const;
    double TotalABS() const;
    double Range() const { return MaxValue() - MinValue(); }

    void Exchange(int index1, int index2);
    void FillSequence();
    void Sort();
    void RotateValues();
    void Assign(const ChartValueList& source);

private:
    void Reserve(std::size_t count);
    int AddInOrder(double value);
    void GrowAndInsert(int index, double value);
    void RecalcStats() const;
    int CompareValueIndex(int a, int b) const;

    ChartSeries& owner_;
    std::string name_;
    bool dateTime_ = false;
    ChartListOrder order_ = ChartListOrder::loNone;
    std::string valueSource_;
    ValueStore values_;
    mutable bool statsStale_ = true;
    mutable double maxValue_ = 0, minValue_ = 0, total_ = 0, totalAbs_ = 0;
};

} // namespace chart
