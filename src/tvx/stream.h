// The byte stream in which every message travels: 32-bit integers most significant byte first, booleans as one byte,
// texts as a byte count and the bytes, wide texts as a count of UTF-16 units sent high byte first.
#pragma once

#include "platform/errors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

/// A read wanted more bytes than the stream has left. The value is not taken, and the position stays where it was.
class EMalformedMessage : public platform::Exception {
public:
    EMalformedMessage() : platform::Exception("malformed message") {}
};

class TTvxStream {
public:
    TTvxStream() = default;
    explicit TTvxStream(std::string bytes) : bytes_(std::move(bytes)) {}
    virtual ~TTvxStream() = default;
    TTvxStream(const TTvxStream&) = default;
    TTvxStream& operator=(const TTvxStream&) = default;
    TTvxStream(TTvxStream&&) = default;
    TTvxStream& operator=(TTvxStream&&) = default;

    const std::string& Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = std::min(position, bytes_.size()); }
    std::size_t Left() const { return bytes_.size() - position_; }

    void WriteInt32(std::int32_t value);
    void WriteBoolean(bool value);
    void WriteString(std::string_view text);
    void WriteByte(std::uint8_t byte);
    /// Bytes as they are, at the position.
    void Write(std::string_view bytes);

    std::int32_t ReadInt32();
    /// Any byte but 0 is true.
    bool ReadBoolean();
    /// A count of 0 or less is the empty text.
    std::string ReadString();
    std::u16string ReadWideString();
    /// Up to `count` bytes, fewer at the end.
    std::string Read(std::size_t count);

    /// Every byte of the stream, wherever the position stands, as two hexadecimal digits and a blank.
    virtual std::string Describe() const;

private:
    std::string_view Take(std::size_t count);

    std::string bytes_;
    std::size_t position_ = 0;
};

void RewindStream(TTvxStream& stream);

/// "0A FF " of the bytes 0A FF.
std::string HexDescription(std::string_view bytes);

} // namespace tvx
