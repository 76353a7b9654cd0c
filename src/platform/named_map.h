// A block of bytes that the user's processes share by name. It is a file in the RuntimeFolder, read and written rather
// than mapped, since another process may shorten it. It lasts until the user logs out.
#pragma once

#include "platform/files.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class NamedMap {
public:
    static std::optional<NamedMap> Open(std::string_view name);
    /// A new map is `size` zero bytes; one that exists keeps its size and contents.
    static NamedMap OpenOrCreate(std::string_view name, std::size_t size);

    std::size_t Size() const { return static_cast<std::size_t>(file_.Size()); }

    /// Always `count` bytes: zeros stand for what lies beyond the end.
    std::string Read(std::size_t offset, std::size_t count) const;
    void Write(std::size_t offset, std::string_view bytes);

private:
    explicit NamedMap(File file) : file_(std::move(file)) {}

    File file_;
};

} // namespace platform
