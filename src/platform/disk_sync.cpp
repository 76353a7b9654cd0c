#include "platform/disk_sync.h"

#include "platform/descriptor.h"

#include <unistd.h>

namespace platform {

bool SyncsReachTheDisk()
{
#ifdef TARVEX_SKIP_DISK_SYNC
    return false;
#else
    return true;
#endif
}

bool SyncToDisk(int descriptor, bool dataOnly)
{
    if (!SyncsReachTheDisk())
        return true;
    return Uninterrupted([&] { return dataOnly ? ::fdatasync(descriptor) : ::fsync(descriptor); }) == 0;
}

} // namespace platform
