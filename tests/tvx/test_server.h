// A stand-in for the data-collection server: it listens on IPv4 loopback, takes one client, and speaks frames that it
// builds and takes apart by its own hand, so that the client's encoder is checked against something else.
#pragma once

#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

/// The pieces of a payload, as the server writes them.
std::string Int(std::int32_t value);
std::string Bool(bool value);
std::string Str(std::string_view text);
std::string Wide(std::u16string_view text);
std::string Frame(std::int32_t sessionNo, std::int32_t msgType, std::string_view payload = {});

struct ParsedFrame {
    std::int32_t length;
    std::int32_t sessionNo;
    std::int32_t msgType;
    std::string payload;
};

/// The whole frames at the start of `bytes`.
std::vector<ParsedFrame> ParseFrames(std::string_view bytes);

} // namespace wire

class TestServer {
public:
    TestServer();
    ~TestServer();

    int Port() const { return server_.serverPort(); }

    /// Each waits in real time, with the virtual clock standing still.
    [[nodiscard]] bool WaitForClient();
    [[nodiscard]] bool WaitForFrames(std::size_t count);
    [[nodiscard]] bool WaitForClientGone();

    const std::string& Received() const { return received_; }
    std::vector<wire::ParsedFrame> Frames() const { return wire::ParseFrames(received_); }
    void ForgetReceived() { received_.clear(); }

    void Send(std::string_view bytes);
    /// Each byte in a write of its own, with the event loop run in between.
    void SendByteByByte(std::string_view bytes);
    /// Closes the client's connection from this end.
    void Drop();

private:
    QTcpServer server_;
    QTcpSocket* client_ = nullptr;
    bool clientGone_ = false;
    std::string received_;
};
