#include "platform/file_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <array>
#include <cstdint>
#include <functional>

namespace platform {

FileWatch::FileWatch(const std::string& path)
    : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), quit_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (!inotify_ || !quit_ ||
        ::inotify_add_watch(inotify_.Get(), path.c_str(), IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE) < 0)
        return; // the poll alone
    thread_ = std::thread([this] { Run(); });
}

FileWatch::~FileWatch()
{
    if (!thread_.joinable())
        return;
    const std::uint64_t one = 1;
    (void)!::write(quit_.Get(), &one, sizeof one);
    thread_.join();
}

void FileWatch::Run()
{
    std::array<pollfd, 2> wanted{{{inotify_.Get(), POLLIN, 0}, {quit_.Get(), POLLIN, 0}}};
    while (Uninterrupted([&] { return ::poll(wanted.data(), wanted.size(), -1); }) >= 0) {
        if (wanted[1].revents != 0)
            return;
        if (wanted[0].revents == 0)
            continue;
        std::array<char, 4096> events{};
        while (Uninterrupted([&] { return ::read(inotify_.Get(), events.data(), events.size()); }) > 0) {
        }
        const std::lock_guard lock(mutex_);
        changed_ = true;
        if (waiting_)
            waiting_->request_stop();
    }
}

bool FileWatch::Sleep(Milliseconds duration, const std::stop_token& stop)
{
    std::stop_source wake;
    const std::stop_callback<std::function<void()>> forward(stop, [&wake] { wake.request_stop(); });
    {
        const std::lock_guard lock(mutex_);
        if (std::exchange(changed_, false))
            return !stop.stop_requested();
        waiting_ = &wake;
    }
    platform::Sleep(duration, wake.get_token());
    {
        const std::lock_guard lock(mutex_);
        waiting_ = nullptr;
        changed_ = false;
    }
    return !stop.stop_requested();
}

} // namespace platform
