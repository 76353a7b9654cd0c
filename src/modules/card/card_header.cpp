#include "modules/card/card_header.h"

#include "modules/card/card_services.h"

namespace modules {

int CardHeader::Get(int offset) const
{
    return GetInt24(bytes.data() + offset);
}

void CardHeader::Put(int offset, std::int64_t value)
{
    PutInt24(bytes.data() + offset, value);
}

int CardHeader::SettleSrp()
{
    if ((bytes[43] & 3) == 1)
        Put(9, SrpBackup());
    else
        Put(44, Srp());
    return Srp();
}

void CardHeader::SetSrp(int value)
{
    Put(9, value);
    Put(44, value);
}

bool CardHeader::Valid() const
{
    return ErrorCount() != 255 && (Flags() & Formatted) != 0 && Marked() && Format() == CardFormatCode;
}

bool CardHeader::Usable() const
{
    if (!Valid())
        return false;
    CardHeader settled = *this;
    const std::int64_t srp = settled.SettleSrp();
    const std::int64_t memSize = MemSize();
    return memSize >= 1 && memSize <= (CardSize() - CardHeaderSize) / 2 && srp >= 1 && srp <= memSize + 1;
}

int CardHeader::SafeDp() const
{
    CardHeader settled = *this;
    const int srp = settled.SettleSrp();
    const int dp = Dp();
    return dp >= 1 && dp <= srp ? dp : 1;
}

CardHeader CardHeader::Fresh(int lastPage)
{
    CardHeader header;
    header.bytes[0] = 'T';
    header.bytes[1] = 'V';
    header.bytes[2] = 'L';
    header.bytes[3] = static_cast<std::uint8_t>(lastPage);
    header.bytes[4] = lastPage == 0 ? 0 : Formatted | Checked;
    header.bytes[5] = lastPage == 0 ? 255 : 0;
    header.Put(6, (lastPage + 1) * 8192 - 128);
    header.Put(9, 2);
    header.Put(15, 1);
    header.bytes[18] = CardFormatCode;
    header.bytes[43] = 3;
    header.Put(44, 2);
    header.Put(47, 2);
    header.Put(50, 2);
    return header;
}

std::optional<int> ProgramRecordEnd(const std::uint8_t* head, std::int64_t location, std::int64_t srp)
{
    if (head[0] != ProgramMark || head[2] != ProgramHeadMark)
        return std::nullopt;
    const int end = GetInt24(head + 3);
    if (end <= location + 2 || end > srp)
        return std::nullopt;
    return end;
}

int BatteryLevel(int libraryLevel)
{
    static const int Codes[] = {2, 1, 0, 3};
    return libraryLevel >= 0 && libraryLevel <= 3 ? Codes[libraryLevel] : 3;
}

} // namespace modules
