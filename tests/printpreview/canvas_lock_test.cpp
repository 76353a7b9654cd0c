#include "printpreview/doc_canvas.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>

namespace printpreview {
namespace {

/// Holds a canvas's lock on a thread of its own until told to let go.
class Holder {
public:
    explicit Holder(DocCanvas& canvas)
        : thread_([this, &canvas] {
              canvas.Lock();
              taken_.set_value();
              release_.get_future().wait();
              canvas.Unlock();
          })
    {
        taken_.get_future().wait();
    }

    ~Holder()
    {
        if (thread_.joinable())
            Release();
    }

    void Release()
    {
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> taken_;
    std::promise<void> release_;
    std::thread thread_;
};

TEST(CanvasLock, TryLockFailsWhileAnotherThreadHoldsIt)
{
    Document document;
    DocCanvas canvas(document);
    Holder holder(canvas);
    EXPECT_EQ(canvas.LockCount(), 1);
    EXPECT_FALSE(canvas.TryLock());
    EXPECT_EQ(canvas.LockCount(), 1);

    holder.Release();
    EXPECT_EQ(canvas.LockCount(), 0);
    EXPECT_TRUE(canvas.TryLock());
    EXPECT_EQ(canvas.LockCount(), 1);
    canvas.Unlock();
    EXPECT_EQ(canvas.LockCount(), 0);
}

TEST(CanvasLock, OneThreadMayLockTwiceButNotTryAgain)
{
    Document document;
    DocCanvas canvas(document);
    canvas.Lock();
    canvas.Lock();
    EXPECT_EQ(canvas.LockCount(), 2);
    EXPECT_FALSE(canvas.TryLock());
    canvas.Unlock();
    canvas.Unlock();
    EXPECT_TRUE(canvas.TryLock());
    canvas.Unlock();
}

TEST(CanvasLock, AWaiterCountsAndGetsTheLockInTurn)
{
    Document document;
    DocCanvas canvas(document);
    DocCanvas other(document);
    std::promise<void> waiting;
    std::atomic<bool> got = false;

    canvas.Lock();
    std::thread waiter([&] {
        waiting.set_value();
        const CanvasLock lock(canvas);
        got = true;
    });
    waiting.get_future().wait();
    while (canvas.LockCount() < 2)
        std::this_thread::yield();
    EXPECT_FALSE(got);
    EXPECT_TRUE(other.TryLock()) << "each canvas has its own lock";
    other.Unlock();
    canvas.Unlock();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(canvas.LockCount(), 0);
}

} // namespace
} // namespace printpreview
