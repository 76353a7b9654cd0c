#include "viewerlink/lumo_map.h"

#include "platform/errors.h"

#include <algorithm>
#include <stdexcept>

namespace viewerlink {

std::optional<LumoMap> LumoMap::OpenOrCreate()
{
    try {
        return LumoMap(platform::NamedMap::OpenOrCreate(LumoMapName, LumoMapLayout::MapSize));
    } catch (const platform::Exception&) {
        return std::nullopt;
    }
}

platform::WindowId LumoMap::ServerWindow() const
{
    const std::string bytes = map_.Read(LumoMapLayout::ServerWindow, 4);
    platform::WindowId window = 0;
    for (int i = 3; i >= 0; --i)
        window = window << 8 | static_cast<unsigned char>(bytes[i]);
    return window;
}

void LumoMap::SetServerWindow(platform::WindowId window)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(window >> 8 * i & 0xFF);
    map_.Write(LumoMapLayout::ServerWindow, bytes);
}

std::string LumoMap::Text(std::size_t field) const
{
    const std::string bytes = map_.Read(field, LumoMapLayout::TextSize);
    return bytes.substr(1, static_cast<unsigned char>(bytes[0]));
}

void LumoMap::SetText(std::size_t field, std::string_view text)
{
    if (text.size() > LumoMapLayout::MaxTextLength)
        throw std::length_error("text too long for the viewer link");
    std::string bytes(LumoMapLayout::TextSize, '\0');
    bytes[0] = static_cast<char>(text.size());
    std::ranges::copy(text, bytes.begin() + 1);
    map_.Write(field, bytes);
}

std::uint8_t LumoMap::Byte(std::size_t field) const
{
    return static_cast<std::uint8_t>(map_.Read(field, 1)[0]);
}

void LumoMap::SetByte(std::size_t field, std::uint8_t value)
{
    map_.Write(field, std::string(1, static_cast<char>(value)));
}

int FileLoadedMessage()
{
    static const int number = platform::RegisterWindowMessage(FileLoadedMessageName);
    return number;
}

} // namespace viewerlink
