#include "tvx/stream.h"

namespace tvx {

namespace {

std::uint32_t BigEndian(std::string_view four)
{
    std::uint32_t value = 0;
    for (const char byte : four)
        value = value << 8 | static_cast<std::uint8_t>(byte);
    return value;
}

} // namespace

void TTvxStream::Write(std::string_view bytes)
{
    const std::size_t end = position_ + bytes.size();
    if (end > bytes_.size())
        bytes_.resize(end);
    bytes_.replace(position_, bytes.size(), bytes);
    position_ = end;
}

void TTvxStream::WriteInt32(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const char four[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                          static_cast<char>(bits)};
    Write(std::string_view(four, 4));
}

void TTvxStream::WriteBoolean(bool value)
{
    WriteByte(value ? 0xFF : 0x00);
}

void TTvxStream::WriteString(std::string_view text)
{
    WriteInt32(static_cast<std::int32_t>(text.size()));
    Write(text);
}

void TTvxStream::WriteByte(std::uint8_t byte)
{
    const char one = static_cast<char>(byte);
    Write(std::string_view(&one, 1));
}

std::string_view TTvxStream::Take(std::size_t count)
{
    if (count > Left())
        throw EMalformedMessage();
    const std::string_view taken = std::string_view(bytes_).substr(position_, count);
    position_ += count;
    return taken;
}

std::int32_t TTvxStream::ReadInt32()
{
    return static_cast<std::int32_t>(BigEndian(Take(4)));
}

bool TTvxStream::ReadBoolean()
{
    return Take(1)[0] != 0;
}

std::string TTvxStream::ReadString()
{
    const std::size_t start = position_;
    const std::int32_t count = ReadInt32();
    if (count <= 0)
        return {};
    if (static_cast<std::size_t>(count) > Left()) {
        position_ = start;
        throw EMalformedMessage();
    }
    return std::string(Take(static_cast<std::size_t>(count)));
}

std::u16string TTvxStream::ReadWideString()
{
    const std::size_t start = position_;
    const std::int32_t count = ReadInt32();
    if (count <= 0)
        return {};
    // The count is checked against what is left before it is doubled, so that no count can overflow.
    if (static_cast<std::size_t>(count) > Left() / 2) {
        position_ = start;
        throw EMalformedMessage();
    }
    const std::string_view units = Take(static_cast<std::size_t>(count) * 2);
    std::u16string text(static_cast<std::size_t>(count), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(units[2 * i]) << 8 |
                                        static_cast<std::uint8_t>(units[2 * i + 1]));
    return text;
}

std::string TTvxStream::Read(std::size_t count)
{
    return std::string(Take(std::min(count, Left())));
}

std::string TTvxStream::Describe() const
{
    return HexDescription(bytes_);
}

void RewindStream(TTvxStream& stream)
{
    stream.SetPosition(0);
}

std::string HexDescription(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto value = static_cast<std::uint8_t>(byte);
        text += Digits[value >> 4];
        text += Digits[value & 0x0F];
        text += ' ';
    }
    return text;
}

} // namespace tvx
