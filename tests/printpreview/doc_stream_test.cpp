#include "printpreview/doc_objects.h"
#include "printpreview/doc_stream.h"
#include "support/checks.h"

#include <QPainter>
#include <gmock/gmock.h>

namespace printpreview {
namespace {

TEST(DocStream, IntegersAndStringsHaveTheirLayout)
{
    std::string stream;
    WriteInteger(stream, -2);
    const QString text = QString("Ab") + QChar(0xE9); // one byte in Windows-1252
    WriteString(stream, text);
    WriteString(stream, "");
    EXPECT_EQ(support::ToHex(stream), "FE FF FF FF 03 00 00 00 41 62 E9 00 00 00 00");

    StreamReader reader(stream);
    EXPECT_EQ(ReadInteger(reader), -2);
    EXPECT_EQ(ReadString(reader), text);
    EXPECT_EQ(ReadString(reader), "");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(DocStream, NegativeLengthReadsAsEmptyText)
{
    std::string stream;
    WriteInteger(stream, -5);
    StreamReader reader(stream);
    EXPECT_EQ(ReadString(reader), "");
}

TEST(DocStream, ShortStreamsFailWithTheReadError)
{
    const std::string cases[] = {support::FromHex("01 02 03"), support::FromHex("05 00 00 00 41 42"), {}};
    for (const std::string& stream : cases) {
        StreamReader reader(stream);
        EXPECT_EQ(support::ErrorOf<EReadError>([&] { ReadString(reader); }), "Stream read error")
            << support::ToHex(stream);
    }
}

TEST(DocStream, BrushAndFontRoundTrip)
{
    const DocBrush brush{gui::Rgb(1, 2, 3), BrushStyle::DiagonalCross};
    std::string stream;
    WriteBrush(stream, brush);
    EXPECT_EQ(support::ToHex(stream), "01 02 03 00 07");

    for (const std::uint8_t style : {0, 1, 2, 4, 8, 15}) {
        const DocFont font{"Courier New", 11, 0, gui::clRed, style};
        std::string fontStream;
        WriteFont(fontStream, font);
        StreamReader reader(fontStream);
        EXPECT_EQ(ReadFont(reader), font) << int{style};
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(DocStream, AFontGivenInPixelsIsWrittenInPoints)
{
    const DocFont font{"Arial", 0, 16, gui::clBlack, 0}; // 16 pixels at 96 per inch are 12 points
    std::string stream;
    WriteFont(stream, font);
    StreamReader reader(stream);
    EXPECT_EQ(ReadFont(reader).size, 12);
}

TEST(DocObjects, TextObjectRoundTrips)
{
    DocTextObject text;
    text.x.SetValue(1500);
    text.y.SetValue(-20);
    text.brush = {gui::clYellow, BrushStyle::Clear};
    text.font = {"Arial", 9, 0, gui::clBlue, Bold | Underline};
    text.text = "Page {PAGE}";
    std::string stream;
    text.SaveToStream(stream);
    EXPECT_EQ(support::ToHex(stream.substr(0, 12)), "01 00 00 00 DC 05 00 00 EC FF FF FF");

    StreamReader reader(stream);
    EXPECT_EQ(ReadInteger(reader), DocTextObject::TypeCode); // the caller takes the type code
    DocTextObject loaded;
    loaded.LoadFromStream(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(loaded.x.Value(), 1500);
    EXPECT_EQ(loaded.y.Value(), -20);
    EXPECT_EQ(loaded.brush, text.brush);
    EXPECT_EQ(loaded.font, text.font);
    EXPECT_EQ(loaded.text, "Page {PAGE}");
}

TEST(DocObjects, GraphicObjectsRoundTripBothKinds)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(2, 1, qRgb(0, 0, 255));
    QPicture vector;
    {
        QPainter painter(&vector);
        painter.drawLine(0, 0, 40, 30);
    }

    for (const bool bitmap : {true, false}) {
        DocGraphicObject graphic;
        graphic.x.SetValue(100);
        graphic.y.SetValue(200);
        graphic.x2.SetValue(50); // mirrored
        graphic.y2.SetValue(400);
        if (bitmap)
            graphic.picture = image;
        else
            graphic.picture = vector;
        std::string stream;
        graphic.SaveToStream(stream);
        EXPECT_EQ(static_cast<std::uint8_t>(stream[20]), bitmap ? 1 : 0);
        stream += "tail";

        StreamReader reader(stream);
        const auto loaded = ReadObject(reader);
        EXPECT_EQ(reader.Take(4), "tail") << "the object reads exactly its own bytes";
        const auto& copy = dynamic_cast<const DocGraphicObject&>(*loaded);
        EXPECT_EQ(copy.x.Value(), 100);
        EXPECT_EQ(copy.y.Value(), 200);
        EXPECT_EQ(copy.x2.Value(), 50);
        EXPECT_EQ(copy.y2.Value(), 400);
        if (bitmap) {
            const QImage& back = std::get<QImage>(copy.picture);
            EXPECT_EQ(back.size(), image.size());
            EXPECT_EQ(back.pixel(2, 1), qRgb(0, 0, 255));
            EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
        } else {
            EXPECT_EQ(std::get<QPicture>(copy.picture).boundingRect(), vector.boundingRect());
        }
    }
}

TEST(DocObjects, UnknownTypeCodeIsRefused)
{
    std::string stream;
    WriteInteger(stream, 4);
    StreamReader reader(stream);
    EXPECT_EQ(support::ErrorOf([&] { ReadObject(reader); }), "Unknown page object type 4");
}

} // namespace
} // namespace printpreview
