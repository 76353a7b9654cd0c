#include "platform/named_event.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/read_notifier.h"
#include "platform/wait.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

// The event is a named pipe, set while it holds a byte. The kernel empties it when the last process closes it.
NamedEvent::NamedEvent(std::string_view name)
{
    const std::string path = RuntimeFolder().append(name);
    if (::mkfifo(path.c_str(), 0600) == 0 || errno == EEXIST)
        pipe_ = Descriptor(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!pipe_)
        throw EFileError("open", path, errno);
}

void NamedEvent::Set()
{
    // It fails only when the pipe is full, and then the event is set already.
    [[maybe_unused]] const auto written = ::write(pipe_.Get(), "!", 1);
}

bool NamedEvent::Reset()
{
    bool wasSet = false;
    char bytes[256];
    while (::read(pipe_.Get(), bytes, sizeof bytes) > 0)
        wasSet = true;
    return wasSet;
}

bool NamedEvent::Wait(Milliseconds timeOut)
{
    bool taken = Reset();
    const ReadNotifier notifier(pipe_.Get(), [&] { taken = Reset() || taken; });
    return WaitUntil([&] { return taken; }, TickCount() + timeOut);
}

} // namespace platform
