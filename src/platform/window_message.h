// Posting a message to a MessageWindow, from any thread of any of the user's processes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// Never 0, and small enough for the 16 bits that the card library's records have for it.
using WindowId = std::uint32_t;
inline constexpr WindowId MaxWindowId = 0xFFFF;

struct WindowMessage {
    std::int64_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    bool operator==(const WindowMessage&) const = default;
};

inline constexpr int CommandMessage = 0x111;

/// False, and nothing else, when the window has gone.
bool PostMessage(WindowId window, const WindowMessage& message) noexcept;

/// The number, in 0xC000..0xFFFF, that every process gets for that name.
int RegisterWindowMessage(std::string_view name);

std::string WindowMailboxName(WindowId window);

} // namespace platform
