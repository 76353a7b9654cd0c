// The series types that the gallery can offer, in registration order. Later types register beside these.
#pragma once

#include "chart/series/series.h"

#include <vector>

namespace chart {

struct SeriesType {
    const SeriesDescriptor* seriesClass = nullptr;
    const void* functionClass = nullptr; ///< The descriptor of a function type, for function entries.
    const char* description = "";
    const char* galleryPage = "";
    int numGallerySeries = 1;
};

class SeriesTypes {
public:
    static SeriesTypes& Instance();
    /// A second entry of the same pair is ignored.
    void Add(const SeriesType& type);
    const std::vector<SeriesType>& Items() const { return items_; }
    const SeriesType* FindSeriesType(const SeriesDescriptor& seriesClass) const;
    void Clear() { items_.clear(); }

private:
    std::vector<SeriesType> items_;
};

void RegisterSeriesClass(const SeriesDescriptor& seriesClass, const char* description, const char* galleryPage,
                         int numGallerySeries);
/// The gallery text of the series' class, else its class name.
std::string GetSeriesDescription(const ChartSeries& series);
/// Draws the series' legend symbol, as the legend draws it, into any canvas: a list's row, a page's header.
void PaintSeriesLegend(ChartSeries& series, PlotCanvas& canvas, const Rect& rect);

/// The line, horizontal line, point and area series.
void RegisterLineFamily();
/// The standard series types in their gallery order: line, bar, horizontal bar, area, point, pie, fast line and
/// horizontal line; the shape, Gantt, arrow and bubble series follow.
void RegisterStandardSeries();

} // namespace chart
