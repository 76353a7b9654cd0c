#include "qmxx_module.h"

#include <algorithm>

namespace modulesim {

namespace {

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

QmxxModule::QmxxModule(int memSize) : QmModule(memSize)
{
    switches_ = "1114";
}

void QmxxModule::Receive(char byte)
{
    if (erasing_ && !HasOutput())
        erasing_ = false;
    if (erasing_ && byte == '\r') {
        ++keepAliveReturns_;
        return;
    }
    QmModule::Receive(byte);
}

void QmxxModule::Run(const std::string& command)
{
    const std::size_t size = command.size();
    const std::string number = size >= 2 ? command.substr(0, size - 2) : std::string();
    const bool twoLetters = size >= 3 && AllDigits(number) && number.size() < 7;
    const int value = twoLetters ? std::stoi(number) : -1;
    const auto ends = [&](std::string_view letters) { return twoLetters && command.ends_with(letters); };
    const bool slot = value >= 1 && value <= 8;

    if (command == "AA") {
        log_.push_back(command);
        Emit("\r\n");
        AdvancedStatus();
    } else if (command == "OD") {
        log_.push_back(command);
        Emit("\r\n");
        dlp_ = free_ != 0 ? 2 : srp_;
        StatusLine();
    } else if (ends("FF")) {
        log_.push_back(command);
        Emit("\r\n");
        SendWords(value);
    } else if (ends("II") && slot) {
        log_.push_back(command);
        Emit("\r\n");
        const auto& bytes = slots_[static_cast<std::size_t>(value - 1)];
        Emit("S" + std::to_string(bytes ? bytes->size() : 0) + " P\r\n");
        Prompt();
    } else if (ends("JJ") && slot) {
        log_.push_back(command);
        Emit("\r\n<");
        mode_ = Mode::Program;
        receivingSlot_ = value;
        received_.clear();
    } else if (command == "1248K" || command == "1249K") {
        log_.push_back(command);
        Emit("\r\n");
        EraseMemory(command == "1248K" ? 4 : 1);
    } else {
        QmModule::Run(command);
    }
}

void QmxxModule::StatusLine()
{
    Emit("V" + version + " S" + switches_ + " P" + std::to_string(ProgramCount()) + " Y" + std::to_string(chips) +
         " E0 M" + std::to_string(MemSize()) + " U" + std::to_string(MemSize() - free_) + " S" + std::to_string(srp_) +
         " D" + std::to_string(dlp_) + " Q" + std::to_string(dp_) + " C");
    Emit(std::to_string(Check()) + "\r\n");
    Prompt();
}

void QmxxModule::AdvancedStatus()
{
    std::string presence;
    for (int program = 1; program <= 8; ++program)
        presence += slots_[static_cast<std::size_t>(program - 1)] ? static_cast<char>('0' + program) : '0';
    Emit("B512 X" + std::to_string(MemSize()) + " X4096 X32768 X" + presence + "00 X" + std::to_string(free_) + " X0" +
         (Overwriting() ? "1" : "0") + " C");
    Emit(std::to_string(Check()) + "\r\n");
    Prompt();
}

void QmxxModule::ProgramStored(const std::string& program)
{
    std::uint16_t signature = 0xAAAA;
    for (const char byte : program)
        signature = NextSignature(signature, static_cast<std::uint8_t>(byte));
    Emit("\r\nC" + std::to_string(signature) + "\r\n");
    StatusLine();
}

void QmxxModule::EraseMemory(int lines)
{
    EmitTestLines(lines, chips + 8);
    Wipe();
    Emit("\n");
    StatusLine();
    erasing_ = true;
}

} // namespace modulesim
