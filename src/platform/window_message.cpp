#include "platform/window_message.h"

#include "platform/mailbox.h"
#include "platform/text.h"

namespace platform {

bool PostMessage(WindowId window, const WindowMessage& message) noexcept
{
    // The kernel queues few datagrams. A busy window gets time to catch up, but one that hangs can't hang its sender.
    constexpr Milliseconds Patience{1000};
    return SendToMailbox(WindowMailboxName(window), {reinterpret_cast<const char*>(&message), sizeof message},
                         Patience);
}

int RegisterWindowMessage(std::string_view name)
{
    // A hash (FNV-1a) needs no shared table for two processes to agree.
    std::uint32_t hash = 2'166'136'261;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(UpperCase(c))) * 16'777'619;
    return static_cast<int>(0xC000 + hash % 0x4000);
}

std::string WindowMailboxName(WindowId window)
{
    return "window-" + std::to_string(window);
}

} // namespace platform
