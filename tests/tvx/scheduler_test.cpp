#include "tvx/async_router.h"
#include "tvx/counter.h"
#include "tvx/one_shot.h"
#include "tvx/timer.h"

#include "platform/wait.h"
#include "support/checks.h"
#include "support/virtual_clock.h"

#include <gmock/gmock.h>

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

/// Notes when each of its calls runs, in virtual milliseconds since the test began.
class Recorder {
public:
    explicit Recorder(support::VirtualClock& clock) : clock_(clock) {}
    void A() { calls.push_back("A@" + std::to_string(clock_.Elapsed().count())); }
    void B() { calls.push_back("B@" + std::to_string(clock_.Elapsed().count())); }
    void C() { calls.push_back("C@" + std::to_string(clock_.Elapsed().count())); }

    std::vector<std::string> calls;
    std::function<void()> onA;

private:
    support::VirtualClock& clock_;
};

class SchedulerTest : public testing::Test {
protected:
    ~SchedulerTest() override
    {
        tvx::TTvxOneShot::Cancel(&r_, &Recorder::A);
        tvx::TTvxOneShot::Cancel(&r_, &Recorder::B);
        tvx::TTvxOneShot::Cancel(&r_, &Recorder::C);
    }

    support::VirtualClock clock_;
    Recorder r_{clock_};
};

TEST_F(SchedulerTest, LaterCallsMayRunEarlier)
{
    tvx::TTvxOneShot::Schedule(100, &r_, &Recorder::A);
    clock_.Advance(40ms);
    tvx::TTvxOneShot::Schedule(50, &r_, &Recorder::B);
    clock_.Advance(200ms);
    EXPECT_THAT(r_.calls, ElementsAre("B@90", "A@100"));
}

TEST_F(SchedulerTest, EqualDelaysRunInTheOrderScheduled)
{
    tvx::TTvxOneShot::Schedule(100, &r_, &Recorder::B);
    tvx::TTvxOneShot::Schedule(100, &r_, &Recorder::A);
    tvx::TTvxOneShot::Schedule(100, &r_, &Recorder::C);
    clock_.Advance(100ms);
    EXPECT_THAT(r_.calls, ElementsAre("B@100", "A@100", "C@100"));
}

