// What a developer listening on the trace channel reads while a piece of work runs.
#pragma once

#include "platform/mailbox.h"
#include "platform/trace.h"

#include <functional>
#include <string>
#include <vector>

namespace modules {

/// The trace lines written while `work` runs, without the object's identity. The mailbox holds a few lines only,
/// and a trace never waits for room, so `work` must be short.
inline std::vector<std::string> TraceOf(const std::function<void()>& work)
{
    const auto mailbox = platform::Mailbox::Claim(platform::DebugMailboxName(platform::TraceChannel));
    work();
    std::vector<std::string> lines;
    while (const auto line = mailbox->Receive())
        lines.push_back(line->starts_with("$") ? line->substr(line->find(' ') + 1) : *line);
    return lines;
}

} // namespace modules
