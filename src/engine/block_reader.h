// Reads a stretch of a file ahead of its scan, on a thread of its own, and finds the masks of each block on the way:
// the scan then spends its time on lines alone. A few blocks are held at a time.
#pragma once

#include "engine/block_masks.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {
class File;
}

namespace engine {

class BlockReader {
public:
    struct Block {
        std::string_view bytes; ///< Empty at the end of the stretch or of the file, and once a stop is requested.
        const BlockMasks* masks = nullptr;
    };

    /// Reads [from, to) of `file`, which must outlive the reader; masks are found when `withMasks`.
    BlockReader(const platform::File& file, std::int64_t from, std::int64_t to, bool withMasks, std::stop_token stop);
    /// Stops the reading thread and waits for it.
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    /// The next block, valid until the next call. Raises what reading it raised.
    Block Next();

private:
    struct Slot {
        std::vector<char> bytes;
        std::size_t size = 0;
        BlockMasks masks;
    };

    void Run(const std::stop_token& stop);

    const platform::File& file_;
    std::int64_t from_;
    std::int64_t to_;
    bool withMasks_;
    std::vector<Slot> slots_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t filled_ = 0;   ///< Blocks that the thread has read, in all.
    std::size_t taken_ = 0;    ///< Blocks handed out, the one in use included.
    bool done_ = false;        ///< The thread reads no more.
    std::exception_ptr error_; ///< What ended it, if it failed.

    std::jthread thread_; // it starts once everything it uses is there
    std::stop_callback<std::function<void()>> forward_;
};

} // namespace engine
