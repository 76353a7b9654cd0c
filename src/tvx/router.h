// The router: it numbers the sessions, owns the connection, hands each received message to its session, and tells
// every session when the connection is lost. Nothing reconnects by itself.
#pragma once

#include "tvx/collections.h"
#include "tvx/connection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tvx {

class TTvxSession;

/// Why a connection was lost.
inline constexpr std::int32_t LossReattach = 4;
inline constexpr std::int32_t LossHeartbeat = 5;
inline constexpr std::int32_t LossReadWrite = 6;
inline constexpr std::int32_t LossClosedByServer = 7;
inline constexpr std::int32_t LossConnectFailed = 8;
inline constexpr std::int32_t LossManual = 9;

class TTvxMsgRouter {
public:
    explicit TTvxMsgRouter(std::unique_ptr<TTvxConnection> connection);
    TTvxMsgRouter(const TTvxMsgRouter&) = delete;
    TTvxMsgRouter& operator=(const TTvxMsgRouter&) = delete;
    ~TTvxMsgRouter();

    std::function<void(std::int32_t code, const std::string& reason)> OnConnectionLost;

    /// Numbers start at 1 and are never reused. The first session, and every one after a loss, starts the connection.
    std::int32_t AddSession(TTvxSession* session);
    /// Tells the server while connected; the last session to go closes the connection.
    void RemoveSession(std::int32_t sessionNo, TTvxSession* session);
    bool HasSession(std::int32_t sessionNo, const TTvxSession* session) const;
    /// Closes the connection, then every session from the highest number down.
    void CloseAllSessions(std::int32_t code, const std::string& reason);
    /// From the connection, once for each failure.
    void ConnectionLost(std::int32_t code, const std::string& reason);
    /// From the connection, for each complete message.
    void Dispatch(TTvxMsg& msg);
    void Send(const TTvxMsg& msg);
    /// Closes every session with code 9, and closes and frees the connection.
    void Disconnect();

    bool Attached() const { return attached_; }
    int SessionCount() const { return sessions_.Count(); }
    TTvxConnection* Connection() const { return connection_.get(); }

private:
    TRBTree<TTvxSession> sessions_;
    std::unique_ptr<TTvxConnection> connection_;
    bool attached_ = false;
    std::int32_t lastSessionNo_ = 0;
    bool destroying_ = false;
};

} // namespace tvx
