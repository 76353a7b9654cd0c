// What the router needs of a connection to the server.
#pragma once

#include "tvx/message.h"

namespace tvx {

class TTvxMsgRouter;

class TTvxConnection {
public:
    TTvxConnection() = default;
    TTvxConnection(const TTvxConnection&) = delete;
    TTvxConnection& operator=(const TTvxConnection&) = delete;
    virtual ~TTvxConnection() = default;

    /// The router hears of every complete message and of every failure.
    void SetRouter(TTvxMsgRouter* router) { router_ = router; }

    /// Starts connecting; false when that failed at once, which the router has then been told.
    virtual bool AttachToServer() = 0;
    virtual bool IsConnected() const = 0;
    /// Queues a copy; it goes out as soon as the connection can take it.
    virtual void Send(const TTvxMsg& msg) = 0;
    /// Drops what is queued and half received, stops every timer, and leaves the connection ready to attach again.
    virtual bool Close() = 0;

protected:
    TTvxMsgRouter* router_ = nullptr;
};

} // namespace tvx
