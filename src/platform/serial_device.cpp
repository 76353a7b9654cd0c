#include "platform/serial_device.h"

#include "platform/descriptor.h"
#include "platform/read_notifier.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace platform {

namespace {

constexpr int WriteRoomMilliseconds = 1000;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int errorNumber)
{
    throw ESerialError(what + " " + path + ": " + SystemErrorText(errorNumber));
}

SerialOpenFailure OpenFailureOf(int errorNumber)
{
    switch (errorNumber) {
    case EBUSY: return SerialOpenFailure::InUse;
    case EACCES:
    case EPERM: return SerialOpenFailure::NoPermission;
    // The name stands, but no device answers behind it: an adapter that has gone, a port without hardware.
    case ENODEV:
    case ENXIO: return SerialOpenFailure::NotFound;
    default: return SerialOpenFailure::None;
    }
}

/// The open fails, the device standing there: in use by another program, or not this user's to open.
[[noreturn]] void FailToOpen(const std::string& path, int errorNumber)
{
    throw ESerialError("Can't open specified device " + path + " (Error " + std::to_string(errorNumber) + ", " +
                           SystemErrorText(errorNumber) + ")",
                       OpenFailureOf(errorNumber), path);
}

/// The slaves of Unix 98 pseudo-terminals; they have no handshake lines to set.
bool IsPseudoTerminal(int descriptor)
{
    struct stat status{};
    if (::fstat(descriptor, &status) != 0)
        return false;
    const unsigned int type = major(status.st_rdev);
    return S_ISCHR(status.st_mode) && type >= 136 && type <= 143;
}

class PosixSerialDevice : public SerialDevice {
public:
    PosixSerialDevice(std::string path, Descriptor descriptor)
        : path_(std::move(path)), descriptor_(std::move(descriptor)), pseudoTerminal_(IsPseudoTerminal(Handle()))
    {}
    // The lock is this user's, not the line's: where someone else holds the device open as well (the far end of a
    // pseudo-terminal), it would outlast the close and keep every later user but root out.
    ~PosixSerialDevice() override { ::ioctl(Handle(), TIOCNXCL); }
    PosixSerialDevice(const PosixSerialDevice&) = delete;
    PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

    void Configure(int baud)
    {
        // Two locks, as neither does it alone. TIOCEXCL keeps out every later open of the tty, whatever program makes
        // it, but root passes it. The lock on the open device binds root too and every program that takes it as we
        // do, a second Modrex first; the kernel lets it go with the descriptor, so a program that dies leaves no
        // stale lock behind, as a lock file would, and it needs no folder that every user may write.
        if (Uninterrupted([&] { return ::flock(Handle(), LOCK_EX | LOCK_NB); }) != 0)
            FailToOpen(path_, errno == EWOULDBLOCK ? EBUSY : errno);
        if (Uninterrupted([&] { return ::ioctl(Handle(), TIOCEXCL); }) != 0)
            FailToOpen(path_, errno);
        termios2 settings{};
        if (::ioctl(Handle(), TCGETS2, &settings) != 0)
            Fail("Cannot read the settings of", path_, errno);
        settings.c_iflag = IGNBRK;
        settings.c_oflag = 0;
        settings.c_lflag = 0;
        settings.c_cflag = CS8 | CREAD | CLOCAL;
        // With one byte to wait for, an empty queue reads as EAGAIN and 0 means that the line is gone.
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        settings.c_cc[VSTART] = 0x11;
        settings.c_cc[VSTOP] = 0x13;
        settings_ = settings;
        SetBaudRate(baud);
        SetLine(SerialLine::Dtr, false);
        SetLine(SerialLine::Rts, false);
    }

    void SetOnReadable(std::function<void()> action) override
    {
        notifier_.reset();
        onReadable_ = std::move(action);
        if (onReadable_ && failure_.empty())
            notifier_ = std::make_unique<ReadNotifier>(Handle(), [this] { Readable(); });
    }

