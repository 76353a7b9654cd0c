// A datalogger that relays its serial line to the storage module at an address: it answers with its own '*' prompt,
// reports which addresses hold a module, and once told "nM" passes every byte through until a '*' takes it back.
#pragma once

#include "qm_module.h"

#include <array>

namespace modulesim {

class Datalogger : public LineEnd {
public:
    /// The modules at addresses 1 to 8; null where none is.
    explicit Datalogger(std::array<QmModule*, 8> modules) : modules_(modules) {}

    void Receive(char byte) override;
    void SetLines(bool dtr, bool rts) override;
    std::string TakeOutput(std::size_t most = std::string::npos) override;
    bool HasOutput() const override;

    /// The address relayed to, or 0.
    int Relaying() const { return relaying_; }
    const std::vector<std::string>& CommandLog() const { return log_; }

private:
    void Run(const std::string& command);

    std::array<QmModule*, 8> modules_;
    int relaying_ = 0;
    std::string typed_;
    std::string output_;
    std::vector<std::string> log_;
};

} // namespace modulesim
