#include "chart/series/registry.h"

#include "chart/canvas/canvas.h"
#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/series/bar_series.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/gantt_series.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/shape_series.h"

namespace chart {

SeriesTypes& SeriesTypes::Instance()
{
    static SeriesTypes types;
    return types;
}

void SeriesTypes::Add(const SeriesType& type)
{
    for (const SeriesType& item : items_) {
        if (item.seriesClass == type.seriesClass && item.functionClass == type.functionClass)
            return;
    }
    items_.push_back(type);
}

const SeriesType* SeriesTypes::FindSeriesType(const SeriesDescriptor& seriesClass) const
{
    for (const SeriesType& item : items_) {
        if (item.seriesClass == &seriesClass && !item.functionClass)
            return &item;
    }
    return nullptr;
}

void RegisterSeriesClass(const SeriesDescriptor& seriesClass, const char* description, const char* galleryPage,
                         int numGallerySeries)
{
    SeriesTypes::Instance().Add({&seriesClass, nullptr, description, galleryPage, numGallerySeries});
}

std::string GetSeriesDescription(const ChartSeries& series)
{
    if (const SeriesType* type = SeriesTypes::Instance().FindSeriesType(series.Type()))
        return type->description;
    return series.Type().name;
}

void RegisterLineFamily()
{
    RegisterSeriesClass(LineSeries::Descriptor(), texts::GalleryLine, texts::GalleryStandard, 1);
    RegisterSeriesClass(AreaSeries::Descriptor(), texts::GalleryArea, texts::GalleryStandard, 1);
    RegisterSeriesClass(PointSeries::Descriptor(), texts::GalleryPoint, texts::GalleryStandard, 1);
    RegisterSeriesClass(HorizLineSeries::Descriptor(), texts::GalleryHorizLine, texts::GalleryStandard, 1);
}

void RegisterStandardSeries()
{
    RegisterSeriesClass(LineSeries::Descriptor(), texts::GalleryLine, texts::GalleryStandard, 2);
    RegisterSeriesClass(BarSeries::Descriptor(), texts::GalleryBar, texts::GalleryStandard, 2);
    RegisterSeriesClass(HorizBarSeries::Descriptor(), texts::GalleryHorizBar, texts::GalleryStandard, 2);
    RegisterSeriesClass(AreaSeries::Descriptor(), texts::GalleryArea, texts::GalleryStandard, 2);
    RegisterSeriesClass(PointSeries::Descriptor(), texts::GalleryPoint, texts::GalleryStandard, 2);
    RegisterSeriesClass(PieSeries::Descriptor(), texts::GalleryPie, texts::GalleryStandard, 1);
    RegisterSeriesClass(FastLineSeries::Descriptor(), texts::GalleryFastLine, texts::GalleryStandard, 2);
    RegisterSeriesClass(HorizLineSeries::Descriptor(), texts::GalleryHorizLine, texts::GalleryStandard, 1);
    RegisterSeriesClass(ChartShape::Descriptor(), texts::GalleryShape, texts::GalleryStandard, 2);
    RegisterSeriesClass(GanttSeries::Descriptor(), texts::GalleryGantt, texts::GalleryStandard, 1);
    RegisterSeriesClass(ArrowSeries::Descriptor(), texts::GalleryArrow, texts::GalleryStandard, 2);
    RegisterSeriesClass(BubbleSeries::Descriptor(), texts::GalleryBubble, texts::GalleryStandard, 1);
}

} // namespace chart

namespace chart {

void PaintSeriesLegend(ChartSeries& series, PlotCanvas& canvas, const Rect& rect)
{
    canvas.SetBrushStyle(BrushStyle::bsSolid);
    Chart* chart = series.ParentChart();
    if (!chart) {
        // Nothing of a chart is needed for the symbol: the series draws it with its own pen and colour on white.
        canvas.SetBrushColor(clWhite);
        series.PaintLegendItem(canvas, -1, rect);
        return;
    }
    canvas.SetBrushColor(chart->Legend().Color());
    chart->WithCanvas(canvas, [&] { series.PaintLegendItem(canvas, -1, rect); });
}

} // namespace chart
