// Fields of the packed little-endian records of Card Services, read and written one by one, so that neither the
// host's byte order nor its alignment matters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cardsvc {

inline std::uint8_t GetByte(const void* record, std::size_t offset)
{
    return static_cast<const std::uint8_t*>(record)[offset];
}

inline std::uint16_t GetWord(const void* record, std::size_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*>(record) + offset;
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t GetDword(const void* record, std::size_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*>(record) + offset;
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline void PutByte(void* record, std::size_t offset, std::uint8_t value)
{
    static_cast<std::uint8_t*>(record)[offset] = value;
}

inline void PutWord(void* record, std::size_t offset, std::uint16_t value)
{
    auto* bytes = static_cast<std::uint8_t*>(record) + offset;
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutDword(void* record, std::size_t offset, std::uint32_t value)
{
    auto* bytes = static_cast<std::uint8_t*>(record) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace cardsvc
