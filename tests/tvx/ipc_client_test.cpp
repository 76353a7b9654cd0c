#include "test_server.h"

#include "tvx/async_router.h"
#include "tvx/ipc_client.h"
#include "tvx/one_shot.h"
#include "tvx/router.h"
#include "tvx/session.h"

#include "platform/descriptor.h"
#include "platform/errors.h"
#include "platform/mailbox.h"
#include "platform/named_map.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "platform/wait.h"
#include "support/checks.h"
#include "support/virtual_clock.h"

#include <QWidget>

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

struct Loss {
    std::int32_t code;
    std::string reason;
    bool operator==(const Loss&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Loss& loss)
{
    return out << loss.code << " \"" << loss.reason << '"';
}

class IpcClientTest : public testing::Test {
protected:
    void Activate(const std::string& name = "Viewer")
    {
        client_.SetClientName(name);
        client_.SetIpPort(server_.Port());
        client_.OnDisconnected = [this](std::int32_t code, const std::string& reason) {
            losses_.push_back({code, reason});
        };
        client_.OnError = [this](std::int32_t code, const std::string& reason) { errors_.push_back({code, reason}); };
        client_.SetActive(true);
    }

    /// Connected, and the registration read off the wire.
    void Register()
    {
        Activate();
        ASSERT_TRUE(server_.WaitForClient());
        ASSERT_TRUE(server_.WaitForFrames(1));
        server_.ForgetReceived();
    }

