// A change notification for one file: a follower that waits for a file to grow wakes as soon as it is written to,
// rather than at its next poll. Where the system gives no notification the wait is the poll alone.
#pragma once

#include "platform/clock.h"
#include "platform/descriptor.h"

#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace platform {

class FileWatch {
public:
    /// Watches the file from now on; raises nothing.
    explicit FileWatch(const std::string& path);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    /// Sleeps as platform::Sleep does, for at most `duration`, and less once the file is written to or has been since
    /// the last call. False when `stop` was requested.
    bool Sleep(Milliseconds duration, const std::stop_token& stop);

private:
    void Run();

    Descriptor inotify_;
    Descriptor quit_; ///< An eventfd that ends the thread.
    std::mutex mutex_;
    bool changed_ = false;
    std::stop_source* waiting_ = nullptr; ///< The wait in progress, woken by a change.
    std::thread thread_;
};

} // namespace platform
