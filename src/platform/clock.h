// The one source of time. Tests put a virtual clock in its place, so that a time-out of minutes takes none.
#pragma once

#include "platform/date_time.h"

#include <chrono>
#include <stop_token>

namespace platform {

using Milliseconds = std::chrono::milliseconds;

/// A moment on the steady clock, counted from an arbitrary start. Deadlines are `TickCount() + 500ms`.
using Ticks = Milliseconds;
inline constexpr Ticks Never = Ticks::max();

class Clock {
public:
    virtual ~Clock() = default;

    virtual Ticks TickCount() const = 0;
    virtual DateTime Now() const = 0;
    virtual bool Sleep(Milliseconds duration, const std::stop_token& stop) = 0;

    /// A virtual clock stands still until a wait has nothing left to do, and is then moved on by SkipTo.
    virtual bool IsVirtual() const { return false; }
    virtual void SkipTo(Ticks /*moment*/) {}
};

Clock& CurrentClock();
/// Null brings the system's clock back.
void SetCurrentClock(Clock* clock);

Ticks TickCount();

/// The local date and time.
DateTime Now();

/// For worker threads; the main thread has Delay. False when a stop request cut the sleep short.
bool Sleep(Milliseconds duration, const std::stop_token& stop = {});

} // namespace platform
