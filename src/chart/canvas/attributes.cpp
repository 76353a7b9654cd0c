#include "chart/canvas/attributes.h"

#include "chart/chart_texts.h"
#include "platform/numbers.h"

#include <QBuffer>

#include <array>

namespace chart {

namespace {

constexpr std::array<const char*, 7> PenStyleNames = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                                      "psDashDotDot", "psClear", "psInsideFrame"};
constexpr std::array<const char*, 3> PenModeNames = {"pmCopy", "pmNotXor", "pmXor"};
constexpr std::array<const char*, 8> BrushStyleNames = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                                        "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};

} // namespace

void PropertySink::Picture(std::string_view name, const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Data(name, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

ChartPen::ChartPen(ChangeHandler onChange, TColor color, int width, PenStyle style, bool visible)
    : onChange_(std::move(onChange)), color_(color), width_(width), style_(style), visible_(visible)
{}

void ChartPen::Assign(const ChartPen& source)
{
    color_ = source.color_;
    width_ = source.width_;
    style_ = source.style_;
    mode_ = source.mode_;
    visible_ = source.visible_;
    smallDots_ = source.smallDots_;
    endStyle_ = source.endStyle_;
    if (onChange_)
        onChange_();
}

void ChartPen::Describe(PropertySink& sink) const
{
    sink.Integer("Color", color_);
    sink.Identifier("Style", PenStyleNames[static_cast<int>(style_)]);
    sink.Integer("Width", width_);
    sink.Identifier("Mode", PenModeNames[static_cast<int>(mode_)]);
    sink.Boolean("Visible", visible_);
    sink.Boolean("SmallDots", smallDots_);
    sink.Integer("EndStyle", static_cast<int>(endStyle_));
}

ChartBrush::ChartBrush(ChangeHandler onChange, TColor color, BrushStyle style)
    : onChange_(std::move(onChange)), color_(color), style_(style)
{}

void ChartBrush::SetImage(const QImage& value)
{
    image_ = value;
    if (onChange_)
        onChange_();
}

void ChartBrush::Assign(const ChartBrush& source)
{
    image_ = source.image_;
    color_ = source.color_;
    style_ = source.style_;
    if (onChange_)
        onChange_();
}

const char* BrushStyleName(BrushStyle style)
{
    return BrushStyleNames[static_cast<std::size_t>(style)];
}

void ChartBrush::Describe(PropertySink& sink) const
{
    sink.Integer("Color", color_);
    sink.Identifier("Style", BrushStyleNames[static_cast<int>(style_)]);
    // The pattern that takes the style's place, only when there is one.
    if (!image_.isNull())
        sink.Picture("Image", image_);
}

void PlotShadow::Assign(const PlotShadow& source)
{
    color_ = source.color_;
    horizSize_ = source.horizSize_;
    vertSize_ = source.vertSize_;
}

void PlotShadow::Describe(PropertySink& sink) const
{
    sink.Integer("Color", color_);
    sink.Integer("HorizSize", horizSize_);
    sink.Integer("VertSize", vertSize_);
}

int DefaultFontSize()
{
    static const int size = platform::ParseInt(texts::DefaultFontSize).value_or(8);
    return size;
}

const std::string& DefaultFontName()
{
    static const std::string name = texts::DefaultFontName;
    return name;
}

PlotFont::PlotFont(const ChangeHandler& onChange)
    : onChange_(onChange),
      name_(DefaultFontName()),
      size_(DefaultFontSize()),
      outLine_(HiddenPen(onChange)),
      shadow_(onChange)
{}

void PlotFont::SetOnChange(const ChangeHandler& handler)
{
    onChange_ = handler;
    outLine_.SetOnChange(handler);
    shadow_.SetOnChange(handler);
}

void PlotFont::Assign(const PlotFont& source)
{
    interCharSize_ = source.interCharSize_;
    ChangeHandler saved = std::move(onChange_);
    outLine_.SetOnChange({});
    outLine_.Assign(source.outLine_);
    outLine_.SetOnChange(saved);
    shadow_.Assign(source.shadow_);
    name_ = source.name_;
    size_ = source.size_;
    style_ = source.style_;
    color_ = source.color_;
    charset_ = source.charset_;
    onChange_ = std::move(saved);
    if (onChange_)
        onChange_();
}

void PlotFont::Describe(PropertySink& sink) const
{
    sink.Integer("Charset", charset_);
    sink.Integer("Color", color_);
    sink.Integer("Height", -platform::MulDiv(size_, 96, 72));
    sink.Text("Name", name_);
    sink.Integer("Style", style_);
    sink.Integer("InterCharSize", interCharSize_);
    sink.Nested("OutLine", outLine_);
    sink.Nested("Shadow", shadow_);
}

void View3DOptions::Assign(const View3DOptions& source)
{
    elevation_ = source.elevation_;
    horizOffset_ = source.horizOffset_;
    orthoAngle_ = source.orthoAngle_;
    orthogonal_ = source.orthogonal_;
    perspective_ = source.perspective_;
    rotation_ = source.rotation_;
    tilt_ = source.tilt_;
    vertOffset_ = source.vertOffset_;
    zoom_ = source.zoom_;
    zoomText_ = source.zoomText_;
}

void View3DOptions::Describe(PropertySink& sink) const
{
    sink.Integer("Elevation", elevation_);
    sink.Integer("HorizOffset", horizOffset_);
    sink.Integer("OrthoAngle", orthoAngle_);
    sink.Boolean("Orthogonal", orthogonal_);
    sink.Integer("Perspective", perspective_);
    sink.Integer("Rotation", rotation_);
    sink.Integer("Tilt", tilt_);
    sink.Integer("VertOffset", vertOffset_);
    sink.Integer("Zoom", zoom_);
    sink.Boolean("ZoomText", zoomText_);
}

} // namespace chart
