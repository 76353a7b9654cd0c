// The connection to the server: a TCP client on IPv4 that frames outgoing messages, reassembles incoming ones, sends
// a heartbeat after a minute without sending, and gives the connection up after four minutes without reading.
//
// A frame is Length (payload size + 8), session number and message type, each a big-endian Int32, then the payload.
// Every failure goes to the router once, with a code and a text; nothing reconnects.
#pragma once

#include "tvx/connection.h"

#include "platform/clock.h"

#include <QAbstractSocket>

#include <cstdint>
#include <deque>
#include <string>

class QTcpSocket;

namespace tvx {

/// The trace channel of the socket's reads and writes.
inline constexpr std::string_view SocketTraceChannel = "socketIO";

inline constexpr std::uint32_t ConnectTimeoutMs = 1'500;
inline constexpr std::uint32_t HeartbeatMs = 60'000;
inline constexpr std::uint32_t ReadWatchdogMs = 240'000;

class TSockConnection : public TTvxConnection {
public:
    TSockConnection(std::string host, std::int32_t port);
    ~TSockConnection() override;

    /// Connecting goes on in the event loop, which also reports how it ends, even when that is known at once.
    bool AttachToServer() override;
    bool IsConnected() const override { return connected_; }
    void Send(const TTvxMsg& msg) override;
    bool Close() override;

    const std::string& Host() const { return host_; }
    std::int32_t Port() const { return port_; }
    /// Messages not yet handed whole to the system.
    int QueuedCount() const { return static_cast<int>(transmit_.size()); }

private:
    struct Outgoing {
        TTvxMsg msg;
        std::string frame;
        std::size_t sent = 0;
    };

    void DoConnect();
    void DoClose();
    void DoRead();
    void DoError(QAbstractSocket::SocketError error);
    void DoWrite();
    /// One receive into the header or the body; false when nothing more can be read now.
    bool ReadStep(bool tracing);
    void Flush();
    void SendHeartbeat();
    void HeartbeatFailed();
    void ConnectTimedOut();
    void ReportEarlyFailure();
    void Lost(std::int32_t code, const std::string& reason);

    std::string host_;
    std::int32_t port_;
    QTcpSocket* socket_ = nullptr; ///< Freed from the event loop, since it may be signalling when it is closed.
    bool connected_ = false;
    bool writable_ = false;
    int signalDepth_ = 0;
    std::uint64_t generation_ = 0; ///< Counts the closes, so that a read burst sees one made by a handler.
    std::deque<Outgoing> transmit_;

    enum class ReceiveState { Header, Body } state_ = ReceiveState::Header;
    std::string header_;
    std::int64_t bodyLeft_ = 0;
    std::int32_t incomingSession_ = 0;
    std::int32_t incomingType_ = 0;
    std::string body_;

    platform::Ticks lastRead_{0};
    platform::Ticks lastFlush_{0};
    bool heartbeatPending_ = false;

    std::string earlyFailure_; ///< A failure known at attach time, reported from the event loop.
};

} // namespace tvx
