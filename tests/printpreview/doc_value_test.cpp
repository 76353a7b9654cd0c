#include "printpreview/doc_types.h"
#include "printpreview/doc_value.h"
#include "support/checks.h"

#include <gmock/gmock.h>

namespace printpreview {
namespace {

TEST(DocValue, UnitWritersRoundAndNotify)
{
    DocValue value;
    int changes = 0;
    value.OnChange = [&] { ++changes; };

    value.SetAsMM(25);
    EXPECT_EQ(value.Value(), 2500);
    value.SetAsInch(1);
    EXPECT_EQ(value.Value(), 2540);
    EXPECT_EQ(value.AsInch(), 1.0);
    value.SetAsCM(1.5);
    EXPECT_EQ(value.Value(), 1500);
    EXPECT_EQ(value.AsMM(), 15.0);
    EXPECT_EQ(changes, 3);

    value.SetValue(7); // the raw writer tells nobody
    EXPECT_EQ(changes, 3);

    const DocValue copy = value; // nor does a copy take the listener
    EXPECT_FALSE(copy.OnChange);
    EXPECT_EQ(copy.Value(), 7);
}

TEST(DocValue, PixelsRoundHalvesToEven)
{
    const std::pair<std::int32_t, int> cases[] = {{2540, 96}, {1270, 48}, {1, 0}, {-2540, -96}, {3175, 120}};
    for (const auto& [hundredths, pixels] : cases)
        EXPECT_EQ(DocValue(hundredths).AsPixels(96), pixels) << hundredths;
    // 12.5 mm at 96 pixels per inch: 47.24..., and a tie: 1/2 inch at 1 pixel per inch is 0.5, which goes to 0.
    EXPECT_EQ(DocValue(1250).AsPixels(96), 47);
    EXPECT_EQ(DocValue(1270).AsPixels(1), 0);
    EXPECT_EQ(ScreenPixelsPerInch(), 96); // the offscreen platform's figure
}

TEST(DocValue, UnitsToValueByCode)
{
    struct Case {
        std::uint8_t units;
        double x;
        std::int32_t value;
    };
    const Case cases[] = {
        {0, 12.5, 12},  {0, 13.5, 14}, {1, 12.5, 1250}, {2, 1.25, 1250},
        {3, 0.5, 1270}, {7, 12.5, 12}, {255, -2.5, -2}, {1, -0.005, 0},
    };
    for (const auto& [units, x, value] : cases)
        EXPECT_EQ(UnitsToValue(units, x), value) << int{units} << " " << x;
}

TEST(DocValue, OutOfRangeRaisesInsteadOfWrapping)
{
    EXPECT_THROW(RoundChecked(3e9), ERangeError);
    EXPECT_THROW(RoundChecked(std::nan("")), ERangeError);
    EXPECT_EQ(RoundChecked(2147483647.0), 2147483647);
    EXPECT_THROW(TruncChecked(-2147483649.5), ERangeError);
    // The raw figure is checked for every unit, even where the unit would make it smaller.
    for (const std::uint8_t units : {0, 1, 2, 3, 9})
        EXPECT_THROW(UnitsToValue(units, 3e9), ERangeError) << int{units};
    // A figure that fits raw but not in hundredths.
    EXPECT_THROW(UnitsToValue(Units::Inches, 1e7), ERangeError);
    DocValue value(5);
    EXPECT_THROW(value.SetAsMM(1e8), ERangeError);
    EXPECT_EQ(value.Value(), 5);
}

TEST(DocMargins, Defaults)
{
    const DocMargins margins;
    EXPECT_EQ(margins.left.Value(), 1500);
    EXPECT_EQ(margins.right.Value(), 1500);
    EXPECT_EQ(margins.top.Value(), 2000);
    EXPECT_EQ(margins.bottom.Value(), 2500);
    EXPECT_EQ(margins.pen.color, 0xC0C0C0);
    EXPECT_EQ(margins.pen.style, PenStyle::Dot);
    EXPECT_FALSE(margins.visible);
}

TEST(DocShadow, TellsOnlyOfChanges)
{
    DocShadow shadow;
    int changes = 0;
    shadow.OnChange = [&] { ++changes; };
    EXPECT_EQ(shadow.Width(), 3);
    EXPECT_TRUE(shadow.Visible());
    shadow.SetWidth(3);
    shadow.SetVisible(true);
    shadow.SetColor(gui::clBlack);
    EXPECT_EQ(changes, 0);
    shadow.SetWidth(5);
    shadow.SetColor(gui::clGray);
    shadow.SetVisible(false);
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace printpreview
