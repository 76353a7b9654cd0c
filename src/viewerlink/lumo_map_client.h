// Modrex's end of the link: it writes the record and posts the commands to whichever viewer took the link last.
// A post to a viewer that has gone fails without effect, and is not looked at.
#pragma once

#include "viewerlink/lumo_map.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace viewerlink {

class LumoMapClient {
public:
    /// Opens or creates the map; without one every operation does nothing.
    LumoMapClient();

    bool HasMap() const { return map_.has_value(); }

    void SetActive();
    void Quit();
    /// A caption longer than the record holds is cut.
    void SetFileCaption(std::string_view caption);
    /// A file name is refused with platform::Exception when it does not fit, rather than cut to another file's name.
    void OpenTempFile(std::string_view fileName, std::uint8_t asText);
    void CompleteTempFile(std::string_view fileName);
    void TimeCheck(std::uint8_t value);
    /// Nobody writes it, so it is 0 in every map.
    std::uint8_t ViewerPresent() const;

    /// Whether a file name fits the record.
    static bool FitsRecord(std::string_view fileName);

private:
    void Post(LumoCommand command);

    std::optional<LumoMap> map_;
};

} // namespace viewerlink
