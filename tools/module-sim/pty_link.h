// The simulated module on a pseudo-terminal, paced at a baud rate on the real clock: what a controller sees through
// a serial device.
#pragma once

#include "qm_module.h"

#include "platform/descriptor.h"
#include "platform/read_notifier.h"
#include "platform/timer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace modulesim {

class PtyLink {
public:
    /// Opens the pseudo-terminal; `baud` 0 moves bytes as fast as they come.
    /// `logged`, when given, is the module whose commands are written to standard error.
    PtyLink(LineEnd& module, const QmModule* logged, int baud, bool logCommands);
    ~PtyLink();

    /// The device that a controller opens.
    const std::string& DevicePath() const { return devicePath_; }
    std::int64_t BytesIn() const { return bytesIn_; }
    std::int64_t BytesOut() const { return bytesOut_; }

private:
    void Readable();
    void Pump();
    /// Bytes that the wire could have carried since the start, less those it did.
    std::int64_t Allowance(std::int64_t carried) const;

    LineEnd& module_;
    int baud_;
    const QmModule* loggedModule_;
    bool logCommands_;
    std::size_t logged_ = 0;
    platform::Descriptor master_;
    platform::Descriptor slave_;
    std::string devicePath_;
    std::unique_ptr<platform::ReadNotifier> notifier_;
    platform::Timer pump_;
    std::string input_;
    std::string pendingOut_;
    bool held_ = false;
    platform::Ticks start_;
    std::int64_t bytesIn_ = 0;
    std::int64_t bytesOut_ = 0;
    std::int64_t pacedIn_ = 0; ///< Since the pace last started.
    std::int64_t pacedOut_ = 0;
};

} // namespace modulesim