    std::size_t Read(char* buffer, std::size_t size) override
    {
        if (!failure_.empty() || size == 0)
            return 0;
        const ssize_t count = Uninterrupted([&] { return ::read(Handle(), buffer, size); });
        if (count > 0)
            return static_cast<std::size_t>(count);
        // A tty reads end-of-file after a hang-up, and a pseudo-terminal whose other end has gone an I/O error.
        if (count == 0 || errno == EIO)
            Stop("The line was hung up on " + path_);
        else if (errno != EAGAIN)
            Stop(path_ + ": " + SystemErrorText(errno));
        return 0;
    }

    std::size_t Write(std::string_view bytes) override
    {
        std::size_t written = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteRoomMilliseconds);
        while (written < bytes.size() && failure_.empty()) {
            const ssize_t count =
                Uninterrupted([&] { return ::write(Handle(), bytes.data() + written, bytes.size() - written); });
            if (count > 0) {
                written += static_cast<std::size_t>(count);
                continue;
            }
            if (count < 0 && errno != EAGAIN) {
                Stop(path_ + ": " + SystemErrorText(errno));
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd room{Handle(), POLLOUT, 0};
            if (Uninterrupted([&] { return ::poll(&room, 1, static_cast<int>(left.count())); }) <= 0)
                break;
        }
        return written;
    }

    std::size_t OutputQueue() override
    {
        int count = 0;
        if (!failure_.empty() || ::ioctl(Handle(), TIOCOUTQ, &count) != 0)
            return 0;
        return static_cast<std::size_t>(std::max(count, 0));
    }

    std::string Failure() const override { return failure_; }

    void SetBaudRate(int baud) override
    {
        if (baud <= 0)
            throw ESerialError("Bad baud rate " + std::to_string(baud));
        settings_.c_cflag &= ~CBAUD;
        settings_.c_cflag |= BOTHER;
        settings_.c_ispeed = static_cast<speed_t>(baud);
        settings_.c_ospeed = static_cast<speed_t>(baud);
        Apply();
    }

    void SetXonXoff(bool out, bool in) override
    {
        settings_.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (out)
            settings_.c_iflag |= IXON;
        if (in)
            settings_.c_iflag |= IXOFF;
        Apply();
    }

    void SetLine(SerialLine line, bool on) override
    {
        int bits = line == SerialLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
        if (::ioctl(Handle(), on ? TIOCMBIS : TIOCMBIC, &bits) == 0)
            return;
        // A pseudo-terminal has no such lines, and a simulated module on one does not need them.
        if (pseudoTerminal_ && (errno == ENOTTY || errno == EINVAL || errno == EIO))
            return;
        Fail("Cannot set the handshake lines of", path_, errno);
    }

    void PurgeInput() override { Flush(TCIFLUSH); }
    void PurgeOutput() override { Flush(TCOFLUSH); }

private:
    int Handle() const { return descriptor_.Get(); }

    void Apply()
    {
        if (::ioctl(Handle(), TCSETS2, &settings_) != 0)
            Fail("Cannot set up", path_, errno);
    }

    void Flush(int queue)
    {
        if (failure_.empty() && ::ioctl(Handle(), TCFLSH, queue) != 0 && !(pseudoTerminal_ && errno == EIO))
            Fail("Cannot clear the queues of", path_, errno);
    }

    void Readable()
    {
        if (onReadable_)
            onReadable_();
        // Said once: a line that has failed stays readable, and its notifier would run for ever.
        if (!failure_.empty() && notifier_)
            notifier_->setEnabled(false);
    }

    void Stop(std::string why)
    {
        if (failure_.empty())
            failure_ = std::move(why);
    }

    std::string path_;
    Descriptor descriptor_;
    bool pseudoTerminal_;
    termios2 settings_{};
    std::function<void()> onReadable_;
    std::unique_ptr<ReadNotifier> notifier_;
    std::string failure_;
};

} // namespace

std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& path, int baud)
{
    Descriptor descriptor(
        Uninterrupted([&] { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }));
    if (!descriptor) {
        if (errno == ENOENT)
            throw ESerialError("Specified device not found (" + path + ").", SerialOpenFailure::NotFound, path);
        FailToOpen(path, errno);
    }
    auto device = std::make_unique<PosixSerialDevice>(path, std::move(descriptor));
    device->Configure(baud);
    return device;
}

} // namespace platform
