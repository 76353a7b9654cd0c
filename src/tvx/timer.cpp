#include "tvx/timer.h"

#include "tvx/one_shot.h"

namespace tvx {

TTvxTimer::~TTvxTimer()
{
    TTvxOneShot::Cancel(this, &TTvxTimer::Tick);
}

void TTvxTimer::SetInterval(std::uint32_t milliseconds)
{
    interval_ = milliseconds;
    if (enabled_)
        Restart();
}

void TTvxTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    TTvxOneShot::Cancel(this, &TTvxTimer::Tick);
    if (enabled_)
        TTvxOneShot::Schedule(interval_, this, &TTvxTimer::Tick);
}

void TTvxTimer::Restart()
{
    TTvxOneShot::Cancel(this, &TTvxTimer::Tick);
    TTvxOneShot::Schedule(interval_, this, &TTvxTimer::Tick);
}

void TTvxTimer::Tick()
{
    // The handler may change the interval, disable or even destroy the timer; whatever it does, one tick at most
    // stays queued.
    if (OnTimer) {
        const std::weak_ptr<bool> alive = alive_;
        const auto onTimer = OnTimer;
        onTimer();
        if (alive.expired())
            return;
    }
    if (enabled_)
        Restart();
}

} // namespace tvx
