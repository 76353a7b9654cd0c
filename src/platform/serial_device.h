// A serial line as the module protocols see it: bytes in and out that never block, the handshake lines, software
// flow control and the queues. The POSIX device drives a tty; tests put a device of their own in its place.
#pragma once

#include "platform/errors.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

/// Why a device could not be opened, as far as the user can do something about it.
enum class SerialOpenFailure { None, NotFound, NoPermission, InUse };

/// A failure of the device itself: it cannot be opened, set up or used any more.
class ESerialError : public Exception {
public:
    explicit ESerialError(const std::string& text, SerialOpenFailure openFailure = SerialOpenFailure::None,
                          std::string device = {})
        : Exception(text), openFailure_(openFailure), device_(std::move(device))
    {}
    /// None for every failure but an open that the user can mend.
    SerialOpenFailure OpenFailure() const { return openFailure_; }
    /// The device that could not be opened; empty when the port has none.
    const std::string& Device() const { return device_; }

private:
    SerialOpenFailure openFailure_;
    std::string device_;
};

enum class SerialLine { Dtr, Rts };

class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    /// Runs from the event loop whenever bytes may be waiting, or the line has failed. The action reads them.
    virtual void SetOnReadable(std::function<void()> action) = 0;

    /// Takes what is waiting, at most `size` bytes, and never waits. 0 when nothing waits.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    /// Hands bytes to the line and answers how many it took; it waits at most a second for room.
    virtual std::size_t Write(std::string_view bytes) = 0;
    /// Bytes handed over and not yet on the wire.
    virtual std::size_t OutputQueue() = 0;

    /// Empty while the line works; else why it stopped (an unplugged adapter, a hang-up).
    virtual std::string Failure() const = 0;

    /// Any positive rate, as given.
    virtual void SetBaudRate(int baud) = 0;
    /// Out: what we send stops at XOFF, and XON and XOFF are taken from what arrives. In: we send XOFF when full.
    virtual void SetXonXoff(bool out, bool in) = 0;
    virtual void SetLine(SerialLine line, bool on) = 0;

    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;
};

/// Opens a tty exclusively, raw, 8 data bits, no parity, one stop bit, no handshake, DTR and RTS low.
/// ESerialError says why it cannot. A device that another program has open exclusively, or that another user of
/// this lock holds, is in use.
std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& path, int baud);

} // namespace platform
