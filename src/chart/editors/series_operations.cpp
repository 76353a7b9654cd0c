#include "chart/editors/series_operations.h"

#include "chart/chart_texts.h"
#include "chart/panel/routines.h"
#include "chart/series/bar_series.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/registry.h"
#include "chart/series/shape_series.h"

#include <algorithm>
#include <set>
#include <string>

namespace chart::editors {
namespace {

template <typename F>
FunctionType MakeFunctionType(const char* description)
{
    return {description, [] { return std::make_unique<F>(); },
            [](const SeriesFunction& f) { return typeid(f) == typeid(F); }};
}

/// The sub-styles of the series types, found by the most derived class first.
struct SubStyleEntry {
    std::function<bool(const ChartSeries&)> is;
    std::function<std::vector<const char*>(const ChartSeries&)> names;
    std::function<void(ChartSeries&, int)> apply;
};

template <typename S>
SubStyleEntry StaticSubStyles()
{
    return {[](const ChartSeries& s) { return dynamic_cast<const S*>(&s) != nullptr; },
            [](const ChartSeries&) { return S::SubStyles(); },
            [](ChartSeries& s, int index) { static_cast<S&>(s).ApplySubStyle(index); }};
}

const std::vector<SubStyleEntry>& SubStyleTable()
{
    static const std::vector<SubStyleEntry> table{
        StaticSubStyles<LineSeries>(),
        StaticSubStyles<PointSeries>(),
        StaticSubStyles<AreaSeries>(),
        {[](const ChartSeries& s) { return dynamic_cast<const CustomBarSeries*>(&s) != nullptr; },
         [](const ChartSeries& s) { return static_cast<const CustomBarSeries&>(s).SubStyles(); },
         [](ChartSeries& s, int index) { static_cast<CustomBarSeries&>(s).ApplySubStyle(index); }},
        StaticSubStyles<PieSeries>(),
        StaticSubStyles<FastLineSeries>(),
        StaticSubStyles<ChartShape>(),
    };
    return table;
}

const SubStyleEntry* FindSubStyles(const ChartSeries& series)
{
    for (const SubStyleEntry& entry : SubStyleTable())
        if (entry.is(series))
            return &entry;
    return nullptr;
}

} // namespace

const std::vector<FunctionType>& FunctionTypes()
{
    static const std::vector<FunctionType> types{
        MakeFunctionType<AddFunction>("Add"),           MakeFunctionType<SubtractFunction>("Subtract"),
        MakeFunctionType<MultiplyFunction>("Multiply"), MakeFunctionType<DivideFunction>("Divide"),
        MakeFunctionType<HighFunction>("High"),         MakeFunctionType<LowFunction>("Low"),
        MakeFunctionType<AverageFunction>("Average"),
    };
    return types;
}

const FunctionType* FunctionTypeOf(const ChartSeries& series)
{
    const SeriesFunction* function = series.Function();
    if (!function)
        return nullptr;
    for (const FunctionType& type : FunctionTypes())
        if (type.is(*function))
            return &type;
    return nullptr;
}

void RegisterGalleryTypes()
{
    RegisterStandardSeries();
    for (const FunctionType& type : FunctionTypes())
        SeriesTypes::Instance().Add({nullptr, &type, type.description, texts::GalleryStandard, 2});
}

std::string NewSeriesName(const Chart& chart)
{
    std::set<std::string> used;
    // Names that show count too: a series without a name shows as "Series" and its place.
    for (const ChartSeries* series : chart.SeriesList()) {
        used.insert(series->name);
        used.insert(SeriesTitleOrName(*series).toStdString());
    }
    for (int number = 1;; ++number) {
        std::string name = "Series" + std::to_string(number);
        if (!used.contains(name))
            return name;
    }
}

ChartSeries& CreateNewSeries(Chart& chart, const SeriesDescriptor& seriesClass, const FunctionType* function)
{
    std::unique_ptr<ChartSeries> created = seriesClass.create();
    created->name = NewSeriesName(chart);
    ChartSeries& series = chart.AddSeries(std::move(created));
    if (function)
        CreateSeriesFunction(series, *function);
    return series;
}

void CreateSeriesFunction(ChartSeries& series, const FunctionType& function)
{
    series.SetFunction(function.create());
}

ChartSeries& CloneSeries(ChartSeries& series)
{
    Chart* chart = series.ParentChart();
    if (!chart)
        throw ChartException(texts::NoParentChart);
    ChartSeries& clone = CreateNewSeries(*chart, series.Type(), FunctionTypeOf(series));
    // Assign takes the points only from a series without a source.
    clone.Assign(series);
    if (auto* from = dynamic_cast<PlotFunction*>(series.Function()))
        if (auto* to = dynamic_cast<PlotFunction*>(clone.Function()))
            to->Assign(*from);
    return clone;
}

void ReplaceSeries(ChartSeries& old, ChartSeries& replacement)
{
    replacement.Assign(old);
    replacement.AfterDrawValues = old.AfterDrawValues;
    replacement.BeforeDrawValues = old.BeforeDrawValues;
    replacement.OnAfterAdd = old.OnAfterAdd;
    replacement.OnBeforeAdd = old.OnBeforeAdd;
    replacement.OnClearValues = old.OnClearValues;
    replacement.OnClick = old.OnClick;
    replacement.OnDblClick = old.OnDblClick;
    replacement.OnGetMarkText = old.OnGetMarkText;
    // The dependents follow, each keeping its other sources in their order.
    const std::vector<ChartSeries*> dependents = old.LinkedSeries();
    for (ChartSeries* dependent : dependents) {
        const std::vector<ChartSeries*> sources = dependent->DataSources();
        if (std::find(sources.begin(), sources.end(), &replacement) == sources.end())
            dependent->AddDataSource(&replacement);
        dependent->RemoveDataSource(&old);
    }
    Chart* chart = old.ParentChart();
    if (chart && replacement.ParentChart() == chart)
        chart->ExchangeSeries(chart->IndexOf(old), chart->IndexOf(replacement));
    const std::string name = old.name;
    FreeSeries(old);
    replacement.name = name;
    if (chart) {
        chart->SeriesEvent(SeriesEventKind::TitleChanged, &replacement);
        replacement.RefreshSeries();
    }
}

ChartSeries& ChangeSeriesType(ChartSeries& series, const SeriesDescriptor& seriesClass)
{
    if (&series.Type() == &seriesClass)
        return series;
    Chart* chart = series.ParentChart();
    if (!chart)
        throw ChartException(texts::NoParentChart);
    ChartSeries& replacement = CreateNewSeries(*chart, seriesClass);
    ReplaceSeries(series, replacement);
    return replacement;
}

void FreeSeries(ChartSeries& series)
{
    Chart* chart = series.ParentChart();
    std::unique_ptr<ChartSeries> owned = chart ? chart->ReleaseOwned(series) : nullptr;
    if (owned)
        owned.reset();
    else if (chart)
        chart->RemoveSeries(series);
}

std::vector<const char*> GallerySubStyles(const ChartSeries& series)
{
    const SubStyleEntry* entry = FindSubStyles(series);
    return entry ? entry->names(series) : std::vector<const char*>{};
}

void ApplyGallerySubStyle(ChartSeries& series, int index)
{
    if (const SubStyleEntry* entry = FindSubStyles(series); entry && index > 0)
        entry->apply(series, index);
}

void GalleryChanged3D(ChartSeries& series, bool view3D)
{
    Chart* chart = series.ParentChart();
    if (!chart)
        return;
    chart->SetView3D(view3D);
    if (auto* pie = dynamic_cast<PieSeries*>(&series)) {
        chart->View3DOptions().SetOrthogonal(false);
        chart->View3DOptions().SetRotation(0);
        chart->View3DOptions().SetElevation(305);
        pie->SetCircled(!view3D);
    }
}

void ApplySubStyleProperties(ChartSeries& series, int index)
{
    if (index <= 0)
        return;
    if (auto* bar = dynamic_cast<CustomBarSeries*>(&series); bar && index >= 5) {
        // The gallery's sample makes a second series and new points for these; a user's series only stacks.
        static constexpr chart::MultiBar stacking[] = {chart::MultiBar::mbStacked, chart::MultiBar::mbStacked100,
                                                       chart::MultiBar::mbSide, chart::MultiBar::mbSideAll};
        const int step = (bar->StackedInGallery() ? index : index + 2) - 5;
        if (step >= 0 && step < 4)
            bar->SetMultiBar(stacking[step]);
        return;
    }
    if (auto* pie = dynamic_cast<PieSeries*>(&series); pie && index == 4) {
        pie->Marks().SetVisible(true);
        return;
    }
    ApplyGallerySubStyle(series, index);
}

} // namespace chart::editors
