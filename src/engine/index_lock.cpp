#include "engine/index_lock.h"

#include <cassert>

namespace engine {

int& IndexLock::OwnReads() const
{
    // A thread reads a lock or two at a time: their counts are kept while it holds them, and no longer.
    struct Held {
        const IndexLock* lock;
        int reads;
    };
    thread_local std::vector<Held> held;
    for (Held& entry : held)
        if (entry.lock == this)
            return entry.reads;
    for (Held& entry : held)
        if (entry.reads == 0) {
            entry.lock = this;
            return entry.reads;
        }
    held.push_back({this, 0});
    return held.back().reads;
}

void IndexLock::UpdateClosed()
{
    if (Closed())
        state_.fetch_or(ClosedBit);
    else
        state_.fetch_and(~ClosedBit);
}

void IndexLock::AddReader()
{
    state_.fetch_add(1);
}

void IndexLock::LockRead()
{
    const auto self = std::this_thread::get_id();
    if (writer_.load(std::memory_order_relaxed) == self) {
        ++nestedReads_;
        return;
    }
    int& reads = OwnReads();
    if (reads > 0) {
        ++reads;
        return;
    }
    // Where nobody writes or waits, one step.
    for (std::uint32_t state = state_.load(); (state & ClosedBit) == 0;)
        if (state_.compare_exchange_weak(state, state + 1)) {
            reads = 1;
            return;
        }
    std::unique_lock guard(mutex_);
    {
        // Writers that came first go first, so that a steady stream of readers cannot starve the index thread; a
        // reader waits for no writer that came after it.
        const auto free = [&](std::uint64_t turn) {
            return writes_ == 0 && waitingUpgrades_ == 0 &&
                   (waitingWriters_.empty() || *waitingWriters_.begin() > turn);
        };
        if (!free(nextTurn_)) {
            const std::uint64_t turn = nextTurn_++;
            waiting_.insert(turn);
            UpdateClosed();
            changed_.wait(guard, [&] { return free(turn); });
            waiting_.erase(turn);
            UpdateClosed();
        }
    }
    AddReader();
    reads = 1;
}

void IndexLock::UnlockRead()
{
    const auto self = std::this_thread::get_id();
    if (writer_.load(std::memory_order_relaxed) == self && nestedReads_ > 0) {
        --nestedReads_;
        return;
    }
    int& reads = OwnReads();
    assert(reads > 0);
    if (--reads > 0)
        return;
    // A writer that waits is told, under the mutex, so that it cannot miss it between its look and its wait.
    if ((state_.fetch_sub(1) & ClosedBit) != 0) {
        {
            const std::lock_guard guard(mutex_);
        }
        changed_.notify_all();
    }
}

void IndexLock::LockWrite()
{
    const auto self = std::this_thread::get_id();
    if (writer_.load(std::memory_order_relaxed) == self) {
        ++nestedWrites_;
        return;
    }
    std::unique_lock guard(mutex_);
    if (OwnReads() > 0) {
        // It holds the lock already: no turn of those that wait could come before it finishes.
        ++waitingUpgrades_;
        UpdateClosed();
        changed_.wait(guard, [&] { return writes_ == 0 && ReaderCount() == 1; });
        --waitingUpgrades_;
    } else {
        // Closed first: a reader that comes after the look below takes its turn.
        const std::uint64_t turn = nextTurn_++;
        waiting_.insert(turn);
        waitingWriters_.insert(turn);
        UpdateClosed();
        changed_.wait(guard, [&] { return writes_ == 0 && ReaderCount() == 0 && *waiting_.begin() == turn; });
        waiting_.erase(turn);
        waitingWriters_.erase(turn);
    }
    writer_.store(self, std::memory_order_relaxed);
    writes_ = 1;
    UpdateClosed();
}

void IndexLock::UnlockWrite()
{
    assert(writer_.load(std::memory_order_relaxed) == std::this_thread::get_id());
    if (nestedWrites_ > 0) {
        --nestedWrites_;
        return;
    }
    std::unique_lock guard(mutex_);
    writes_ = 0;
    writer_.store(std::thread::id{}, std::memory_order_relaxed);
    // Reads taken while it wrote and still held go on as reads of its own.
    if (nestedReads_ > 0) {
        int& reads = OwnReads();
        if (reads == 0)
            AddReader();
        reads += nestedReads_;
        nestedReads_ = 0;
    }
    UpdateClosed();
    guard.unlock();
    changed_.notify_all();
}

bool IndexLock::IsWriter() const
{
    const std::lock_guard guard(mutex_);
    return writer_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

int IndexLock::Waiting() const
{
    const std::lock_guard guard(mutex_);
    return static_cast<int>(waiting_.size());
}

} // namespace engine
