#include "engine/block_reader.h"

#include "platform/files.h"

#include <algorithm>

namespace engine {

namespace {

constexpr std::size_t SlotCount = 4;
constexpr std::size_t SlotSize = std::size_t{256} << 10;

} // namespace

BlockReader::BlockReader(const platform::File& file, std::int64_t from, std::int64_t to, bool withMasks,
                         std::stop_token stop)
    : file_(file),
      from_(from),
      to_(to),
      withMasks_(withMasks),
      slots_(SlotCount),
      thread_([this](const std::stop_token& own) { Run(own); }),
      forward_(std::move(stop), [this] { thread_.request_stop(); })
{}

BlockReader::~BlockReader()
{
    thread_.request_stop();
    thread_.join();
}

void BlockReader::Run(const std::stop_token& stop)
{
    try {
        for (std::int64_t position = from_; position < to_ && !stop.stop_requested();) {
            Slot* slot = nullptr;
            {
                std::unique_lock lock(mutex_);
                // The slot of block `filled_` is free once the block before it in the ring was given back.
                // A stop that comes while it waits ends it, even where room came with it.
                if (!changed_.wait(lock, stop, [this] { return filled_ < taken_ + SlotCount - 1; }) ||
                    stop.stop_requested())
                    break;
                slot = &slots_[filled_ % SlotCount];
            }
            if (slot->bytes.empty())
                slot->bytes.resize(SlotSize);
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to_ - position, SlotSize));
            slot->size = file_.ReadAt(position, slot->bytes.data(), want);
            if (slot->size == 0)
                break; // cut short since it was measured
            if (withMasks_)
                slot->masks.Build(std::string_view(slot->bytes.data(), slot->size));
            position += static_cast<std::int64_t>(slot->size);
            {
                const std::lock_guard lock(mutex_);
                ++filled_;
            }
            changed_.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
}

BlockReader::Block BlockReader::Next()
{
    std::unique_lock lock(mutex_);
    const std::size_t next = taken_;
    changed_.wait(lock, [&] { return filled_ > next || done_; });
    if (filled_ <= next) {
        if (error_)
            std::rethrow_exception(error_);
        return {};
    }
    // The block handed out before is given back, and its slot may be filled again.
    taken_ = next + 1;
    lock.unlock();
    changed_.notify_all();
    const Slot& slot = slots_[next % SlotCount];
    return {std::string_view(slot.bytes.data(), slot.size), withMasks_ ? &slot.masks : nullptr};
}

} // namespace engine
