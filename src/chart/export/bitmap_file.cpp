#include "chart/export/bitmap_file.h"

#include <cstdint>

namespace chart {

namespace {

// The sixteen colours that every 16-colour display has, in their usual order.
const QList<QRgb>& SixteenColors()
{
    static const QList<QRgb> table{qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                   qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
                                   qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                   qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return table;
}

/// A 16-bit pixel: red and blue have five bits each, green five or six.
struct Masks {
    std::uint32_t red, green, blue;
    int redShift, greenBits;
};
constexpr Masks Masks555{0x7C00, 0x03E0, 0x001F, 10, 5};
constexpr Masks Masks565{0xF800, 0x07E0, 0x001F, 11, 6};

std::uint16_t Packed(QRgb pixel, const Masks& m)
{
    const unsigned r = static_cast<unsigned>(qRed(pixel)) >> 3;
    const unsigned g = static_cast<unsigned>(qGreen(pixel)) >> (8 - m.greenBits);
    const unsigned b = static_cast<unsigned>(qBlue(pixel)) >> 3;
    return static_cast<std::uint16_t>(r << m.redShift | g << 5 | b);
}

// A channel cut to `bits` bits and widened back to eight, its top bits repeated below, so that white stays white.
int Widened(int value, int bits)
{
    const int kept = value >> (8 - bits);
    return (kept << (8 - bits)) | (kept >> (2 * bits - 8));
}

void Put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

QImage ToBitmapDepth(const QImage& image, BitmapDepth depth)
{
    switch (depth) {
    case BitmapDepth::Bits1: return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    case BitmapDepth::Bits4:
        return image.convertToFormat(QImage::Format_Indexed8, SixteenColors(), Qt::ThresholdDither);
    case BitmapDepth::Bits8: return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    case BitmapDepth::Bits15:
    case BitmapDepth::Bits16: {
        const Masks& m = depth == BitmapDepth::Bits15 ? Masks555 : Masks565;
        QImage cut = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < cut.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(cut.scanLine(y));
            for (int x = 0; x < cut.width(); ++x) {
                const QRgb p = line[x];
                line[x] = qRgb(Widened(qRed(p), 5), Widened(qGreen(p), m.greenBits), Widened(qBlue(p), 5));
            }
        }
        return cut;
    }
    case BitmapDepth::Bits24:
    case BitmapDepth::Bits32: break;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

std::string BitmapFileBytes(const QImage& source, BitmapDepth depth)
{
    const QImage image = ToBitmapDepth(source, depth);
    const int bits = depth == BitmapDepth::Bits15 ? 16 : static_cast<int>(depth);
    const bool bitfields = depth == BitmapDepth::Bits15 || depth == BitmapDepth::Bits16;
    const int colors = bits <= 8 ? (1 << bits) : 0;
    const std::uint32_t width = static_cast<std::uint32_t>(image.width());
    const std::uint32_t height = static_cast<std::uint32_t>(image.height());
    const std::uint32_t rowBytes = (width * static_cast<std::uint32_t>(bits) + 31) / 32 * 4;
    const std::uint32_t tableBytes = bitfields ? 12 : 4 * static_cast<std::uint32_t>(colors);
    const std::uint32_t offset = 14 + 40 + tableBytes;
    const std::uint32_t size = offset + rowBytes * height;

    std::string out;
    out.reserve(size);
    out += "BM";
    Put32(out, size);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height); // positive: the last row comes first
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bits));
    Put32(out, bitfields ? 3 : 0);
    Put32(out, rowBytes * height);
    Put32(out, 3780); // 96 dots per inch, as pixels per metre
    Put32(out, 3780);
    Put32(out, static_cast<std::uint32_t>(colors));
    Put32(out, 0);
    const Masks& masks = depth == BitmapDepth::Bits15 ? Masks555 : Masks565;
    if (bitfields) {
        Put32(out, masks.red);
        Put32(out, masks.green);
        Put32(out, masks.blue);
    }
    for (int i = 0; i < colors; ++i) {
        const QRgb c = i < image.colorCount() ? image.color(i) : qRgb(0, 0, 0);
        out += static_cast<char>(qBlue(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qRed(c));
        out += '\0';
    }
    std::string row;
    for (int y = image.height() - 1; y >= 0; --y) {
        row.assign(rowBytes, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const std::size_t at = static_cast<std::size_t>(x);
            switch (bits) {
            case 1:
                if (image.pixelIndex(x, y))
                    row[at / 8] = static_cast<char>(row[at / 8] | (0x80 >> (at % 8)));
                break;
            case 4: row[at / 2] = static_cast<char>(row[at / 2] | image.pixelIndex(x, y) << (at % 2 ? 0 : 4)); break;
            case 8: row[at] = static_cast<char>(image.pixelIndex(x, y)); break;
            case 16: {
                const std::uint16_t v = Packed(image.pixel(x, y), masks);
                row[2 * at] = static_cast<char>(v & 0xFF);
                row[2 * at + 1] = static_cast<char>(v >> 8);
                break;
            }
            default: {
                const QRgb p = image.pixel(x, y);
                const std::size_t step = static_cast<std::size_t>(bits / 8);
                row[step * at] = static_cast<char>(qBlue(p));
                row[step * at + 1] = static_cast<char>(qGreen(p));
                row[step * at + 2] = static_cast<char>(qRed(p));
            }
            }
        }
        out += row;
    }
    return out;
}

} // namespace chart
