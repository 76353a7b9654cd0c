// A list that grows in chunks which never move: appending never copies what is there, and a list of a few entries
// costs a few entries.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

template <typename T>
class ChunkedList {
public:
    std::int64_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    const T& operator[](std::int64_t i) const
    {
        const auto [chunk, offset] = Locate(i);
        return chunks_[chunk][offset];
    }
    T& operator[](std::int64_t i)
    {
        const auto [chunk, offset] = Locate(i);
        return chunks_[chunk][offset];
    }
    const T& Back() const { return (*this)[size_ - 1]; }

    void PushBack(T value)
    {
        const auto [chunk, offset] = Locate(size_);
        if (chunk == static_cast<std::int64_t>(chunks_.size()))
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize(chunk)));
        chunks_[chunk][offset] = value;
        ++size_;
    }

    void Clear()
    {
        chunks_.clear();
        size_ = 0;
    }

    /// Bytes held, for the figures of memory use.
    std::int64_t Capacity() const
    {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < chunks_.size(); ++i)
            total += ChunkSize(static_cast<std::int64_t>(i));
        return total;
    }

private:
    static constexpr std::int64_t First = 16;
    static constexpr int Doublings = 12; // up to chunks of 65,536
    static constexpr std::int64_t Largest = First << Doublings;
    static constexpr std::int64_t BeforeLargest = First * ((std::int64_t{1} << Doublings) - 1);

    static std::int64_t ChunkSize(std::int64_t chunk) { return chunk < Doublings ? First << chunk : Largest; }

    struct Place {
        std::int64_t chunk;
        std::int64_t offset;
    };
    static Place Locate(std::int64_t i)
    {
        if (i >= BeforeLargest)
            return {Doublings + (i - BeforeLargest) / Largest, (i - BeforeLargest) % Largest};
        const auto k = static_cast<std::int64_t>(std::bit_width(static_cast<std::uint64_t>(i / First + 1)) - 1);
        return {k, i - First * ((std::int64_t{1} << k) - 1)};
    }

    std::vector<std::unique_ptr<T[]>> chunks_;
    std::int64_t size_ = 0;
};

} // namespace engine
