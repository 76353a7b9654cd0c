// How a worker thread gets something done on the main thread.
#pragma once

#include "platform/descriptor.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class ReadNotifier;

/// Made and destroyed on the main thread, after its workers have been joined; what is still queued is then dropped.
/// Calls run in order and Guarded. One may run the event loop, in which later ones are delivered, or destroy the queue.
class MainThreadQueue {
public:
    MainThreadQueue();
    ~MainThreadQueue();

    /// From any thread.
    void Post(std::function<void()> call);
    /// Drops the calls that have not begun.
    void Clear();

private:
    void RunNext();

    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    Descriptor wakeUp_; ///< An eventfd that is readable while calls_ is not empty.
    std::unique_ptr<ReadNotifier> notifier_;
};

} // namespace platform
