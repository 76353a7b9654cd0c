#include "datalogger.h"

#include <algorithm>
#include <utility>

namespace modulesim {

namespace {

constexpr char PresenceEnd = 0x11;

} // namespace

void Datalogger::SetLines(bool dtr, bool rts)
{
    for (QmModule* module : modules_)
        if (module)
            module->SetLines(dtr, rts);
}

bool Datalogger::HasOutput() const
{
    return !output_.empty() || (relaying_ != 0 && modules_[relaying_ - 1]->HasOutput());
}

std::string Datalogger::TakeOutput(std::size_t most)
{
    std::string taken = output_.substr(0, std::min(most, output_.size()));
    output_.erase(0, taken.size());
    if (relaying_ != 0 && taken.size() < most)
        taken += modules_[relaying_ - 1]->TakeOutput(most == std::string::npos ? most : most - taken.size());
    return taken;
}

void Datalogger::Receive(char byte)
{
    if (relaying_ != 0) {
        if (byte != '*') {
            modules_[relaying_ - 1]->Receive(byte);
            return;
        }
        relaying_ = 0;
        output_ += "*";
        return;
    }
    if (byte == '\b') {
        if (!typed_.empty()) {
            typed_.pop_back();
            output_ += '\b';
        }
        return;
    }
    if (byte == 3) {
        typed_.clear();
        return;
    }
    output_ += byte;
    if (byte != '\r') {
        typed_ += byte;
        return;
    }
    Run(std::exchange(typed_, {}));
}

void Datalogger::Run(const std::string& command)
{
    if (!command.empty())
        log_.push_back(command);
    if (command == "5931H") {
        output_ += "\n\r";
    } else if (command == "*9") {
        output_ += "\n\r\n\r";
    } else if (command == "9") {
        std::string presence;
        for (auto module = modules_.rbegin(); module != modules_.rend(); ++module)
            presence += *module ? '1' : '0';
        output_ += presence + PresenceEnd;
    } else if (command.size() == 2 && command[1] == 'M' && command[0] >= '1' && command[0] <= '8' &&
               modules_[command[0] - '1']) {
        relaying_ = command[0] - '0';
    } else if (command == "E") {
        output_ += "\n";
    } else {
        output_ += "\n*";
    }
}

} // namespace modulesim
