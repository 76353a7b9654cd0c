#include "printpreview/doc_objects.h"

#include "printpreview/painter_state.h"

#include <QFontMetrics>
#include <QPainter>

namespace printpreview {

namespace {

int ToPixels(const DocValue& value, int pixelsPerInch)
{
    return RoundChecked(value.AsInch() * pixelsPerInch);
}

} // namespace

QString DocTextObject::TextFor(const PageTokens& pageTokens) const
{
    return tokens == TextTokens::Literal ? text : ExpandHeaderTokens(pageTokens, text);
}

void DocTextObject::SaveToStream(std::string& stream) const
{
    WriteInteger(stream, TypeCode);
    WriteInteger(stream, x.Value());
    WriteInteger(stream, y.Value());
    WriteBrush(stream, brush);
    WriteFont(stream, font);
    WriteString(stream, text);
}

void DocTextObject::LoadFromStream(StreamReader& stream)
{
    x.SetValue(ReadInteger(stream));
    y.SetValue(ReadInteger(stream));
    brush = ReadBrush(stream);
    font = ReadFont(stream);
    text = ReadString(stream);
}

void DocTextObject::Draw(DrawContext& context) const
{
    QPainter& painter = context.painter;
    const FontInUse& inUse = context.UseFont(font);
    const QString shown = TextFor(context.tokens);
    const QPoint topLeft(context.origin.x() + ToPixels(x, context.pixelsPerInchX),
                         context.origin.y() + ToPixels(y, context.pixelsPerInchY));
    if (brush.style != BrushStyle::Clear)
        painter.fillRect(QRect(topLeft, QSize(painter.fontMetrics().horizontalAdvance(shown), inUse.height)),
                         gui::ToQColor(brush.color));
    painter.setPen(FontColor(font));
    painter.drawText(QPoint(topLeft.x(), topLeft.y() + inUse.ascent), shown);
}

std::uint8_t DocGraphicObject::Kind() const
{
    return std::holds_alternative<QImage>(picture) ? 1 : 0;
}

void DocGraphicObject::SaveToStream(std::string& stream) const
{
    WriteInteger(stream, TypeCode);
    WriteInteger(stream, x.Value());
    WriteInteger(stream, y.Value());
    WriteInteger(stream, x2.Value());
    WriteInteger(stream, y2.Value());
    WriteByte(stream, Kind());
    if (const auto* image = std::get_if<QImage>(&picture))
        WriteBitmap(stream, *image);
    else if (const auto* vector = std::get_if<QPicture>(&picture))
        WriteGraphic(stream, *vector);
    else
        WriteGraphic(stream, QPicture());
}

void DocGraphicObject::LoadFromStream(StreamReader& stream)
{
    x.SetValue(ReadInteger(stream));
    y.SetValue(ReadInteger(stream));
    x2.SetValue(ReadInteger(stream));
    y2.SetValue(ReadInteger(stream));
    if (ReadByte(stream) == 1)
        picture = ReadBitmap(stream);
    else
        picture = ReadMetafile(stream);
}

void DocGraphicObject::Draw(DrawContext& context) const
{
    const int left = context.origin.x() + ToPixels(x, context.pixelsPerInchX);
    const int top = context.origin.y() + ToPixels(y, context.pixelsPerInchY);
    const int right = context.origin.x() + ToPixels(x2, context.pixelsPerInchX);
    const int bottom = context.origin.y() + ToPixels(y2, context.pixelsPerInchY);

    QPainter& painter = context.painter;
    QRectF source;
    if (const auto* image = std::get_if<QImage>(&picture))
        // A bitmap made at a scale of 2 draws at half its pixels: its size is the one it draws at.
        source = QRectF(QPointF(0, 0), image->deviceIndependentSize());
    else if (const auto* vector = std::get_if<QPicture>(&picture))
        source = QRectF(vector->boundingRect());
    if (source.isEmpty())
        return;

    // Mapping the source onto the target by a transformation stretches it, and mirrors it where the target's edges
    // are reversed.
    const SavedPainterState saved(painter);
    painter.translate(left, top);
    painter.scale((right - left) / source.width(), (bottom - top) / source.height());
    painter.translate(-source.left(), -source.top());
    if (const auto* image = std::get_if<QImage>(&picture)) {
        painter.drawImage(QPointF(0, 0), *image);
    } else {
        // A picture plays itself larger on a device of more pixels per inch than it was made on; the rectangle
        // alone decides its size here.
        const QPicture& vector = std::get<QPicture>(picture);
        const QPaintDevice* device = painter.device();
        painter.scale(static_cast<double>(vector.logicalDpiX()) / device->logicalDpiX(),
                      static_cast<double>(vector.logicalDpiY()) / device->logicalDpiY());
        painter.drawPicture(QPointF(0, 0), vector);
    }
}

std::unique_ptr<DocObject> ReadObject(StreamReader& stream)
{
    std::unique_ptr<DocObject> object;
    switch (const std::int32_t code = ReadInteger(stream)) {
    case DocTextObject::TypeCode: object = std::make_unique<DocTextObject>(); break;
    case DocGraphicObject::TypeCode: object = std::make_unique<DocGraphicObject>(); break;
    default: throw platform::Exception("Unknown page object type " + std::to_string(code));
    }
    object->LoadFromStream(stream);
    return object;
}

} // namespace printpreview
