// The running signature and byte sum that protect blocks, programs and status lines on the wire.
#pragma once

#include <cstdint>
#include <string_view>

namespace modules {

class Checksum {
public:
    static constexpr std::uint16_t Start = 0xAAAA;

    /// A new one is reset.
    Checksum() = default;

    void Add(std::uint8_t byte)
    {
        const unsigned low = signature & 0xFF;
        const unsigned high = signature >> 8;
        const unsigned rotated = ((low << 1) | (low >> 7)) & 0xFF;
        sum = static_cast<std::uint16_t>((sum + byte) % 8192);
        ++count;
        signature = static_cast<std::uint16_t>(low << 8 | ((rotated + high + byte) & 0xFF));
    }
    void AddBuffer(const char* data, std::int64_t length)
    {
        for (std::int64_t index = 0; index < length; ++index)
            Add(static_cast<std::uint8_t>(data[index]));
    }
    void AddString(std::string_view text) { AddBuffer(text.data(), static_cast<std::int64_t>(text.size())); }
    void Reset() { *this = Checksum(); }

    /// The check of a signature that follows its data, high byte first, when both of its bytes have been added too:
    /// true when they are the signature of what came before them. Resets, either way.
    bool CheckPastTheEnd(std::uint8_t high, std::uint8_t low);

    std::uint16_t signature = Start;
    std::uint16_t sum = 0; ///< 13 bits.
    std::int32_t count = 0;
};

} // namespace modules
