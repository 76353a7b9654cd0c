// Final-storage words: the 2-byte words in which a logger stores its records. A record starts with an array-ID word
// and goes on with 2-byte values and 4-byte values (two words), with a few codes for special conditions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// What a word is, told by its first byte.
enum class WordClass : std::uint8_t {
    ArrayId = 0,      ///< 0xFC, 0xFD
    FirstOfFour = 1,  ///< b0 and 0x3C = 0x1C
    SecondOfFour = 2, ///< 0x3C..0x3F
    TwoByte = 3,
    SpecialFile = 4,  ///< 0x7F
    SpecialError = 5, ///< 0x7C
    SpecialOld = 6,   ///< 0x7E, 0xFE, 0xFF
};

inline constexpr unsigned char ArrayIdMarkerLow = 0xFC;
inline constexpr unsigned char ArrayIdMarkerHigh = 0xFD;

WordClass FSFByteClass(unsigned char first);
/// 0..511 for a first byte of 0xFC, 0xFD or 0xFE, else -1.
int FSFArrayID(unsigned char b0, unsigned char b1);
double DecodeFSF2(unsigned char b0, unsigned char b1);
double DecodeFSF4(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3);
/// The value of a field of 2 or 4 bytes; special words are -1. Raises platform::Exception for a field whose size
/// does not fit its class.
double DecodeFSFValue(std::string_view bytes);

struct FieldText {
    std::string text; ///< Exactly 10 characters.
    int pad = 0;      ///< Leading blanks.
};
/// The 10-character column in which a field is shown. Never fails.
FieldText FormatFSFField(std::string_view bytes);

} // namespace engine
