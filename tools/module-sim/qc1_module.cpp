#include "qc1_module.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace modulesim {

namespace {

/// Where location `location` starts in the card image: the header takes the first 256 bytes.
std::size_t ByteOf(int location)
{
    return 2 * static_cast<std::size_t>(location) + 254;
}

constexpr char EndMark = 5;

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() < 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Hex(int value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, static_cast<unsigned>(value));
    return text;
}

} // namespace

Qc1Module::Qc1Module(int pages)
    : ModuleEnd('?', NextSignature, 0xAAAA), pages_(pages), image_(static_cast<std::size_t>(pages) * 16384, 0xFF)
{
    Format();
}

void Qc1Module::Format()
{
    std::fill(image_.begin(), image_.end(), 0xFF);
    std::fill(image_.begin(), image_.begin() + 256, 0);
    image_[0] = 'T';
    image_[1] = 'V';
    image_[2] = 'L';
    image_[256] = 0x7C;
    image_[257] = 0x01;
    srp_ = dlp_ = dp_ = 2;
}

void Qc1Module::SetPointers(int srp, int dlp, int dp)
{
    srp_ = srp;
    dlp_ = dlp;
    dp_ = dp;
}

std::uint16_t Qc1Module::Word(int location) const
{
    const auto at = ByteOf(location);
    return static_cast<std::uint16_t>(image_.at(at) << 8 | image_.at(at + 1));
}

void Qc1Module::StoreWord(std::uint16_t word)
{
    if (srp_ > MemSize())
        return;
    Byte(2 * srp_ + 254) = static_cast<std::uint8_t>(word >> 8);
    Byte(2 * srp_ + 255) = static_cast<std::uint8_t>(word & 0xFF);
    ++srp_;
}

int Qc1Module::SlotLocation(int program) const
{
    const auto at = 3 * static_cast<std::size_t>(program) + 16;
    return image_[at] | image_[at + 1] << 8 | image_[at + 2] << 16;
}

void Qc1Module::SetSlot(int program, int location)
{
    const auto at = 3 * static_cast<std::size_t>(program) + 16;
    image_[at] = static_cast<std::uint8_t>(location & 0xFF);
    image_[at + 1] = static_cast<std::uint8_t>(location >> 8 & 0xFF);
    image_[at + 2] = static_cast<std::uint8_t>(location >> 16 & 0xFF);
}

bool Qc1Module::IsProgramHead(int location) const
{
    if (location < 1 || location + 2 > MemSize())
        return false;
    const auto at = ByteOf(location);
    return image_[at] == '}' && image_[at + 2] == 0x80;
}

int Qc1Module::RecordEnd(int location) const
{
    if (!IsProgramHead(location))
        return 0;
    const auto at = ByteOf(location);
    const int end = image_[at + 3] | image_[at + 4] << 8 | image_[at + 5] << 16;
    return end > location + 2 && end <= srp_ ? end : 0;
}

void Qc1Module::WokenUp()
{
    mode_ = Mode::Typing;
}

void Qc1Module::Receive(char byte)
{
    if (mode_ == Mode::Program) {
        received_ += byte;
        const std::size_t size = received_.size();
        if (size >= 2 && received_[size - 1] == EndMark && received_[size - 2] == EndMark)
            StoreProgram();
        return;
    }
    if (mode_ == Mode::Signature) {
        mode_ = Mode::Typing;
        // The signature goes only to an "S", which is not echoed.
        if (byte == 'S') {
            output_ += static_cast<char>(blockSignature_ >> 8);
            output_ += static_cast<char>(blockSignature_ & 0xFF);
            return;
        }
    }
    if (!EditLine(byte))
        Echo(byte);
}

void Qc1Module::Run(const std::string& command)
{
    if (!command.empty())
        log_.push_back(command);
    Emit("\r\n");
    const auto split = [&](std::string_view verb) -> std::optional<int> {
        if (!command.ends_with(verb))
            return std::nullopt;
        const std::string number = command.substr(0, command.size() - verb.size());
        if (!AllDigits(number))
            return std::nullopt;
        return std::stoi(number);
    };
    if (command == "A") {
        StatusLine();
    } else if (command == "NFM") {
        SkipPastMark();
        StatusLine();
    } else if (command == "N") {
        Emit("5C1A\r\n");
        StatusLine();
    } else if (command == "4H") {
        dp_ = dlp_;
        StatusLine();
    } else if (command == "9H") {
        StoreMark();
        StatusLine();
    } else if (command == "1248K") {
        for (int line = 0; line < 4; ++line) {
            std::string items(static_cast<std::size_t>(pages_), '+');
            for (int bad = 0; bad < badItems && bad < pages_; ++bad)
                items[static_cast<std::size_t>(bad)] = 'X';
            Emit(items + "\r\n");
        }
        Format();
        Emit("\r\n");
        Prompt();
    } else if (command == "1249K") {
        Format();
        StatusLine();
    } else if (const auto srp = split("SRP")) {
        if (*srp >= 1 && *srp <= MemSize() + 1)
            srp_ = *srp;
        StatusLine();
    } else if (const auto words = split("HF")) {
        // A dump of words at the display pointer, each as four hexadecimal digits.
        const int address = 2 * dlp_ + 254;
        Emit(Hex(address, 6) + " " + Hex(*words, 2) + " ");
        for (int index = 0; index < 2 * *words; index += 2)
            Emit(Hex(Byte(address + index), 2) + Hex(Byte(address + index + 1), 2) + " ");
        Emit("\r\n");
        Prompt();
    } else if (command == "0F" && IsProgramHead(dlp_)) {
        // A program record, deleted or not, after its first word: the rest of its head, then the program.
        const auto at = ByteOf(dlp_);
        const int end = image_[at + 3] | image_[at + 4] << 8 | image_[at + 5] << 16;
        for (int address = 2 * dlp_ + 256; address < 2 * end + 254 && address < static_cast<int>(image_.size());
             ++address)
            output_ += static_cast<char>(Byte(address));
        Emit("\r\n");
        Prompt();
    } else if (const auto block = split("F")) {
        SendWords(*block);
    } else if (const auto go = split("AG")) {
        address_ = *go;
        Prompt();
    } else if (const auto dump = split("AHF")) {
        Emit(Hex(address_, 6) + " " + Hex(*dump, 2) + " ");
        for (int index = 0; index < *dump; ++index, ++address_)
            Emit(Hex(address_ < static_cast<int>(image_.size()) ? Byte(address_) : 0xFF, 2) + " ");
        Emit("\r\n");
        Prompt();
    } else if (const auto value = split("BYTE")) {
        if (address_ < static_cast<int>(image_.size()))
            Byte(address_++) = static_cast<std::uint8_t>(*value);
        Prompt();
    } else if (const auto clear = split("CP")) {
        if (*clear >= 1 && *clear <= 8)
            SetSlot(*clear, 0);
        StatusLine();
    } else if (const auto store = split("SP"); store && *store >= 1 && *store <= 8) {
        Emit("<");
        mode_ = Mode::Program;
        receivingSlot_ = *store;
        received_.clear();
    } else if (const auto read = split("DP"); read && *read >= 1 && *read <= 8) {
        SendProgram(*read);
    } else if (const auto go = split("G")) {
        if (*go >= 1 && *go <= MemSize())
            dlp_ = *go;
        StatusLine();
    } else {
        Prompt();
    }
}

