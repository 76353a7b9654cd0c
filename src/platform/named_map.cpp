#include "platform/named_map.h"

#include "platform/errors.h"
#include "platform/paths.h"

namespace platform {

std::optional<NamedMap> NamedMap::Open(std::string_view name)
{
    try {
        return NamedMap(File(RuntimeFolder().append(name), File::Mode::Update));
    } catch (const EFileError&) {
        return std::nullopt;
    }
}

NamedMap NamedMap::OpenOrCreate(std::string_view name, std::size_t size)
{
    File file(RuntimeFolder().append(name), File::Mode::OpenOrCreate);
    if (file.Size() == 0)
        file.Truncate(static_cast<std::int64_t>(size));
    return NamedMap(std::move(file));
}

std::string NamedMap::Read(std::size_t offset, std::size_t count) const
{
    std::string bytes(count, '\0');
    file_.ReadAt(static_cast<std::int64_t>(offset), bytes.data(), count);
    return bytes;
}

void NamedMap::Write(std::size_t offset, std::string_view bytes)
{
    file_.WriteAt(static_cast<std::int64_t>(offset), bytes);
}

} // namespace platform
