#include "tvx/async_router.h"

#include "platform/main_thread_queue.h"
#include "platform/scope.h"

#include <deque>
#include <memory>
#include <mutex>

namespace tvx {

namespace {

class TtvxAsynchronousMessageRouter {
public:
    void Post(ITvxMsgReceiver* receiver, TTvxMsg msg)
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(Element{receiver, std::make_unique<TTvxMsg>(std::move(msg))});
        RequestDelivery();
    }

    void Flush(const ITvxMsgReceiver* receiver)
    {
        const std::lock_guard lock(mutex_);
        for (Element& element : queue_) {
            if (element.receiver == receiver)
                element.receiver = nullptr;
        }
    }

    int Pending()
    {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(queue_.size());
    }

private:
    struct Element {
        ITvxMsgReceiver* receiver; ///< Null once flushed.
        std::unique_ptr<TTvxMsg> msg;
    };

    /// Under the lock.
    void RequestDelivery()
    {
        if (!deliveryPosted_) {
            deliveryPosted_ = true;
            wakeUp_.Post([this] { Deliver(); });
        }
    }

    void Deliver()
    {
        std::unique_lock lock(mutex_);
        deliveryPosted_ = false;
        if (delivering_)
            return; // the running loop asks again when it ends
        const platform::ScopedValue delivering(delivering_, true);
        // Only what was queued before this turn: a receiver that posts again can't keep the loop going for ever.
        for (std::size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) {
            Element element = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            if (element.receiver != nullptr) {
                RewindStream(*element.msg);
                platform::Guarded([&] { element.receiver->Receive(*element.msg); });
            }
            element.msg.reset();
            lock.lock();
        }
        if (!queue_.empty())
            RequestDelivery();
    }

    std::mutex mutex_;
    std::deque<Element> queue_;
    bool deliveryPosted_ = false;
    bool delivering_ = false; ///< Main thread only.
    platform::MainThreadQueue wakeUp_;
};

TtvxAsynchronousMessageRouter& Router()
{
    // Never destroyed, so that handlers that die late may still flush.
    static auto* const router = new TtvxAsynchronousMessageRouter;
    return *router;
}

} // namespace

void PostAsyncMessage(ITvxMsgReceiver* receiver, TTvxMsg msg)
{
    Router().Post(receiver, std::move(msg));
}

void FlushAsyncMessages(const ITvxMsgReceiver* receiver)
{
    Router().Flush(receiver);
}

int PendingAsyncMessages()
{
    return Router().Pending();
}

} // namespace tvx
