// The block last read from a module, from which the transfer stream takes its words.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace modules {

class BlockBuffer {
public:
    static constexpr std::size_t Capacity = 22022;

    BlockBuffer() { Reset(); }

    void Reset() { readPos_ = fillLen_ = 0; }
    /// False when it is full.
    bool Append(char byte)
    {
        if (fillLen_ >= Capacity)
            return false;
        data_[fillLen_++] = byte;
        return true;
    }
    /// Drops the last `count` bytes that were loaded.
    void DropLast(std::size_t count) { fillLen_ -= count < fillLen_ - readPos_ ? count : fillLen_ - readPos_; }

    std::size_t Filling() const { return fillLen_ - readPos_; }
    std::size_t FillLen() const { return fillLen_; }
    /// The bytes not yet taken.
    std::string_view Unread() const { return {data_.data() + readPos_, fillLen_ - readPos_}; }
    /// The last loaded byte at `fromEnd` (0 is the last).
    char Back(std::size_t fromEnd) const { return data_[fillLen_ - 1 - fromEnd]; }
    void TakeAll() { readPos_ = fillLen_; }

private:
    std::array<char, Capacity> data_{};
    std::size_t readPos_ = 0;
    std::size_t fillLen_ = 0;
};

} // namespace modules
