// Taking frames apart and handing each to its session costs little beside reading the same bytes off the socket.
#include "figures.h"
#include "tvx/router.h"
#include "tvx/session.h"
#include "tvx/sock_connection.h"

#include "platform/wait.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr int Messages = 20'000;
constexpr int PayloadSize = 200;

std::string Int(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

QByteArray Stream()
{
    std::string frame = Int(PayloadSize + 8) + Int(1) + Int(1503) + std::string(PayloadSize, 'x');
    std::string all;
    for (int i = 0; i < Messages; ++i)
        all += frame;
    return QByteArray::fromStdString(all);
}

/// The server's end of the next connection.
QTcpSocket* Accept(QTcpServer& server)
{
    platform::WaitUntil([&] { return server.hasPendingConnections(); });
    return server.nextPendingConnection();
}

FIGURES(Receiving)
{
    const QByteArray bytes = Stream();
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);

    tvx::TTvxMsgRouter router(std::make_unique<tvx::TSockConnection>("127.0.0.1", server.serverPort()));
    tvx::TTvxSession session;
    int received = 0;
    session.AddHandler(1503, [&](tvx::TTvxMsg& msg) { received += msg.Size() == PayloadSize; });
    session.Open(router);
    QTcpSocket* const toClient = Accept(server);
    const double framed = bench::MedianSeconds(
        [&] {
            received = 0;
            toClient->write(bytes);
            platform::WaitUntil([&] { return received == Messages; });
        },
        3);

    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTcpSocket* const toRaw = Accept(server);
    qint64 drained = 0;
    QObject::connect(&raw, &QTcpSocket::readyRead, [&] { drained += raw.readAll().size(); });
    const double plain = bench::MedianSeconds(
        [&] {
            drained = 0;
            toRaw->write(bytes);
            platform::WaitUntil([&] { return drained == bytes.size(); });
        },
        3);
    bench::Report({"Receiving 20,000 frames of 200 bytes into their session", framed, "reading the same bytes raw",
                   plain, "s", 6});
}

} // namespace
