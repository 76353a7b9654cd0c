// The base of every series type: points (one value per value list, an optional colour and label each), the
// axes that it is drawn on, its sources and dependents, and what it gives to a drawing pass and to the legend.
// A series belongs to whoever made it; a chart only lists it, and whichever of the two dies first detaches.
#pragma once

#include "chart/series/marks.h"
#include "chart/series/value_list.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace chart {

class Chart;
class ChartAxis;
class ChartSeries;
class PlotCanvas;
class SeriesSource;

enum class HorizAxis { aTopAxis, aBottomAxis, aBothHorizAxis, aCustomHorizAxis };
enum class VertAxis { aLeftAxis, aRightAxis, aBothVertAxis, aCustomVertAxis };
enum class ValueEvent { Clear, Add, Delete, Refresh, Modify };
enum class LegendTextStyle {
    ltsPlain,
    ltsLeftValue,
    ltsRightValue,
    ltsLeftPercent,
    ltsRightPercent,
    ltsXValue,
    ltsValue,
    ltsPercent,
    ltsXAndValue,
    ltsXAndPercent
};

/// What the registry and the stream know of a series class.
struct SeriesDescriptor {
    const char* name;
    const SeriesDescriptor* parent;
    std::function<std::unique_ptr<ChartSeries>()> create;
    bool IsA(const SeriesDescriptor& other) const;
};

/// Computes the points of its parent series from the parent's sources.
class SeriesFunction {
public:
    virtual ~SeriesFunction() = default;
    virtual void AddPoints(ChartSeries& parent, const std::vector<ChartSeries*>& sources) = 0;
    /// The series that now owns the function, or none.
    virtual void SetParent(ChartSeries*) {}
};

inline constexpr QChar LineSeparator = QChar(13);
inline constexpr QChar ColumnSeparator = QChar(6);

class ChartSeries {
public:
    ChartSeries();
    virtual ~ChartSeries();
    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;

    static const SeriesDescriptor& Descriptor();
    virtual const SeriesDescriptor& Type() const { return Descriptor(); }
    bool SameClass(const ChartSeries& other) const;

    // Element.
    bool Active() const { return active_; }
    virtual void SetActive(bool value);
    ChartBrush& Brush() { return brush_; }
    const ChartBrush& Brush() const { return brush_; }
    ChartPen& Pen() { return pen_; }
    const ChartPen& Pen() const { return pen_; }
    Chart* ParentChart() const { return chart_; }
    void SetParentChart(Chart* chart);
    std::intptr_t tag = 0;
    std::string name;

