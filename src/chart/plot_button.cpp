#include "chart/plot_button.h"

#include "platform/connect.h"
#include "platform/gui/dialogs.h"

#include <QEvent>
#include <QPainter>

namespace chart {

namespace {

template <typename Object, typename Get, typename Set>
ColorProperty Bind(Object& object, Get get, Set set)
{
    return {[&object, get] { return (object.*get)(); }, [&object, set](TColor value) { (object.*set)(value); }};
}

} // namespace

std::optional<ColorProperty> FindColorProperty(ChartPen& pen, std::string_view name)
{
    if (name == "Color")
        return Bind(pen, &ChartPen::Color, &ChartPen::SetColor);
    return std::nullopt;
}

std::optional<ColorProperty> FindColorProperty(ChartBrush& brush, std::string_view name)
{
    if (name == "Color")
        return Bind(brush, &ChartBrush::Color, &ChartBrush::SetColor);
    return std::nullopt;
}

std::optional<ColorProperty> FindColorProperty(PlotFont& font, std::string_view name)
{
    if (name == "Color")
        return Bind(font, &PlotFont::Color, &PlotFont::SetColor);
    return std::nullopt;
}

std::optional<ColorProperty> FindColorProperty(PlotShadow& shadow, std::string_view name)
{
    if (name == "Color")
        return Bind(shadow, &PlotShadow::Color, &PlotShadow::SetColor);
    return std::nullopt;
}

std::optional<ColorProperty> FindColorProperty(PlotGradient& gradient, std::string_view name)
{
    if (name == "StartColor")
        return Bind(gradient, &PlotGradient::StartColor, &PlotGradient::SetStartColor);
    if (name == "MidColor")
        return Bind(gradient, &PlotGradient::MidColor, &PlotGradient::SetMidColor);
    if (name == "EndColor")
        return Bind(gradient, &PlotGradient::EndColor, &PlotGradient::SetEndColor);
    return std::nullopt;
}

std::optional<ColorProperty> FindColorProperty(PlotCustomShape& shape, std::string_view name)
{
    if (name == "Color")
        return Bind(shape, &PlotCustomShape::Color, &PlotCustomShape::SetColor);
    if (name == "ShadowColor")
        return Bind(shape, &PlotCustomShape::ShadowColor, &PlotCustomShape::SetShadowColor);
    return std::nullopt;
}

PlotButton::PlotButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    resize(75, 25);
    platform::Connect(this, &QPushButton::clicked, this, [this] {
        Clicked();
        if (OnClick)
            OnClick();
    });
}

QSize PlotButton::sizeHint() const
{
    // The text stays centred, so the sample's 21 pixels at the right are kept free on both sides.
    const QSize base = QPushButton::sizeHint();
    return {std::max(75, base.width() + 42), std::max(25, base.height())};
}

void PlotButton::DrawSymbol(QPainter&) {}

void PlotButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!linked_)
        return;
    QPainter painter(this);
    DrawSymbol(painter);
}

void PlotButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

TColor ButtonColor::SymbolColor() const
{
    if (GetColor)
        return GetColor();
    const auto& property = Property();
    return property ? property->get() : clNone;
}

void ButtonColor::DrawSymbol(QPainter& painter)
{
    const TColor color = SymbolColor();
    if (color == clNone)
        return;
    // The swatch keeps its place from the right and bottom edges, whatever the button's size.
    const QRect swatch(QPoint(width() - 19, height() - 19), QPoint(width() - 6 - 1, height() - 7 - 1));
    painter.setBrush(gui::ToQColor(gui::ColorToRgb(color)));
    if (isEnabled())
        painter.setPen(QPen(Qt::black, 1));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRect(swatch.adjusted(0, 0, isEnabled() ? 0 : 1, isEnabled() ? 0 : 1));
}

void ButtonColor::Clicked()
{
    const auto& property = Property();
    if (!IsLinked() || !property)
        return;
    property->set(EditColor(this, SymbolColor()));
    update();
}

TColor EditColor(QWidget*, TColor color)
{
    // Qt's colour dialog keeps its custom colours for the whole process, which is the list that the calls share.
    const QColor initial = color == clNone ? QColor(Qt::white) : gui::ToQColor(gui::ColorToRgb(color));
    const std::optional<QColor> chosen = gui::CurrentDialogs().ChooseColor(initial);
    return chosen ? gui::FromQColor(*chosen) : color;
}

} // namespace chart
