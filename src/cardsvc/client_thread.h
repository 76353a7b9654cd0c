// The thread of one client registered through the driver. It makes the registration's driver call, so that the driver
// queues the client's events to it, and then delivers those events one by one to the dispatch callback. When its
// client goes it may be parked, and serve the next client that registers.
#pragma once

#include "cardsvc/driver.h"
#include "cardsvc/kardeo.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace cardsvc {

class ClientThread : public ClientEvents {
public:
    /// `clientData` is what the callback gets for each event, `window` its Misc.
    ClientThread(KardeoCallback callback, std::uint16_t window, void* clientData);
    ~ClientThread() override;
    ClientThread(const ClientThread&) = delete;
    ClientThread& operator=(const ClientThread&) = delete;

    /// Runs the call on this thread and waits for it. What it throws comes back here.
    std::optional<DriverReply> CallDriver(const std::function<std::optional<DriverReply>()>& call);
    void Post(std::uint32_t parameter) override;
    std::int32_t Ask(std::uint16_t function, void* buffer) override;
    /// Ends the thread and waits for it. Events not yet delivered are dropped. Asked by the thread itself, it only
    /// asks the thread to end and answers False: the object must then live on until another thread stops it again.
    bool Stop();
    /// Ends its client's part and waits for the event being delivered: the others are dropped, and none is taken or
    /// asked for any more, until Reuse. Asked by the thread itself, it stops it as Stop does and answers False.
    bool Park();
    /// Serves another client, once parked.
    void Reuse(KardeoCallback callback, std::uint16_t window, void* clientData);

    std::uint32_t ClientHandle() const { return clientHandle_; }
    void SetClientHandle(std::uint32_t handle) { clientHandle_ = handle; }
    void* ClientData() const { return clientData_; }

private:
    void Run(const std::stop_token& stop);
    void DeliverEvent(std::uint32_t parameter);

    KardeoCallback callback_;
    std::uint16_t window_;
    void* clientData_;
    std::uint32_t clientHandle_ = 0;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool open_ = true;  ///< Takes events and questions for its client.
    bool busy_ = false; ///< Delivering one.
    std::jthread thread_;
};

} // namespace cardsvc
