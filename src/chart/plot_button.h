// Push buttons of the editor dialogs that show a small sample of the value they edit, and the shared colour dialog.
// A button is linked to one named colour of an attribute object; the names are those the editors use.
#pragma once

#include "chart/canvas/attributes.h"
#include "chart/panel/shapes.h"

#include <QPushButton>

#include <functional>
#include <optional>
#include <string_view>

namespace chart {

/// One colour property of an attribute object, read and written through the object's own setters.
struct ColorProperty {
    std::function<TColor()> get;
    std::function<void(TColor)> set;
};

/// The colour that `name` stands for on each kind of object, or none when the object has no such colour.
std::optional<ColorProperty> FindColorProperty(ChartPen& pen, std::string_view name);
std::optional<ColorProperty> FindColorProperty(ChartBrush& brush, std::string_view name);
std::optional<ColorProperty> FindColorProperty(PlotFont& font, std::string_view name);
std::optional<ColorProperty> FindColorProperty(PlotShadow& shadow, std::string_view name);
std::optional<ColorProperty> FindColorProperty(PlotGradient& gradient, std::string_view name);
std::optional<ColorProperty> FindColorProperty(PlotCustomShape& shape, std::string_view name);

class PlotButton : public QPushButton {
    Q_OBJECT

public:
    explicit PlotButton(const QString& text = {}, QWidget* parent = nullptr);

    /// Null unlinks the button. A name that the object lacks leaves it linked to the object but to no property.
    template <typename Object>
    void LinkProperty(Object* instance, std::string_view name)
    {
        linked_ = instance != nullptr;
        property_ = instance ? FindColorProperty(*instance, name) : std::nullopt;
        update();
    }
    bool IsLinked() const { return linked_; }
    bool HasProperty() const { return property_.has_value(); }

    /// Room for the sample beside the text.
    QSize sizeHint() const override;

    /// Fires after the button's own work on a click.
    std::function<void()> OnClick;

protected:
    /// Drawn over the button face while an object is linked.
    virtual void DrawSymbol(QPainter& painter);
    /// The button's own work on a click, before OnClick.
    virtual void Clicked() {}
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    /// For buttons that keep their object themselves.
    void SetLinked(bool linked) { linked_ = linked; }
    const std::optional<ColorProperty>& Property() const { return property_; }

private:
    bool linked_ = false;
    std::optional<ColorProperty> property_;
};

class ButtonColor : public PlotButton {
    Q_OBJECT

public:
    using PlotButton::PlotButton;

    /// When set, the colour shown instead of the linked property's.
    std::function<TColor()> GetColor;
    /// The callback's colour, else the linked property's, else clNone.
    TColor SymbolColor() const;

protected:
    void DrawSymbol(QPainter& painter) override;
    void Clicked() override;
};

/// The colour dialog over `owner` with `color` chosen; the custom colours stay from one call to the next. Cancel
/// gives `color` back.
TColor EditColor(QWidget* owner, TColor color);

} // namespace chart
