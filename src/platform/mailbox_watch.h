// Whether a mailbox stands in the RuntimeFolder, answered mostly from memory: the trace lines ask before every
// line, often once a byte, and a look at the disk each time costs more than the work being traced.
#pragma once

#include <string_view>

namespace platform {

/// As a look at the folder would answer. A mailbox that this process claims or gives up counts at once; one of
/// another process within a millisecond, through a watch on the folder.
bool WatchedMailboxExists(std::string_view name);

/// Called by the mailboxes of this process when they come and go.
void NoteMailboxChange();

} // namespace platform
