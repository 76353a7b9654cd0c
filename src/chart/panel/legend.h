// The legend: the chart's series, or the values of one series, in rows and columns beside the chart.
#pragma once

#include "chart/panel/titles.h"
#include "chart/series/series.h"

#include <array>

namespace chart {

class Chart;

enum class LegendAlignment { laLeft, laRight, laTop, laBottom };
enum class LegendStyle { lsAuto, lsSeries, lsValues, lsLastValues };
enum class LegendSymbolPosition { spLeft, spRight };
enum class LegendSymbolSize { lcsPercent, lcsPixels };

struct LegendSymbol {
    bool continuous = false;
    LegendSymbolPosition position = LegendSymbolPosition::spLeft;
    int width = 20;
    LegendSymbolSize widthUnits = LegendSymbolSize::lcsPercent;
};

class ChartLegend : public PlotShapePosition {
public:
    explicit ChartLegend(Chart& chart);

    LegendAlignment Alignment() const { return alignment_; }
    void SetAlignment(LegendAlignment value) { ChangeValue(alignment_, value, onChange_); }
    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool value) { ChangeValue(checkBoxes_, value, onChange_); }
    bool CurrentPage() const { return currentPage_; }
    void SetCurrentPage(bool value) { ChangeValue(currentPage_, value, onChange_); }
    ChartPen& DividingLines() { return dividingLines_; }
    int FirstValue() const { return firstValue_; }
    void SetFirstValue(int value);
    bool FontSeriesColor() const { return fontSeriesColor_; }
    void SetFontSeriesColor(bool value) { ChangeValue(fontSeriesColor_, value, onChange_); }
    int HorizMargin() const { return horizMargin_; }
    void SetHorizMargin(int value) { ChangeValue(horizMargin_, value, onChange_); }
    bool Inverted() const { return inverted_; }
    void SetInverted(bool value) { ChangeValue(inverted_, value, onChange_); }
    LegendStyle Style() const { return legendStyle_; }
    void SetStyle(LegendStyle value) { ChangeValue(legendStyle_, value, onChange_); }
    int MaxNumRows() const { return maxNumRows_; }
    void SetMaxNumRows(int value) { ChangeValue(maxNumRows_, value, onChange_); }
    bool ResizeChart() const { return resizeChart_; }
    void SetResizeChart(bool value) { ChangeValue(resizeChart_, value, onChange_); }
    LegendSymbol& Symbol() { return symbol_; }
    LegendTextStyle TextStyle() const { return textStyle_; }
    void SetTextStyle(LegendTextStyle value) { ChangeValue(textStyle_, value, onChange_); }
    int TopPos() const { return topPos_; }
    void SetTopPos(int value) { ChangeValue(topPos_, value, onChange_); }
    int VertMargin() const { return vertMargin_; }
    void SetVertMargin(int value) { ChangeValue(vertMargin_, value, onChange_); }
    int VertSpacing() const { return vertSpacing_; }
    void SetVertSpacing(int value) { ChangeValue(vertSpacing_, value, onChange_); }
    /// The series of a value legend; the first active one when none is set.
    ChartSeries* series = nullptr;

    bool IsVertical() const { return alignment_ == LegendAlignment::laLeft || alignment_ == LegendAlignment::laRight; }
    LegendStyle ResolvedStyle() const;
    bool HasCheckBoxes() const { return checkBoxes_ && ResolvedStyle() != LegendStyle::lsValues; }
    ChartSeries* LegendSeries() const;
    QString ItemText(int index) const;
    QString ValueText(ChartSeries* series, int valueIndex) const;
    int TotalItems() const;
    void DrawLegend(PlotCanvas& canvas);
    int ItemAtPoint(int x, int y) const;
    bool ToggleCheckBox(int x, int y);
    /// The paging offset of the last frame; FirstValue itself is left alone.
    int FrameFirst() const { return frameFirst_; }
    void Describe(PropertySink& sink) const;
    void Assign(const ChartLegend& source);

private:
    void DrawItem(PlotCanvas& canvas, int item, int position);

    Chart& chart_;
    LegendAlignment alignment_ = LegendAlignment::laRight;
    bool checkBoxes_ = false;
    bool currentPage_ = true;
    ChartPen dividingLines_;
    int firstValue_ = 0;
    bool fontSeriesColor_ = false;
    int horizMargin_ = 0;
    bool inverted_ = false;
    LegendStyle legendStyle_ = LegendStyle::lsAuto;
    int maxNumRows_ = 10;
    bool resizeChart_ = true;
    LegendSymbol symbol_;
    LegendTextStyle textStyle_ = LegendTextStyle::ltsLeftValue;
    int topPos_ = 10;
    int vertMargin_ = 0;
    int vertSpacing_ = 0;

    // The last frame's layout, which hit tests use.
    LegendStyle style_ = LegendStyle::lsSeries;
    int frameFirst_ = 0;
    int total_ = 0;
    int lastItem_ = -1;
    int rows_ = 0;
    int columns_ = 0;
    int rowHeight_ = 1;
    int symbolWidth_ = 0;
    int textWidth_ = 0;
    int columnWidths_[2] = {0, 0};
    int xSymbol_ = 0, xText_ = 0, xCheck_ = 0;
    int space_ = 0;
    std::vector<std::array<QString, 2>> texts_;
    struct Cell {
        Rect rect;
        int item = -1;
    };
    std::vector<Cell> cells_;
};

} // namespace chart
