// Whose server listens on a port: the system's socket tables, read for real sockets of this process and for tables
// written by hand, and the server's client, which registers with a server of this user alone.
#include "test_server.h"

#include "tvx/ipc_client.h"
#include "tvx/server_owner.h"
#include "tvx/sock_connection.h"

#include "platform/descriptor.h"
#include "platform/mailbox.h"
#include "platform/trace.h"
#include "platform/wait.h"
#include "support/checks.h"
#include "support/virtual_clock.h"

#include <QWidget>

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <bit>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A socket of this process that listens; the system picks its port.
struct Listener {
    platform::Descriptor socket;
    int port = 0;

    Listener(int family, const char* address) : socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_storage storage{};
        socklen_t size = 0;
        if (family == AF_INET) {
            auto& in = reinterpret_cast<sockaddr_in&>(storage);
            in.sin_family = AF_INET;
            ::inet_pton(AF_INET, address, &in.sin_addr);
            size = sizeof in;
        } else {
            auto& in6 = reinterpret_cast<sockaddr_in6&>(storage);
            in6.sin6_family = AF_INET6;
            ::inet_pton(AF_INET6, address, &in6.sin6_addr);
            size = sizeof in6;
        }
        auto* generic = reinterpret_cast<sockaddr*>(&storage);
        EXPECT_EQ(::bind(socket.Get(), generic, size), 0) << address;
        EXPECT_EQ(::listen(socket.Get(), 1), 0) << address;
        EXPECT_EQ(::getsockname(socket.Get(), generic, &size), 0);
        port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(storage).sin_port
                                       : reinterpret_cast<sockaddr_in6&>(storage).sin6_port);
    }
};

/// Plays the owners of the listeners, and puts the system's tables back.
class ForeignOwners {
public:
    explicit ForeignOwners(std::vector<uid_t> owners)
    {
        tvx::SetListenerOwnerLookup([owners](int) { return owners; });
    }
    ~ForeignOwners() { tvx::SetListenerOwnerLookup({}); }
    ForeignOwners(const ForeignOwners&) = delete;
    ForeignOwners& operator=(const ForeignOwners&) = delete;
};

TEST(ServerOwner, TheSystemNamesThisUserForItsOwnListeners)
{
    const uid_t us = ::getuid();
    {
        const Listener loopback(AF_INET, "127.0.0.1");
        EXPECT_THAT(tvx::LoopbackListenerOwners(loopback.port), ElementsAre(us));
        EXPECT_EQ(tvx::ForeignServerReason(loopback.port), "");
        const TestServer server; // Qt's listener, as the tests' server is one
        EXPECT_THAT(tvx::LoopbackListenerOwners(server.Port()), ElementsAre(us));
    }
    // Any address takes connections to the loopback address too, in IPv4 and in IPv6.
    const Listener any(AF_INET, "0.0.0.0");
    EXPECT_THAT(tvx::LoopbackListenerOwners(any.port), ElementsAre(us));
    const Listener any6(AF_INET6, "::");
    EXPECT_THAT(tvx::LoopbackListenerOwners(any6.port), ElementsAre(us));
    // Another loopback address does not.
    const Listener other(AF_INET, "127.0.0.2");
    EXPECT_THAT(tvx::LoopbackListenerOwners(other.port), IsEmpty());
    const int gone = [] { return Listener(AF_INET, "127.0.0.1").port; }();
    EXPECT_THAT(tvx::LoopbackListenerOwners(gone), IsEmpty());
    EXPECT_EQ(tvx::ForeignServerReason(gone), "nothing of this user listens on port " + std::to_string(gone));
}

TEST(ServerOwner, TablesAreReadForListenersOnThePortThatTakeTheLoopbackAddress)
{
    if constexpr (std::endian::native != std::endian::little)
        GTEST_SKIP() << "the tables below are written as a little-endian system prints them";
    // Port 8005 is 1F45. The columns are those of the system, which pads them with blanks.
    const std::string tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F45 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 11 1 0 100 0 0 10 "
        "0\n"
        "   1: 00000000:1F45 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 12 1 0 100 0 0 10 "
        "0\n"
        "   2: 0100007F:1F45 0100007F:D431 01 00000000:00000000 00:00000000 00000000     5        0 13 1 0 100 0 0 10 "
        "0\n"
        "   3: 0200007F:1F45 00000000:0000 0A 00000000:00000000 00:00000000 00000000     7        0 14 1 0 100 0 0 10 "
        "0\n"
        "   4: 0100007F:1F46 00000000:0000 0A 00000000:00000000 00:00000000 00000000     8        0 15 1 0 100 0 0 10 "
        "0\n"
        "   5: 0100007F:1F45 00000000:0000 0A\n";
    EXPECT_THAT(tvx::ParseLoopbackListeners(tcp, 8005, false), ElementsAre(1001u, 0u));
    EXPECT_THAT(tvx::ParseLoopbackListeners(tcp, 8006, false), ElementsAre(8u));
    EXPECT_THAT(tvx::ParseLoopbackListeners(tcp, 8005, true), IsEmpty()) << "IPv4 addresses in an IPv6 table";

    const std::string tail = " 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000";
    const std::string tcp6 = "  sl  local_address remote_address st tx_queue rx_queue tr tm->when retrnsmt uid\n"
                             "   0: 00000000000000000000000000000000:1F45" +
                             tail +
                             "  2002 0 21 1\n"
                             "   1: 0000000000000000FFFF00000100007F:1F45" +
                             tail +
                             "  2003 0 22 1\n"
                             "   2: 00000000000000000000000001000000:1F45" +
                             tail + "  2004 0 23 1\n";
    EXPECT_THAT(tvx::ParseLoopbackListeners(tcp6, 8005, true), ElementsAre(2002u, 2003u)) << "::1 is not 127.0.0.1";
}

