#include "support/virtual_clock.h"

#include "platform/wait.h"

#include <thread>

namespace support {

namespace {

/// Not zero, so that code which takes a tick count of zero for "never" is found out.
constexpr platform::Ticks FirstTick{1'000'000};

} // namespace

VirtualClock::VirtualClock() : start_(platform::EncodeDate(2026, 12, 8) + platform::EncodeTime(14, 5, 0))
{
    platform::SetCurrentClock(this);
}

VirtualClock::~VirtualClock()
{
    platform::SetCurrentClock(nullptr);
}

void VirtualClock::Advance(platform::Milliseconds duration)
{
    platform::WaitUntil([] { return false; }, TickCount() + duration);
}

void VirtualClock::SetNow(platform::DateTime now)
{
    start_ = now - (Now() - start_);
}

platform::Ticks VirtualClock::TickCount() const
{
    return FirstTick + Elapsed();
}

platform::DateTime VirtualClock::Now() const
{
    return start_ + static_cast<double>(elapsed_) / platform::MillisecondsPerDay;
}

bool VirtualClock::Sleep(platform::Milliseconds duration, const std::stop_token& stop)
{
    elapsed_ += duration.count();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return !stop.stop_requested();
}

void VirtualClock::SkipTo(platform::Ticks moment)
{
    elapsed_ += std::max<std::int64_t>((moment - TickCount()).count(), 0);
}

} // namespace support
