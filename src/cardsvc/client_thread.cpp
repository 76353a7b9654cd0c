#include "cardsvc/client_thread.h"

#include <exception>
#include <future>

namespace cardsvc {

ClientThread::ClientThread(KardeoCallback callback, std::uint16_t window, void* clientData)
    : callback_(callback),
      window_(window),
      clientData_(clientData),
      thread_([this](const std::stop_token& stop) { Run(stop); })
{}

ClientThread::~ClientThread()
{
    Stop();
}

void ClientThread::Run(const std::stop_token& stop)
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); }))
                return;
            work = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        work();
        work = nullptr;
        {
            const std::scoped_lock lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

std::optional<DriverReply> ClientThread::CallDriver(const std::function<std::optional<DriverReply>()>& call)
{
    std::packaged_task<std::optional<DriverReply>()> task(call);
    std::future<std::optional<DriverReply>> reply = task.get_future();
    {
        const std::scoped_lock lock(mutex_);
        queue_.emplace_front([&task] { task(); });
    }
    wake_.notify_one();
    return reply.get();
}

void ClientThread::Post(std::uint32_t parameter)
{
    {
        const std::scoped_lock lock(mutex_);
        if (!open_ || thread_.get_stop_token().stop_requested())
            return;
        queue_.emplace_back([this, parameter] { DeliverEvent(parameter); });
    }
    wake_.notify_one();
}

std::int32_t ClientThread::Ask(std::uint16_t function, void* buffer)
{
    const auto answer = [&]() -> std::int32_t {
        return callback_ ? callback_(function, 0, 0, nullptr, buffer, window_, clientData_) : 0;
    };
    if (thread_.get_id() == std::this_thread::get_id())
        return answer();
    std::packaged_task<std::int32_t()> task(answer);
    std::future<std::int32_t> result = task.get_future();
    {
        const std::scoped_lock lock(mutex_);
        if (!open_ || thread_.get_stop_token().stop_requested())
            return KardeoGeneralFailure;
        queue_.emplace_back([&task] { task(); });
    }
    wake_.notify_one();
    return result.get();
}

void ClientThread::DeliverEvent(std::uint32_t parameter)
{
    if (!callback_)
        return;
    const auto function = static_cast<std::uint16_t>(parameter & 0xFF);
    const auto socket = static_cast<std::uint16_t>(parameter >> 16);
    try {
        callback_(function, socket, 0, nullptr, nullptr, window_, clientData_);
    } catch (...) { // NOLINT(bugprone-empty-catch): a callback's failure must not end the client's events
    }
}

bool ClientThread::Stop()
{
    if (!thread_.joinable())
        return true;
    {
        const std::scoped_lock lock(mutex_);
        thread_.request_stop();
        queue_.clear();
    }
    wake_.notify_one();
    if (thread_.get_id() == std::this_thread::get_id())
        return false;
    thread_.join();
    return true;
}

bool ClientThread::Park()
{
    if (!thread_.joinable())
        return false;
    if (thread_.get_id() == std::this_thread::get_id())
        return Stop();
    std::unique_lock lock(mutex_);
    open_ = false;
    queue_.clear();
    idle_.wait(lock, [&] { return !busy_; });
    return true;
}

void ClientThread::Reuse(KardeoCallback callback, std::uint16_t window, void* clientData)
{
    const std::scoped_lock lock(mutex_);
    callback_ = callback;
    window_ = window;
    clientData_ = clientData;
    clientHandle_ = 0;
    open_ = true;
}

} // namespace cardsvc
