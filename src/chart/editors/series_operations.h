// What the editor does to whole series: make one of a type (with a function), clone, retype, put one in another's
// place and free one, and the table of function types that the gallery offers beside the series types.
#pragma once

#include "chart/panel/chart.h"
#include "chart/series/functions.h"

#include <functional>
#include <memory>
#include <vector>

namespace chart::editors {

struct FunctionType {
    const char* description;
    std::function<std::unique_ptr<PlotFunction>()> create;
    /// True when the function is of this type.
    std::function<bool(const SeriesFunction&)> is;
};

/// Add, Subtract, Multiply, Divide, High, Low and Average, in that order.
const std::vector<FunctionType>& FunctionTypes();
/// The type of the series' function; null without one or for one of no listed type.
const FunctionType* FunctionTypeOf(const ChartSeries& series);
/// Registers the standard series types and the functions (on "Standard", two sample series each).
void RegisterGalleryTypes();

/// "Series" and the first number from 1 that no series of the chart is named with.
std::string NewSeriesName(const Chart& chart);
/// A series of the class, owned by the chart and last in its list, with a new function of the type when one is given.
ChartSeries& CreateNewSeries(Chart& chart, const SeriesDescriptor& seriesClass, const FunctionType* function = nullptr);
/// A new function of the type for the series, replacing the one that it had.
void CreateSeriesFunction(ChartSeries& series, const FunctionType& function);
/// A copy of the series' properties and, without a source, its points; last in the chart.
ChartSeries& CloneSeries(ChartSeries& series);
/// `replacement` takes over the properties, handlers, dependents, place and name of `old`, which is freed.
void ReplaceSeries(ChartSeries& old, ChartSeries& replacement);
/// The series itself when it already is of the class; else its replacement of that class.
ChartSeries& ChangeSeriesType(ChartSeries& series, const SeriesDescriptor& seriesClass);
/// Frees a series that the chart owns; another's series only leaves the chart.
void FreeSeries(ChartSeries& series);

/// The names of the series type's sub-styles, the plain style first; empty for a type without any.
std::vector<const char*> GallerySubStyles(const ChartSeries& series);
/// The sub-style as a sample in the gallery shows it: it may set points and add a second series.
void ApplyGallerySubStyle(ChartSeries& series, int index);
/// A gallery sample's chart turns to or from 3D; a pie keeps its own view and shows as a circle in 2D.
void GalleryChanged3D(ChartSeries& series, bool view3D);
/// The sub-style as properties alone, for a series of the user's: no point changes and no series is added.
void ApplySubStyleProperties(ChartSeries& series, int index);

} // namespace chart::editors
