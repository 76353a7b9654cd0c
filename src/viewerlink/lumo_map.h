// The link by which Modrex shows a data set in Lumo while it is still being read from a module. The two programs
// meet through a named map that holds one record, commands posted to a hidden window of the viewer, and a named
// event that the viewer sets whenever its main window is shown. The record's layout is fixed: both ends, and any
// program written against it, read the same bytes.
#pragma once

#include "platform/named_map.h"
#include "platform/window_message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace viewerlink {

inline constexpr std::string_view LumoMapName = "TVXLumo";
inline constexpr std::string_view LumoEventName = "LumoEvent";
/// The viewer main window's message that has it follow its open file again. None of our programs sends it.
inline constexpr std::string_view FileLoadedMessageName = "TVL_FILELOADED";

/// The viewer main window's message that scrolls the line in WParam to the top. Any program may post it.
inline constexpr int SetTopIndexMessage = 0x603;

/// WM_USER + 0x248: WParam is the command, LParam 0.
inline constexpr int LumoCommandMessage = 1608;

enum class LumoCommand : std::int64_t {
    SetActive = 0,
    Quit = 1,
    SetFileCaption = 2,
    OpenTempFile = 3,
    CompleteTempFile = 4,
    TimeCheck = 5,
};

/// Where each field of the record lies. A text is a length byte and 255 bytes, of which the first "length" count.
struct LumoMapLayout {
    static constexpr std::size_t ServerWindow = 0; ///< 4 bytes, little-endian
    static constexpr std::size_t FileCaption = 4;
    static constexpr std::size_t CompletedFile = 260;
    static constexpr std::size_t TempFile = 516;
    static constexpr std::size_t OpenAsText = 772;
    static constexpr std::size_t TimeCheck = 773;
    static constexpr std::size_t ViewerPresent = 774;
    static constexpr std::size_t TextSize = 256;
    static constexpr std::size_t MaxTextLength = 255;
    /// One page, as the map is created; everything from byte 775 on carries nothing.
    static constexpr std::size_t MapSize = 4096;
};

/// The record in the shared map, read and written field by field.
class LumoMap {
public:
    /// Opens the map, or creates it zeroed. Empty when neither can be done.
    static std::optional<LumoMap> OpenOrCreate();

    platform::WindowId ServerWindow() const;
    void SetServerWindow(platform::WindowId window);

    std::string Text(std::size_t field) const;
    /// The text must fit: callers decide whether a longer one is cut or refused.
    void SetText(std::size_t field, std::string_view text);

    std::uint8_t Byte(std::size_t field) const;
    void SetByte(std::size_t field, std::uint8_t value);

private:
    explicit LumoMap(platform::NamedMap map) : map_(std::move(map)) {}

    platform::NamedMap map_;
};

/// The number that TVL_FILELOADED has in every process of the user.
int FileLoadedMessage();

} // namespace viewerlink
