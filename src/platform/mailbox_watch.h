// Whether a mailbox stands in the RuntimeFolder, answered mostly from memory: the trace lines ask before every
// line, often once a byte, and a look at the disk each time costs more than the work being traced.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

/// As a look at the folder would answer. A mailbox that this process claims or gives up counts at once; one of
/// another process as soon as a watch on the folder tells of it. While nothing changes, the answer costs
/// a few nanoseconds and takes no lock.
bool WatchedMailboxExists(std::string_view name);

/// A count that moves on with every change of the folder that is seen, and 0 while no watch stands: an answer of
/// WatchedMailboxExists holds for as long as the count is the one read before it was asked.
std::uint64_t MailboxChangeCount();

/// Called by the mailboxes of this process when they come and go, and when the folder's place may have moved.
void NoteMailboxChange();

} // namespace platform
