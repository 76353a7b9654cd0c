// A timer of the main thread that follows the injected clock.
#pragma once

#include "platform/clock.h"

#include <QObject>

#include <functional>

namespace platform {

/// The action runs from the event loop, Guarded. It may stop, restart or destroy its timer.
class Timer : private QObject {
public:
    explicit Timer(std::function<void()> action);
    ~Timer() override;

    /// Each of these replaces what was pending.
    void StartOnce(Milliseconds delay);
    void StartRepeating(Milliseconds interval);
    void Stop();
    bool IsActive() const { return due_ != Never; }

    /// For waits on a virtual clock, where no system timer runs: the earliest due time of all timers, or Never.
    static Ticks NextDue();
    /// Fires that timer if its time has come.
    static bool FireNextDue();

private:
    void timerEvent(QTimerEvent* event) override;
    void Arm(Milliseconds delay);
    void Fire();

    std::function<void()> action_;
    Ticks due_ = Never;
    Milliseconds interval_{0};
    int systemTimer_ = 0;
};

} // namespace platform