TEST_F(SchedulerTest, NoDelayRunsAtTheNextRoundAndLongDelaysArrive)
{
    tvx::TTvxOneShot::Schedule(0, &r_, &Recorder::A);
    tvx::TTvxOneShot::Schedule(150'000, &r_, &Recorder::B);
    platform::ProcessMessages();
    EXPECT_THAT(r_.calls, IsEmpty());
    clock_.Advance(1ms);
    EXPECT_THAT(r_.calls, ElementsAre("A@1"));
    clock_.Advance(149'998ms);
    EXPECT_THAT(r_.calls, ElementsAre("A@1"));
    clock_.Advance(1ms);
    EXPECT_THAT(r_.calls, ElementsAre("A@1", "B@150000"));
}

TEST_F(SchedulerTest, CancelRemovesEveryCallOfTheMethod)
{
    tvx::TTvxOneShot::Schedule(10, &r_, &Recorder::A);
    tvx::TTvxOneShot::Schedule(20, &r_, &Recorder::A);
    tvx::TTvxOneShot::Schedule(15, &r_, &Recorder::B);
    Recorder other(clock_);
    tvx::TTvxOneShot::Schedule(10, &other, &Recorder::A);
    EXPECT_TRUE(tvx::TTvxOneShot::Cancel(&r_, &Recorder::A));
    EXPECT_FALSE(tvx::TTvxOneShot::Cancel(&r_, &Recorder::A));
    clock_.Advance(30ms);
    EXPECT_THAT(r_.calls, ElementsAre("B@15"));
    EXPECT_THAT(other.calls, ElementsAre("A@10"));
}

/// Its calls cancel, or run the event loop, while others are due at the same moment.
class Meddler {
public:
    void CancelOther()
    {
        calls.push_back("cancel");
        tvx::TTvxOneShot::Cancel(this, &Meddler::Other);
    }
    void RunLoop()
    {
        calls.push_back("loop");
        for (int i = 0; i < 5; ++i)
            platform::ProcessMessages();
        platform::WaitUntil([] { return false; }, platform::TickCount());
    }
    void Other() { calls.push_back("other"); }

    std::vector<std::string> calls;
};

TEST_F(SchedulerTest, ACallCanCancelOneDueWithIt)
{
    Meddler m;
    tvx::TTvxOneShot::Schedule(10, &m, &Meddler::CancelOther);
    tvx::TTvxOneShot::Schedule(10, &m, &Meddler::Other);
    clock_.Advance(20ms);
    EXPECT_THAT(m.calls, ElementsAre("cancel"));
}

TEST_F(SchedulerTest, ACallThatRunsTheEventLoopRunsEachOtherCallOnce)
{
    Meddler m;
    tvx::TTvxOneShot::Schedule(10, &m, &Meddler::RunLoop);
    tvx::TTvxOneShot::Schedule(10, &m, &Meddler::Other);
    tvx::TTvxOneShot::Schedule(10, &m, &Meddler::Other);
    clock_.Advance(20ms);
    EXPECT_THAT(m.calls, ElementsAre("loop", "other", "other"));
    EXPECT_EQ(tvx::TTvxOneShot::PendingCount(), 0);
}

TEST_F(SchedulerTest, TimerRepeatsAndItsHandlerMayChangeIt)
{
    tvx::TTvxTimer timer;
    std::vector<long> ticks;
    timer.OnTimer = [&] {
        ticks.push_back(clock_.Elapsed().count());
        // Setting the interval from the handler must not leave two ticks queued.
        timer.SetInterval(ticks.size() < 3 ? 100 : 50);
    };
    timer.SetInterval(100);
    timer.SetEnabled(true);
    clock_.Advance(400ms);
    EXPECT_THAT(ticks, ElementsAre(100, 200, 300, 350, 400));
    timer.SetEnabled(false);
    clock_.Advance(400ms);
    EXPECT_EQ(ticks.size(), 5u);
}

TEST_F(SchedulerTest, TimerWithNoIntervalTicksEveryRound)
{
    tvx::TTvxTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);
    clock_.Advance(5ms);
    EXPECT_EQ(ticks, 5);
}

TEST_F(SchedulerTest, TimerHandlerMayDestroyItsTimer)
{
    auto timer = std::make_unique<tvx::TTvxTimer>();
    timer->OnTimer = [&] { timer.reset(); };
    timer->SetInterval(10);
    timer->SetEnabled(true);
    clock_.Advance(50ms);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(tvx::TTvxOneShot::PendingCount(), 0);
}

TEST(Counter, DifferencesSurviveTheWrap)
{
    EXPECT_EQ(tvx::TTvxCounter::Difference(tvx::TTvxCounter::TickCount, 16, 0xFFFFFFF0u), 32u);
    EXPECT_EQ(tvx::TTvxCounter::Difference(tvx::TTvxCounter::TimeOfDay, 16, 86'400'000 - 16), 32u);
    EXPECT_EQ(tvx::TTvxCounter::Difference(tvx::TTvxCounter::TimeOfDay, 5'000, 1'000), 4'000u);
    EXPECT_EQ(tvx::TTvxCounter::Difference(7, 16, 0), 0u);
}

TEST(Counter, CountsTheInjectedTicks)
{
    const support::VirtualClock clock;
    tvx::TTvxCounter counter;
    counter.SetMode(tvx::TTvxCounter::TickCount);
    platform::CurrentClock().SkipTo(platform::TickCount() + 1234ms);
    EXPECT_EQ(counter.Elapsed(), 1234u);
    EXPECT_EQ(counter.ElapsedAndReset(), 1234u);
    EXPECT_EQ(counter.Elapsed(), 0u);
    counter.SetMode(9);
    EXPECT_EQ(counter.Now(), 0u);
}

/// Keeps what it is given, and may post again or throw.
class Collector : public tvx::ITvxMsgReceiver {
public:
    void Receive(tvx::TTvxMsg& msg) override
    {
        got.push_back(msg.MsgType());
        if (onReceive)
            onReceive(msg);
    }
    std::vector<int> got;
    std::function<void(tvx::TTvxMsg&)> onReceive;
};

TEST(AsyncRouter, PostsAreDeliveredInOrderInALaterTurn)
{
    Collector c;
    for (int type : {1, 2, 3})
        tvx::PostAsyncMessage(&c, tvx::TTvxMsg(type));
    EXPECT_THAT(c.got, IsEmpty());
    ASSERT_TRUE(support::Eventually([&] { return c.got.size() == 3; }));
    EXPECT_THAT(c.got, ElementsAre(1, 2, 3));
}

TEST(AsyncRouter, APostDuringDeliveryWaitsForTheNextTurn)
{
    Collector c;
    c.onReceive = [&](tvx::TTvxMsg& msg) {
        if (msg.MsgType() == 1) {
            tvx::PostAsyncMessage(&c, tvx::TTvxMsg(9));
            EXPECT_EQ(tvx::PendingAsyncMessages(), 2); // 2 still waits behind it
        }
    };
    tvx::PostAsyncMessage(&c, tvx::TTvxMsg(1));
    tvx::PostAsyncMessage(&c, tvx::TTvxMsg(2));
    ASSERT_TRUE(support::Eventually([&] { return c.got.size() == 3; }));
    EXPECT_THAT(c.got, ElementsAre(1, 2, 9));
}

TEST(AsyncRouter, FlushedReceiversGetNothingAndAThrowingOneStopsNoOther)
{
    Collector flushed;
    Collector thrower;
    Collector last;
    thrower.onReceive = [](tvx::TTvxMsg&) { throw std::runtime_error("receiver failed"); };
    std::vector<std::string> reported;
    const auto former = platform::SetExceptionHandler([&](const std::exception& e) { reported.push_back(e.what()); });
    tvx::PostAsyncMessage(&flushed, tvx::TTvxMsg(1));
    tvx::PostAsyncMessage(&thrower, tvx::TTvxMsg(2));
    tvx::PostAsyncMessage(&last, tvx::TTvxMsg(3));
    tvx::FlushAsyncMessages(&flushed);
    ASSERT_TRUE(support::Eventually([&] { return !last.got.empty(); }));
    platform::SetExceptionHandler(former);
    EXPECT_THAT(flushed.got, IsEmpty());
    EXPECT_THAT(thrower.got, ElementsAre(2));
    EXPECT_THAT(reported, ElementsAre("receiver failed"));
    // And the next post is delivered too.
    tvx::PostAsyncMessage(&last, tvx::TTvxMsg(4));
    ASSERT_TRUE(support::Eventually([&] { return last.got.size() == 2; }));
}

} // namespace