    bool ShowInLegend() const { return showInLegend_; }
    void SetShowInLegend(bool value) { Change(showInLegend_, value); }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value);
    std::string identifier;
    int styleFlags = 0;

    // Values.
    ChartValueList& XValues() { return *lists_[0]; }
    const ChartValueList& XValues() const { return *lists_[0]; }
    ChartValueList& YValues() { return *lists_[1]; }
    const ChartValueList& YValues() const { return *lists_[1]; }
    ChartValueList& MandatoryList() { return yMandatory_ ? YValues() : XValues(); }
    const ChartValueList& MandatoryList() const { return yMandatory_ ? YValues() : XValues(); }
    ChartValueList& NotMandatoryList() { return yMandatory_ ? XValues() : YValues(); }
    const ChartValueList& NotMandatoryList() const { return yMandatory_ ? XValues() : YValues(); }
    bool YMandatory() const { return yMandatory_; }
    int ValueListCount() const { return static_cast<int>(lists_.size()); }
    ChartValueList& ValueList(int index) { return *lists_[static_cast<std::size_t>(index)]; }
    ChartValueList& ValueListByName(const std::string& name);

    TColor SeriesColor() const { return seriesColor_; }
    virtual void SetSeriesColor(TColor value);
    bool ColorEachPoint() const { return colorEachPoint_; }
    virtual void SetColorEachPoint(bool value);
    /// The Qt cursor shape over the series' points; 0 keeps the chart's own.
    int cursor = 0;
    int Depth() const { return depth_; }
    void SetDepth(int value) { Change(depth_, value); }
    chart::HorizAxis HorizAxis() const { return horizAxis_; }
    void SetHorizAxis(chart::HorizAxis value);
    chart::VertAxis VertAxis() const { return vertAxis_; }
    void SetVertAxis(chart::VertAxis value);
    void SetCustomHorizAxis(ChartAxis* axis);
    void SetCustomVertAxis(ChartAxis* axis);
    ChartAxis* CustomHorizAxis() const { return customHorizAxis_; }
    ChartAxis* CustomVertAxis() const { return customVertAxis_; }
    ChartAxis* GetHorizAxis() const { return horizAxisPtr_; }
    ChartAxis* GetVertAxis() const { return vertAxisPtr_; }
    void ResolveAxes();
    bool IsOnAxis(const ChartAxis& axis) const;
    virtual bool DrawsOnAxes() const { return true; }
    SeriesMarks& Marks() { return marks_; }
    const SeriesMarks& Marks() const { return marks_; }
    const std::string& ValueFormat() const { return valueFormat_; }
    void SetValueFormat(const std::string& value) { Change(valueFormat_, value); }
    const std::string& PercentFormat() const { return percentFormat_; }
    void SetPercentFormat(const std::string& value) { Change(percentFormat_, value); }

    int AddXY(double x, double y, const QString& label = {}, TColor color = clAutoColor);
    int Add(double value, const QString& label = {}, TColor color = clAutoColor);
    int AddNull(const QString& label = {}) { return Add(0, label, clNone); }
    int AddNullXY(double x, double y, const QString& label = {}) { return AddXY(x, y, label, clNone); }
    void Delete(int index);
    void Clear();
    int Count() const { return XValues().Count(); }
    double XValueAt(int index) const { return XValues().Value(index); }
    double YValueAt(int index) const { return YValues().Value(index); }
    double MandatoryValue(int index) const { return MandatoryList().Value(index); }
    virtual double MarkValue(int index) const { return MandatoryValue(index); }
    virtual double HighestX() const { return XValues().MaxValue(); }
    virtual double LowestX() const { return XValues().MinValue(); }
    virtual double HighestY() const { return YValues().MaxValue(); }
    virtual double LowestY() const { return YValues().MinValue(); }
    virtual double HighestZ() const { return ZOrder(); }
    virtual double LowestZ() const { return ZOrder(); }
    TColor ValueColor(int index) const;
    void SetValueColor(int index, TColor color);
    /// The colour given to the point itself: clAutoColor when it takes the series' or the palette's.
    TColor OwnColor(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < colors_.size() ? colors_[static_cast<std::size_t>(index)]
                                                                              : clAutoColor;
    }
    bool IsNull(int index) const { return ValueColor(index) == clNone; }
    QString PointLabel(int index) const;
    void SetPointLabel(int index, const QString& text);
    void SwapValueIndex(int a, int b);
    /// Moves every point to the place that `order` gives it, all lists together.
    void PermutePoints(const std::vector<int>& order);
    void CheckOrder();
    bool HasColors() const { return !colors_.empty(); }
    bool HasLabels() const { return !labels_.empty(); }

    // Sample values for the gallery and for design.
    virtual int NumSampleValues() const { return 25; }
    void FillSampleValues(int count);
    /// A number from 0 to n - 1 for sample values: one generator for the program, seeded from the system once.
    static int RandomBelow(int n);
    virtual void PrepareForGallery(bool enabled);

    // Updates and dependents.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    void RefreshSeries();
    void NotifyValue(ValueEvent event, int index);
    void Repaint() const;
    int dependentUpdates = 15;
    std::function<void(ChartSeries&, int)> OnAfterAdd;
    std::function<bool(ChartSeries&)> OnBeforeAdd;
    std::function<void(ChartSeries&)> OnClearValues;
    std::function<void(ChartSeries&, int, QString&)> OnGetMarkText;
    std::function<void(ChartSeries&, int, int, int, int)> OnClick;
    std::function<void(ChartSeries&, int, int, int, int)> OnDblClick;
    std::function<void(ChartSeries&)> BeforeDrawValues;
    std::function<void(ChartSeries&)> AfterDrawValues;

    // Sources.
    /// The source that is not a series, when one is bound (SeriesSource::SetSeries); it excludes series sources.
    SeriesSource* SeriesSourceOf() const { return seriesSource_; }
    /// True while the series is being destroyed.
    bool Dying() const { return dying_; }
    ChartSeries* DataSource() const;
    std::vector<ChartSeries*> DataSources() const;
    void SetDataSource(ChartSeries* source);
    void AddDataSource(ChartSeries* source);
    void RemoveDataSource(ChartSeries* source);
    void RemoveAllLinks();
    const std::vector<ChartSeries*>& LinkedSeries() const { return linked_; }
    void CheckDataSource();
    virtual bool IsValidSourceOf(const ChartSeries& series) const { return &series != this; }
    void AddValuesFrom(ChartSeries& source);
    int CopySourceValues(ChartSeries& source, int index);
    void AddSourcePoint(ChartSeries& source, int index);
    SeriesFunction* Function() const { return function_.get(); }
    /// Reads null once the series is gone: for whoever shows a series that someone else owns.
    std::weak_ptr<ChartSeries* const> Handle() const { return self_; }
    void SetFunction(std::unique_ptr<SeriesFunction> function);
    /// Hands the function over without freeing it; the series computes no longer.
    std::unique_ptr<SeriesFunction> TakeFunction();

    // Chart membership.
    virtual void AddedToChart();
    void RemovedFromChart();
    virtual void CalcZOrder();
    int ZOrder() const { return fixedZOrder >= 0 ? fixedZOrder : zOrderSlot_; }
    virtual bool SharesZOrder() const;
    bool FirstInZOrder() const;
    int fixedZOrder = -1;
    int zIndex = 0;
    int startZ = 0, middleZ = 0, endZ = 0;

    // Drawing.
    void CalcVisibleRange();
    int FirstVisibleIndex() const { return firstVisible_; }
    int LastVisibleIndex() const { return lastVisible_; }
    virtual void PrepareDraw() {}
    virtual void DrawPoints();
    virtual void DrawPoint(int) {}
    bool DrawsForward() const;
    virtual bool ForwardAtIndex(int) const { return true; }
    virtual void DoBeforeDrawValues();
    void DoAfterDrawValues();
    void DrawMarks();
    virtual void DrawMark(int index, const QString& text, SeriesMarkPosition& position);
    int WidestMark();
    virtual void HorizMargins(int& left, int& right) const { left = right = 0; }
    virtual void VertMargins(int& top, int& bottom) const { top = bottom = 0; }
    /// The point under the pixel, -1 for none. Bounded by the counts of now, not of the last paint.
    virtual int PointAt(int x, int y);

    // Texts.
    QString ValueText(int index, bool forLegend = false) const;
    QString XText(int index) const;
    QString PercentText(int index, bool withTotal) const;
    QString MarkText(int index);
    QString LegendString(int index, LegendTextStyle style) const;
    virtual int LegendToValueIndex(int index) const { return index; }
    /// The points that the legend lists.
    virtual int ValuesCount() const { return Count(); }
    TColor LegendItemColor(int index) const { return ValueColor(index); }
    void PaintLegendItem(PlotCanvas& canvas, int index, const Rect& rect);
    virtual void PrepareLegendCanvas(PlotCanvas&, int, TColor&, BrushStyle&) {}
    virtual void DrawLegendShape(PlotCanvas& canvas, int index, const Rect& rect);

    // Mapping.
    virtual int PointX(int index) const;
    virtual int PointY(int index) const;
    int XToPixel(double value) const;
    int YToPixel(double value) const;
    int ValueToPixelAlong(double value) const;
    double PixelToX(int pixel) const;
    int XSizeToPixels(double span) const;
    int YSizeToPixels(double span) const;

    bool limitToVisible = true;
    bool keepEdgePoints = false;
    bool ownZValues = false;
    bool showsSeriesColor = true;
    bool singlePointCentered = true;

    /// Takes over another series' settings and, without a source, its points; series types add their own.
    virtual void Assign(const ChartSeries& source);
    void AddValuesFromCopy(const ChartSeries& source);
    virtual void Describe(PropertySink& sink) const;