    support::VirtualClock clock_;
    TestServer server_;
    std::vector<Loss> losses_;
    std::vector<Loss> errors_;
    tvx::TTvxSocketIPCClient client_;
};

TEST_F(IpcClientTest, RegistersOnSessionOneWithItsNameAndPath)
{
    Activate("Viewer");
    ASSERT_TRUE(server_.WaitForFrames(1));
    EXPECT_EQ(server_.Received(), wire::Frame(1, 1501, wire::Str("Viewer") + wire::Str(platform::ProgramPath())));
    // Nothing else goes out until the server answers.
    platform::ProcessMessages();
    EXPECT_EQ(server_.Frames().size(), 1u);
    EXPECT_TRUE(client_.Active());
}

TEST_F(IpcClientTest, HideIsObeyedAndAnswered)
{
    QWidget window;
    window.show();
    bool hidden = false;
    client_.OnHide = [&](bool&) {
        window.hide();
        hidden = true;
    };
    Register();
    server_.Send(wire::Frame(1, 1503, wire::Int(0)));
    ASSERT_TRUE(server_.WaitForFrames(1));
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(server_.Received(), wire::Frame(1, 1504, wire::Bool(true)));
}

TEST_F(IpcClientTest, WindowStatesGoToTheirEventsAndOthersAreIgnored)
{
    std::vector<std::string> fired;
    client_.OnRestore = [&](bool&) { fired.push_back("restore"); };
    client_.OnShow = [&](bool& success) {
        fired.push_back("show");
        success = false;
    };
    Register();
    // State 0 has no handler and 3 is none: neither is answered. The low byte alone counts: 0x102 is show.
    server_.Send(wire::Frame(1, 1503, wire::Int(0)) + wire::Frame(1, 1503, wire::Int(3)) +
                 wire::Frame(1, 1503, wire::Int(1)) + wire::Frame(1, 1503, wire::Int(0x102)));
    ASSERT_TRUE(server_.WaitForFrames(2));
    EXPECT_THAT(fired, ElementsAre("restore", "show"));
    EXPECT_EQ(server_.Received(), wire::Frame(1, 1504, wire::Bool(true)) + wire::Frame(1, 1504, wire::Bool(false)));
}

TEST_F(IpcClientTest, CloseIsAnsweredWhateverTheQuery)
{
    struct Case {
        bool withQuery;
        tvx::TIPCCloseResponse answer;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        {false, 0, {"close"}},
        {true, 0, {"restore", "query", "close"}},
        {true, 1, {"restore", "query"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "query " << c.withQuery << " answer " << int(c.answer));
        TestServer server;
        tvx::TTvxSocketIPCClient client;
        std::vector<std::string> fired;
        client.OnRestore = [&](bool&) { fired.push_back("restore"); };
        client.OnClose = [&] { fired.push_back("close"); };
        if (c.withQuery) {
            client.OnCloseQuery = [&](tvx::TIPCCloseResponse& response) {
                fired.push_back("query");
                EXPECT_EQ(response, 0);
                response = c.answer;
            };
        }
        client.SetIpPort(server.Port());
        client.SetActive(true);
        ASSERT_TRUE(server.WaitForFrames(1));
        server.ForgetReceived();
        server.Send(wire::Frame(1, 1505));
        ASSERT_TRUE(server.WaitForFrames(1));
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(server.Received(), wire::Frame(1, 1506, wire::Int(c.answer)));
    }
}

TEST_F(IpcClientTest, FramesAreReassembledHoweverTheyArrive)
{
    int shown = 0;
    client_.OnShow = [&](bool&) { ++shown; };
    Register();
    const std::string two = wire::Frame(1, 1503, wire::Int(2)) + wire::Frame(1, 1503, wire::Int(2));
    server_.SendByteByByte(two);
    ASSERT_TRUE(server_.WaitForFrames(2));
    server_.Send(two + two);
    ASSERT_TRUE(server_.WaitForFrames(6));
    EXPECT_EQ(shown, 6);
    std::string acks;
    for (int i = 0; i < 6; ++i)
        acks += wire::Frame(1, 1504, wire::Bool(true));
    EXPECT_EQ(server_.Received(), acks);
}

TEST_F(IpcClientTest, RegistrationAnswerFillsTheServerFieldsAndAsksForClients)
{
    int workingDirectoryEvents = 0;
    client_.OnReceivedWorkingDirectory = [&] { ++workingDirectoryEvents; };
    Register();
    // First only the flag and the folder: the server fields keep their defaults.
    server_.Send(wire::Frame(1, 1502, wire::Bool(true) + wire::Str("/data/work")));
    ASSERT_TRUE(server_.WaitForFrames(1));
    EXPECT_EQ(server_.Received(), wire::Frame(1, 1509));
    EXPECT_TRUE(client_.Registered());
    EXPECT_EQ(client_.WorkingDirectory(), "/data/work");
    EXPECT_EQ(client_.ServerHost(), "Localhost");
    EXPECT_EQ(client_.ServerPort(), 6789);
    EXPECT_EQ(workingDirectoryEvents, 1);

    server_.Send(wire::Frame(1, 1502,
                             wire::Bool(false) + wire::Str("/w2") + wire::Str("station") + wire::Int(7000) +
                                 wire::Wide(u"Ab") + wire::Wide(u"\u00e9") + wire::Int(0x1234) + wire::Str("extra")));
    ASSERT_TRUE(server_.WaitForFrames(2));
    EXPECT_FALSE(client_.Registered());
    EXPECT_EQ(client_.ServerHost(), "station");
    EXPECT_EQ(client_.ServerPort(), 7000);
    EXPECT_EQ(client_.ServerWideText1(), u"Ab");
    EXPECT_EQ(client_.ServerWideText2(), u"\u00e9");
    EXPECT_EQ(client_.ServerFlags(), 0x34);
    EXPECT_EQ(client_.ServerExtraText(), "extra");
    EXPECT_EQ(workingDirectoryEvents, 2);
}

TEST_F(IpcClientTest, ClientListAndForwardedMessages)
{
    int updates = 0;
    client_.OnClientListUpdate = [&] { ++updates; };
    std::vector<std::string> forwarded;
    client_.OnForwardedMsg = [&](const std::string& source, tvx::TTvxMsg& msg) {
        forwarded.push_back(source + ":" + std::to_string(msg.MsgType()) + ":" + msg.Read(msg.Left()));
    };
    std::vector<std::pair<int, int>> acks;
    client_.OnForwardedMessageAck = [&](std::int32_t tranNo, std::int32_t code) { acks.emplace_back(tranNo, code); };
    Register();
    server_.Send(wire::Frame(1, 1510, wire::Int(2) + wire::Str("Viewer") + wire::Str("Modrex")));
    ASSERT_TRUE(support::Eventually([&] { return updates == 1; }));
    EXPECT_THAT(client_.ClientList(), ElementsAre("Viewer", "Modrex"));
    server_.Send(wire::Frame(1, 1510, wire::Int(0)));
    ASSERT_TRUE(support::Eventually([&] { return updates == 2; }));
    EXPECT_THAT(client_.ClientList(), IsEmpty());

    server_.Send(wire::Frame(1, 1516, wire::Str("Other") + wire::Int(42) + "xyz") +
                 wire::Frame(1, 1517, wire::Int(5) + wire::Int(-1)));
    ASSERT_TRUE(server_.WaitForFrames(1));
    EXPECT_EQ(server_.Received(), wire::Frame(1, 1518, wire::Int(42)));
    ASSERT_TRUE(support::Eventually([&] { return !acks.empty(); }));
    EXPECT_THAT(forwarded, ElementsAre("Other:1516:xyz"));
    EXPECT_THAT(acks, ElementsAre(Pair(5, -1)));
    EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(IpcClientTest, SilentServerGetsHeartbeatsAndTheLossIsReportedOnce)
{
    Register();
    clock_.Advance(59'999ms);
    EXPECT_THAT(server_.Received(), IsEmpty());
    clock_.Advance(1ms);
    ASSERT_TRUE(server_.WaitForFrames(1));
    EXPECT_EQ(support::ToHex(server_.Received()), "00 00 00 08 00 00 00 00 00 00 00 01");
    EXPECT_THAT(losses_, IsEmpty());
    clock_.Advance(180'000ms - 1ms);
    EXPECT_THAT(losses_, IsEmpty());
    clock_.Advance(1ms);
    EXPECT_THAT(losses_, ElementsAre(Loss{5, "heart beat failed"}));
    ASSERT_TRUE(server_.WaitForClientGone());
    clock_.Advance(600'000ms);
    EXPECT_THAT(losses_, ElementsAre(Loss{5, "heart beat failed"}));
    // Only a failure to connect makes the client inactive.
    EXPECT_TRUE(client_.Active());
    EXPECT_FALSE(client_.Session()->IsOpen());
}

TEST_F(IpcClientTest, ReadingRestartsTheWatchdog)
{
    client_.OnShow = [](bool&) {};
    Register();
    clock_.Advance(200'000ms);
    server_.ForgetReceived();
    server_.Send(wire::Frame(1, 1503, wire::Int(2)));
    ASSERT_TRUE(server_.WaitForFrames(1));
    clock_.Advance(239'999ms);
    EXPECT_THAT(losses_, IsEmpty());
    clock_.Advance(1ms);
    EXPECT_THAT(losses_, ElementsAre(Loss{5, "heart beat failed"}));
}

TEST_F(IpcClientTest, WithNoServerListeningTheClientGoesInactive)
{
    const int port = server_.Port();
    {
        // A port on which nobody listens any more.
        const TestServer gone;
        client_.SetIpPort(gone.Port());
    }
    client_.OnDisconnected = [this](std::int32_t code, const std::string& reason) {
        losses_.push_back({code, reason});
    };
    client_.SetActive(true);
    ASSERT_TRUE(support::Eventually([&] { return !client_.Active(); }));
    ASSERT_EQ(losses_.size(), 1u);
    EXPECT_EQ(losses_[0].code, 8);
    EXPECT_THAT(losses_[0].reason, testing::StartsWith("failed to connect with socket (LocalHost), WinSock error 111"));
    // Activating again starts over.
    client_.SetIpPort(port);
    client_.SetActive(true);
    EXPECT_TRUE(server_.WaitForFrames(1));
}

TEST_F(IpcClientTest, APortOutOfRangeFailsFromTheEventLoop)
{
    client_.SetIpPort(70000);
    client_.OnDisconnected = [this](std::int32_t code, const std::string& reason) {
        losses_.push_back({code, reason});
    };
    client_.SetActive(true);
    EXPECT_THAT(losses_, IsEmpty());
    clock_.Advance(10ms);
    ASSERT_TRUE(support::Eventually([&] { return !client_.Active(); }));
    ASSERT_EQ(losses_.size(), 1u);
    EXPECT_EQ(losses_[0].code, 8);
}

/// A listener whose queue of connections is full, so that the next connect stays pending.
class FullListener {
public:
    FullListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_.Get(), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (auto& queued : queued_) {
            queued = platform::Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            ::connect(queued.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    int Port() const { return port_; }

private:
    platform::Descriptor listener_{::socket(AF_INET, SOCK_STREAM, 0)};
    platform::Descriptor queued_[3];
    int port_ = 0;
};

TEST_F(IpcClientTest, AConnectThatHangsTimesOut)
{
    const FullListener listener;
    client_.SetIpPort(listener.Port());
    client_.OnDisconnected = [this](std::int32_t code, const std::string& reason) {
        losses_.push_back({code, reason});
    };
    client_.SetActive(true);
    clock_.Advance(1'499ms);
    EXPECT_THAT(losses_, IsEmpty());
    clock_.Advance(1ms);
    EXPECT_THAT(losses_, ElementsAre(Loss{8, "failed to connect on socket (LocalHost), WinSock error 110"}));
    ASSERT_TRUE(support::Eventually([&] { return !client_.Active(); }));
}

TEST_F(IpcClientTest, ServerClosingIsCodeSevenAfterWhatItSent)
{
    int shown = 0;
    client_.OnShow = [&](bool&) { ++shown; };
    Register();
    server_.Send(wire::Frame(1, 1503, wire::Int(2)) + wire::Frame(1, 1503, wire::Int(2)).substr(0, 7));
    server_.Drop();
    ASSERT_TRUE(support::Eventually([&] { return !losses_.empty(); }));
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(losses_, ElementsAre(Loss{7, "socket (LocalHost) was closed by server: responseCode =0"}));
    clock_.Advance(300'000ms);
    EXPECT_EQ(losses_.size(), 1u);
    EXPECT_TRUE(client_.Active());
}

TEST_F(IpcClientTest, BadFramesCostNoCrash)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Loss> losses;
        std::vector<Loss> errors;
    };
    const std::vector<Case> cases = {
        {"length below 8",
         wire::Int(7) + wire::Int(1) + wire::Int(1503),
         {{6, "socket (LocalHost) failed onRead() event, frame length 7"}},
         {}},
        {"negative length",
         wire::Int(INT32_MIN) + wire::Int(1) + wire::Int(1503),
         {{6, "socket (LocalHost) failed onRead() event, frame length -2147483648"}},
         {}},
        {"string longer than its message",
         wire::Frame(1, 1502, wire::Bool(true) + wire::Int(1000) + "abc"),
         {},
         {{2, "malformed message"}}},
        {"count of names beyond the message",
         wire::Frame(1, 1510, wire::Int(0x40000000) + wire::Str("a")),
         {},
         {{2, "malformed message"}}},
        {"wide text whose count overflows when doubled",
         wire::Frame(1, 1502,
                     wire::Bool(true) + wire::Str("w") + wire::Str("h") + wire::Int(1) + wire::Int(INT32_MAX) + "ab"),
         {},
         {{2, "malformed message"}}},
        {"short integer", wire::Frame(1, 1503, "\x01"), {}, {{2, "malformed message"}}},
        {"unknown type", wire::Frame(1, 1999), {}, {{0, "Message not handled"}}},
        {"unknown session", wire::Frame(7, 1503, wire::Int(2)), {}, {}},
        {"message rejected",
         wire::Frame(1, 4, wire::Int(4) + wire::Int(0) + wire::Int(0) + wire::Int(1501)),
         {},
         {{4, "security violation"}}},
        // The session has gone, so the frame after it reaches none.
        {"session closed", wire::Frame(1, 3, wire::Int(3)), {{3, "server object was deleted or shut down"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer server;
        tvx::TTvxSocketIPCClient client;
        std::vector<Loss> losses;
        std::vector<Loss> errors;
        int shown = 0;
        client.OnShow = [&](bool&) { ++shown; };
        client.OnDisconnected = [&](std::int32_t code, const std::string& reason) { losses.push_back({code, reason}); };
        client.OnError = [&](std::int32_t code, const std::string& reason) { errors.push_back({code, reason}); };
        client.SetIpPort(server.Port());
        client.SetActive(true);
        ASSERT_TRUE(server.WaitForFrames(1));
        server.ForgetReceived();
        // A good frame after the bad one shows whether the stream is still in step.
        server.Send(c.bytes + wire::Frame(1, 1503, wire::Int(2)));
        ASSERT_TRUE(support::Eventually([&] { return !losses.empty() || shown == 1; }));
        EXPECT_EQ(losses, c.losses);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(client.WorkingDirectory(), "");
        EXPECT_FALSE(client.Registered());
    }
}

TEST_F(IpcClientTest, AHugeLengthTakesOnlyTheMemoryOfWhatArrives)
{
    Register();
    const std::size_t before = mallinfo2().uordblks;
    server_.Send(wire::Int(INT32_MAX) + wire::Int(1) + wire::Int(1503) + std::string(100'000, 'x'));
    platform::Delay(0ms);
    for (int i = 0; i < 20; ++i)
        platform::ProcessMessages();
    EXPECT_LT(mallinfo2().uordblks, before + 10'000'000);
    server_.Drop();
    ASSERT_TRUE(support::Eventually([&] { return !losses_.empty(); }));
    EXPECT_EQ(losses_[0].code, 7);
}

TEST_F(IpcClientTest, DeactivatingClosesTheSessionAndTheSocket)
{
    Register();
    client_.SetActive(false);
    ASSERT_TRUE(server_.WaitForFrames(1));
    EXPECT_EQ(server_.Received(), wire::Frame(1, 2));
    EXPECT_TRUE(server_.WaitForClientGone());
    EXPECT_FALSE(client_.Active());
    EXPECT_EQ(client_.Router(), nullptr);
    EXPECT_EQ(tvx::TTvxOneShot::PendingCount(), 0);
}

TEST_F(IpcClientTest, AHandlerMayDeactivateTheClient)
{
    client_.OnShow = [&](bool&) { client_.SetActive(false); };
    Register();
    server_.Send(wire::Frame(1, 1503, wire::Int(2)) + wire::Frame(1, 1503, wire::Int(2)));
    ASSERT_TRUE(server_.WaitForClientGone());
    EXPECT_EQ(server_.Received(), wire::Frame(1, 2));
    EXPECT_FALSE(client_.Active());
    EXPECT_EQ(tvx::TTvxOneShot::PendingCount(), 0);
}

TEST_F(IpcClientTest, AClientDestroyedBeforeItsNoticeIsDeliveredHearsNothing)
{
    auto client = std::make_unique<tvx::TTvxSocketIPCClient>();
    {
        const TestServer gone;
        client->SetIpPort(gone.Port());
    }
    bool lost = false;
    client->OnDisconnected = [&](std::int32_t, const std::string&) { lost = true; };
    client->SetActive(true);
    ASSERT_TRUE(support::Eventually([&] { return lost; }));
    EXPECT_GT(tvx::PendingAsyncMessages(), 0);
    client.reset();
    EXPECT_TRUE(support::Eventually([] { return tvx::PendingAsyncMessages() == 0; }));
}

TEST_F(IpcClientTest, AHandlerMayDestroyTheClient)
{
    auto client = std::make_unique<tvx::TTvxSocketIPCClient>();
    client->OnClose = [&] { client.reset(); };
    client->SetIpPort(server_.Port());
    client->SetActive(true);
    ASSERT_TRUE(server_.WaitForFrames(1));
    server_.ForgetReceived();
    server_.Send(wire::Frame(1, 1505) + wire::Frame(1, 1505));
    ASSERT_TRUE(server_.WaitForClientGone());
    EXPECT_EQ(client, nullptr);
    // It said goodbye as it went, and answered nothing after.
    EXPECT_EQ(server_.Received(), wire::Frame(1, 2));
}

TEST_F(IpcClientTest, AFailingHandlerIsReportedAndTheFramesBehindItStillCount)
{
    std::vector<std::string> reported;
    const auto former = platform::SetExceptionHandler([&](const std::exception& e) { reported.push_back(e.what()); });
    int shows = 0;
    client_.OnShow = [&](bool&) {
        if (++shows == 1)
            throw std::runtime_error("window went away");
    };
    Register();
    server_.Send(wire::Frame(1, 1503, wire::Int(2)) + wire::Frame(1, 1503, wire::Int(2)));
    ASSERT_TRUE(server_.WaitForFrames(1));
    platform::SetExceptionHandler(former);
    EXPECT_EQ(shows, 2);
    EXPECT_THAT(reported, ElementsAre("window went away"));
    EXPECT_EQ(server_.Received(), wire::Frame(1, 1504, wire::Bool(true)));
}

TEST_F(IpcClientTest, ReceivedAndSentMessagesAreTraced)
{
    const auto listener = platform::Mailbox::Claim(platform::DebugMailboxName("msgtrace"));
    ASSERT_NE(listener, nullptr);
    client_.OnShow = [](bool&) {};
    Register();
    server_.Send(wire::Frame(1, 1503, wire::Int(2)));
    ASSERT_TRUE(server_.WaitForFrames(1));
    std::vector<std::string> lines;
    while (auto line = listener->Receive())
        lines.push_back(*line);
    const std::string name = "IPCM_SetWindowStateCmd";
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], testing::StartsWith("<-- 1501    1 "));
    EXPECT_EQ(lines[1], "--> 1503    1    4 " + name + std::string(60 - name.size(), ' ') + ": 00 00 00 02 ");
    EXPECT_THAT(lines[2], testing::StartsWith("<-- 1504    1    1 IPCM_SetWindowStateAck"));
}

TEST(IpcMap, ClientTakesItsDefaultsFromTheServerMap)
{
    {
        const tvx::TTvxSocketIPCClient client;
        EXPECT_EQ(client.IpPort(), 8005);
        EXPECT_EQ(client.ServerHost(), "Localhost");
        EXPECT_EQ(client.ServerPort(), 6789);
        EXPECT_EQ(client.WorkingDirectory(), "");
        EXPECT_EQ(client.ClientName(), "Client");
    }
    auto map = platform::NamedMap::OpenOrCreate("Corvane_3.2", 8);
    {
        // Too short for the layout: as if there were none.
        const tvx::TTvxSocketIPCClient client;
        EXPECT_EQ(client.IpPort(), 8005);
    }
    auto shortString = [](std::string_view text) {
        return std::string(1, static_cast<char>(text.size())).append(text);
    };
    map.Write(0, shortString("/srv/work"));
    map.Write(256, shortString("station"));
    map.Write(512, std::string("\x39\x30\x00\x00\x41\x1F\x00\x00", 8));
    map.Write(520, shortString("more"));
    map.Write(775, std::string(1, '\0'));
    const tvx::TTvxSocketIPCClient client;
    EXPECT_EQ(client.WorkingDirectory(), "/srv/work");
    EXPECT_EQ(client.ServerHost(), "station");
    EXPECT_EQ(client.ServerPort(), 12345);
    EXPECT_EQ(client.IpPort(), 8001);
    EXPECT_EQ(client.ServerExtraText(), "more");
}

TEST(IpcMap, ACreatedMapHasTheWholeLayout)
{
    const tvx::TTvxIPCMap created(true);
    ASSERT_TRUE(created.Opened());
    EXPECT_EQ(platform::NamedMap::Open("Corvane_3.2")->Size(), 776u);
    EXPECT_EQ(created.IpcPort(), 0);
    EXPECT_EQ(created.ExtraText(), "");
}

TEST(ToolbarPort, NumbersInRangeElseTheFallback)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"", std::nullopt}, {"9000", 9000}, {"0", 0},      {"65535", 65535},
        {"65536", 8001},    {"-1", 8001},   {"abc", 8001}, {"80x", 8001},
    };
    for (const auto& [text, expected] : cases) {
        ::setenv("ToolbarPort", text, 1);
        EXPECT_EQ(tvx::ToolbarPort(8001), expected) << text;
    }
    ::unsetenv("ToolbarPort");
    EXPECT_EQ(tvx::ToolbarPort(8001), std::nullopt);
}

} // namespace
