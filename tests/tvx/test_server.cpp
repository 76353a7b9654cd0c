#include "test_server.h"

#include "platform/wait.h"
#include "support/checks.h"

#include <QHostAddress>

#include <thread>

namespace wire {

std::string Int(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits >> 24 & 0xFF), static_cast<char>(bits >> 16 & 0xFF),
            static_cast<char>(bits >> 8 & 0xFF), static_cast<char>(bits & 0xFF)};
}

std::string Bool(bool value)
{
    return std::string(1, value ? '\xFF' : '\x00');
}

std::string Str(std::string_view text)
{
    return Int(static_cast<std::int32_t>(text.size())).append(text);
}

std::string Wide(std::u16string_view text)
{
    std::string bytes = Int(static_cast<std::int32_t>(text.size()));
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

std::string Frame(std::int32_t sessionNo, std::int32_t msgType, std::string_view payload)
{
    return Int(static_cast<std::int32_t>(payload.size() + 8)) + Int(sessionNo) + Int(msgType) + std::string(payload);
}

namespace {

std::int32_t IntAt(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return static_cast<std::int32_t>(value);
}

} // namespace

std::vector<ParsedFrame> ParseFrames(std::string_view bytes)
{
    std::vector<ParsedFrame> frames;
    std::size_t at = 0;
    while (bytes.size() - at >= 12) {
        const std::int32_t length = IntAt(bytes, at);
        if (length < 8 || bytes.size() - at - 4 < static_cast<std::size_t>(length))
            break;
        frames.push_back(ParsedFrame{length, IntAt(bytes, at + 4), IntAt(bytes, at + 8),
                                     std::string(bytes.substr(at + 12, static_cast<std::size_t>(length) - 8))});
        at += 4 + static_cast<std::size_t>(length);
    }
    return frames;
}

} // namespace wire

TestServer::TestServer()
{
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        QTcpSocket* const next = server_.nextPendingConnection();
        if (client_ != nullptr) {
            next->abort();
            next->deleteLater();
            return;
        }
        client_ = next;
        QObject::connect(client_, &QTcpSocket::readyRead, [this] {
            const QByteArray bytes = client_->readAll();
            received_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        });
        QObject::connect(client_, &QTcpSocket::disconnected, [this] { clientGone_ = true; });
    });
    server_.listen(QHostAddress::LocalHost, 0);
}

TestServer::~TestServer()
{
    if (client_ != nullptr) {
        QObject::disconnect(client_, nullptr, nullptr, nullptr);
        client_->abort();
        delete client_;
    }
}

bool TestServer::WaitForClient()
{
    return support::Eventually([this] { return client_ != nullptr; });
}

bool TestServer::WaitForFrames(std::size_t count)
{
    return support::Eventually([this, count] { return Frames().size() >= count; });
}

bool TestServer::WaitForClientGone()
{
    return support::Eventually([this] { return clientGone_; });
}

void TestServer::Send(std::string_view bytes)
{
    client_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    client_->flush();
}

void TestServer::SendByteByByte(std::string_view bytes)
{
    for (const char byte : bytes) {
        client_->write(&byte, 1);
        client_->flush();
        for (int turn = 0; turn < 3; ++turn) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            platform::ProcessMessages();
        }
    }
}

void TestServer::Drop()
{
    client_->flush();
    client_->disconnectFromHost();
}
