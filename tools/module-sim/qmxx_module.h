// A QM3 or QM4 storage module on its serial line: the older module's memory and interpreter, with this family's
// status line (which carries the dump pointer), its advanced status, blocks asked for with "FF", program slots
// with a size query and a signature reply, and erase output that ends in the status line.
#pragma once

#include "qm_module.h"

namespace modulesim {

class QmxxModule : public QmModule {
public:
    explicit QmxxModule(int memSize = 64);

    /// The module overwrites its oldest data once a ring is full.
    bool Overwriting() const { return free_ == 0 && switches_.size() >= 3 && switches_[2] == '0'; }
    /// During its erase output the module takes carriage returns as the program's keep-alive.
    void Receive(char byte) override;
    /// The carriage returns taken as keep-alive during erase output so far.
    int KeepAliveReturns() const { return keepAliveReturns_; }

    std::string version = "3.1";
    int chips = 8;

protected:
    bool AnswersSecondA() const override { return false; }
    void Run(const std::string& command) override;
    void StatusLine() override;
    void ProgramStored(const std::string& program) override;

private:
    void AdvancedStatus();
    void EraseMemory(int lines);

    bool erasing_ = false;
    int keepAliveReturns_ = 0;
};

} // namespace modulesim
