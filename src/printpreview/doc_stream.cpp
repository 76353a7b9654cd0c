#include "printpreview/doc_stream.h"

#include "platform/qt_text.h"

#include <QBuffer>

namespace printpreview {

namespace {

QByteArray BytesOf(std::string_view bytes)
{
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

} // namespace

std::string_view StreamReader::Take(std::size_t count)
{
    if (count > data_.size() - position_)
        throw EReadError();
    const std::string_view result = data_.substr(position_, count);
    position_ += count;
    return result;
}

void WriteInteger(std::string& stream, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        stream.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

std::int32_t ReadInteger(StreamReader& stream)
{
    const std::string_view bytes = stream.Take(4);
    std::uint32_t bits = 0;
    for (int index = 3; index >= 0; --index)
        bits = bits << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(index)]);
    return static_cast<std::int32_t>(bits);
}

void WriteByte(std::string& stream, std::uint8_t value)
{
    stream.push_back(static_cast<char>(value));
}

std::uint8_t ReadByte(StreamReader& stream)
{
    return static_cast<std::uint8_t>(stream.Take(1)[0]);
}

void WriteString(std::string& stream, const QString& text)
{
    const std::string bytes = platform::ToAnsi(text);
    WriteInteger(stream, static_cast<std::int32_t>(bytes.size()));
    stream += bytes;
}

QString ReadString(StreamReader& stream)
{
    const std::int32_t length = ReadInteger(stream);
    if (length <= 0)
        return {};
    return platform::FromAnsi(stream.Take(static_cast<std::size_t>(length)));
}

void WriteBrush(std::string& stream, const DocBrush& brush)
{
    WriteInteger(stream, brush.color);
    WriteByte(stream, static_cast<std::uint8_t>(brush.style));
}

DocBrush ReadBrush(StreamReader& stream)
{
    DocBrush brush;
    brush.color = ReadInteger(stream);
    brush.style = static_cast<BrushStyle>(ReadByte(stream));
    return brush;
}

void WriteFont(std::string& stream, const DocFont& font)
{
    WriteString(stream, font.name);
    WriteInteger(stream, font.Size());
    WriteInteger(stream, font.color);
    WriteByte(stream, font.style & (Bold | Italic | Underline | StrikeOut));
}

DocFont ReadFont(StreamReader& stream)
{
    DocFont font;
    font.name = ReadString(stream);
    font.size = ReadInteger(stream);
    font.color = ReadInteger(stream);
    font.style = ReadByte(stream) & (Bold | Italic | Underline | StrikeOut);
    return font;
}

void WriteGraphic(std::string& stream, const QPicture& picture)
{
    WriteInteger(stream, static_cast<std::int32_t>(picture.size()));
    stream.append(picture.data(), picture.size());
}

QPicture ReadMetafile(StreamReader& stream)
{
    const std::int32_t length = ReadInteger(stream);
    QPicture picture;
    if (length > 0) {
        const std::string_view bytes = stream.Take(static_cast<std::size_t>(length));
        picture.setData(bytes.data(), static_cast<uint>(bytes.size()));
    }
    return picture;
}

void WriteBitmap(std::string& stream, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    stream.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QImage ReadBitmap(StreamReader& stream)
{
    // The file header: "BM", the file's length, two reserved words and the offset of the pixels.
    const std::string_view header = stream.Take(14);
    if (header.substr(0, 2) != "BM")
        throw platform::Exception("Bitmap image is not valid");
    StreamReader lengthField(header.substr(2, 4));
    const std::int32_t length = ReadInteger(lengthField);
    if (length < 14)
        throw platform::Exception("Bitmap image is not valid");
    QByteArray bytes = BytesOf(header);
    bytes += BytesOf(stream.Take(static_cast<std::size_t>(length) - 14));
    QImage image;
    if (!image.loadFromData(bytes, "BMP"))
        throw platform::Exception("Bitmap image is not valid");
    return image;
}

} // namespace printpreview
