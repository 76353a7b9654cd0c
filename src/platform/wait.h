// Waiting on the main thread: the event loop keeps running, and the processor rests.
#pragma once

#include "platform/clock.h"

#include <functional>

namespace platform {

/// Runs the event loop until `condition` holds (true) or `deadline` has come (false). The condition is tested at once
/// and after each batch of events, so whatever changes it must do so from an event: a timer, a socket notifier, a
/// MainThreadQueue. On a virtual clock, time skips to the next Timer whenever no event is pending.
bool WaitUntil(const std::function<bool()>& condition, Ticks deadline = Never);

/// Runs the event loop for that long.
void Delay(Milliseconds duration);

/// Handles the events that are pending now.
void ProcessMessages();

} // namespace platform
