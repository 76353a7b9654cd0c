// Functions that make a series compute its points from its sources: sum, difference, product, quotient, highest,
// lowest and mean, over all points, per period, over a moving window or point by point across several sources.
#pragma once

#include "chart/series/series.h"

namespace chart {

enum class FunctionPeriodStyle { psNumPoints, psRange };
enum class FunctionPeriodAlign { paFirst, paCenter, paLast };

class PlotFunction : public SeriesFunction {
public:
    PlotFunction() = default;

    double Period() const { return period_; }
    /// Raises for a negative period.
    void SetPeriod(double value);
    FunctionPeriodStyle PeriodStyle() const { return periodStyle_; }
    void SetPeriodStyle(FunctionPeriodStyle value);
    FunctionPeriodAlign PeriodAlign() const { return periodAlign_; }
    void SetPeriodAlign(FunctionPeriodAlign value);
    ChartSeries* ParentSeries() const { return parent_; }
    /// Moves the function to `series`, which takes it over from its former parent; nothing when unchanged.
    void SetParentSeries(ChartSeries& series);
    void SetParent(ChartSeries* series) override { parent_ = series; }
    bool Updating() const { return updating_; }
    void BeginUpdate() { updating_ = true; }
    void EndUpdate();
    void Recalculate();
    void Assign(const PlotFunction& source);

    void AddPoints(ChartSeries& parent, const std::vector<ChartSeries*>& sources) override;
    /// Over the points first..last of the source's values; -1, -1 for all of them.
    virtual double Calculate(ChartSeries& source, int first, int last) = 0;
    virtual double CalculateMany(const std::vector<ChartSeries*>& sources, int index) = 0;

protected:
    virtual void CalculateFrom(ChartSeries& source, const ChartValueList& positions);
    void CalculateAll(ChartSeries& source, const ChartValueList& positions);
    void CalculateByPeriod(ChartSeries& source, const ChartValueList& positions);
    void AddPointsMany(ChartSeries& source, const std::vector<ChartSeries*>& sources);
    void AddFunctionXY(bool sourceVertical, double position, double value);
    const ChartValueList& SourceValues(ChartSeries& source) const;
    /// The values of the sources that reach `index`, folded from the first of them; 0 when none does.
    template <typename Combine>
    double FoldAt(const std::vector<ChartSeries*>& sources, int index, Combine combine) const
    {
        bool started = false;
        double result = 0;
        for (ChartSeries* s : sources) {
            if (index >= s->Count())
                continue;
            const double v = SourceValues(*s).Value(index);
            result = started ? combine(result, v) : v;
            started = true;
        }
        return result;
    }
    void Changed();

    double period_ = 0;

private:
    FunctionPeriodStyle periodStyle_ = FunctionPeriodStyle::psNumPoints;
    FunctionPeriodAlign periodAlign_ = FunctionPeriodAlign::paCenter;
    ChartSeries* parent_ = nullptr;
    bool updating_ = false;
};

/// Computes over a window of Period points that moves one point at a time.
class PlotMovingFunction : public PlotFunction {
public:
    PlotMovingFunction() { period_ = 1; }

protected:
    void CalculateFrom(ChartSeries& source, const ChartValueList& positions) override;
};

class AddFunction : public PlotFunction {
public:
    double Calculate(ChartSeries& source, int first, int last) override;
    double CalculateMany(const std::vector<ChartSeries*>& sources, int index) override;
};

/// Folds the sources' values at an index, from the first available one on.
class ManySeriesFunction : public PlotFunction {
public:
    double Calculate(ChartSeries&, int, int) override { return 0; }
    double CalculateMany(const std::vector<ChartSeries*>& sources, int index) override;
    virtual double CalculateValue(double accumulated, double next) const = 0;
};

class SubtractFunction : public ManySeriesFunction {
public:
    double CalculateValue(double a, double b) const override { return a - b; }
};

class MultiplyFunction : public ManySeriesFunction {
public:
    double CalculateValue(double a, double b) const override { return a * b; }
};

class DivideFunction : public ManySeriesFunction {
public:
    double CalculateValue(double a, double b) const override { return b == 0 ? a : a / b; }
};

class HighFunction : public PlotFunction {
public:
    double Calculate(ChartSeries& source, int first, int last) override;
    double CalculateMany(const std::vector<ChartSeries*>& sources, int index) override;
};

class LowFunction : public PlotFunction {
public:
    double Calculate(ChartSeries& source, int first, int last) override;
    double CalculateMany(const std::vector<ChartSeries*>& sources, int index) override;
};

class AverageFunction : public PlotFunction {
public:
    bool IncludeNulls() const { return includeNulls_; }
    void SetIncludeNulls(bool value);
    double Calculate(ChartSeries& source, int first, int last) override;
    double CalculateMany(const std::vector<ChartSeries*>& sources, int index) override;

private:
    bool includeNulls_ = true;
};

} // namespace chart
