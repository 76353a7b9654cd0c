// A serial line in memory between the program and a simulated module, on the injected clock: paced at a baud rate
// or instant, with scripted faults on either direction, and a record of the handshake lines.
#pragma once

#include "qm_module.h"

#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/timer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace modulesim {

enum class Direction { ToModule, ToProgram };

struct Fault {
    enum class Kind {
        Change,  ///< The byte arrives with its bits inverted.
        Drop,    ///< The byte is lost.
        Silence, ///< It and every later byte of that direction are lost.
        Xoff,    ///< An XOFF arrives before the byte.
        HangUp,  ///< The line fails before the byte.
        Action,  ///< Something happens before the byte (an abort, say); the byte goes on.
        Replace, ///< The byte arrives as `replacement`.
        Insert,  ///< `replacement` arrives before the byte, as from a line that picks up noise.
    };
    Direction direction = Direction::ToProgram;
    std::int64_t index = 0; ///< Counted from 0 since the line was opened.
    Kind kind = Kind::Change;
    std::function<void()> action = {};
    char replacement = 0;
};

struct LineChange {
    platform::Ticks at;
    platform::SerialLine line;
    bool on;
};

class SimulatedLine : public platform::SerialDevice {
public:
    /// Baud 0 delivers at once.
    SimulatedLine(LineEnd& module, int baud = 0);
    ~SimulatedLine() override;

    void AddFault(Fault fault) { faults_.push_back(std::move(fault)); }
    /// Sees every byte of both directions before the faults do; it may change one, or answer false to lose it.
    std::function<bool(Direction, char&)> tamper;
    std::int64_t Count(Direction direction) const { return counts_[static_cast<int>(direction)]; }
    const std::vector<LineChange>& LineChanges() const { return lineChanges_; }
    bool XonXoffOut() const { return xonXoffOut_; }
    /// The adapter is pulled out.
    void HangUp();
    /// Like a pseudo-terminal: the handshake lines are accepted and nothing is done with them.
    void SetIgnoreLines(bool ignore) { ignoreLines_ = ignore; }

    void SetOnReadable(std::function<void()> action) override { onReadable_ = std::move(action); }
    std::size_t Read(char* buffer, std::size_t size) override;
    std::size_t Write(std::string_view bytes) override;
    std::size_t OutputQueue() override { return toModule_.size(); }
    std::string Failure() const override { return failure_; }
    void SetBaudRate(int baud) override;
    void SetXonXoff(bool out, bool in) override;
    void SetLine(platform::SerialLine line, bool on) override;
    void PurgeInput() override { received_.clear(); }
    void PurgeOutput() override { toModule_.clear(); }

private:
    /// Moves what the wire allows now, and sets the timer for the rest.
    void Pump();
    void Schedule();
    /// The fault for the next byte of that direction, applied; false when the byte is lost.
    bool PassFault(Direction direction, char& byte);
    double ByteMilliseconds() const { return baud_ > 0 ? 10000.0 / baud_ : 0.0; }

    LineEnd& module_;
    int baud_;
    platform::Timer pump_;
    std::deque<char> toModule_;
    std::string received_;
    std::vector<Fault> faults_;
    std::int64_t counts_[2] = {0, 0};
    bool silent_[2] = {false, false};
    double wireFree_[2] = {0, 0}; ///< When each direction can carry its next byte, in milliseconds of the clock.
    bool xonXoffOut_ = false;
    bool suspended_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    bool ignoreLines_ = false;
    std::string failure_;
    std::vector<LineChange> lineChanges_;
    std::function<void()> onReadable_;
};

/// Opens a fresh line to `module` each time, keeping the last one for a test to look at.
class SimulatedPorts {
public:
    explicit SimulatedPorts(LineEnd& module, int baud = 0) : module_(module), baud_(baud) {}

    std::unique_ptr<platform::SerialDevice> Open();
    SimulatedLine* Last() const { return last_; }
    int Opened() const { return opened_; }
    /// The faults that the next line to open gets.
    std::vector<Fault> nextFaults;
    /// A line that fails to open, as an unplugged adapter does.
    bool unplugged = false;

private:
    LineEnd& module_;
    int baud_;
    SimulatedLine* last_ = nullptr;
    int opened_ = 0;
};

} // namespace modulesim
