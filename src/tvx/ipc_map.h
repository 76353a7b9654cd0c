// The server's map: a shared block in which the data-collection server leaves its working folder, its host and ports
// for the programs that its toolbar starts.
#pragma once

#include "platform/named_map.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx {

inline constexpr std::string_view ServerMapName = "Corvane_3.2";
/// Three texts of a length byte and 255 characters, and two Int32, little-endian.
inline constexpr std::size_t ServerMapSize = 776;

class TTvxIPCMap {
public:
    /// A map shorter than the layout counts as none; one that is made here has the whole layout, in zeros.
    explicit TTvxIPCMap(bool createIfMissing);

    bool Opened() const { return map_.has_value(); }

    /// Each is empty, or 0, when no map is open.
    std::string WorkingDirectory() const;
    std::string Host() const;
    std::int32_t ServerPort() const;
    std::int32_t IpcPort() const;
    std::string ExtraText() const;

private:
    std::string ShortString(std::size_t offset) const;
    std::int32_t Int32At(std::size_t offset) const;

    std::optional<platform::NamedMap> map_;
};

} // namespace tvx
