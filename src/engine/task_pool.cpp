#include "engine/task_pool.h"

#include <algorithm>

namespace engine {

TaskPool::TaskPool(unsigned threads) : size_(std::max(1u, threads)) {}

TaskPool::~TaskPool()
{
    {
        const std::lock_guard guard(mutex_);
        ending_ = true;
        tasks_.clear();
    }
    ready_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

std::future<void> TaskPool::Run(std::function<void()> task)
{
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        const std::lock_guard guard(mutex_);
        tasks_.push_back(std::move(packaged));
        if (threads_.size() < size_)
            threads_.emplace_back(&TaskPool::Body, this);
    }
    ready_.notify_one();
    return done;
}

void TaskPool::Body()
{
    while (true) {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return ending_ || !tasks_.empty(); });
            if (ending_)
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace engine
