#include "chart/plot_button.h"
#include "support/scripted_dialogs.h"

#include <QImage>
#include <gmock/gmock.h>

namespace chart {
namespace {

QImage Grab(QWidget& widget)
{
    return widget.grab().toImage();
}

TEST(ButtonColor, ShowsTheLinkedColourAndNoSwatchForNone)
{
    ChartPen pen;
    pen.SetColor(clRed);
    ButtonColor plain("Color..."), linked("Color...");
    plain.LinkProperty(&pen, "NoSuchColor");
    linked.LinkProperty(&pen, "Color");
    EXPECT_EQ(linked.SymbolColor(), clRed);
    EXPECT_EQ(plain.SymbolColor(), clNone);
    // The swatch lies 19 to 6 pixels from the right and bottom edges of a 75 x 25 button.
    EXPECT_EQ(Grab(linked).pixelColor(62, 12), QColor(Qt::red));
    EXPECT_NE(Grab(plain).pixelColor(62, 12), QColor(Qt::red));

    pen.SetColor(clNone);
    EXPECT_EQ(Grab(linked), Grab(plain));

    linked.GetColor = [] { return clBlue; };
    EXPECT_EQ(linked.SymbolColor(), clBlue);
    EXPECT_EQ(Grab(linked).pixelColor(62, 12), QColor(Qt::blue));
}

TEST(ButtonColor, ClickWritesTheChosenColourAndCancelKeepsIt)
{
    ChartBrush brush({}, clWhite);
    ButtonColor button("Color...");
    button.LinkProperty(&brush, "Color");
    int clicks = 0;
    button.OnClick = [&] {
        ++clicks;
        EXPECT_EQ(brush.Color(), clLime) << "the colour is written before OnClick";
    };
    support::ScriptedDialogs dialogs;
    dialogs.colors = {QColor(0, 255, 0), std::nullopt};
    button.click();
    EXPECT_EQ(brush.Color(), clLime);
    button.click();
    EXPECT_EQ(brush.Color(), clLime);
    EXPECT_EQ(clicks, 2);
}

TEST(ButtonColor, AButtonWithoutPropertyOnlyFiresItsClick)
{
    PlotShadow shadow;
    ButtonColor button;
    button.LinkProperty(&shadow, "StartColor");
    EXPECT_TRUE(button.IsLinked());
    EXPECT_FALSE(button.HasProperty());
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    support::ScriptedDialogs dialogs; // no colour scripted: asking for one fails the test
    button.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shadow.Color(), clSilver);
}

TEST(ColorProperties, EveryNameReachesItsOwnSetter)
{
    int changes = 0;
    PlotGradient gradient([&] { ++changes; });
    struct Case {
        const char* name;
        TColor (PlotGradient::*get)() const;
    };
    for (const Case& c : {Case{"StartColor", &PlotGradient::StartColor}, Case{"MidColor", &PlotGradient::MidColor},
                          Case{"EndColor", &PlotGradient::EndColor}}) {
        const auto property = FindColorProperty(gradient, c.name);
        ASSERT_TRUE(property) << c.name;
        property->set(clTeal);
        EXPECT_EQ((gradient.*c.get)(), clTeal) << c.name;
        EXPECT_EQ(property->get(), clTeal) << c.name;
    }
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(FindColorProperty(gradient, "Color"));

    PlotCustomShape shape({});
    FindColorProperty(shape, "ShadowColor")->set(clMaroon);
    EXPECT_EQ(shape.ShadowColor(), clMaroon);
    EXPECT_NE(shape.Color(), clMaroon);
}

} // namespace
} // namespace chart
