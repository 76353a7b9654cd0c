// The one lock over everything that the engine knows of a file: the arrays list, the indexes, the line cache and the
// time definitions. Many may read at once; one writes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

/// A readers-writer lock that a thread may take again in any mix: read inside read, write inside write, read inside
/// write and write inside read. A writer that already reads waits until it is the only reader; two readers that both
/// ask to write at once would wait for each other, so the engine never does that on two threads.
///
/// Those that must wait take their turns in the order they came: the scan writes the lines that it found stretch by
/// stretch, and a reader or writer that waits goes before the scan's next stretch, not after all of them.
///
/// A reader that nobody waits before takes it with one atomic step, and each thread counts its own reads again: the
/// time check's nine threads, which took it for each window that they read, waited on each other for the mutex.
class IndexLock {
public:
    IndexLock() = default;
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

    void LockRead();
    void UnlockRead();
    void LockWrite();
    void UnlockWrite();

    /// For checks: does this thread hold the write side?
    bool IsWriter() const;
    /// For checks: how many wait for their turn?
    int Waiting() const;

private:
    /// The reads that this thread holds of this lock, counted on the thread alone.
    int& OwnReads() const;
    /// Under the mutex: whether a reader must wait its turn, as one writes or waits; the state follows.
    bool Closed() const { return writes_ != 0 || waitingUpgrades_ != 0 || !waiting_.empty(); }
    void UpdateClosed();
    /// Under the mutex: the first read of a thread.
    void AddReader();
    std::uint32_t ReaderCount() const { return state_.load() & ~ClosedBit; }

    /// The threads that read, and in its top bit whether a reader must take its turn under the mutex.
    static constexpr std::uint32_t ClosedBit = std::uint32_t{1} << 31;
    std::atomic<std::uint32_t> state_{0};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    /// Read by its own thread without the mutex: a thread finds its own ID there only while it writes, and then
    /// takes the lock again, either side, with no more than a count of its own.
    std::atomic<std::thread::id> writer_{};
    int writes_ = 0;
    /// The writer's own: the writes and reads that it took again while it writes.
    int nestedWrites_ = 0;
    int nestedReads_ = 0;
    /// Readers that wait to write; they go first, as they hold the lock already.
    int waitingUpgrades_ = 0;
    /// The turns of those that wait, and of the writers among them.
    std::uint64_t nextTurn_ = 0;
    std::set<std::uint64_t> waiting_;
    std::set<std::uint64_t> waitingWriters_;
};

class ReadLock {
public:
    explicit ReadLock(IndexLock& lock) : lock_(&lock) { lock_->LockRead(); }
    ~ReadLock()
    {
        if (lock_)
            lock_->UnlockRead();
    }
    void Unlock() { std::exchange(lock_, nullptr)->UnlockRead(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

private:
    IndexLock* lock_;
};

class WriteLock {
public:
    explicit WriteLock(IndexLock& lock) : lock_(&lock) { lock_->LockWrite(); }
    ~WriteLock()
    {
        if (lock_)
            lock_->UnlockWrite();
    }
    void Unlock() { std::exchange(lock_, nullptr)->UnlockWrite(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    IndexLock* lock_;
};

} // namespace engine
