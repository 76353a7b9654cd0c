// The receive buffer of a port: a ring of bytes that refuses a chunk it cannot hold whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace modules {

class ReceiveRing {
public:
    explicit ReceiveRing(std::size_t size) : data_(size) {}

    std::size_t Size() const { return data_.size(); }
    std::size_t Count() const { return count_; }
    std::size_t FreeSpace() const { return data_.size() - count_; }

    /// False, and nothing stored, when the bytes do not all fit.
    bool Write(const char* bytes, std::size_t length);
    /// The first `length` bytes, left in place; false when fewer wait.
    bool Peek(std::string& into, std::size_t length, std::size_t from = 0) const;
    bool Skip(std::size_t length);
    bool Read(std::string& into, std::size_t length) { return Peek(into, length) && Skip(length); }
    char At(std::size_t index) const { return data_[(head_ + index) % data_.size()]; }
    void Clear() { head_ = count_ = 0; }

private:
    std::vector<char> data_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace modules
