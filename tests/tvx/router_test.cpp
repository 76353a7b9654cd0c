#include "tvx/router.h"
#include "tvx/session.h"

#include "support/checks.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Records what the router asks of it; an attach can be made to fail as a socket does, by reporting the loss at once.
class FakeConnection : public tvx::TTvxConnection {
public:
    bool AttachToServer() override
    {
        ++attaches;
        if (failAttach) {
            router_->ConnectionLost(8, "failed to create socket");
            return false;
        }
        connected = true;
        return true;
    }
    bool IsConnected() const override { return connected; }
    void Send(const tvx::TTvxMsg& msg) override { sent.push_back({msg.SessionNo(), msg.MsgType()}); }
    bool Close() override
    {
        ++closes;
        connected = false;
        return true;
    }
    void Lose(std::int32_t code, const std::string& reason) { router_->ConnectionLost(code, reason); }

    int attaches = 0;
    int closes = 0;
    bool connected = false;
    bool failAttach = false;
    std::vector<std::pair<int, int>> sent;
};

struct Event {
    std::string what;
    std::int32_t code;
    std::string reason;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event)
{
    return out << event.what << " " << event.code << " \"" << event.reason << '"';
}

class RouterTest : public testing::Test {
protected:
    RouterTest()
    {
        auto connection = std::make_unique<FakeConnection>();
        connection_ = connection.get();
        router_ = std::make_unique<tvx::TTvxMsgRouter>(std::move(connection));
    }

    void Watch(tvx::TTvxSession& session, const std::string& name)
    {
        session.OnSessionClosed = [this, name](std::int32_t code, const std::string& reason) {
            events_.push_back({name + " closed", code, reason});
        };
        session.OnMessageRejected = [this, name](tvx::TTvxMsg& msg, std::int32_t code, const std::string& reason) {
            events_.push_back({name + " rejected " + std::to_string(msg.MsgType()), code, reason});
        };
        session.OnUnhandled = [this, name](tvx::TTvxMsg& msg) {
            events_.push_back({name + " unhandled " + std::to_string(msg.MsgType()), 0, ""});
        };
    }

    static tvx::TTvxMsg Msg(std::int32_t sessionNo, std::int32_t type, std::string_view hex = {})
    {
        return tvx::TTvxMsg(type, sessionNo, support::FromHex(hex));
    }

    FakeConnection* connection_;
    std::unique_ptr<tvx::TTvxMsgRouter> router_;
    std::vector<Event> events_;
};

TEST_F(RouterTest, SessionsAreNumberedFromOneAndNumbersAreNotReused)
{
    tvx::TTvxSession a;
    tvx::TTvxSession b;
    a.Open(*router_);
    b.Open(*router_);
    EXPECT_EQ(a.SessionNo(), 1);
    EXPECT_EQ(b.SessionNo(), 2);
    EXPECT_EQ(connection_->attaches, 1);
    a.Close();
    b.Close();
    // The last one closed the connection, and sent the close command while connected.
    EXPECT_THAT(connection_->sent, ElementsAre(std::pair(1, 2), std::pair(2, 2)));
    EXPECT_EQ(connection_->closes, 1);
    EXPECT_FALSE(router_->Attached());
    a.Open(*router_);
    EXPECT_EQ(a.SessionNo(), 3);
    EXPECT_TRUE(a.IsOpen());
    // Reopened after the last one closed, it connects again.
    EXPECT_EQ(connection_->attaches, 2);
}

TEST_F(RouterTest, MessagesReachTheirSessionAlone)
{
    tvx::TTvxSession a;
    tvx::TTvxSession b;
    std::vector<std::string> got;
    a.AddHandler(1503, [&](tvx::TTvxMsg& msg) { got.push_back("a " + std::to_string(msg.ReadInt32())); });
    a.AddHandler(1503, [&](tvx::TTvxMsg&) { got.push_back("second handler"); });
    b.AddHandler(1503, [&](tvx::TTvxMsg& msg) { got.push_back("b " + std::to_string(msg.ReadInt32())); });
    Watch(a, "a");
    a.Open(*router_);
    b.Open(*router_);
    for (auto msg : {Msg(2, 1503, "00 00 00 07"), Msg(0, 1503, "00 00 00 08"), Msg(9, 1503, "00 00 00 09"),
                     Msg(1, 1503, "00 00 00 01"), Msg(1, 1600)}) {
        msg.SetPosition(msg.Size()); // the router rewinds it
        router_->Dispatch(msg);
    }
    EXPECT_THAT(got, ElementsAre("b 7", "a 1"));
    EXPECT_THAT(events_, ElementsAre(Event{"a unhandled 1600", 0, ""}));
}

TEST_F(RouterTest, ServerClosingASessionRemovesIt)
{
    tvx::TTvxSession a;
    Watch(a, "a");
    a.Open(*router_);
    auto notice = Msg(1, 3, "00 00 00 02");
    router_->Dispatch(notice);
    EXPECT_THAT(events_, ElementsAre(Event{"a closed", 2, "insufficient resources to open session"}));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(router_->SessionCount(), 0);
    a.Open(*router_);
    EXPECT_EQ(a.SessionNo(), 2);
    EXPECT_EQ(connection_->attaches, 2);
}

