#include "tvx/session.h"

#include "tvx/router.h"

#include <array>
#include <string_view>

namespace tvx {

namespace {

constexpr std::string_view UnknownReason = "unknownReasonCode";

constexpr std::array<std::string_view, 4> SessionClosedReasons = {
    "open failed, specified object does not exist",
    "insufficient resources to open session",
    "server object was deleted or shut down",
    "Normal deregister session",
};

constexpr std::array<std::string_view, 4> MessageRejectedReasons = {
    "unsupported message type",
    "malformed message",
    "orphaned session",
    "security violation",
};

std::string ReasonText(const std::array<std::string_view, 4>& texts, std::int32_t reason)
{
    return std::string(reason >= 1 && reason <= 4 ? texts[static_cast<std::size_t>(reason - 1)] : UnknownReason);
}

constexpr std::int32_t MalformedReason = 2;

} // namespace

std::string SessionClosedReasonText(std::int32_t reason)
{
    return ReasonText(SessionClosedReasons, reason);
}

std::string MessageRejectedReasonText(std::int32_t reason)
{
    return ReasonText(MessageRejectedReasons, reason);
}

TTvxSession::~TTvxSession()
{
    // A session that goes while open must not stay in its router's table.
    if (router_ != nullptr && router_->HasSession(sessionNo_, this))
        router_->RemoveSession(sessionNo_, this);
}

void TTvxSession::AddHandler(std::int32_t msgType, Handler handler)
{
    handlers_.Add(msgType, std::move(handler));
}

void TTvxSession::Open(TTvxMsgRouter& router)
{
    const std::int32_t sessionNo = router.AddSession(this);
    // The attach may fail at once and close every session, this one included: then it stays closed.
    if (router.HasSession(sessionNo, this)) {
        router_ = &router;
        sessionNo_ = sessionNo;
    }
}

void TTvxSession::Close()
{
    if (router_ == nullptr)
        return;
    TTvxMsgRouter* const router = std::exchange(router_, nullptr);
    router->RemoveSession(std::exchange(sessionNo_, 0), this);
}

void TTvxSession::Send(TTvxMsg& msg)
{
    if (IsOpen()) {
        msg.SetSessionNo(sessionNo_);
        router_->Send(msg);
    } else if (OnSessionClosed) {
        OnSessionClosed(LossReattach, "Session is not open");
    }
}

bool TTvxSession::HandleMessage(TTvxMsg& msg)
{
    if (const Handler* handler = handlers_.Find(msg.MsgType())) {
        const Handler call = *handler; // a handler may add others, which moves the table
        call(msg);
        return true;
    }
    switch (msg.MsgType()) {
    case MsgSessionClosedNotification: SessionClosedNotification(msg); return true;
    case MsgMessageRejectedNotification: MessageRejectedNotification(msg); return true;
    default: return false;
    }
}

void TTvxSession::SessionClosedNotification(TTvxMsg& msg)
{
    if (!OnSessionClosed)
        return;
    const std::int32_t reason = msg.ReadInt32();
    const auto onSessionClosed = OnSessionClosed;
    onSessionClosed(reason, SessionClosedReasonText(reason));
    // The server has let the session go: it leaves the router and is closed, so that it can be opened again.
    Close();
}

void TTvxSession::MessageRejectedNotification(TTvxMsg& msg)
{
    if (!OnMessageRejected)
        return;
    const std::int32_t reason = msg.ReadInt32();
    msg.ReadInt32();
    msg.ReadInt32();
    const std::int32_t rejectedType = msg.ReadInt32();
    TTvxMsg rejected(rejectedType, msg.SessionNo(), msg.Bytes());
    msg.SetPosition(msg.Size());
    const auto onMessageRejected = OnMessageRejected;
    onMessageRejected(rejected, reason, MessageRejectedReasonText(reason));
}

void TTvxSession::Unhandled(TTvxMsg& msg)
{
    if (OnUnhandled) {
        const auto onUnhandled = OnUnhandled;
        onUnhandled(msg);
    }
}

void TTvxSession::Malformed(TTvxMsg& msg)
{
    if (OnMessageRejected) {
        const auto onMessageRejected = OnMessageRejected;
        onMessageRejected(msg, MalformedReason, MessageRejectedReasonText(MalformedReason));
    }
}

void TTvxSession::SessionClosed(std::int32_t code, const std::string& reason)
{
    if (OnSessionClosed) {
        const auto onSessionClosed = OnSessionClosed;
        onSessionClosed(code, reason);
    }
    router_ = nullptr;
    sessionNo_ = 0;
}

} // namespace tvx
