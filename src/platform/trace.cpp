#include "platform/trace.h"

#include "platform/mailbox.h"

namespace platform {

std::string DebugMailboxName(std::string_view channel)
{
    return std::string("debug-").append(channel);
}

bool HasDebugListener(std::string_view channel)
{
    return MailboxExists(DebugMailboxName(channel));
}

void SendDebugText(std::string_view channel, std::string_view text)
{
    // No patience: a slow listener loses lines rather than upsetting a protocol's timing.
    if (HasDebugListener(channel))
        SendToMailbox(DebugMailboxName(channel), text.empty() ? "(nil)" : text, Milliseconds(0));
}

} // namespace platform
