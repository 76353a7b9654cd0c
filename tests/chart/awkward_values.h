// Painting and clicking series of any type whatever values they hold: none, one, negative, beyond any axis, or not a
// number. A fault here shows as a crash, or as a read out of bounds under the sanitizers.
#pragma once

#include "chart/panel/chart.h"
#include "chart/series/series.h"
#include "recording_canvas.h"

#include <functional>
#include <limits>
#include <vector>

namespace chart::testing {

/// Fills a new series with a list of values, in whatever way its type takes them.
using FillSeries = std::function<void(ChartSeries&, const std::vector<double>&)>;

/// For each type, in 2D and 3D and for each list of awkward values: makes a series, lets `fill` give it the values
/// and adds a null after any, paints it and clicks its middle, then clears it, clicks again and paints again.
inline void PaintAndClickAwkwardValues(const std::vector<const SeriesDescriptor*>& types, const FillSeries& fill)
{
    const std::vector<std::vector<double>> cases{
        {}, {1}, {-5, 3, -1}, {1e300, -1e300, 2}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const SeriesDescriptor* type : types) {
        for (const bool is3D : {false, true}) {
            for (const auto& values : cases) {
                Chart chart;
                chart.SetView3D(is3D);
                ChartSeries& s = chart.AddSeries(type->create());
                fill(s, values);
                if (!values.empty())
                    s.AddNull();
                RecordingCanvas canvas;
                chart.Draw(canvas, chart.GetRectangle());
                s.PointAt(chart.chartXCenter, chart.chartYCenter);
                s.Clear();
                s.PointAt(chart.chartXCenter, chart.chartYCenter);
                chart.Draw(canvas, chart.GetRectangle());
            }
        }
    }
}

} // namespace chart::testing
