#include "tvx/counter.h"

#include "platform/clock.h"

#include <chrono>

namespace tvx {

namespace {

constexpr std::uint32_t MillisecondsPerDay = 86'400'000;

} // namespace

void TTvxCounter::SetMode(std::uint8_t mode)
{
    mode_ = mode;
    Reset();
}

std::uint32_t TTvxCounter::Now() const
{
    switch (mode_) {
    case TimeOfDay: {
        const auto sinceEpoch =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
        return static_cast<std::uint32_t>(sinceEpoch.count() % MillisecondsPerDay);
    }
    case TickCount: return static_cast<std::uint32_t>(platform::TickCount().count());
    default: return 0;
    }
}

std::uint32_t TTvxCounter::ElapsedAndReset()
{
    const std::uint32_t now = Now();
    const std::uint32_t elapsed = Difference(mode_, now, last_);
    last_ = now;
    return elapsed;
}

std::uint32_t TTvxCounter::Difference(std::uint8_t mode, std::uint32_t now, std::uint32_t before)
{
    switch (mode) {
    case TimeOfDay:
        return (now % MillisecondsPerDay + MillisecondsPerDay - before % MillisecondsPerDay) % MillisecondsPerDay;
    case TickCount: return now - before; // unsigned: modulo 2^32
    default: return 0;
    }
}

} // namespace tvx
