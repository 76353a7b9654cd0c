// A QC1 card storage module on its serial line: a card image with its header, file marks, data words and program
// records, and the module's interpreter with absolute memory commands, a status line checked by the block signature
// and block signatures sent on request. A card is no ring: the module writes up to its end and stops.
#pragma once

#include "qm_module.h"

#include <cstdint>
#include <string>
#include <vector>

namespace modulesim {

class Qc1Module : public ModuleEnd {
public:
    /// A fresh card of `pages` 16 KB pages: the marker, a file mark at location 1 and the storage pointer at 2.
    explicit Qc1Module(int pages = 1);

    int MemSize() const { return pages_ * 8192 - 128; }
    int Srp() const { return srp_; }
    int Dlp() const { return dlp_; }
    int Dp() const { return dp_; }
    int Free() const { return MemSize() + 1 - srp_; }
    void SetPointers(int srp, int dlp, int dp);
    std::uint8_t& Byte(int address) { return image_.at(static_cast<std::size_t>(address)); }
    std::uint16_t Word(int location) const;
    void StoreWord(std::uint16_t word);
    void StoreMark() { StoreWord(0x7C01); }
    /// The location of a slot's record; 0 when free.
    int SlotLocation(int program) const;
    /// Every command that ran, as typed.
    const std::vector<std::string>& CommandLog() const { return log_; }

    std::string version = "7";
    int format = 3;
    int battery = 2;
    /// A memory test finds this many bad items.
    int badItems = 0;

    void Receive(char byte) override;

private:
    void WokenUp() override;
    enum class Mode { Typing, Signature, Program };

    void Run(const std::string& command) override;
    void StatusLine();
    void SendWords(int count);
    void SendProgram(int program);
    void StoreProgram();
    void SkipPastMark();
    void Format();
    bool IsMark(int location) const { return Word(location) == 0x7C01; }
    /// The location after a program record at `location`; 0 when no sound record starts there.
    /// A program record, whether a slot names it or not, starts at `location`.
    bool IsProgramHead(int location) const;
    int RecordEnd(int location) const;
    void SetSlot(int program, int location);

    int pages_;
    std::vector<std::uint8_t> image_;
    int srp_ = 2;
    int dlp_ = 2;
    int dp_ = 2;
    int address_ = 0;

    Mode mode_ = Mode::Typing;
    std::uint16_t blockSignature_ = 0xAAAA;
    int receivingSlot_ = 0;
    std::string received_;
    std::vector<std::string> log_;
};

} // namespace modulesim
