#include "tvx/sock_connection.h"

#include "tvx/one_shot.h"
#include "tvx/router.h"
#include "tvx/server_owner.h"
#include "tvx/session.h"

#include "platform/connect.h"
#include "platform/errors.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/trace.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

namespace tvx {

namespace {

constexpr std::size_t HeaderSize = 12;
constexpr std::int64_t BodyChunk = std::int64_t{64} * 1024;

/// The system's error number for what Qt reports.
int ErrorNumber(QAbstractSocket::SocketError error)
{
    struct Pair {
        QAbstractSocket::SocketError error;
        int number;
    };
    static constexpr Pair Table[] = {
        {QAbstractSocket::ConnectionRefusedError, ECONNREFUSED},
        {QAbstractSocket::RemoteHostClosedError, ECONNRESET},
        {QAbstractSocket::HostNotFoundError, EHOSTUNREACH},
        {QAbstractSocket::SocketAccessError, EACCES},
        {QAbstractSocket::SocketResourceError, EMFILE},
        {QAbstractSocket::SocketTimeoutError, ETIMEDOUT},
        {QAbstractSocket::NetworkError, ENETUNREACH},
        {QAbstractSocket::AddressInUseError, EADDRINUSE},
        {QAbstractSocket::UnsupportedSocketOperationError, EAFNOSUPPORT},
    };
    for (const Pair& pair : Table) {
        if (pair.error == error)
            return pair.number;
    }
    return EIO;
}

std::string WinSockError(int number)
{
    return " WinSock error " + std::to_string(number);
}

void TraceSocket(const auto& makeText)
{
    platform::SendDebugText(SocketTraceChannel, makeText);
}

std::int32_t BigEndianAt(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = offset; i < offset + 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    return static_cast<std::int32_t>(value);
}

std::string Frame(const TTvxMsg& msg)
{
    TTvxStream frame;
    frame.WriteInt32(static_cast<std::int32_t>(msg.Size() + 8));
    frame.WriteInt32(msg.SessionNo());
    frame.WriteInt32(msg.MsgType());
    frame.Write(msg.Bytes());
    return frame.Bytes();
}

struct Resolved {
    QHostAddress address;
    int error = 0;
};

/// A dotted address, else the name's first IPv4 address.
Resolved Resolve(const std::string& host)
{
    QHostAddress address;
    if (address.setAddress(QString::fromStdString(host)) && address.protocol() == QAbstractSocket::IPv4Protocol)
        return {address};
    if (platform::SameText(host, "localhost"))
        return {QHostAddress(QHostAddress::LocalHost)};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr)
        return {QHostAddress(), result == EAI_SYSTEM ? errno : (result < 0 ? -result : result)};
    address.setAddress(found->ai_addr);
    ::freeaddrinfo(found);
    return {address};
}

} // namespace

TSockConnection::TSockConnection(std::string host, std::int32_t port) : host_(std::move(host)), port_(port) {}

TSockConnection::~TSockConnection()
{
    Close();
}

bool TSockConnection::AttachToServer()
{
    if (socket_ != nullptr)
        Lost(LossReattach, "normal, deregisterSession()");
    const Resolved resolved = Resolve(host_);
    if (resolved.address.isNull()) {
        Lost(LossConnectFailed,
             "failed to get information on host name (" + host_ + ")," + WinSockError(resolved.error));
        return false;
    }
    socket_ = new QTcpSocket;
    // The socket counts the signals that are on the stack: while one is, it may only be freed from the event loop.
    auto inSignal = [this](auto handler) {
        return [this, handler](auto... arguments) {
            ++signalDepth_;
            const platform::ScopeExit leave([this]() noexcept { --signalDepth_; });
            handler(arguments...);
        };
    };
    platform::Connect(socket_, &QTcpSocket::connected, socket_, inSignal([this] { DoConnect(); }));
    platform::Connect(socket_, &QTcpSocket::readyRead, socket_, inSignal([this] { DoRead(); }));
    platform::Connect(socket_, &QTcpSocket::bytesWritten, socket_, inSignal([this](qint64) { DoWrite(); }));
    platform::Connect(socket_, &QTcpSocket::disconnected, socket_, inSignal([this] { DoClose(); }));
    platform::Connect(socket_, &QTcpSocket::errorOccurred, socket_,
                      inSignal([this](QAbstractSocket::SocketError error) { DoError(error); }));
    if (port_ < 0 || port_ > 65535) {
        earlyFailure_ = "failed to connect on socket (" + host_ + ")," + WinSockError(EINVAL);
        TTvxOneShot::Schedule(0, this, &TSockConnection::ReportEarlyFailure);
    } else {
        socket_->connectToHost(resolved.address, static_cast<quint16>(port_));
        TTvxOneShot::Schedule(ConnectTimeoutMs, this, &TSockConnection::ConnectTimedOut);
    }
    lastRead_ = lastFlush_ = platform::TickCount();
    TTvxOneShot::Schedule(HeartbeatMs, this, &TSockConnection::SendHeartbeat);
    heartbeatPending_ = true;
    TTvxOneShot::Schedule(ReadWatchdogMs, this, &TSockConnection::HeartbeatFailed);
    return true;
}

