#include "pty_link.h"

#include "platform/errors.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace modulesim {

namespace {

constexpr char Xon = 0x11;
constexpr char Xoff = 0x13;
constexpr int PumpMilliseconds = 2;

} // namespace

PtyLink::PtyLink(LineEnd& module, const QmModule* logged, int baud, bool logCommands)
    : module_(module),
      baud_(baud),
      loggedModule_(logged),
      logCommands_(logCommands),
      pump_([this] { Pump(); }),
      start_(platform::TickCount())
{
    master_ = platform::Descriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!master_ || ::grantpt(master_.Get()) != 0 || ::unlockpt(master_.Get()) != 0)
        throw platform::Exception("Cannot make a pseudo-terminal: " + platform::SystemErrorText(errno));
    std::array<char, 128> name{};
    if (::ptsname_r(master_.Get(), name.data(), name.size()) != 0)
        throw platform::Exception("Cannot name the pseudo-terminal: " + platform::SystemErrorText(errno));
    devicePath_ = name.data();
    // Held open here, so that the master never sees a hang-up between two users of the device.
    slave_ = platform::Descriptor(::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios raw{};
    if (!slave_ || ::tcgetattr(slave_.Get(), &raw) != 0)
        throw platform::Exception("Cannot open " + devicePath_ + ": " + platform::SystemErrorText(errno));
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_.Get(), TCSANOW, &raw);
    notifier_ = std::make_unique<platform::ReadNotifier>(master_.Get(), [this] { Readable(); });
    pump_.StartRepeating(platform::Milliseconds(PumpMilliseconds));
}

PtyLink::~PtyLink() = default;

std::int64_t PtyLink::Allowance(std::int64_t carried) const
{
    if (baud_ <= 0)
        return 1 << 20;
    const std::int64_t elapsed = (platform::TickCount() - start_).count();
    return std::max<std::int64_t>(0, elapsed * baud_ / 10000 - carried);
}

void PtyLink::Readable()
{
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t count = ::read(master_.Get(), chunk.data(), chunk.size());
        if (count <= 0)
            break;
        input_.append(chunk.data(), static_cast<std::size_t>(count));
    }
    Pump();
}

void PtyLink::Pump()
{
    // Input reaches the module at the pace of the wire, and so does its answer.
    const std::int64_t inAllowed =
        std::min<std::int64_t>(Allowance(pacedIn_), static_cast<std::int64_t>(input_.size()));
    for (std::int64_t index = 0; index < inAllowed; ++index) {
        const char byte = input_[static_cast<std::size_t>(index)];
        if (byte == Xoff || byte == Xon)
            held_ = byte == Xoff;
        else
            module_.Receive(byte);
    }
    input_.erase(0, static_cast<std::size_t>(inAllowed));
    bytesIn_ += inAllowed;
    pacedIn_ += inAllowed;
    if (logCommands_ && loggedModule_)
        for (; logged_ < loggedModule_->CommandLog().size(); ++logged_)
            std::fprintf(stderr, "command %s\n", loggedModule_->CommandLog()[logged_].c_str());

    if (baud_ > 0 && input_.empty() && !module_.HasOutput() && pendingOut_.empty()) {
        // An idle wire carries nothing later either: the pace starts again with the next byte.
        start_ = platform::TickCount();
        pacedIn_ = pacedOut_ = 0;
        return;
    }
    if (held_)
        return;
    const std::int64_t outAllowed = Allowance(pacedOut_);
    if (pendingOut_.size() < static_cast<std::size_t>(outAllowed))
        pendingOut_ += module_.TakeOutput(static_cast<std::size_t>(outAllowed) - pendingOut_.size());
    if (pendingOut_.empty())
        return;
    const ssize_t written = ::write(master_.Get(), pendingOut_.data(), pendingOut_.size());
    if (written > 0) {
        pendingOut_.erase(0, static_cast<std::size_t>(written));
        bytesOut_ += written;
        pacedOut_ += written;
    }
}

} // namespace modulesim
