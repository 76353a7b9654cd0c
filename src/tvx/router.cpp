#include "tvx/router.h"

#include "tvx/async_router.h"
#include "tvx/deferred_delete.h"
#include "tvx/session.h"

#include <ranges>

namespace tvx {

TTvxMsgRouter::TTvxMsgRouter(std::unique_ptr<TTvxConnection> connection) : connection_(std::move(connection))
{
    if (connection_)
        connection_->SetRouter(this);
}

TTvxMsgRouter::~TTvxMsgRouter()
{
    // Whoever frees the router makes sure that nothing further up the stack still uses it, nor its connection.
    destroying_ = true;
    Disconnect();
}

std::int32_t TTvxMsgRouter::AddSession(TTvxSession* session)
{
    const std::int32_t sessionNo = ++lastSessionNo_;
    sessions_.Insert(sessionNo, session);
    if (!attached_ && connection_)
        attached_ = connection_->AttachToServer();
    return sessionNo;
}

bool TTvxMsgRouter::HasSession(std::int32_t sessionNo, const TTvxSession* session) const
{
    return sessionNo != 0 && sessions_.Find(sessionNo) == session;
}

void TTvxMsgRouter::RemoveSession(std::int32_t sessionNo, TTvxSession* session)
{
    if (!HasSession(sessionNo, session))
        return;
    FlushAsyncMessages(session);
    if (connection_ && connection_->IsConnected())
        connection_->Send(TTvxMsg(MsgSessionCloseCommand, sessionNo));
    sessions_.Remove(sessionNo);
    if (sessions_.Count() == 0) {
        // Detached too, so that the next session to open connects again.
        if (connection_)
            connection_->Close();
        attached_ = false;
    }
}

void TTvxMsgRouter::CloseAllSessions(std::int32_t code, const std::string& reason)
{
    // Whatever state the connection is in, nothing of it may outlive the loss: no socket, no timer.
    if (connection_)
        connection_->Close();
    attached_ = false;
    const auto sessions = sessions_.Items();
    for (const auto& [sessionNo, session] : std::views::reverse(sessions)) {
        // A session's handler may close or free others; those have left the table.
        if (!HasSession(sessionNo, session))
            continue;
        sessions_.Remove(sessionNo);
        FlushAsyncMessages(session);
        session->SessionClosed(code, reason);
    }
    sessions_.Clear();
}

void TTvxMsgRouter::ConnectionLost(std::int32_t code, const std::string& reason)
{
    attached_ = false;
    CloseAllSessions(code, reason);
    if (OnConnectionLost) {
        const auto onConnectionLost = OnConnectionLost;
        onConnectionLost(code, reason);
    }
}

void TTvxMsgRouter::Dispatch(TTvxMsg& msg)
{
    msg.TraceReceived();
    if (msg.SessionNo() == 0)
        return;
    TTvxSession* const session = sessions_.Find(msg.SessionNo());
    if (session == nullptr)
        return;
    RewindStream(msg);
    session->Receive(msg);
}

void TTvxMsgRouter::Send(const TTvxMsg& msg)
{
    if (connection_)
        connection_->Send(msg);
}

void TTvxMsgRouter::Disconnect()
{
    if (sessions_.Count() > 0)
        CloseAllSessions(LossManual, "Manually disconnected");
    sessions_.Clear();
    if (connection_) {
        connection_->Close();
        // Called from a handler, the connection may be reading a burst further up the stack.
        if (destroying_)
            connection_.reset();
        else
            DeleteLater(std::move(connection_));
    }
    attached_ = false;
}

} // namespace tvx
