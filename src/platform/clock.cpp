#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

class SystemClock : public Clock {
public:
    Ticks TickCount() const override
    {
        return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch());
    }

    DateTime Now() const override
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        const int second = std::min(local.tm_sec, 59); // a leap second
        return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
               EncodeTime(local.tm_hour, local.tm_min, second, static_cast<int>(now.tv_nsec / 1'000'000));
    }

    bool Sleep(Milliseconds duration, const std::stop_token& stop) override
    {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any().wait_for(lock, stop, duration, [] { return false; });
        return !stop.stop_requested();
    }
};

constinit std::atomic<Clock*> injectedClock = nullptr;

} // namespace

Clock& CurrentClock()
{
    // Never destroyed: a library's threads may ask for the time while the process is ending.
    static Clock* const systemClock = new SystemClock;
    Clock* injected = injectedClock;
    return injected ? *injected : *systemClock;
}

void SetCurrentClock(Clock* clock)
{
    injectedClock = clock;
}

Ticks TickCount()
{
    return CurrentClock().TickCount();
}

DateTime Now()
{
    return CurrentClock().Now();
}

bool Sleep(Milliseconds duration, const std::stop_token& stop)
{
    return CurrentClock().Sleep(duration, stop);
}

} // namespace platform
