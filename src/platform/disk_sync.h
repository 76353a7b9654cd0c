// Forcing what was written onto the disk. A user's file counts as written only once the disk has it; the fuzz build
// alone leaves that to the kernel, since there a sync costs more than the rest of an input's work and a power cut is
// no part of what it looks for.
#pragma once

namespace platform {

/// Whether SyncToDisk reaches the disk: in every build but the fuzz build.
bool SyncsReachTheDisk();

/// fsync, or fdatasync where only the data and its size matter. False when the disk could not take it, with errno set.
bool SyncToDisk(int descriptor, bool dataOnly = false);

} // namespace platform