void TSockConnection::Send(const TTvxMsg& msg)
{
    transmit_.push_back(Outgoing{msg, Frame(msg)});
    Flush();
}

bool TSockConnection::Close()
{
    ++generation_;
    transmit_.clear();
    if (QTcpSocket* const socket = std::exchange(socket_, nullptr)) {
        QObject::disconnect(socket, nullptr, socket, nullptr);
        // What was handed over goes out before the end of the stream.
        socket->flush();
        socket->disconnectFromHost();
        if (signalDepth_ > 0)
            socket->deleteLater();
        else
            delete socket;
    }
    TTvxOneShot::Cancel(this, &TSockConnection::ConnectTimedOut);
    TTvxOneShot::Cancel(this, &TSockConnection::SendHeartbeat);
    heartbeatPending_ = false;
    TTvxOneShot::Cancel(this, &TSockConnection::HeartbeatFailed);
    TTvxOneShot::Cancel(this, &TSockConnection::ReportEarlyFailure);
    earlyFailure_.clear();
    state_ = ReceiveState::Header;
    header_.clear();
    bodyLeft_ = 0;
    body_.clear();
    writable_ = false;
    connected_ = false;
    return true;
}

void TSockConnection::Lost(std::int32_t code, const std::string& reason)
{
    if (router_ != nullptr)
        router_->ConnectionLost(code, reason);
    else
        Close();
}

void TSockConnection::DoConnect()
{
    TTvxOneShot::Cancel(this, &TSockConnection::ConnectTimedOut);
    // A server on this host that another user runs could hide or close our windows: not a byte goes to it.
    if (socket_->peerAddress().isLoopback()) {
        if (const std::string why = ForeignServerReason(port_); !why.empty()) {
            const std::string reason = "refused the server (" + host_ + "): " + why;
            platform::SendDebugText(SocketTraceChannel, reason);
            Lost(LossConnectFailed, reason);
            return;
        }
    }
    connected_ = true;
    writable_ = true;
    Flush();
}

void TSockConnection::DoWrite()
{
    writable_ = true;
    Flush();
}

void TSockConnection::DoError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError) {
        DoClose();
    } else if (!connected_) {
        Lost(LossConnectFailed, "failed to connect with socket (" + host_ + ")," + WinSockError(ErrorNumber(error)));
    } else {
        Lost(LossReadWrite, "socket (" + host_ + ") failed onRead() event," + WinSockError(ErrorNumber(error)));
    }
}

void TSockConnection::DoClose()
{
    const std::uint64_t generation = generation_;
    // What the server sent before it closed is still read and handed on.
    DoRead();
    if (generation == generation_)
        Lost(LossClosedByServer, "socket (" + host_ + ") was closed by server: responseCode =0");
}

void TSockConnection::DoRead()
{
    const std::uint64_t generation = generation_;
    const bool tracing = platform::HasDebugListener(SocketTraceChannel);
    const MessageTraceBurst burst;
    while (connected_ && generation == generation_ && ReadStep(tracing)) {
    }
}

