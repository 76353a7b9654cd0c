#include "engine/index_lock.h"

#include <algorithm>
#include <cassert>

namespace engine {

IndexLock::Holder* IndexLock::Find(std::thread::id thread)
{
    const auto found =
        std::find_if(readers_.begin(), readers_.end(), [&](const Holder& h) { return h.thread == thread; });
    return found == readers_.end() ? nullptr : &*found;
}

int IndexLock::ReadsOf(std::thread::id thread) const
{
    for (const Holder& holder : readers_)
        if (holder.thread == thread)
            return holder.reads;
    return 0;
}

void IndexLock::LockRead()
{
    const auto self = std::this_thread::get_id();
    if (writer_.load(std::memory_order_relaxed) == self) {
        ++nestedReads_;
        return;
    }
    std::unique_lock guard(mutex_);
    if (Holder* holder = Find(self)) {
        ++holder->reads;
        return;
    }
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
            changed_.wait(guard, [&] { return free(turn); });
            waiting_.erase(turn);
        }
    }
    readers_.push_back({self, 1});
    ++readerCount_;
}

void IndexLock::UnlockRead()
{
    const auto self = std::this_thread::get_id();
    if (writer_.load(std::memory_order_relaxed) == self && nestedReads_ > 0) {
        --nestedReads_;
        return;
    }
    std::unique_lock guard(mutex_);
    Holder* holder = Find(self);
    assert(holder);
    if (--holder->reads == 0) {
        *holder = readers_.back();
        readers_.pop_back();
        --readerCount_;
        guard.unlock();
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
    if (ReadsOf(self) > 0) {
        // It holds the lock already: no turn of those that wait could come before it finishes.
        ++waitingUpgrades_;
        changed_.wait(guard, [&] { return writes_ == 0 && readerCount_ == 1; });
        --waitingUpgrades_;
    } else if (!waiting_.empty() || writes_ != 0 || readerCount_ != 0) {
        const std::uint64_t turn = nextTurn_++;
        waiting_.insert(turn);
        waitingWriters_.insert(turn);
        changed_.wait(guard, [&] { return writes_ == 0 && readerCount_ == 0 && *waiting_.begin() == turn; });
        waiting_.erase(turn);
        waitingWriters_.erase(turn);
    }
    writer_.store(self, std::memory_order_relaxed);
    writes_ = 1;
}

void IndexLock::UnlockWrite()
{
    const auto self = std::this_thread::get_id();
    assert(writer_.load(std::memory_order_relaxed) == self);
    if (nestedWrites_ > 0) {
        --nestedWrites_;
        return;
    }
    std::unique_lock guard(mutex_);
    writes_ = 0;
    writer_.store(std::thread::id{}, std::memory_order_relaxed);
    // Reads taken while it wrote and still held go on as reads of its own.
    if (nestedReads_ > 0) {
        if (Holder* holder = Find(self)) {
            holder->reads += nestedReads_;
        } else {
            readers_.push_back({self, nestedReads_});
            ++readerCount_;
        }
        nestedReads_ = 0;
    }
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
