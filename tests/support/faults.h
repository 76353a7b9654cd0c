// Ways to make the machine fail a test's writes for real.
#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace support {

/// While it lives, no file can grow beyond `limit` bytes.
class FullDisk {
public:
    explicit FullDisk(std::int64_t limit = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit former_{};
};

/// While it lives, file permissions bind the calling thread even when the tests run as root.
class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
};

} // namespace support
