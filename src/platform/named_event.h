// A signal between the user's processes. It starts unset, resets itself when a wait takes it, and is forgotten when
// its last holder has gone.
#pragma once

#include "platform/clock.h"
#include "platform/descriptor.h"

#include <string_view>

namespace platform {

class NamedEvent {
public:
    explicit NamedEvent(std::string_view name);

    void Set();
    /// True when it was set.
    bool Reset();
    /// Runs the event loop. False at the time-out.
    bool Wait(Milliseconds timeOut);

private:
    Descriptor pipe_;
};

} // namespace platform
