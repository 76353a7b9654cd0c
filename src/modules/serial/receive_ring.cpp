#include "modules/serial/receive_ring.h"

#include <algorithm>
#include <cstring>

namespace modules {

bool ReceiveRing::Write(const char* bytes, std::size_t length)
{
    if (length < 1 || length > FreeSpace())
        return false;
    std::size_t tail = (head_ + count_) % data_.size();
    const std::size_t first = std::min(length, data_.size() - tail);
    std::memcpy(data_.data() + tail, bytes, first);
    std::memcpy(data_.data(), bytes + first, length - first);
    count_ += length;
    return true;
}

bool ReceiveRing::Peek(std::string& into, std::size_t length, std::size_t from) const
{
    if (from + length > count_)
        return false;
    into.resize(length);
    const std::size_t start = (head_ + from) % data_.size();
    const std::size_t first = std::min(length, data_.size() - start);
    std::memcpy(into.data(), data_.data() + start, first);
    std::memcpy(into.data() + first, data_.data(), length - first);
    return true;
}

bool ReceiveRing::Skip(std::size_t length)
{
    if (length > count_)
        return false;
    head_ = (head_ + length) % data_.size();
    count_ -= length;
    return true;
}

} // namespace modules
