// The memory card of the card storage modules: its 256-byte header, the numbering of its 2-byte locations and the
// objects in its data area. The PC-card controller reads the card in the PC's slot, the card storage module's
// controller reads the same image through the module; both judge headers and program records here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace modules {

inline constexpr std::int64_t CardPageSize = 16384;
inline constexpr std::int64_t CardHeaderSize = 256;
inline constexpr int CardFormatCode = 1;
inline constexpr std::uint8_t FileMarkLow = 0x7C;
inline constexpr std::uint8_t FileMarkHigh = 0x01;
inline constexpr std::uint8_t ProgramMark = 0x7D;
inline constexpr std::uint8_t ProgramHeadMark = 0x80;
inline constexpr int ProgramSlots = 8;

/// Byte offset of location n: location 1 is bytes 256 and 257.
constexpr std::int64_t LocationToOffset(std::int64_t location)
{
    return 2 * location + 254;
}
/// The location that holds byte offset o.
constexpr std::int64_t OffsetToLocation(std::int64_t offset)
{
    return (offset - 256) / 2 + 1;
}

/// The header, field by field. Every pointer is a little-endian 24-bit number.
class CardHeader {
public:
    enum Flag : std::uint8_t { Formatted = 1, Full = 2, Checked = 4 };

    std::array<std::uint8_t, CardHeaderSize> bytes{};

    bool Marked() const { return bytes[0] == 'T' && bytes[1] == 'V' && bytes[2] == 'L'; }
    int LastPage() const { return bytes[3]; }
    std::int64_t CardSize() const { return (LastPage() + 1) * CardPageSize; }
    int Flags() const { return bytes[4]; }
    void SetFlags(int flags) { bytes[4] = static_cast<std::uint8_t>(flags); }
    int ErrorCount() const { return bytes[5]; }
    int MemSize() const { return Get(6); }
    int Srp() const { return Get(9); }
    int Dp() const { return Get(15); }
    void SetDp(int value) { Put(15, value); }
    int Format() const { return bytes[18]; }
    /// 0 outside 1 to 8.
    int ProgramSlot(int program) const { return program >= 1 && program <= 8 ? Get(16 + 3 * program) : 0; }
    void SetProgramSlotLocation(int program, int location) { Put(16 + 3 * program, location); }
    int SrpCopyFlags() const { return bytes[43]; }
    int SrpBackup() const { return Get(44); }

    /// SRP once the two copies are settled: a header write cut after its first copy leaves the backup valid.
    int SettleSrp();
    /// SRP and its backup together, so that no later settle can bring an older value back.
    void SetSrp(int value);

    /// Not marked unusable, formatted, marked "TVL" and of format 1.
    bool Valid() const;
    /// Valid, with pointers that stay on the card: the only headers that take a mark, a store or a dump pointer.
    bool Usable() const;
    /// DP, or 1 when it lies outside 1 to SRP.
    int SafeDp() const;

    /// A freshly formatted header of `pages` pages; one page is marked unusable.
    static CardHeader Fresh(int lastPage);

    int Get(int offset) const;
    void Put(int offset, std::int64_t value);
};

/// The location just after the program record whose first six bytes are given, at `location`; none when these
/// bytes are no record or its end does not lie after its head and at most at `srp` (such bytes are data).
std::optional<int> ProgramRecordEnd(const std::uint8_t* head, std::int64_t location, std::int64_t srp);

inline bool IsFileMark(std::uint8_t low, std::uint8_t high)
{
    return low == FileMarkLow && high == FileMarkHigh;
}

/// 0 "Dead", 1 "Low", 2 "OK", 3 not measured, from the library's 0 good, 1 low, 2 dead, 3 unknown.
int BatteryLevel(int libraryLevel);

} // namespace modules