TEST_F(RouterTest, ReasonTextsAndUnknownReasons)
{
    const std::pair<int, const char*> closed[] = {
        {1, "open failed, specified object does not exist"},
        {3, "server object was deleted or shut down"},
        {4, "Normal deregister session"},
        {0, "unknownReasonCode"},
        {5, "unknownReasonCode"},
        {-1, "unknownReasonCode"},
    };
    for (const auto& [reason, text] : closed)
        EXPECT_EQ(tvx::SessionClosedReasonText(reason), text);
    const std::pair<int, const char*> rejected[] = {
        {1, "unsupported message type"}, {2, "malformed message"}, {3, "orphaned session"},
        {4, "security violation"},       {9, "unknownReasonCode"},
    };
    for (const auto& [reason, text] : rejected)
        EXPECT_EQ(tvx::MessageRejectedReasonText(reason), text);

    tvx::TTvxSession a;
    Watch(a, "a");
    a.Open(*router_);
    auto notice = Msg(1, 3, "00 00 00 09");
    router_->Dispatch(notice);
    EXPECT_THAT(events_, ElementsAre(Event{"a closed", 9, "unknownReasonCode"}));
}

TEST_F(RouterTest, RejectedMessageCarriesTheRejectedTypeAndThePayload)
{
    tvx::TTvxSession a;
    std::string payload;
    a.OnMessageRejected = [&](tvx::TTvxMsg& msg, std::int32_t code, const std::string& reason) {
        events_.push_back(
            {"rejected " + std::to_string(msg.MsgType()) + " on " + std::to_string(msg.SessionNo()), code, reason});
        payload = support::ToHex(msg.Bytes());
    };
    a.Open(*router_);
    auto notice = Msg(1, 4, "00 00 00 03 00 00 00 00 00 00 00 00 00 00 05 DD AA");
    router_->Dispatch(notice);
    EXPECT_THAT(events_, ElementsAre(Event{"rejected 1501 on 1", 3, "orphaned session"}));
    EXPECT_EQ(payload, "00 00 00 03 00 00 00 00 00 00 00 00 00 00 05 DD AA");
    EXPECT_EQ(notice.Left(), 0u);
    EXPECT_TRUE(a.IsOpen());
}

TEST_F(RouterTest, ShortNoticesAreMalformed)
{
    tvx::TTvxSession a;
    Watch(a, "a");
    a.Open(*router_);
    for (auto msg : {Msg(1, 3, "00 00"), Msg(1, 4, "00 00 00 01 00 00 00 00")}) {
        router_->Dispatch(msg);
    }
    EXPECT_THAT(events_, ElementsAre(Event{"a rejected 3", 2, "malformed message"},
                                     Event{"a rejected 4", 2, "malformed message"}));
    EXPECT_TRUE(a.IsOpen());
}

TEST_F(RouterTest, SendStampsTheSessionNumberOrReportsAClosedSession)
{
    tvx::TTvxSession a;
    Watch(a, "a");
    tvx::TTvxMsg msg(1504);
    a.Send(msg);
    EXPECT_THAT(connection_->sent, IsEmpty());
    EXPECT_THAT(events_, ElementsAre(Event{"a closed", 4, "Session is not open"}));
    tvx::TTvxSession first;
    first.Open(*router_);
    a.Open(*router_);
    a.Send(msg);
    EXPECT_EQ(msg.SessionNo(), 2);
    EXPECT_THAT(connection_->sent, ElementsAre(std::pair(2, 1504)));
}

TEST_F(RouterTest, LostConnectionClosesEverySessionFromTheHighestOnce)
{
    tvx::TTvxSession a;
    tvx::TTvxSession b;
    Watch(a, "a");
    Watch(b, "b");
    std::vector<Event> lost;
    router_->OnConnectionLost = [&](std::int32_t code, const std::string& reason) {
        lost.push_back({"lost", code, reason});
    };
    a.Open(*router_);
    b.Open(*router_);
    connection_->Lose(7, "closed");
    EXPECT_THAT(events_, ElementsAre(Event{"b closed", 7, "closed"}, Event{"a closed", 7, "closed"}));
    EXPECT_THAT(lost, ElementsAre(Event{"lost", 7, "closed"}));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_FALSE(b.IsOpen());
    EXPECT_EQ(a.SessionNo(), 0);
    EXPECT_EQ(connection_->closes, 1);
    EXPECT_FALSE(router_->Attached());
    // Nothing is sent for sessions that a lost connection closed.
    EXPECT_THAT(connection_->sent, IsEmpty());
}

TEST_F(RouterTest, AnAttachThatFailsAtOnceLeavesTheSessionClosed)
{
    connection_->failAttach = true;
    tvx::TTvxSession a;
    Watch(a, "a");
    a.Open(*router_);
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(router_->SessionCount(), 0);
    EXPECT_THAT(events_, ElementsAre(Event{"a closed", 8, "failed to create socket"}));
    connection_->failAttach = false;
    a.Open(*router_);
    EXPECT_TRUE(a.IsOpen());
    EXPECT_EQ(connection_->attaches, 2);
}

TEST_F(RouterTest, DisconnectClosesWithCodeNine)
{
    tvx::TTvxSession a;
    Watch(a, "a");
    a.Open(*router_);
    router_->Disconnect();
    EXPECT_THAT(events_, ElementsAre(Event{"a closed", 9, "Manually disconnected"}));
    EXPECT_EQ(router_->Connection(), nullptr);
    tvx::TTvxMsg msg(5);
    router_->Send(msg); // goes nowhere
}

TEST_F(RouterTest, AHandlerMayCloseOtherSessionsWhileAllAreClosed)
{
    auto a = std::make_unique<tvx::TTvxSession>();
    tvx::TTvxSession b;
    a->Open(*router_);
    b.Open(*router_);
    b.OnSessionClosed = [&](std::int32_t, const std::string&) { a.reset(); };
    connection_->Lose(6, "failed");
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(router_->SessionCount(), 0);
}

} // namespace
