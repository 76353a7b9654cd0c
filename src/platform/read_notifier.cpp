#include "platform/read_notifier.h"

#include "platform/errors.h"

#include <QEvent>

namespace platform {

ReadNotifier::ReadNotifier(int descriptor, std::function<void()> action)
    : QSocketNotifier(descriptor, Read), action_(std::move(action))
{}

bool ReadNotifier::event(QEvent* event)
{
    if (event->type() != QEvent::SockAct)
        return QSocketNotifier::event(event);
    const auto action = action_; // it may destroy this notifier
    Guarded(action);
    return true;
}

} // namespace platform
