// BMP files at every depth that the bitmap options name. Qt's own writer gives 1, 8 and 24 bits per pixel only.
#pragma once

#include <QImage>

#include <string>

namespace chart {

/// The pixel format of each colour choice, as bits per pixel: 15 is 16 bits of 5-5-5.
enum class BitmapDepth { Bits1 = 1, Bits4 = 4, Bits8 = 8, Bits15 = 15, Bits16 = 16, Bits24 = 24, Bits32 = 32 };

/// `image` with the colours that a file of `depth` can hold: a colour table of 2, 16 or 256 entries, or each channel
/// cut to the bits that the file keeps. Writing the result loses nothing more.
QImage ToBitmapDepth(const QImage& image, BitmapDepth depth);

/// The bytes of a bottom-up BMP file of `image` at `depth`: 1, 4 and 8 bits with a colour table, 15 and 16 bits as
/// BI_BITFIELDS with their 5-5-5 and 5-6-5 masks, 24 and 32 bits as blue, green, red (and a zero byte).
std::string BitmapFileBytes(const QImage& image, BitmapDepth depth);

} // namespace chart
