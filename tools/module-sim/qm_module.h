// A QM storage module as it behaves on its serial line: a ring of words with its pointers, file marks and eight
// program slots, and the command interpreter that echoes, answers and keeps its own checks. It knows nothing of the
// program that talks to it: bytes come in, bytes go out.
#pragma once

#include "line_end.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace modulesim {

struct Cell {
    enum class Kind : std::uint8_t { Empty, Word, Mark, Program };
    Kind kind = Kind::Empty;
    std::uint16_t word = 0;
};

class QmModule : public ModuleEnd {
public:
    /// A fresh module: a mark at location 1, the storage pointer at 2.
    explicit QmModule(int memSize = 64);

    // The memory, for a test to set up and look at.
    int MemSize() const { return static_cast<int>(cells_.size()) - 1; }
    int Srp() const { return srp_; }
    int Dlp() const { return dlp_; }
    int Dp() const { return dp_; }
    int Free() const { return free_; }
    void SetPointers(int srp, int dlp, int dp, int free);
    Cell& At(int location) { return cells_.at(static_cast<std::size_t>(location)); }
    /// Writes at the storage pointer, as the datalogger does.
    void Store(Cell cell);
    void StoreWord(std::uint16_t word) { Store({Cell::Kind::Word, word}); }
    void StoreMark() { Store({Cell::Kind::Mark, 0}); }
    /// Writes a program object at the storage pointer, as the module keeps a program in its memory: live, or
    /// deleted (its slot gone, its bytes still there until they are overwritten). `program` runs from '}' to the
    /// closing 05 05. Answers the object's first location.
    int StoreProgramObject(const std::string& program, bool live);
    /// The bytes of a slot, '}' to the closing 05 05; none when free.
    std::optional<std::string>& Slot(int program) { return slots_.at(static_cast<std::size_t>(program - 1)); }
    std::string& Switches() { return switches_; }
    /// A memory test finds this many bad items.
    int badItems = 0;

    /// Every command that ran, as typed.
    const std::vector<std::string>& CommandLog() const { return log_; }

    /// When set, the next "4H" (set the dump pointer) is neither taken nor answered, and this runs instead, once: the
    /// module falls silent just before it would take a move of its dump pointer.
    std::function<void()> holdDumpPointerMove;

    /// A byte from the line.
    void Receive(char byte) override;
    /// The handshake lines; raising DTR wakes the module, which drops a half-typed command and what it was sending.
    /// What the module has to send, taken by the line as the wire allows.

protected:
    void WokenUp() override;
    enum class Mode { Typing, Program, Data };

    /// A QM takes a second "A" for the question whether it is one, and answers with its prompt.
    virtual bool AnswersSecondA() const { return true; }
    void Run(const std::string& command) override;
    virtual void StatusLine();
    /// The slot holds `program`, the bytes just received.
    virtual void ProgramStored(const std::string& program);

    void SendWords(int count);
    /// "0F" at a program object: its header ('}', the first program byte, the live flag and the object's end as a
    /// banked module address), then the rest of the program.
    void SendObject();
    void SendProgram(int program);
    void ReceiveProgramByte(char byte);
    void SetSwitches(const std::string& digits);
    void SkipPastMark();
    void Erase(int lines);
    /// The erase-and-test progress: `lines` runs of one character per item, the first `badItems` marked bad.
    void EmitTestLines(int lines, int itemsPerLine);
    /// An empty memory: only the start mark, the pointers past it and no programs.
    void Wipe();
    int Next(int location) const { return location >= MemSize() ? 1 : location + 1; }
    int ProgramCount() const;

    std::vector<Cell> cells_;
    int srp_ = 2;
    int dlp_ = 2;
    int dp_ = 2;
    int free_ = 0;
    /// The program objects in memory: their cells hold the index here in their word.
    struct ProgramObject {
        std::string bytes;
        bool live = true;
    };
    std::vector<ProgramObject> objects_;
    std::vector<std::optional<std::string>> slots_ = std::vector<std::optional<std::string>>(8);
    std::string switches_ = "1101";
    std::string version_ = "1.3";
    int chips_ = 22;

    Mode mode_ = Mode::Typing;
    int receivingSlot_ = 0;
    std::string received_;
    std::vector<std::string> log_;
};

/// The module's block signature: it starts at $AAAA; each byte makes the low half the high half and adds the rotated
/// low half, the old high half and the byte into the new low half.
std::uint16_t NextSignature(std::uint16_t signature, std::uint8_t byte);

} // namespace modulesim