bool TSockConnection::ReadStep(bool tracing)
{
    const std::uint64_t generation = generation_;
    bool took = false;
    if (state_ == ReceiveState::Header) {
        const std::size_t had = header_.size();
        header_.resize(HeaderSize);
        const qint64 count =
            std::max<qint64>(socket_->read(header_.data() + had, static_cast<qint64>(HeaderSize - had)), 0);
        header_.resize(had + static_cast<std::size_t>(count));
        if (tracing)
            platform::SendDebugText(SocketTraceChannel, "Socket recv: " + std::to_string(count) + " bytes");
        took = count > 0;
        if (header_.size() == HeaderSize) {
            const std::int32_t length = BigEndianAt(header_, 0);
            incomingSession_ = BigEndianAt(header_, 4);
            incomingType_ = BigEndianAt(header_, 8);
            header_.clear();
            if (length < 8) {
                Lost(LossReadWrite,
                     "socket (" + host_ + ") failed onRead() event, frame length " + std::to_string(length));
                return false;
            }
            body_.clear();
            bodyLeft_ = length - 8;
            state_ = ReceiveState::Body;
        }
    }
    if (state_ == ReceiveState::Body && generation == generation_) {
        if (bodyLeft_ > 0) {
            // The body grows by what has arrived: the peer's Length alone reserves nothing.
            const std::int64_t wanted =
                std::min({bodyLeft_, BodyChunk, std::max<std::int64_t>(socket_->bytesAvailable(), 1)});
            const std::size_t had = body_.size();
            body_.resize(had + static_cast<std::size_t>(wanted));
            const qint64 count = std::max<qint64>(socket_->read(body_.data() + had, wanted), 0);
            body_.resize(had + static_cast<std::size_t>(count));
            if (tracing)
                platform::SendDebugText(SocketTraceChannel, "Socket recv: " + std::to_string(count) + " bytes");
            took = took || count > 0;
            bodyLeft_ -= count;
        }
        if (bodyLeft_ == 0) {
            TTvxMsg msg(incomingType_, incomingSession_, std::exchange(body_, {}));
            state_ = ReceiveState::Header;
            // A handler that fails is reported, and the frames behind its message are still read.
            if (router_ != nullptr)
                platform::Guarded([&] { router_->Dispatch(msg); });
            took = true;
        }
    }
    // A handler that closed the connection has stopped its timers for good.
    if (generation != generation_)
        return false;
    // The watchdog looks at this when it fires, rather than being set again for every step.
    lastRead_ = platform::TickCount();
    return took;
}

void TSockConnection::Flush()
{
    if (!writable_ || socket_ == nullptr || transmit_.empty())
        return;
    const std::uint64_t generation = generation_;
    while (writable_ && socket_ != nullptr && !transmit_.empty()) {
        Outgoing& head = transmit_.front();
        const std::size_t wanted = head.frame.size() - head.sent;
        const qint64 written = socket_->write(head.frame.data() + head.sent, static_cast<qint64>(wanted));
        TraceSocket([&] { return "Socket send: " + std::to_string(written) + " bytes of " + std::to_string(wanted); });
        if (written < 0) {
            Lost(LossReadWrite, "socket (" + host_ + ") failed to send," + WinSockError(ErrorNumber(socket_->error())));
            return;
        }
        head.sent += static_cast<std::size_t>(written);
        if (head.sent < head.frame.size()) {
            // The rest goes when the system has taken what it holds.
            TraceSocket([] { return std::string("Send Buffer error"); });
            writable_ = false;
            break;
        }
        const TTvxMsg sent = std::move(head.msg);
        transmit_.pop_front();
        sent.TraceSent();
        if (generation != generation_)
            return;
    }
    if (socket_ != nullptr)
        socket_->flush();
    TraceSocket([&] { return "txBuf.count = " + std::to_string(transmit_.size()); });
    // Every flush starts the heartbeat's minute afresh; the heartbeat looks at this when it fires.
    lastFlush_ = platform::TickCount();
    if (!heartbeatPending_) {
        TTvxOneShot::Schedule(HeartbeatMs, this, &TSockConnection::SendHeartbeat);
        heartbeatPending_ = true;
    }
}

void TSockConnection::SendHeartbeat()
{
    heartbeatPending_ = false;
    const platform::Ticks due = lastFlush_ + platform::Milliseconds(HeartbeatMs);
    if (const platform::Ticks now = platform::TickCount(); now < due) {
        TTvxOneShot::Schedule(static_cast<std::uint32_t>((due - now).count()), this, &TSockConnection::SendHeartbeat);
        heartbeatPending_ = true;
        return;
    }
    Send(TTvxMsg(MsgHeartbeat, 0));
}

void TSockConnection::HeartbeatFailed()
{
    const platform::Ticks due = lastRead_ + platform::Milliseconds(ReadWatchdogMs);
    if (const platform::Ticks now = platform::TickCount(); now < due) {
        TTvxOneShot::Schedule(static_cast<std::uint32_t>((due - now).count()), this, &TSockConnection::HeartbeatFailed);
        return;
    }
    Lost(LossHeartbeat, "heart beat failed");
}

void TSockConnection::ConnectTimedOut()
{
    Lost(LossConnectFailed, "failed to connect on socket (" + host_ + ")," + WinSockError(ETIMEDOUT));
}

void TSockConnection::ReportEarlyFailure()
{
    Lost(LossConnectFailed, std::exchange(earlyFailure_, {}));
}

} // namespace tvx
