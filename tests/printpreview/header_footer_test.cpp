#include "platform/date_time.h"
#include "printpreview/doc_canvas.h"
#include "printpreview/header_footer.h"
#include "support/virtual_clock.h"

#include <gmock/gmock.h>

namespace printpreview {
namespace {

const platform::DateTime EighthOfDecember = platform::EncodeDate(2026, 12, 8) + platform::EncodeTime(14, 5, 0);

TEST(HeaderTokens, ExpandOnTheirPage)
{
    const PageTokens secondOfFive{2, 5, EighthOfDecember};
    const std::pair<QString, QString> cases[] = {
        {"Page {PAGE} of {NUMPAGES}", "Page 2 of 5"},
        {"{PAGE}/{PAGE}", "2/2"},
        {"{page} {Page} {NUMPAGE} {PAGES}", "{page} {Page} {NUMPAGE} {PAGES}"},
        {"{DATE}  {TIME}", "08-Dec-2026  14:05"},
        {"{{PAGE}}", "{2}"},
        {"", ""},
    };
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(ExpandHeaderTokens(secondOfFive, text), expanded) << text.toStdString();

    const PageTokens morning{1, 1, platform::EncodeDate(2027, 1, 3) + platform::EncodeTime(7, 9, 59)};
    EXPECT_EQ(ExpandHeaderTokens(morning, "{TIME} {DATE}"), "07:09 03-Jan-2027");
}

TEST(HeaderFooter, DefaultsAndTheFooterOnTheOnlyPage)
{
    const DocHeaderFooter header(DocHeaderFooter::Kind::Header);
    const DocHeaderFooter footer(DocHeaderFooter::Kind::Footer);
    EXPECT_EQ(header.Caption(), "Page {PAGE} of {NUMPAGES}");
    EXPECT_EQ(footer.TextFor({1, 1, EighthOfDecember}), "Page 1 of 1 - 08-Dec-2026  14:05");
    EXPECT_EQ(header.Font().name, "Arial");
    EXPECT_EQ(header.Font().size, 12);
    EXPECT_EQ(header.GetAlignment(), Alignment::Left);
    EXPECT_TRUE(header.ShowLine());
    EXPECT_TRUE(header.Visible());
}

TEST(HeaderFooter, LiteralCaptionsKeepTheirBraces)
{
    DocHeaderFooter header(DocHeaderFooter::Kind::Header);
    header.SetLiteralCaption("/data/{PAGE}/run {DATE}.dat");
    EXPECT_EQ(header.TextFor({3, 4, EighthOfDecember}), "/data/{PAGE}/run {DATE}.dat");
    header.SetCaption("/data/{PAGE}");
    EXPECT_EQ(header.TextFor({3, 4, EighthOfDecember}), "/data/3");
}

TEST(HeaderFooter, SettersTellOnlyOfChanges)
{
    DocHeaderFooter footer(DocHeaderFooter::Kind::Footer);
    int changes = 0;
    footer.OnChange = [&] { ++changes; };
    footer.SetCaption(footer.Caption());
    footer.SetAlignment(Alignment::Left);
    footer.SetShowLine(true);
    footer.SetVisible(true);
    EXPECT_EQ(changes, 0);

    footer.SetAlignment(Alignment::Center);
    footer.SetShowLine(false);
    footer.SetVisible(false);
    footer.SetCaption("x");
    footer.SetLiteralCaption("x"); // the same text, read another way
    footer.SetFont(footer.Font()); // fonts and pens always tell
    footer.SetPen(footer.Pen());
    EXPECT_EQ(changes, 7);

    const DocHeaderFooter copy = footer;
    EXPECT_FALSE(copy.OnChange);
    EXPECT_EQ(copy.Caption(), "x");
    EXPECT_TRUE(copy.IsLiteral());
}

TEST(DocCanvas, TextMeasures)
{
    const DocTextSize size = TextSizeFromPixels(22, 96);
    EXPECT_EQ(size.value, 582);
    EXPECT_NEAR(size.millimetres, 5.821, 0.001);
    EXPECT_NEAR(size.centimetres, 0.5821, 0.0001);
    EXPECT_NEAR(size.inches, 0.2292, 0.0001);

    Document document;
    DocCanvas canvas(document);
    canvas.font = {"Arial", 0, 20, gui::clBlack, 0};
    const DocTextSize height = canvas.TextHeight("A");
    EXPECT_GE(height.value, TextSizeFromPixels(20, 96).value);
    EXPECT_LE(height.value, TextSizeFromPixels(26, 96).value);
    EXPECT_EQ(canvas.TextHeight("a much longer text").value, height.value);

    const int one = canvas.TextWidth("A").value;
    EXPECT_GT(one, 0);
    EXPECT_GT(canvas.TextWidth("AAAA").value, 3 * one);
    // Measured as it will read: on page 1 of 1, {NUMPAGES} is one digit.
    EXPECT_EQ(canvas.TextWidth("{NUMPAGES}").value, canvas.TextWidth("1").value);
    EXPECT_GT(canvas.TextWidth("{NUMPAGES}", TextTokens::Literal).value, canvas.TextWidth("1").value);
}

TEST(DocCanvas, DrawingAddsObjectsToTheCurrentPage)
{
    const support::VirtualClock clock;
    Document document;
    DocCanvas canvas(document);
    int changes = 0;
    canvas.OnChange = [&] { ++changes; };
    canvas.brush = {gui::clYellow, BrushStyle::Solid};
    canvas.font.color = gui::clRed;

    canvas.TextOut("first", Units::Millimetres, 15, 20.5);
    const auto* text = dynamic_cast<const DocTextObject*>(canvas.LastObject());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x.Value(), 1500);
    EXPECT_EQ(text->y.Value(), 2050);
    EXPECT_EQ(text->brush.color, gui::clYellow);
    EXPECT_EQ(text->font.color, gui::clRed);
    EXPECT_EQ(text->font.size, 14);

    canvas.brush.color = gui::clWhite; // the object kept its own copy
    EXPECT_EQ(text->brush.color, gui::clYellow);

    document.NewPage();
    QImage image(4, 4, QImage::Format_RGB32);
    canvas.Draw(image, Units::Inches, 1, 1, 2, 3);
    const auto* graphic = dynamic_cast<const DocGraphicObject*>(canvas.LastObject());
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->x2.Value(), 5080);
    EXPECT_EQ(graphic->y2.Value(), 7620);
    EXPECT_EQ(graphic->Kind(), 1);

    EXPECT_EQ(document.Page(1).Objects().size(), 1U);
    EXPECT_EQ(document.Page(2).Objects().size(), 1U);
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace printpreview
