#include "platform/main_thread_queue.h"

#include "platform/errors.h"
#include "platform/read_notifier.h"

#include <sys/eventfd.h>

namespace platform {

MainThreadQueue::MainThreadQueue() : wakeUp_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!wakeUp_)
        throw Exception("Cannot create a message queue: " + SystemErrorText(errno));
    notifier_ = std::make_unique<ReadNotifier>(wakeUp_.Get(), [this] { RunNext(); });
}

MainThreadQueue::~MainThreadQueue() = default;

void MainThreadQueue::Post(std::function<void()> call)
{
    const std::lock_guard lock(mutex_);
    if (calls_.empty())
        eventfd_write(wakeUp_.Get(), 1);
    calls_.push_back(std::move(call));
}

void MainThreadQueue::Clear()
{
    std::deque<std::function<void()>> dropped; // outlives the lock: what a call holds may post as it dies
    const std::lock_guard lock(mutex_);
    dropped.swap(calls_);
}

void MainThreadQueue::RunNext()
{
    // One call for each turn of the event loop, so that a busy worker can't starve the window.
    std::function<void()> call;
    {
        const std::lock_guard lock(mutex_);
        if (!calls_.empty()) {
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        if (eventfd_t count = 0; calls_.empty())
            eventfd_read(wakeUp_.Get(), &count);
    }
    if (call)
        call();
}

} // namespace platform
