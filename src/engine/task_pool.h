// A few threads for work that a worker splits into pieces: the time check reads and tests the blocks of an array on
// them while it takes their results in order.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class TaskPool {
public:
    /// The threads start with the first task.
    explicit TaskPool(unsigned threads);
    /// Waits for the tasks that run; those that have not started are dropped, and their futures say so.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    unsigned Threads() const { return size_; }
    /// Runs `task` on one of the threads; the future tells when it has ended, or what it raised.
    std::future<void> Run(std::function<void()> task);

private:
    void Body();

    const unsigned size_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::packaged_task<void()>> tasks_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

} // namespace engine
