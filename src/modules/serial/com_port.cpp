#include "modules/serial/com_port.h"

#include "modules/module_errors.h"
#include "platform/com_ports.h"
#include "platform/numbers.h"
#include "platform/trace.h"
#include "platform/wait.h"

#include <algorithm>
#include <array>

namespace modules {

using platform::Milliseconds;
using platform::TickCount;
using platform::Ticks;

namespace {

std::unique_ptr<platform::SerialDevice> OpenTty(int portNum, int baud)
{
    const std::string device = platform::ComPortDevice(portNum);
    if (device.empty())
        throw platform::ESerialError("Specified device not found (COM" + std::to_string(portNum) + ").",
                                     platform::SerialOpenFailure::NotFound);
    return platform::OpenSerialDevice(device, baud);
}

Ticks DeadlineAfter(int ms)
{
    return TickCount() + Milliseconds(std::max(ms, 0));
}

std::string HexBytes(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        text += platform::IntToHex(static_cast<std::uint8_t>(byte), 2) + " ";
    return text;
}

} // namespace

ComPort::ComPort(DeviceOpener opener) : opener_(opener ? std::move(opener) : DeviceOpener(OpenTty)) {}

ComPort::~ComPort()
{
    if (device_)
        device_->SetOnReadable({});
}

void ComPort::SetPortNum(int number)
{
    if (IsOpen())
        throw platform::ESerialError("Can't perform this operation while port is open");
    portNum_ = number;
}

void ComPort::SetBaudRate(int baud)
{
    if (baud <= 0)
        throw EModuleError("Bad Baud Rate: '" + std::to_string(baud) + "'");
    baud_ = baud;
    if (device_)
        device_->SetBaudRate(baud);
}

void ComPort::Open()
{
    abortRequested_ = false;
    if (device_ && !device_->Failure().empty()) {
        device_->SetOnReadable({});
        device_.reset();
    }
    if (device_)
        return;
    device_ = opener_(portNum_, baud_);
    appliedOut_ = appliedIn_ = false;
    device_->SetXonXoff(false, false);
    ApplyFlowControl();
    device_->SetOnReadable([this] { Drain(); });
}

void ComPort::Close()
{
    abortRequested_ = false;
    if (!device_)
        return;
    platform::WithCleanUp(
        [&] {
            SetDTR(false);
            SetRTS(false);
        },
        [&] {
            device_->SetOnReadable({});
            device_.reset();
        });
    platform::Sleep(Milliseconds(300));
}

platform::SerialDevice& ComPort::Device()
{
    return *device_;
}

void ComPort::CheckLine() const
{
    if (device_)
        if (std::string failure = device_->Failure(); !failure.empty())
            throw ECommunicationError(failure);
}

void ComPort::Send(std::string_view text)
{
    abortRequested_ = false;
    if (!device_ || text.empty())
        return;
    const std::size_t written = device_->Write(text);
    platform::Trace([&] { return (written == text.size() ? "--> " : "--# ") + std::string(text); });
    if (written < text.size())
        throw ECommunicationError("Could not send command '" + std::string(text) + "'");
    sendSignature.AddString(text);
}

void ComPort::SendChar(char c)
{
    abortRequested_ = false;
    // A closed port writes nothing, which is a failed write like any other.
    const bool sent = device_ && device_->Write(std::string_view(&c, 1)) == 1;
    platform::Trace([&] { return (sent ? "--> " : "--# ") + std::string(1, c); });
    if (!sent)
        throw ECommunicationError("Cannot transmit single queue jumper; error 1");
}

void ComPort::SendAndEcho(std::string_view text, int ms)
{
    for (const char c : text) {
        Send(std::string_view(&c, 1));
        PauseWithoutMessages(10);
        if (ReadByte(ms) != static_cast<std::uint8_t>(c))
            throw ECommunicationError("SendAndEcho did not read: " + std::string(1, c) + " in " + std::string(text));
    }
}

bool ComPort::WaitFor(const std::function<bool()>& ready, Ticks deadline)
{
    auto failed = [&] { return device_ && !device_->Failure().empty(); };
    platform::WaitUntil([&] { return abortRequested_ || ready() || failed(); }, deadline);
    if (abortRequested_)
        AbortTransfer();
    if (ready())
        return true;
    CheckLine();
    return false;
}

std::uint8_t ComPort::ReadByte(int ms)
{
    abortRequested_ = false;
    if (!WaitFor([&] { return buffer_.Count() > 0; }, DeadlineAfter(ms)))
        throw EPortCannotRead("COMMS Error: Empty Input Buffer");
    const char byte = buffer_.At(0);
    buffer_.Skip(1);
    receiveSignature.Add(static_cast<std::uint8_t>(byte));
    return static_cast<std::uint8_t>(byte);
}

std::optional<std::uint8_t> ComPort::TryReadByte(int ms)
{
    try {
        return ReadByte(ms);
    } catch (const EPortCannotRead&) {
        return std::nullopt;
    }
}

std::string ComPort::ReadCount(std::size_t count, int ms)
{
    abortRequested_ = false;
    if (!WaitFor([&] { return buffer_.Count() >= count; }, DeadlineAfter(ms)))
        throw EPortCannotRead("COMMS Error: Insufficient Bytes in Input Buffer");
    std::string text;
    buffer_.Read(text, count);
    return text;
}

std::string ComPort::ReadUntil(char c, int ms)
{
    abortRequested_ = false;
    const Ticks deadline = DeadlineAfter(ms);
    std::size_t seen = 0;
    for (;;) {
        for (; seen < buffer_.Count(); ++seen)
            if (buffer_.At(seen) == c) {
                std::string text;
                buffer_.Read(text, seen + 1);
                receiveSignature.AddString(text);
                return text;
            }
        if (!WaitFor([&] { return buffer_.Count() > seen; }, deadline)) {
            buffer_.Skip(seen);
            throw ETimeOut("Communications Error : Timed out waiting for response.");
        }
    }
}

std::string ComPort::WaitFor(std::string_view chars, int ms)
{
    abortRequested_ = false;
    const Ticks deadline = DeadlineAfter(ms);
    std::string text;
    for (const char c : chars) {
        // No time left is a time-out, never a wait without one.
        const Milliseconds left = deadline - TickCount();
        if (left.count() <= 0 && buffer_.Count() == 0)
            throw ETimeOut("Port Timed out waiting for '" + std::string(1, c) + "' in " + std::string(chars));
        if (abortRequested_)
            AbortTransfer();
        text += ReadUntil(c, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    }
    return text;
}

std::string ComPort::PollChar()
{
    Drain();
    if (buffer_.Count() == 0)
        return {};
    std::string text;
    buffer_.Read(text, 1);
    receiveSignature.AddString(text);
    return text;
}

std::size_t ComPort::ReadAvailable(char* buffer, std::size_t maxCount)
{
    Drain();
    std::string text;
    buffer_.Read(text, std::min(maxCount, buffer_.Count()));
    std::copy(text.begin(), text.end(), buffer);
    receiveSignature.AddString(text);
    return text.size();
}

std::size_t ComPort::InCount()
{
    Drain();
    return buffer_.Count();
}

std::size_t ComPort::OutCount()
{
    return device_ ? device_->OutputQueue() : 0;
}

void ComPort::WaitTransmitted()
{
    if (virtualPort_)
        Pause(100);
    abortRequested_ = false;
    if (!device_)
        return;
    std::size_t left = device_->OutputQueue();
    // Never tcdrain: the queue is watched, and a line that stops draining for a second has failed.
    Ticks deadline = DeadlineAfter(1000);
    while (left > 0) {
        std::size_t last = left;
        platform::WaitUntil([&] { return device_->OutputQueue() != last; },
                            std::min(deadline, TickCount() + Milliseconds(5)));
        left = device_->OutputQueue();
        if (left != last)
            deadline = DeadlineAfter(1000);
        else if (TickCount() >= deadline)
            throw ECommunicationError("Transmit buffer is not emptying");
        CheckLine();
    }
}

void ComPort::PurgeInput()
{
    abortRequested_ = false;
    if (device_)
        device_->PurgeInput();
    buffer_.Clear();
}

void ComPort::PurgeOutput()
{
    abortRequested_ = false;
    if (device_)
        device_->PurgeOutput();
}

void ComPort::SetDTR(bool on)
{
    if (controlDtr_ == ControlDtr::Handshake)
        throw platform::ESerialError("DTR line updates not allowed when flowcontrol is set to Handshake.");
    if (device_)
        device_->SetLine(platform::SerialLine::Dtr, on);
}

void ComPort::SetRTS(bool on)
{
    if (controlRts_ == ControlRts::Handshake || controlRts_ == ControlRts::Toggle)
        throw platform::ESerialError("RTS line updates not allowed when flowcontrol is set to Handshake or Toggle.");
    if (device_)
        device_->SetLine(platform::SerialLine::Rts, on);
}

void ComPort::SetControlDtr(ControlDtr control)
{
    controlDtr_ = control;
    if (device_ && control != ControlDtr::Handshake)
        device_->SetLine(platform::SerialLine::Dtr, control == ControlDtr::Enabled);
}

void ComPort::SetControlRts(ControlRts control)
{
    controlRts_ = control;
    if (device_ && control != ControlRts::Handshake && control != ControlRts::Toggle)
        device_->SetLine(platform::SerialLine::Rts, control == ControlRts::Enabled);
}

void ComPort::SetXonXoff(XonXoffSetting setting)
{
    if (setting == xonXoff_)
        return;
    xonXoff_ = setting;
    ApplyFlowControl();
}

void ComPort::SetXonXoffIn(bool on)
{
    static constexpr std::array<XonXoffSetting, 4> WithIn = {XonXoffSetting::RxOnly, XonXoffSetting::BothEnable,
                                                             XonXoffSetting::RxOnly, XonXoffSetting::BothEnable};
    static constexpr std::array<XonXoffSetting, 4> WithoutIn = {XonXoffSetting::BothDisable, XonXoffSetting::TxOnly,
                                                                XonXoffSetting::BothDisable, XonXoffSetting::TxOnly};
    SetXonXoff((on ? WithIn : WithoutIn)[static_cast<std::size_t>(xonXoff_)]);
}

void ComPort::SetXonXoffOut(bool on)
{
    static constexpr std::array<XonXoffSetting, 4> WithOut = {XonXoffSetting::TxOnly, XonXoffSetting::TxOnly,
                                                              XonXoffSetting::BothEnable, XonXoffSetting::BothEnable};
    static constexpr std::array<XonXoffSetting, 4> WithoutOut = {
        XonXoffSetting::BothDisable, XonXoffSetting::BothDisable, XonXoffSetting::RxOnly, XonXoffSetting::RxOnly};
    SetXonXoff((on ? WithOut : WithoutOut)[static_cast<std::size_t>(xonXoff_)]);
}

void ComPort::ApplyFlowControl()
{
    const bool out = xonXoff_ == XonXoffSetting::TxOnly || xonXoff_ == XonXoffSetting::BothEnable;
    const bool in = xonXoff_ == XonXoffSetting::RxOnly || xonXoff_ == XonXoffSetting::BothEnable;
    if (!device_ || (out == appliedOut_ && in == appliedIn_))
        return;
    device_->SetXonXoff(out, in);
    appliedOut_ = out;
    appliedIn_ = in;
}

void ComPort::AbortTransfer()
{
    if (device_) {
        platform::Guarded([&] { SendChar(CtrlC); });
        Pause(100);
    }
    abortRequested_ = false;
    throw platform::EAbort();
}

void ComPort::PauseWithoutMessages(int ms)
{
    // No event may run here: an abort request would be dropped by the read that follows.
    platform::Clock& clock = platform::CurrentClock();
    if (clock.IsVirtual())
        clock.SkipTo(clock.TickCount() + Milliseconds(ms));
    else
        platform::Sleep(Milliseconds(ms));
}

void ComPort::Pause(int ms)
{
    platform::Delay(Milliseconds(ms));
}

void ComPort::Drain()
{
    if (!device_)
        return;
    std::array<char, 4096> chunk{};
    bool any = false;
    while (const std::size_t count = device_->Read(chunk.data(), chunk.size())) {
        if (buffer_.Write(chunk.data(), count))
            any = true;
        else if (OnOverflow)
            OnOverflow("Buffer Overflow!");
    }
    if (any)
        Arrived();
}

void ComPort::Arrived()
{
    const std::size_t waiting = buffer_.Count();
    if (waiting == 0)
        return;
    platform::Trace([&] {
        std::string bytes;
        buffer_.Peek(bytes, waiting);
        return HexBytes(bytes);
    });
    platform::Trace([&] {
        std::string bytes;
        buffer_.Peek(bytes, waiting);
        return bytes;
    });
    if (!onBufferChange_ || settling_)
        return;
    // Whoever listens hears of a batch once it has settled, not of every byte.
    settling_ = true;
    std::size_t count = buffer_.Count();
    Ticks deadline = TickCount() + Milliseconds(100);
    while (buffer_.Count() < 100 && TickCount() < deadline) {
        platform::WaitUntil([&] { return buffer_.Count() != count; }, deadline);
        if (buffer_.Count() > count && buffer_.Count() < 100)
            deadline = TickCount() + Milliseconds(100);
        count = buffer_.Count();
    }
    settling_ = false;
    if (onBufferChange_)
        onBufferChange_();
}

} // namespace modules
