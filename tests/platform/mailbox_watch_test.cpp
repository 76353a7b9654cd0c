#include "platform/descriptor.h"
#include "platform/mailbox.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "support/checks.h"

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

namespace platform {
namespace {

/// The listener of another program: a socket bound in the folder by hand, of which this process hears nothing.
class ForeignListener {
public:
    explicit ForeignListener(std::string_view channel)
        : path_(RuntimeFolder() + DebugMailboxName(channel)), socket_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~ForeignListener() { ::unlink(path_.c_str()); }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    std::string Receive()
    {
        std::array<char, 256> datagram{};
        const auto size = ::recv(socket_.Get(), datagram.data(), datagram.size(), MSG_DONTWAIT);
        return size > 0 ? std::string(datagram.data(), static_cast<std::size_t>(size)) : std::string();
    }

private:
    std::string path_;
    Descriptor socket_;
};

TEST(DebugListener, OneThatComesOrGoesMidRunIsHeardOfByTheNextLines)
{
    const auto listening = [] { return HasDebugListener("watched"); };
    EXPECT_FALSE(listening());
    {
        // Asked before the folder was there, and again after another program made it and its socket.
        ForeignListener foreign("watched");
        ASSERT_TRUE(support::Eventually(listening));
        SendDebugText("watched", "heard");
        EXPECT_EQ(foreign.Receive(), "heard");
    }
    EXPECT_TRUE(support::Eventually([&] { return !listening(); }));

    // A mailbox of this process counts at once, both when it comes and when it goes.
    {
        const auto own = Mailbox::Claim(DebugMailboxName("watched"));
        EXPECT_TRUE(listening());
        SendDebugText("watched", "at once");
        EXPECT_EQ(own->Receive(), "at once");
    }
    EXPECT_FALSE(listening());
}

} // namespace
} // namespace platform
