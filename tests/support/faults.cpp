#include "support/faults.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace support {

namespace {

/// Root gets past permissions by capabilities, which a thread can put down and take up again.
void UseCapabilities(bool use)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capget, &header, sets);
    for (auto& set : sets)
        set.effective = use ? set.permitted : 0;
    ::syscall(SYS_capset, &header, sets);
}

} // namespace

FullDisk::FullDisk(std::int64_t limit)
{
    ::getrlimit(RLIMIT_FSIZE, &former_);
    const rlimit small{static_cast<rlim_t>(limit), former_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
}

FullDisk::~FullDisk()
{
    ::setrlimit(RLIMIT_FSIZE, &former_);
}

Unprivileged::Unprivileged()
{
    UseCapabilities(false);
}

Unprivileged::~Unprivileged()
{
    UseCapabilities(true);
}

} // namespace support
