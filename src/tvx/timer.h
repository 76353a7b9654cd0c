// A repeating timer on the library's one-shot scheduler, so that its ticks keep their order among the library's other
// delayed calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tvx {

class TTvxTimer {
public:
    TTvxTimer() = default;
    TTvxTimer(const TTvxTimer&) = delete;
    TTvxTimer& operator=(const TTvxTimer&) = delete;
    ~TTvxTimer();

    std::function<void()> OnTimer;

    std::uint32_t Interval() const { return interval_; }
    /// Starts the period afresh when enabled.
    void SetInterval(std::uint32_t milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

private:
    void Tick();
    void Restart();

    std::uint32_t interval_ = 0;
    bool enabled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); ///< Tells Tick whether its handler destroyed it.
};

} // namespace tvx
