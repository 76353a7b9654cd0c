#include "tvx/async_router.h"

#include "support/checks.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace {

class Counter : public tvx::ITvxMsgReceiver {
public:
    void Receive(tvx::TTvxMsg& msg) override
    {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        values.push_back(msg.ReadInt32());
    }
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> values;
};

TEST(AsyncRouterThreads, PostsFromWorkersAreDeliveredOnTheMainThreadInTheirOrder)
{
    Counter counter;
    tvx::FlushAsyncMessages(nullptr); // the main thread makes the queue
    constexpr int PerWorker = 200;
    std::vector<std::jthread> workers;
    for (int worker = 0; worker < 3; ++worker) {
        workers.emplace_back([&, worker] {
            for (int i = 0; i < PerWorker; ++i) {
                tvx::TTvxMsg msg;
                msg.WriteInt32(worker * 1000 + i);
                tvx::PostAsyncMessage(&counter, std::move(msg));
            }
        });
    }
    workers.clear();
    ASSERT_TRUE(support::Eventually([&] { return counter.values.size() == 3 * PerWorker; }));
    for (int worker = 0; worker < 3; ++worker) {
        std::vector<int> mine;
        for (const int value : counter.values) {
            if (value / 1000 == worker)
                mine.push_back(value % 1000);
        }
        ASSERT_EQ(mine.size(), std::size_t{PerWorker});
        EXPECT_TRUE(std::ranges::is_sorted(mine)) << worker;
    }
}

} // namespace
