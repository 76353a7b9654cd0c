// Names for code addresses: the map file beside the program (written from its symbol table when it is built) gives
// unit and procedure names, and without one the dynamic symbols do. A processor fault writes its location and call
// stack to Modrex.LOG, to a report that the next start shows, and to the standard error, before the process ends by
// its signal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modapp {

struct UnitEntry {
    std::string name;
    std::uint32_t startOffset = 0;
    std::uint32_t endOffset = 0; ///< One past the unit's last byte, and counted as inside.
};

struct ProcedureEntry {
    std::string name;
    std::uint32_t address = 0;
};

class Tracer {
public:
    /// Reads the map file when there is one. A malformed number is reported through `onBadLine` with the line and its
    /// 0-based number, and reading goes on.
    explicit Tracer(const std::string& mapFileName = {});

    void ReadMapText(const std::string& text);
    const std::vector<UnitEntry>& Units() const { return units_; }
    const std::vector<ProcedureEntry>& Procedures() const { return procedures_; }
    std::vector<std::string> BadLines() const { return badLines_; }

    /// The last unit whose range holds the offset, or empty.
    std::string UnitOf(std::uint32_t offset) const;
    /// The last procedure at or before the offset, or empty.
    std::string ProcedureOf(std::uint32_t offset) const;
    /// "  unit.procedure" for a code address; without a map, the symbol that the dynamic linker knows.
    std::string LocateAddress(const void* address) const;
    /// Appends a line per caller that has a name, innermost first, each ending in CR LF.
    void AppendCallStack(std::string& text, int skip = 1) const;
    bool HasMap() const { return hasMap_; }
    /// Writes "  unit.procedure" for the address with write(2) alone, as a signal handler may; an address that no
    /// unit holds writes nothing unless `always`. Answers whether it wrote.
    bool WriteLocation(int fd, const void* address, bool always) const;

private:
    std::uint32_t CodeOffset(const void* address) const;
    const UnitEntry* UnitAt(std::uint32_t offset) const;
    const ProcedureEntry* ProcedureAt(std::uint32_t offset) const;

    std::vector<UnitEntry> units_;
    std::vector<ProcedureEntry> procedures_;
    std::vector<std::string> badLines_;
    bool hasMap_ = false;
};

/// The program's tracer, made on first use from the map file beside the program.
const Tracer& ProgramTracer();
/// Appends the current call stack to `text`.
void GetCallStack(std::string& text);
/// Traces a processor fault (segmentation fault, bus error, division by zero, illegal instruction) and then lets it
/// end the process by its signal.
void InstallCrashTracer();
/// Where a fault's trace goes besides the standard error: appended to the log, and a report file of its own.
void SetCrashFiles(const std::string& logFile, const std::string& reportFile);
/// The report that a fault of an earlier run left, removed; empty when there is none.
std::string TakeCrashReport(const std::string& reportFile);
/// Writes with write(2) alone, as a signal handler may.
void SafeWrite(int fd, const char* text);
void SafeWriteHex(int fd, std::uintptr_t value);

} // namespace modapp
