#include "qm_module.h"

#include <algorithm>
#include <utility>

namespace modulesim {

namespace {

constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char EndMark = 5;

std::uint16_t SignatureOf(std::string_view bytes, std::uint16_t start = 0xAAAA)
{
    std::uint16_t signature = start;
    for (const char byte : bytes)
        signature = NextSignature(signature, static_cast<std::uint8_t>(byte));
    return signature;
}

/// The QM's check: the plain sum of the bytes, modulo 8192.
std::uint16_t AddToSum(std::uint16_t sum, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((sum + byte) % 8192);
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::uint16_t NextSignature(std::uint16_t signature, std::uint8_t byte)
{
    const std::uint8_t high = signature >> 8;
    const std::uint8_t low = signature & 0xFF;
    const std::uint8_t rotated = static_cast<std::uint8_t>(low << 1 | low >> 7);
    return static_cast<std::uint16_t>(low << 8 | static_cast<std::uint8_t>(rotated + high + byte));
}

QmModule::QmModule(int memSize) : ModuleEnd('%', AddToSum, 0), cells_(static_cast<std::size_t>(memSize) + 1)
{
    cells_[1] = {Cell::Kind::Mark, 0};
    free_ = memSize - 1;
}

void QmModule::SetPointers(int srp, int dlp, int dp, int free)
{
    srp_ = srp;
    dlp_ = dlp;
    dp_ = dp;
    free_ = free;
}

void QmModule::Store(Cell cell)
{
    cells_[static_cast<std::size_t>(srp_)] = cell;
    srp_ = Next(srp_);
    if (free_ > 0)
        --free_;
}

void QmModule::WokenUp()
{
    mode_ = Mode::Typing;
}

void QmModule::Receive(char byte)
{
    if (mode_ == Mode::Program) {
        ReceiveProgramByte(byte);
        return;
    }
    if (mode_ == Mode::Data) {
        received_ += byte;
        if (received_.size() == 2) {
            StoreWord(static_cast<std::uint16_t>(static_cast<std::uint8_t>(received_[0]) << 8 |
                                                 static_cast<std::uint8_t>(received_[1])));
            received_.clear();
        }
        return;
    }
    if (EditLine(byte))
        return;
    if (typed_ == "A" && byte == 'A' && AnswersSecondA()) {
        typed_.clear();
        Prompt();
        return;
    }
    Echo(byte);
}

void QmModule::Run(const std::string& command)
{
    if (!command.empty())
        log_.push_back(command);
    const std::size_t last = command.empty() ? 0 : command.size() - 1;
    const char verb = command.empty() ? '\0' : command[last];
    const std::string number = command.substr(0, last);
    const bool numbered = AllDigits(number);
    const int value = numbered && number.size() < 9 ? std::stoi(number) : -1;

    if (verb == 'I' && numbered && value >= 1 && value <= 8 && !slots_[static_cast<std::size_t>(value - 1)]) {
        Emit(std::string("0") + EndMark + EndMark);
        return;
    }
    if (command == "4H" && holdDumpPointerMove) {
        std::exchange(holdDumpPointerMove, nullptr)();
        return;
    }
    Emit(std::string(1, Cr) + Lf);
    if (command.empty()) {
        Prompt();
        return;
    }
    if (command == "A") {
        StatusLine();
    } else if (verb == 'F' && numbered && value == 0 &&
               cells_[static_cast<std::size_t>(dlp_)].kind == Cell::Kind::Program) {
        SendObject();
    } else if (verb == 'F' && numbered) {
        SendWords(value);
    } else if (verb == 'G' && numbered) {
        if (number == "09")
            SkipPastMark();
        else if (number == "08")
            dlp_ = dp_;
        else if (value >= 1 && value <= MemSize())
            dlp_ = value;
        StatusLine();
    } else if (verb == 'H' && numbered && value == 9) {
        StoreMark();
        StatusLine();
    } else if (verb == 'H' && numbered && value == 4) {
        dp_ = dlp_;
        StatusLine();
    } else if (verb == 'H' && numbered && value == 3) {
        srp_ = dlp_;
        StatusLine();
    } else if (verb == 'H' && numbered && value == 0) {
        Emit("<");
        mode_ = Mode::Data;
        received_.clear();
    } else if (verb == 'I' && numbered && value >= 1 && value <= 8) {
        SendProgram(value);
    } else if (verb == 'J' && numbered && number.size() == 3 && number[0] == number[2] && number[1] == '0') {
        const int program = number[0] - '0';
        if (program >= 1 && program <= 8)
            slots_[static_cast<std::size_t>(program - 1)].reset();
        StatusLine();
    } else if (verb == 'J' && numbered && value >= 1 && value <= 8) {
        Emit("<");
        mode_ = Mode::Program;
        receivingSlot_ = value;
        received_.clear();
    } else if (verb == 'L' && numbered && number.size() == 4) {
        SetSwitches(number);
        StatusLine();
    } else if (verb == 'E') {
        Emit("2\r\n");
        Prompt();
    } else if (verb == 'N') {
        Emit("7A3F\r\n");
        StatusLine();
    } else if (verb == 'K' && (number == "1248" || number == "1249")) {
        Erase(number == "1248" ? 5 : 1);
    } else {
        Prompt();
    }
}

int QmModule::ProgramCount() const
{
    int programs = 0;
    for (const auto& slot : slots_)
        programs += slot ? 1 : 0;
    return programs;
}

void QmModule::StatusLine()
{
    const int used = MemSize() - free_;
    const int programs = ProgramCount();
    Emit("V" + version_ + " S" + switches_ + " P" + std::to_string(programs) + " K" + std::to_string(chips_) + " E0 M" +
         std::to_string(MemSize()) + " U" + std::to_string(used) + " R" + std::to_string(srp_) + " D" +
         std::to_string(dlp_) + " C");
    Emit(std::to_string(Check()) + " \r\n");
    Prompt();
}

void QmModule::SendWords(int count)
{
    // Up to `count` words from the display pointer, stopping before a mark or at the storage pointer; a full ring
    // read that starts at the storage pointer gives its oldest words. Programs are stepped over.
    std::string block;
    const bool full = free_ == 0;
    bool first = true;
    int steps = 0;
    while (static_cast<int>(block.size() / 2) < count && steps++ <= MemSize()) {
        if (dlp_ == srp_ && !(full && first))
            break;
        const Cell& cell = cells_[static_cast<std::size_t>(dlp_)];
        if (cell.kind == Cell::Kind::Mark)
            break;
        first = false;
        if (cell.kind == Cell::Kind::Word) {
            block += static_cast<char>(cell.word >> 8);
            block += static_cast<char>(cell.word & 0xFF);
        }
        dlp_ = Next(dlp_);
    }
    const std::uint16_t signature = SignatureOf(block);
    block += static_cast<char>(signature >> 8);
    block += static_cast<char>(signature & 0xFF);
    Emit(block);
}

int QmModule::StoreProgramObject(const std::string& program, bool live)
{
    const int start = srp_;
    const auto index = static_cast<std::uint16_t>(objects_.size());
    objects_.push_back({program, live});
    // Two bytes to a location, after a header of six more.
    const int cells = static_cast<int>(program.size() + 6 + 1) / 2;
    for (int cell = 0; cell < cells; ++cell)
        Store({Cell::Kind::Program, index});
    return start;
}

void QmModule::SendObject()
{
    const ProgramObject& object = objects_.at(cells_[static_cast<std::size_t>(dlp_)].word);
    int end = dlp_;
    while (cells_[static_cast<std::size_t>(end)].kind == Cell::Kind::Program &&
           cells_[static_cast<std::size_t>(end)].word == cells_[static_cast<std::size_t>(dlp_)].word)
        end = Next(end);
    // The module's banked byte address of the location after the object: a location is two bytes above a base of
    // 3,382, and past 32 KB each 32 KB bank is 40 bytes shorter, less 160.
    const int address = 2 * (end + 1691);
    int raw = address;
    for (int bank = 1; raw > 0x7FFF && bank < 8; ++bank)
        if ((address + 160 + 40 * bank) / 0x8000 == bank)
            raw = address + 160 + 40 * bank;
    // After the line end that answers every command.
    std::string header = {object.bytes.at(0),
                          object.bytes.at(1),
                          static_cast<char>(object.live ? 0x80 : 0x00),
                          static_cast<char>(((raw / 0x8000) << 3) | 1),
                          static_cast<char>((raw % 0x8000) >> 8),
                          static_cast<char>(raw & 0xFF)};
    Emit(header + object.bytes.substr(2));
    Prompt();
}

void QmModule::SendProgram(int program)
{
    // An empty slot sends an empty program, its end mark alone.
    const std::string bytes = slots_[static_cast<std::size_t>(program - 1)].value_or(std::string(2, EndMark));
    const std::uint16_t signature = SignatureOf(bytes, SignatureOf("\r\n"));
    Emit(bytes);
    Emit(std::string{static_cast<char>(signature >> 8), static_cast<char>(signature & 0xFF)});
}

void QmModule::ReceiveProgramByte(char byte)
{
    received_ += byte;
    const std::size_t size = received_.size();
    if (size < 2 || received_[size - 1] != EndMark || received_[size - 2] != EndMark)
        return;
    const std::string program = std::exchange(received_, {});
    slots_[static_cast<std::size_t>(receivingSlot_ - 1)] = program;
    mode_ = Mode::Typing;
    ProgramStored(program);
}

void QmModule::ProgramStored(const std::string& /*program*/)
{
    Emit("\r");
    StatusLine();
}

void QmModule::SetSwitches(const std::string& digits)
{
    for (std::size_t index = 0; index < 4; ++index)
        if (digits[index] != '9')
            switches_[index] = digits[index];
}

void QmModule::SkipPastMark()
{
    for (int steps = 0; steps < MemSize(); ++steps) {
        if (cells_[static_cast<std::size_t>(dlp_)].kind == Cell::Kind::Mark) {
            dlp_ = Next(dlp_);
            return;
        }
        dlp_ = Next(dlp_);
        if (dlp_ == srp_)
            return;
    }
}

void QmModule::Erase(int lines)
{
    EmitTestLines(lines, chips_);
    Emit("\n ");
    Wipe();
}

void QmModule::EmitTestLines(int lines, int itemsPerLine)
{
    for (int line = 0; line < lines; ++line) {
        std::string items(static_cast<std::size_t>(itemsPerLine), '+');
        for (int bad = 0; bad < badItems && bad < itemsPerLine; ++bad)
            items[static_cast<std::size_t>(bad)] = 'X';
        Emit(items + "\r");
    }
}

void QmModule::Wipe()
{
    std::fill(cells_.begin(), cells_.end(), Cell());
    cells_[1] = {Cell::Kind::Mark, 0};
    srp_ = dlp_ = dp_ = 2;
    free_ = MemSize() - 1;
    for (auto& slot : slots_)
        slot.reset();
}

} // namespace modulesim
