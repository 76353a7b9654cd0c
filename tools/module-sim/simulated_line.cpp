#include "simulated_line.h"

#include <algorithm>
#include <cmath>

namespace modulesim {

namespace {

constexpr char Xon = 0x11;
constexpr char Xoff = 0x13;

double Now()
{
    return static_cast<double>(platform::TickCount().count());
}

} // namespace

SimulatedLine::SimulatedLine(LineEnd& module, int baud) : module_(module), baud_(baud), pump_([this] { Pump(); }) {}

SimulatedLine::~SimulatedLine() = default;

void SimulatedLine::SetBaudRate(int baud)
{
    if (baud <= 0)
        throw platform::ESerialError("Bad baud rate");
    if (baud_ > 0)
        baud_ = baud;
}

void SimulatedLine::SetXonXoff(bool out, bool /*in*/)
{
    xonXoffOut_ = out;
    if (!out && suspended_) {
        suspended_ = false;
        Schedule();
    }
}

void SimulatedLine::SetLine(platform::SerialLine line, bool on)
{
    lineChanges_.push_back({platform::TickCount(), line, on});
    if (ignoreLines_)
        return;
    (line == platform::SerialLine::Dtr ? dtr_ : rts_) = on;
    module_.SetLines(dtr_, rts_);
}

std::size_t SimulatedLine::Read(char* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, received_.size());
    std::copy_n(received_.begin(), count, buffer);
    received_.erase(0, count);
    return count;
}

std::size_t SimulatedLine::Write(std::string_view bytes)
{
    if (!failure_.empty())
        return 0;
    toModule_.insert(toModule_.end(), bytes.begin(), bytes.end());
    Schedule();
    return bytes.size();
}

void SimulatedLine::HangUp()
{
    failure_ = "The line was hung up";
    toModule_.clear();
    pump_.Stop();
    if (onReadable_)
        onReadable_();
}

bool SimulatedLine::PassFault(Direction direction, char& byte)
{
    const int side = static_cast<int>(direction);
    const std::int64_t index = counts_[side]++;
    if (tamper && !tamper(direction, byte))
        return false;
    for (const Fault& fault : faults_) {
        if (fault.direction != direction || fault.index != index)
            continue;
        switch (fault.kind) {
        case Fault::Kind::Change: byte = static_cast<char>(~byte); break;
        case Fault::Kind::Drop: return false;
        case Fault::Kind::Silence: silent_[side] = true; break;
        case Fault::Kind::Xoff:
            if (direction == Direction::ToProgram && xonXoffOut_)
                suspended_ = true;
            else if (direction == Direction::ToProgram)
                received_ += Xoff;
            break;
        case Fault::Kind::HangUp: HangUp(); return false;
        case Fault::Kind::Replace: byte = fault.replacement; break;
        case Fault::Kind::Insert:
            if (direction == Direction::ToProgram)
                received_ += fault.replacement;
            else
                module_.Receive(fault.replacement);
            break;
        case Fault::Kind::Action:
            if (fault.action)
                fault.action();
            break;
        }
    }
    return !silent_[side];
}

void SimulatedLine::Schedule()
{
    if (!failure_.empty())
        return;
    const bool waiting = (!toModule_.empty() && !suspended_) || module_.HasOutput();
    if (!waiting)
        return;
    if (baud_ <= 0) {
        if (!pump_.IsActive())
            pump_.StartOnce(platform::Milliseconds(0));
        return;
    }
    double next = -1;
    if (!toModule_.empty() && !suspended_)
        next = wireFree_[0];
    if (module_.HasOutput())
        next = next < 0 ? wireFree_[1] : std::min(next, wireFree_[1]);
    if (next < 0)
        return;
    const auto delay = static_cast<std::int64_t>(std::ceil(std::max(0.0, next - Now())));
    pump_.StartOnce(platform::Milliseconds(delay));
}

void SimulatedLine::Pump()
{
    if (!failure_.empty())
        return;
    const double now = Now();
    const double byteTime = ByteMilliseconds();
    bool arrived = false;
    for (bool moved = true; moved && failure_.empty();) {
        moved = false;
        // A byte is on the wire for byteTime; the wire takes the next one when it is free.
        while (!toModule_.empty() && !suspended_ && (byteTime == 0 || wireFree_[0] <= now)) {
            char byte = toModule_.front();
            toModule_.pop_front();
            wireFree_[0] = std::max(wireFree_[0], now - byteTime) + byteTime;
            if (PassFault(Direction::ToModule, byte))
                module_.Receive(byte);
            moved = true;
        }
        while (module_.HasOutput() && (byteTime == 0 || wireFree_[1] <= now) && failure_.empty()) {
            char byte = module_.TakeOutput(1)[0];
            wireFree_[1] = std::max(wireFree_[1], now - byteTime) + byteTime;
            if (!PassFault(Direction::ToProgram, byte))
                continue;
            if (xonXoffOut_ && (byte == Xon || byte == Xoff)) {
                suspended_ = byte == Xoff;
                continue;
            }
            received_ += byte;
            arrived = true;
            moved = true;
        }
    }
    if (arrived && onReadable_)
        onReadable_();
    Schedule();
}

std::unique_ptr<platform::SerialDevice> SimulatedPorts::Open()
{
    if (unplugged)
        throw platform::ESerialError("Specified device not found (COM1).", platform::SerialOpenFailure::NotFound);
    auto line = std::make_unique<SimulatedLine>(module_, baud_);
    for (Fault& fault : nextFaults)
        line->AddFault(std::move(fault));
    nextFaults.clear();
    last_ = line.get();
    ++opened_;
    return line;
}

} // namespace modulesim
