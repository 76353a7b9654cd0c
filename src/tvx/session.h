// A session: one of the logical conversations that share the connection to the server. It hands each message to the
// handler for its type and understands the server's own notices of a closed session and of a rejected message.
#pragma once

#include "tvx/collections.h"
#include "tvx/message.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tvx {

class TTvxMsgRouter;

/// Session message types.
inline constexpr std::int32_t MsgHeartbeat = 1;
inline constexpr std::int32_t MsgSessionCloseCommand = 2;
inline constexpr std::int32_t MsgSessionClosedNotification = 3;
inline constexpr std::int32_t MsgMessageRejectedNotification = 4;

/// The server's words for a reason, or "unknownReasonCode".
std::string SessionClosedReasonText(std::int32_t reason);
std::string MessageRejectedReasonText(std::int32_t reason);

class TTvxSession : public TTvxMsgHandler {
public:
    using Handler = std::function<void(TTvxMsg&)>;

    TTvxSession() = default;
    ~TTvxSession() override;

    std::function<void(std::int32_t code, const std::string& reason)> OnSessionClosed;
    /// With the rejected message: its type, the notice's session number, and the notice's whole payload.
    std::function<void(TTvxMsg& rejected, std::int32_t code, const std::string& reason)> OnMessageRejected;
    std::function<void(TTvxMsg& msg)> OnUnhandled;

    /// The first handler added for a type takes its messages.
    void AddHandler(std::int32_t msgType, Handler handler);

    /// Takes the next number of the router, which starts the connection when it has none.
    void Open(TTvxMsgRouter& router);
    void Close();
    bool IsOpen() const { return router_ != nullptr; }
    std::int32_t SessionNo() const { return sessionNo_; }

    /// Stamps the message with this session's number and sends it; on a closed session, reports code 4 instead.
    void Send(TTvxMsg& msg);

    bool HandleMessage(TTvxMsg& msg) override;
    void Unhandled(TTvxMsg& msg) override;
    /// A message too short for its type counts as rejected with reason 2, "malformed message".
    void Malformed(TTvxMsg& msg) override;
    void SessionClosed(std::int32_t code, const std::string& reason) override;

private:
    void SessionClosedNotification(TTvxMsg& msg);
    void MessageRejectedNotification(TTvxMsg& msg);

    TTvxMsgRouter* router_ = nullptr;
    std::int32_t sessionNo_ = 0;
    TtvxMethodIntList<Handler> handlers_;
};

} // namespace tvx