class ServerOwnerClient : public testing::Test {
protected:
    void Activate()
    {
        client_.SetClientName("Viewer");
        client_.SetIpPort(server_.Port());
        client_.OnDisconnected = [this](std::int32_t code, const std::string& reason) {
            losses_.emplace_back(code, reason);
        };
        client_.SetActive(true);
    }

    support::VirtualClock clock_;
    TestServer server_;
    std::vector<std::pair<std::int32_t, std::string>> losses_;
    tvx::TTvxSocketIPCClient client_;
};

TEST_F(ServerOwnerClient, AServerOfAnotherUserHearsNothingAndCanNeitherHideNorClose)
{
    const auto trace = platform::Mailbox::Claim(platform::DebugMailboxName(tvx::SocketTraceChannel));
    ASSERT_NE(trace, nullptr);
    QWidget window;
    window.show();
    bool obeyed = false;
    client_.OnHide = [&](bool&) { obeyed = true; };
    client_.OnClose = [&] { obeyed = true; };
    const uid_t stranger = ::getuid() + 1000;
    {
        const ForeignOwners owners({::getuid(), stranger});
        Activate();
        ASSERT_TRUE(server_.WaitForClient());
        ASSERT_TRUE(support::Eventually([&] { return !client_.Active(); }));
    }
    const std::string reason = "refused the server (LocalHost): port " + std::to_string(server_.Port()) +
                               " belongs to another user (uid " + std::to_string(stranger) + ")";
    ASSERT_THAT(losses_, ElementsAre(std::pair{8, reason}));
    std::vector<std::string> lines;
    while (auto line = trace->Receive())
        lines.push_back(*line);
    EXPECT_THAT(lines, ElementsAre(reason));
    // The connection is closed without a byte of registration; what the server sends is never read.
    ASSERT_TRUE(server_.WaitForClientGone());
    EXPECT_EQ(server_.Received(), "");
    EXPECT_FALSE(obeyed);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(client_.Registered());

    // A server of this user alone, and the same client registers.
    losses_.clear();
    TestServer ours;
    client_.SetIpPort(ours.Port());
    client_.SetActive(true);
    ASSERT_TRUE(ours.WaitForFrames(1));
    EXPECT_EQ(ours.Frames().at(0).msgType, 1501);
    EXPECT_THAT(losses_, IsEmpty());
}

TEST_F(ServerOwnerClient, NoListenerOfThisUserIsRefusedToo)
{
    {
        const ForeignOwners owners({});
        Activate();
        ASSERT_TRUE(support::Eventually([&] { return !client_.Active(); }));
    }
    ASSERT_EQ(losses_.size(), 1u);
    EXPECT_EQ(losses_[0].second,
              "refused the server (LocalHost): nothing of this user listens on port " + std::to_string(server_.Port()));
    EXPECT_EQ(server_.Received(), "");
}

TEST_F(ServerOwnerClient, ARealServerOfAnotherUserIsRefused)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "only root can listen as another user";
    const uid_t stranger = nobody->pw_uid;
    const gid_t group = nobody->pw_gid;
    // A child that listens as that user until the test lets it go.
    int report[2];
    int release[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::close(release[1]);
        if (::setgid(group) != 0 || ::setuid(stranger) != 0)
            ::_exit(2);
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(socket, 4) != 0 ||
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ::_exit(3);
        const std::uint16_t port = ntohs(address.sin_port);
        if (::write(report[1], &port, sizeof port) != sizeof port)
            ::_exit(4);
        char ignored = 0;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(report[1]);
    ::close(release[0]);
    std::uint16_t port = 0;
    const bool listening = ::read(report[0], &port, sizeof port) == sizeof port;
    ::close(report[0]);
    if (listening) {
        EXPECT_THAT(tvx::LoopbackListenerOwners(port), ElementsAre(stranger));
        client_.SetIpPort(port);
        client_.OnDisconnected = [this](std::int32_t code, const std::string& reason) {
            losses_.emplace_back(code, reason);
        };
        client_.SetActive(true);
        EXPECT_TRUE(support::Eventually([&] { return !client_.Active(); }));
    }
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(listening) << "the child ended with " << status;
    EXPECT_THAT(losses_,
                ElementsAre(std::pair{8, "refused the server (LocalHost): port " + std::to_string(port) +
                                             " belongs to another user (uid " + std::to_string(stranger) + ")"}));
}

} // namespace
