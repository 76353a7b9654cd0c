// Series drawn in a circle inside the chart rectangle instead of against axes, and the pie: one slice per value,
// sized by its absolute value, with exploded slices, a shadow, marks around the rim and an "other" slice that
// groups the small values.
#pragma once

#include "chart/series/series.h"

#include <array>
#include <optional>

namespace chart {

class CircledSeries : public ChartSeries {
public:
    CircledSeries();
    ~CircledSeries() override;
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    bool Circled() const { return circled_; }
    /// Given to every circled series of the chart of this class or an ancestor, which lose their custom radii.
    void SetCircled(bool value);
    int RotationAngle() const { return rotationAngle_; }
    void SetRotationAngle(int value);
    int CustomXRadius() const { return customXRadius_; }
    void SetCustomXRadius(int value);
    int CustomYRadius() const { return customYRadius_; }
    void SetCustomYRadius(int value);
    TColor CircleBackColor() const { return circleBackColor_; }
    void SetCircleBackColor(TColor value) { Change(circleBackColor_, value); }

    int xRadius = 0, yRadius = 0;
    int circleWidth = 0, circleHeight = 0;
    int circleXCenter = 0, circleYCenter = 0;
    Rect circleRect;
    double Rotation() const { return rotation_; }

    QPoint AngleToPos(double angle, int xr, int yr) const;
    double PointToAngle(int x, int y) const;
    TColor CircleBackColorOf() const;
    void AddedToChart() override;
    void SetActive(bool value) override;
    void Adjust3DOptions(bool restore);
    bool DrawsOnAxes() const override { return false; }
    void DoBeforeDrawValues() override;
    void PrepareLegendCanvas(PlotCanvas& canvas, int index, TColor& backColor, BrushStyle& style) override;
    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;

protected:
    void NormalizeCircle();
    void CalcRadii();

private:
    template <typename F>
    void ForEachCircled(F f);

    bool circled_ = false;
    int rotationAngle_ = 0;
    int customXRadius_ = 0;
    int customYRadius_ = 0;
    TColor circleBackColor_ = clAutoColor;
    double rotation_ = 0;
    std::optional<std::array<int, 10>> saved3D_;
};

enum class PieOtherStyle { poNone, poBelowPercent, poBelowValue };

class PieOtherSlice {
public:
    explicit PieOtherSlice(ChartSeries& owner) : owner_(owner) {}
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    PieOtherStyle Style() const { return style_; }
    void SetStyle(PieOtherStyle value);
    const QString& Text() const { return text_; }
    void SetText(const QString& value);
    double Value() const { return value_; }
    void SetValue(double value);
    void Assign(const PieOtherSlice& source);
    void Describe(PropertySink& sink) const;

private:
    ChartSeries& owner_;
    TColor color_ = clAutoColor;
    PieOtherStyle style_ = PieOtherStyle::poNone;
    QString text_;
    double value_ = 0;
};

struct PieAngle {
    double startAngle = 0, midAngle = 0, endAngle = 0;
};

class PieSeries : public CircledSeries {
public:
    /// The X value of the point that holds the grouped small values.
    static constexpr double OtherSliceX = 2147483647.0;

    PieSeries();
    static const SeriesDescriptor& Descriptor();
    const SeriesDescriptor& Type() const override { return Descriptor(); }

    ChartPen& PiePen() { return Pen(); }
    ChartValueList& PieValues() { return YValues(); }
    int AngleSize() const { return angleSize_; }
    void SetAngleSize(int value) { Change(angleSize_, value); }
    bool Dark3D() const { return dark3D_; }
    void SetDark3D(bool value) { Change(dark3D_, value); }
    int ExplodeBiggest() const { return explodeBiggest_; }
    void SetExplodeBiggest(int value);
    int ExplodedSlice(int index) const;
    void SetExplodedSlice(int index, int percent);
    PieOtherSlice& OtherSlice() { return otherSlice_; }
    PlotShadow& Shadow() { return shadow_; }
    bool UsePatterns() const { return usePatterns_; }
    void SetUsePatterns(bool value) { Change(usePatterns_, value); }
    bool IsExploded() const { return isExploded_; }
    const std::vector<PieAngle>& Angles() const { return angles_; }
    bool IsGrouped(int index) const { return XValueAt(index) == -1; }

    void PrepareDraw() override;
    void DrawPoints() override;
    void DrawPoint(int index) override;
    void DrawMark(int index, const QString& text, SeriesMarkPosition& position) override;
    int PointAt(int x, int y) override;
    int PointX(int index) const override;
    double HighestX() const override;
    double LowestX() const override;
    double HighestY() const override;
    double LowestY() const override;
    int ValuesCount() const override;
    int LegendToValueIndex(int index) const override;
    void PrepareLegendCanvas(PlotCanvas& canvas, int index, TColor& backColor, BrushStyle& style) override;
    QPoint ExplodeOffset(int index) const;
    virtual void DrawPie(int index);
    void ClearExploded() { exploded_.clear(); }
    int NumSampleValues() const override { return 8; }
    void PrepareForGallery(bool enabled) override;
    static std::vector<const char*> SubStyles();
    void ApplySubStyle(int index);
    void Assign(const ChartSeries& source) override;
    void Describe(PropertySink& sink) const override;

private:
    void AddSampleValues(int count) override;
    void CalcAngles();
    void ApplyExplodeBiggest();
    BrushStyle PatternOf(int index) const;

    int angleSize_ = 360;
    bool dark3D_ = true;
    std::vector<int> exploded_;
    int explodeBiggest_ = 0;
    PieOtherSlice otherSlice_;
    PlotShadow shadow_;
    bool usePatterns_ = false;
    std::vector<PieAngle> angles_;
    QPoint startEdge_, endEdge_;
    bool isExploded_ = false;
};

} // namespace chart
