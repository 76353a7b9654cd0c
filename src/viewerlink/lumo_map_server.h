// The viewer's end of the link: a hidden window whose number it publishes in the map, and which turns the commands
// posted to it into calls of the handlers that the main window sets. It does all its work on the main thread.
#pragma once

#include "platform/message_window.h"
#include "viewerlink/lumo_map.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace viewerlink {

class LumoMapServer {
public:
    /// Opens or creates the map and takes the link over: commands reach the newest viewer only.
    LumoMapServer();

    /// False when there is no map: then only SetActive and Quit can arrive, and only from within this process.
    bool HasMap() const { return map_.has_value(); }
    platform::WindowId Window() const { return window_.Id(); }

    std::function<void()> OnSetActive;
    std::function<void()> OnQuit;
    std::function<void(const std::string& caption)> OnSetFileCaption;
    std::function<void(const std::string& fileName, std::uint8_t asText)> OnOpenTempFile;
    std::function<void(const std::string& fileName)> OnCompleteTempFile;
    std::function<void(std::uint8_t value)> OnTimeCheck;
    /// TVL_FILELOADED, which any program may post to this window.
    std::function<void()> OnFileLoaded;
    /// SetTopIndexMessage, which any program may post to this window: the line to show at the top.
    std::function<void(std::int64_t line)> OnSetTopIndex;

private:
    void Handle(const platform::WindowMessage& message);

    std::optional<LumoMap> map_;
    platform::MessageWindow window_;
};

} // namespace viewerlink
