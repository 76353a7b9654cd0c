#include "engine/final_storage.h"

#include "platform/errors.h"
#include "platform/numbers.h"

namespace engine {

namespace {

unsigned char Byte(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

} // namespace

WordClass FSFByteClass(unsigned char first)
{
    if (first == 0x7E || first == 0xFE || first == 0xFF)
        return WordClass::SpecialOld;
    if (first == 0x7F)
        return WordClass::SpecialFile;
    if (first == 0x7C)
        return WordClass::SpecialError;
    if (first == 0xFC || first == 0xFD)
        return WordClass::ArrayId;
    if ((first & 0xFC) == 0x3C)
        return WordClass::SecondOfFour;
    if ((first & 0x3C) == 0x1C)
        return WordClass::FirstOfFour;
    return WordClass::TwoByte;
}

int FSFArrayID(unsigned char b0, unsigned char b1)
{
    if (b0 != 0xFC && b0 != 0xFD && b0 != 0xFE)
        return -1;
    return (b0 & 1) * 256 + b1;
}

double DecodeFSF2(unsigned char b0, unsigned char b1)
{
    const int mantissa = (b0 & 0x1F) * 256 + b1;
    double divisor = 1;
    if (b0 & 0x40)
        divisor *= 100;
    if (b0 & 0x20)
        divisor *= 10;
    const double value = mantissa / divisor;
    return (b0 & 0x80) ? -value : value;
}

double DecodeFSF4(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3)
{
    static constexpr double Powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    const int mantissa = (b2 & 3) * 65536 + b1 * 256 + b3;
    const int exponent = ((b0 >> 7) & 1) + 2 * (b0 & 1) + 4 * ((b0 >> 1) & 1);
    const double value = mantissa / Powers[exponent];
    return (b0 & 0x40) ? -value : value;
}

double DecodeFSFValue(std::string_view bytes)
{
    if (bytes.empty())
        throw platform::Exception("Can't decode wrong FSF data");
    const auto size = bytes.size();
    switch (FSFByteClass(Byte(bytes, 0))) {
    case WordClass::ArrayId:
        if (size != 2)
            throw platform::Exception("Decoding FSF array ID with non 2 size");
        return FSFArrayID(Byte(bytes, 0), Byte(bytes, 1));
    case WordClass::FirstOfFour:
        if (size != 4)
            throw platform::Exception("Decoding FSF array ID with non 4 size");
        return DecodeFSF4(Byte(bytes, 0), Byte(bytes, 1), Byte(bytes, 2), Byte(bytes, 3));
    case WordClass::SecondOfFour: throw platform::Exception("Can't decode wrong FSF data");
    case WordClass::TwoByte:
        if (size != 2)
            throw platform::Exception("Decoding FSF array ID with non 2 size");
        return DecodeFSF2(Byte(bytes, 0), Byte(bytes, 1));
    case WordClass::SpecialFile:
    case WordClass::SpecialError:
    case WordClass::SpecialOld: return -1.0;
    }
    return -1.0;
}

FieldText FormatFSFField(std::string_view bytes)
{
    std::string text = "#Err";
    if (!bytes.empty()) {
        const auto size = bytes.size();
        switch (FSFByteClass(Byte(bytes, 0))) {
        case WordClass::ArrayId:
            if (size == 2)
                text = std::to_string(FSFArrayID(Byte(bytes, 0), Byte(bytes, 1)));
            break;
        case WordClass::FirstOfFour:
            if (size == 4)
                text = platform::FloatToStr(DecodeFSF4(Byte(bytes, 0), Byte(bytes, 1), Byte(bytes, 2), Byte(bytes, 3)));
            break;
        case WordClass::TwoByte:
            if (size == 2)
                text = platform::FloatToStr(DecodeFSF2(Byte(bytes, 0), Byte(bytes, 1)));
            break;
        case WordClass::SpecialFile: text = "#File"; break;
        case WordClass::SpecialOld: text = "#Old"; break;
        case WordClass::SecondOfFour:
        case WordClass::SpecialError: break;
        }
    }
    if (text.size() >= 10)
        return {"**********", 0};
    const int pad = 10 - static_cast<int>(text.size());
    return {std::string(pad, ' ') + text, pad};
}

} // namespace engine
