#include "line_end.h"

#include <algorithm>
#include <utility>

namespace modulesim {

namespace {

constexpr char Cr = '\r';
constexpr char CtrlC = 3;
constexpr char Backspace = 8;

} // namespace

void ModuleEnd::SetLines(bool dtr, bool /*rts*/)
{
    if (dtr && !dtr_) {
        typed_.clear();
        output_.clear();
        WokenUp();
    }
    dtr_ = dtr;
}

bool ModuleEnd::EditLine(char byte)
{
    switch (byte) {
    case CtrlC:
        typed_.clear();
        output_.clear();
        return true;
    case Backspace:
        if (!typed_.empty()) {
            typed_.pop_back();
            Emit(std::string(1, Backspace));
        }
        return true;
    case Cr: Run(std::exchange(typed_, {})); return true;
    default: return false;
    }
}

void ModuleEnd::Echo(char byte)
{
    typed_ += byte;
    Emit(std::string(1, byte));
}

void ModuleEnd::Emit(std::string_view bytes)
{
    output_.append(bytes);
    for (const char byte : bytes)
        check_ = step_(check_, static_cast<std::uint8_t>(byte));
}

void ModuleEnd::Prompt()
{
    Emit(std::string_view(&prompt_, 1));
    check_ = start_;
}

std::string ModuleEnd::TakeOutput(std::size_t most)
{
    const std::size_t count = std::min(most, output_.size());
    std::string taken = output_.substr(0, count);
    output_.erase(0, count);
    return taken;
}

} // namespace modulesim
