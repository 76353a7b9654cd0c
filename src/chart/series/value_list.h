// One column of numbers of a series: X, Y or a list that a series type adds. It keeps its values ordered when
// asked to, and answers cached statistics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chart {

class ChartSeries;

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

    int AddChartValue(double value);
    void InsertChartValue(int index, double value);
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
    void RecalcStats() const;
    int CompareValueIndex(int a, int b) const;

    ChartSeries& owner_;
    std::string name_;
    bool dateTime_ = false;
    ChartListOrder order_ = ChartListOrder::loNone;
    std::string valueSource_;
    std::vector<double> values_;
    mutable bool statsStale_ = true;
    mutable double maxValue_ = 0, minValue_ = 0, total_ = 0, totalAbs_ = 0;
};

} // namespace chart
