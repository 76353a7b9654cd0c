// Time that passes only when the code under test waits.
#pragma once

#include "platform/clock.h"

#include <atomic>

namespace support {

/// The current clock for as long as it lives. Make it before any timer is started.
class VirtualClock : public platform::Clock {
public:
    /// It starts on 8 December 2026 at 14:05.
    VirtualClock();
    ~VirtualClock() override;

    /// Runs the event loop, and every timer in its turn, until that much time has passed.
    void Advance(platform::Milliseconds duration);
    platform::Milliseconds Elapsed() const { return platform::Milliseconds(elapsed_); }
    void SetNow(platform::DateTime now);

    platform::Ticks TickCount() const override;
    platform::DateTime Now() const override;
    /// Moves the time on, and only pauses for a moment so that a polling worker doesn't spin.
    bool Sleep(platform::Milliseconds duration, const std::stop_token& stop) override;
    bool IsVirtual() const override { return true; }
    void SkipTo(platform::Ticks moment) override;

private:
    std::atomic<std::int64_t> elapsed_ = 0;
    std::atomic<platform::DateTime> start_;
};

} // namespace support
