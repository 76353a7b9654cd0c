// The debug mailslot: texts for a developer who listens on a channel, one datagram each. Without a listener they cost
// next to nothing. All of it may be called from any thread, and none of it raises.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view TraceChannel = "trace";

/// The Mailbox that a listener claims.
std::string DebugMailboxName(std::string_view channel);

bool HasDebugListener(std::string_view channel);

/// An empty text goes out as "(nil)".
void SendDebugText(std::string_view channel, std::string_view text);

/// For texts that cost something to make: `makeText` runs only when someone listens.
void SendDebugText(std::string_view channel, const std::invocable auto& makeText)
{
    if (HasDebugListener(channel))
        SendDebugText(channel, makeText());
}

/// A text, or a function that makes one, for the channel "trace".
void Trace(const auto& text)
{
    SendDebugText(TraceChannel, text);
}

} // namespace platform
