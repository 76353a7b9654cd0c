// The serial port of a module controller: blocking, time-limited byte and text operations over a SerialDevice. Every
// wait runs the event loop, so the page stays live and an abort request can end the wait: it then sends ^C to the
// module and unwinds with the silent abort. The port keeps a running signature over what it reads and what it sends.
#pragma once

#include "modules/serial/checksum.h"
#include "modules/serial/receive_ring.h"
#include "platform/clock.h"
#include "platform/serial_device.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace modules {

enum class XonXoffSetting { BothDisable, TxOnly, RxOnly, BothEnable };
enum class ControlDtr { Disabled, Enabled, Handshake };
enum class ControlRts { Disabled, Enabled, Handshake, Toggle };

class ComPort {
public:
    static constexpr std::size_t BufferSize = 524288;
    static constexpr char CtrlC = 3;

    /// Makes the device of a port number at a baud rate, or raises.
    using DeviceOpener = std::function<std::unique_ptr<platform::SerialDevice>(int portNum, int baud)>;

    /// Without an opener the port opens the tty of its COM number.
    explicit ComPort(DeviceOpener opener = {});
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    void SetOpener(DeviceOpener opener) { opener_ = std::move(opener); }

    void SetAbort() { abortRequested_ = true; }
    bool AbortRequested() const { return abortRequested_; }

    int PortNum() const { return portNum_; }
    void SetPortNum(int number);
    int BaudRate() const { return baud_; }
    /// Any positive rate, as given; an open port takes it at once.
    void SetBaudRate(int baud);

    bool IsOpen() const { return device_ != nullptr; }
    /// Empty while the device works or none is open; else why it stopped.
    std::string Failure() const { return device_ ? device_->Failure() : std::string(); }
    /// A device that has failed is let go and opened again: after a hang-up the port may be back.
    void Open();
    /// Lowers DTR and RTS, releases the device and pauses 300 ms.
    void Close();

    /// Nothing on a closed port.
    void Send(std::string_view text);
    /// Bypasses the signature; on a closed port it fails.
    void SendChar(char c);
    void SendAndEcho(std::string_view text, int ms);

    std::uint8_t ReadByte(int ms);
    /// ReadByte for the reads that silence ends: none when no byte came in time.
    std::optional<std::uint8_t> TryReadByte(int ms);
    /// Leaves what it found when fewer than `count` bytes come. Adds nothing to the signature.
    std::string ReadCount(std::size_t count, int ms);
    /// Up to and including the first `c`. On a time-out the bytes looked at are dropped.
    std::string ReadUntil(char c, int ms);
    /// Each of `chars` in turn, within one deadline, with whatever comes before and between them.
    std::string WaitFor(std::string_view chars, int ms);
    /// One waiting byte, or empty; never waits.
    std::string PollChar();
    std::size_t ReadAvailable(char* buffer, std::size_t maxCount);
    std::size_t InCount();
    /// The bytes written but not yet sent by the device; 0 when closed.
    std::size_t OutCount();

    void WaitTransmitted();
    void PurgeInput();
    void PurgeOutput();

    void SetDTR(bool on);
    void SetRTS(bool on);
    void SetControlDtr(ControlDtr control);
    void SetControlRts(ControlRts control);
    XonXoffSetting XonXoff() const { return xonXoff_; }
    void SetXonXoff(XonXoffSetting setting);
    void SetXonXoffIn(bool on);
    void SetXonXoffOut(bool on);

    /// Sends ^C when open and pauses 100 ms; always ends in the silent abort.
    [[noreturn]] void AbortTransfer();
    void Pause(int ms);
    void PauseWithoutMessages(int ms);

    /// The wait for the transmit queue first pauses, for a line that a program relays.
    void SetVirtualPort(bool on) { virtualPort_ = on; }

    /// Called once received data has settled: 100 ms without news, or 100 bytes.
    void SetOnBufferChange(std::function<void()> action) { onBufferChange_ = std::move(action); }
    /// Shown when the receive buffer cannot take a chunk, which is then dropped whole.
    std::function<void(const std::string&)> OnOverflow;

    Checksum receiveSignature;
    Checksum sendSignature;

private:
    /// Runs the event loop until `ready` holds or `ms` have passed; an abort request or a failed line ends it.
    bool WaitFor(const std::function<bool()>& ready, platform::Ticks deadline);
    void Drain();
    /// Traces what waits, and tells the listener once it has settled.
    void Arrived();
    void CheckLine() const;
    void ApplyFlowControl();
    platform::SerialDevice& Device();

    DeviceOpener opener_;
    std::unique_ptr<platform::SerialDevice> device_;
    ReceiveRing buffer_{BufferSize};
    int portNum_ = 1;
    int baud_ = 9600;
    bool abortRequested_ = false;
    bool virtualPort_ = false;
    bool settling_ = false;
    XonXoffSetting xonXoff_ = XonXoffSetting::BothEnable;
    bool appliedOut_ = false;
    bool appliedIn_ = false;
    ControlDtr controlDtr_ = ControlDtr::Disabled;
    ControlRts controlRts_ = ControlRts::Disabled;
    std::function<void()> onBufferChange_;
};

} // namespace modules