void Qc1Module::StatusLine()
{
    int programs = 0;
    for (int program = 1; program <= 8; ++program)
        programs += SlotLocation(program) != 0 ? 1 : 0;
    Emit("V" + version + "." + std::to_string(format) + " P" + std::to_string(pages_) + " B" + std::to_string(battery) +
         " E0 N" + std::to_string(programs) + " F" + std::to_string(Free()) + " S" + std::to_string(srp_) + " D" +
         std::to_string(dlp_) + " Q" + std::to_string(dp_) + " C");
    Emit(std::to_string(Check()) + "\r\n");
    Prompt();
}

void Qc1Module::SendWords(int count)
{
    // Up to `count` words from the display pointer, stopping before a mark or at the storage pointer; program
    // records are stepped over. The display pointer moves as the words go.
    std::string block;
    while (static_cast<int>(block.size() / 2) < count && dlp_ < srp_ && !IsMark(dlp_)) {
        if (const int end = RecordEnd(dlp_)) {
            dlp_ = end;
            continue;
        }
        const std::uint16_t word = Word(dlp_);
        block += static_cast<char>(word >> 8);
        block += static_cast<char>(word & 0xFF);
        ++dlp_;
    }
    blockSignature_ = 0xAAAA;
    for (const char byte : block)
        blockSignature_ = NextSignature(blockSignature_, static_cast<std::uint8_t>(byte));
    output_ += block;
    mode_ = Mode::Signature;
}

void Qc1Module::SkipPastMark()
{
    while (dlp_ < srp_) {
        if (IsMark(dlp_)) {
            ++dlp_;
            return;
        }
        const int end = RecordEnd(dlp_);
        dlp_ = end != 0 ? end : dlp_ + 1;
    }
}

void Qc1Module::StoreProgram()
{
    mode_ = Mode::Typing;
    // The record: '}', the first program byte, $80, the location after the record, then the rest of the program.
    std::string record = received_.substr(0, 2);
    const int location = srp_;
    std::string rest = received_.substr(2);
    const std::size_t length = 6 + rest.size();
    const int end = location + static_cast<int>((length + 1) / 2);
    record += static_cast<char>(0x80);
    record += static_cast<char>(end & 0xFF);
    record += static_cast<char>(end >> 8 & 0xFF);
    record += static_cast<char>(end >> 16 & 0xFF);
    record += rest;
    if (record.size() % 2 != 0)
        record += static_cast<char>(0xFF);
    std::uint16_t signature = 0xAAAA;
    for (const char byte : received_)
        signature = NextSignature(signature, static_cast<std::uint8_t>(byte));
    if (end <= MemSize() + 1) {
        for (std::size_t index = 0; index < record.size(); ++index)
            Byte(2 * location + 254 + static_cast<int>(index)) = static_cast<std::uint8_t>(record[index]);
        SetSlot(receivingSlot_, location);
        srp_ = end;
    }
    received_.clear();
    Emit("C" + std::to_string(signature) + "\r\n");
    StatusLine();
}

void Qc1Module::SendProgram(int program)
{
    std::string bytes;
    const int location = SlotLocation(program);
    if (location != 0 && RecordEnd(location) != 0) {
        const int end = RecordEnd(location);
        const auto at = ByteOf(location);
        bytes += static_cast<char>(image_[at]);
        bytes += static_cast<char>(image_[at + 1]);
        for (std::size_t index = at + 6; index < ByteOf(end); ++index) {
            bytes += static_cast<char>(image_[index]);
            const std::size_t size = bytes.size();
            if (size >= 2 && bytes[size - 1] == EndMark && bytes[size - 2] == EndMark)
                break;
        }
    } else {
        bytes = std::string(2, EndMark);
    }
    Emit(bytes);
    const std::uint16_t signature = Check();
    Emit(std::string{static_cast<char>(signature >> 8), static_cast<char>(signature & 0xFF)});
}

} // namespace modulesim
