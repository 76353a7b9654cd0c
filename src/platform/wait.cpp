#include "platform/wait.h"

#include "platform/timer.h"

#include <QCoreApplication>

#include <algorithm>

namespace platform {

namespace {

bool WaitOnRealTime(const std::function<bool()>& condition, Ticks deadline)
{
    Timer alarm([] {});
    do {
        const Milliseconds left = deadline - TickCount();
        if (deadline != Never && !alarm.IsActive())
            alarm.StartOnce(left);
        QCoreApplication::processEvents(left.count() > 0 ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
        if (condition())
            return true;
    } while (TickCount() < deadline);
    return false;
}

bool WaitOnVirtualTime(const std::function<bool()>& condition, Ticks deadline)
{
    for (;;) {
        ProcessMessages();
        if (condition())
            return true;
        const Ticks next = std::min(Timer::NextDue(), deadline);
        if (next == Never) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        CurrentClock().SkipTo(next);
        if (next != Timer::NextDue() || !Timer::FireNextDue())
            return condition();
    }
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, Ticks deadline)
{
    if (condition())
        return true;
    return CurrentClock().IsVirtual() ? WaitOnVirtualTime(condition, deadline) : WaitOnRealTime(condition, deadline);
}

void Delay(Milliseconds duration)
{
    if (duration.count() > 0)
        WaitUntil([] { return false; }, TickCount() + duration);
}

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

} // namespace platform