protected:
    /// After a point is added outside an update: the add event, dependents and a repaint.
    virtual void PointAdded(int index);
    void SetHorizontal();
    /// For a drawing pass that borrows the colour: no repaint, no event.
    void SetSeriesColorQuietly(TColor value) { seriesColor_ = value; }
    void SetZOrderSlot(int value) { zOrderSlot_ = value; }
    PlotCanvas& Canvas() const;
    template <typename T>
    void Change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Repaint();
    }
    ChangeHandler Changed();
    /// A further list that is stored, sorted and exchanged with the points as X and Y are.
    ChartValueList& AddValueList(const std::string& listName);
    struct SampleRange {
        double minX, maxX, minY, maxY, stepX;
    };
    /// Where sample values of `count` points go: the range of the chart's other series, else a default.
    SampleRange SampleRangeOf(int count) const;

private:
    friend class SeriesSource;
    /// Bound by the source itself; the series sources give way to it.
    void SetSeriesSource(SeriesSource* source);
    /// The source is going or binds another series.
    void SourceGone(const SeriesSource& source);
    void AllocateColors();
    virtual void AddSampleValues(int count);
    void InsertLabel(int index, const QString& text);
    void RelinkSources();
    void DetachDependents();

    // The flags and small numbers come first, after the public ones, so that they pack together.
    bool active_ = true;
    bool showInLegend_ = true;
    bool yMandatory_ = true;
    bool colorEachPoint_ = false;
    bool dying_ = false;
    TColor seriesColor_ = clAutoColor;
    int depth_ = -1;
    chart::HorizAxis horizAxis_ = chart::HorizAxis::aBottomAxis;
    chart::VertAxis vertAxis_ = chart::VertAxis::aLeftAxis;
    int updateCount_ = 0;
    int firstVisible_ = -1;
    int lastVisible_ = -1;
    int zOrderSlot_ = 0;
    ChartBrush brush_;
    ChartPen pen_;
    Chart* chart_ = nullptr;
    SeriesSource* seriesSource_ = nullptr;
    QString title_;
    std::vector<std::unique_ptr<ChartValueList>> lists_;
    std::vector<TColor> colors_;
    std::vector<QString> labels_;
    ChartAxis* customHorizAxis_ = nullptr;
    ChartAxis* customVertAxis_ = nullptr;
    ChartAxis* horizAxisPtr_ = nullptr;
    ChartAxis* vertAxisPtr_ = nullptr;
    SeriesMarks marks_;
    std::string valueFormat_;
    std::string percentFormat_;

    /// A handle that outlives the series and reads null once it is gone: sources are held through it.
    std::shared_ptr<ChartSeries*> self_;
    std::vector<std::shared_ptr<ChartSeries*>> sources_;
    std::vector<ChartSeries*> linked_;
    std::unique_ptr<SeriesFunction> function_;

    friend class ChartValueList;
    friend class Chart;
};

/// Title, else name, else "Series" and its place in its chart; empty without a chart.
QString SeriesTitleOrName(const ChartSeries& series);

} // namespace chart
