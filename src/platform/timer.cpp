#include "platform/timer.h"

#include "platform/errors.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

using namespace std::chrono_literals;

/// In the order in which they were started, which settles ties. Never destroyed, so that a timer may be static.
std::vector<Timer*>& ActiveTimers()
{
    static auto* const timers = new std::vector<Timer*>;
    return *timers;
}

} // namespace

Timer::Timer(std::function<void()> action) : action_(std::move(action)) {}

Timer::~Timer()
{
    Stop();
}

void Timer::StartOnce(Milliseconds delay)
{
    interval_ = 0ms;
    Arm(delay);
}

void Timer::StartRepeating(Milliseconds interval)
{
    interval_ = std::max(interval, 1ms);
    Arm(interval_);
}

void Timer::Stop()
{
    if (systemTimer_ != 0)
        killTimer(std::exchange(systemTimer_, 0));
    if (std::exchange(due_, Never) != Never)
        std::erase(ActiveTimers(), this);
}

Ticks Timer::NextDue()
{
    Ticks next = Never;
    for (const Timer* timer : ActiveTimers())
        next = std::min(next, timer->due_);
    return next;
}

bool Timer::FireNextDue()
{
    const auto next = std::ranges::min_element(ActiveTimers(), {}, &Timer::due_);
    if (next == ActiveTimers().end() || (*next)->due_ > TickCount())
        return false;
    (*next)->Fire();
    return true;
}

void Timer::timerEvent(QTimerEvent* /*event*/)
{
    Fire();
}

void Timer::Arm(Milliseconds delay)
{
    constexpr Milliseconds LongestSystemDelay{std::numeric_limits<int>::max()};
    delay = std::clamp(delay, 0ms, LongestSystemDelay);
    Stop();
    due_ = TickCount() + delay;
    ActiveTimers().push_back(this);
    // No delay needs no clock: it fires at the next turn of the event loop, on virtual time too.
    if (delay == 0ms || !CurrentClock().IsVirtual())
        systemTimer_ = startTimer(delay, Qt::PreciseTimer);
}

void Timer::Fire()
{
    if (interval_ > 0ms)
        Arm(interval_);
    else
        Stop();
    const auto action = action_; // it may destroy this timer
    Guarded(action);
}

} // namespace platform
