#include "tvx/one_shot.h"

#include "platform/errors.h"
#include "platform/timer.h"

#include <algorithm>
#include <vector>

namespace tvx {

namespace {

using namespace std::chrono_literals;

// The system timer is never armed for longer than a minute, nor for less than a millisecond: a call due now runs at
// the next timer round, after what is already pending in the event loop.
constexpr platform::Milliseconds LongestArming = 60'000ms;
constexpr platform::Milliseconds ShortestArming = 1ms;

class Scheduler {
public:
    void Schedule(std::uint32_t delayMs, OneShotMethod method)
    {
        const platform::Ticks due = platform::TickCount() + platform::Milliseconds(delayMs);
        // Due times are absolute, so nothing counts down and nothing can wrap; ties keep their arrival order.
        const auto place = std::ranges::upper_bound(pending_, due, {}, &Event::due);
        pending_.insert(place, Event{due, nextSequence_++, std::move(method)});
        Arm();
    }

    bool Cancel(const OneShotMethod& method)
    {
        const auto removed = std::erase_if(pending_, [&](const Event& event) { return event.method == method; });
        if (removed > 0)
            Arm();
        return removed > 0;
    }

    int Count() const { return static_cast<int>(pending_.size()); }

private:
    struct Event {
        platform::Ticks due;
        std::uint64_t sequence;
        OneShotMethod method;
    };

    void Arm()
    {
        if (pending_.empty()) {
            timer_.Stop();
            return;
        }
        const platform::Milliseconds left = pending_.front().due - platform::TickCount();
        timer_.StartOnce(std::clamp(left, ShortestArming, LongestArming));
    }

    void Fire()
    {
        // Each call is taken off before it runs: one that cancels another due at the same moment stops it, and one
        // that runs the event loop, and so this again, can't have itself called twice. What the calls schedule waits
        // for the next round, however short its delay.
        const std::uint64_t limit = nextSequence_;
        const platform::Ticks now = platform::TickCount();
        for (;;) {
            const auto next = std::ranges::find_if(
                pending_, [&](const Event& event) { return event.due > now || event.sequence < limit; });
            if (next == pending_.end() || next->due > now)
                break;
            const OneShotMethod method = std::move(next->method);
            pending_.erase(next);
            platform::Guarded(method);
        }
        Arm();
    }

    std::vector<Event> pending_;
    std::uint64_t nextSequence_ = 0;
    platform::Timer timer_{[this] { Fire(); }};
};

Scheduler& TheScheduler()
{
    // Never destroyed: objects that die late may still cancel.
    static auto* const scheduler = new Scheduler;
    return *scheduler;
}

} // namespace

void TTvxOneShot::Schedule(std::uint32_t delayMs, OneShotMethod method)
{
    TheScheduler().Schedule(delayMs, std::move(method));
}

bool TTvxOneShot::Cancel(const OneShotMethod& method)
{
    return TheScheduler().Cancel(method);
}

int TTvxOneShot::PendingCount()
{
    return TheScheduler().Count();
}

} // namespace tvx
