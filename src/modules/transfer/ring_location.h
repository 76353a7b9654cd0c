// Arithmetic on the locations of a module's memory, numbered 1 to MemSize round a ring.
#pragma once

namespace modules {

class RingLocations {
public:
    explicit RingLocations(int memSize) : size_(memSize > 0 ? memSize : 1) {}

    /// Above the ring is 1, below it the last location.
    int Wrap(int location) const
    {
        if (location > size_)
            return 1;
        if (location < 1)
            return size_;
        return location;
    }
    /// Steps forward from `from` to `to`, 0 to MemSize - 1.
    int Distance(int from, int to) const { return (((to - from) % size_) + size_) % size_; }
    int Next(int location) const { return location >= size_ ? 1 : location + 1; }

private:
    int size_;
};

} // namespace modules
