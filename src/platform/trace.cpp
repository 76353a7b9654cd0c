#include "platform/trace.h"

#include "platform/mailbox.h"
#include "platform/mailbox_watch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace platform {

std::string DebugMailboxName(std::string_view channel)
{
    return std::string("debug-").append(channel);
}

namespace {

/// Whether the channel "trace" is heard, with the change count it was found at, shifted: asked often, once a byte of
/// some protocols, and answered with two loads while nothing changes.
std::atomic<std::uint64_t> traceHeard{0};

bool Listened(std::string_view channel)
{
    // The name is put together on the stack.
    constexpr std::string_view Prefix = "debug-";
    std::array<char, 64> name; // NOLINT(cppcoreguidelines-pro-type-member-init): filled before it is read
    if (channel.size() > name.size() - Prefix.size())
        return MailboxExists(DebugMailboxName(channel));
    std::copy(Prefix.begin(), Prefix.end(), name.begin());
    std::copy(channel.begin(), channel.end(), name.begin() + Prefix.size());
    return MailboxExists(std::string_view(name.data(), Prefix.size() + channel.size()));
}

} // namespace

bool HasDebugListener(std::string_view channel)
{
    if (channel != TraceChannel)
        return Listened(channel);
    const std::uint64_t count = MailboxChangeCount();
    const std::uint64_t known = traceHeard.load(std::memory_order_acquire);
    if (count != 0 && known >> 1 == count)
        return (known & 1) != 0;
    const bool heard = Listened(channel);
    // The count from before the question: a change during it leaves the answer unused.
    if (count != 0)
        traceHeard.store(count << 1 | (heard ? 1 : 0), std::memory_order_release);
    return heard;
}

void SendDebugText(std::string_view channel, std::string_view text)
{
    // No patience: a slow listener loses lines rather than upsetting a protocol's timing.
    if (HasDebugListener(channel))
        SendToMailbox(DebugMailboxName(channel), text.empty() ? "(nil)" : text, Milliseconds(0));
}

} // namespace platform
