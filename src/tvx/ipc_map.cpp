#include "tvx/ipc_map.h"

#include "platform/errors.h"

namespace tvx {

namespace {

constexpr std::size_t WorkingDirectoryAt = 0;
constexpr std::size_t HostAt = 256;
constexpr std::size_t ServerPortAt = 512;
constexpr std::size_t IpcPortAt = 516;
constexpr std::size_t ExtraTextAt = 520;
constexpr std::size_t ShortStringSize = 256;

} // namespace

TTvxIPCMap::TTvxIPCMap(bool createIfMissing)
{
    try {
        if (createIfMissing)
            map_ = platform::NamedMap::OpenOrCreate(ServerMapName, ServerMapSize);
        else
            map_ = platform::NamedMap::Open(ServerMapName);
    } catch (const platform::EFileError&) {
        map_.reset();
    }
    if (map_ && map_->Size() < ServerMapSize)
        map_.reset();
}

std::string TTvxIPCMap::ShortString(std::size_t offset) const
{
    if (!map_)
        return {};
    const std::string bytes = map_->Read(offset, ShortStringSize);
    const auto length = static_cast<std::uint8_t>(bytes[0]);
    return bytes.substr(1, length);
}

std::int32_t TTvxIPCMap::Int32At(std::size_t offset) const
{
    if (!map_)
        return 0;
    const std::string bytes = map_->Read(offset, 4);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
}

std::string TTvxIPCMap::WorkingDirectory() const
{
    return ShortString(WorkingDirectoryAt);
}

std::string TTvxIPCMap::Host() const
{
    return ShortString(HostAt);
}

std::int32_t TTvxIPCMap::ServerPort() const
{
    return Int32At(ServerPortAt);
}

std::int32_t TTvxIPCMap::IpcPort() const
{
    return Int32At(IpcPortAt);
}

std::string TTvxIPCMap::ExtraText() const
{
    return ShortString(ExtraTextAt);
}

} // namespace tvx
