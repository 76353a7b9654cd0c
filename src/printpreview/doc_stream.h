// The binary layouts in which page objects write their parts. Integers are 32-bit little-endian; texts are a length
// and their bytes (Windows-1252), with no terminator.
#pragma once

#include "printpreview/doc_types.h"

#include <QImage>
#include <QPicture>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace printpreview {

/// Raised when a stream ends before what is read from it.
class EReadError : public platform::Exception {
public:
    EReadError() : Exception("Stream read error") {}
};

class StreamReader {
public:
    explicit StreamReader(std::string_view data) : data_(data) {}

    /// Raises EReadError when fewer are left.
    std::string_view Take(std::size_t count);
    std::size_t Position() const { return position_; }
    bool AtEnd() const { return position_ == data_.size(); }

private:
    std::string_view data_;
    std::size_t position_ = 0;
};

void WriteInteger(std::string& stream, std::int32_t value);
std::int32_t ReadInteger(StreamReader& stream);
void WriteByte(std::string& stream, std::uint8_t value);
std::uint8_t ReadByte(StreamReader& stream);

/// A length of 0 writes nothing more; a length of 0 or less reads as the empty text.
void WriteString(std::string& stream, const QString& text);
QString ReadString(StreamReader& stream);

/// Colour, then the style as a byte.
void WriteBrush(std::string& stream, const DocBrush& brush);
DocBrush ReadBrush(StreamReader& stream);

/// Name, size in points, colour, then the style bits as a byte.
void WriteFont(std::string& stream, const DocFont& font);
DocFont ReadFont(StreamReader& stream);

/// A picture's own form (a metafile here is a QPicture), after its length.
void WriteGraphic(std::string& stream, const QPicture& picture);
QPicture ReadMetafile(StreamReader& stream);

/// A bitmap as a BMP file, which knows its own length.
void WriteBitmap(std::string& stream, const QImage& image);
QImage ReadBitmap(StreamReader& stream);

} // namespace printpreview
