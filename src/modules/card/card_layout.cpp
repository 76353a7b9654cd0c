#include "modules/card/card_layout.h"

#include "modules/module_errors.h"
#include "modules/module_host.h"
#include "platform/wait.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace modules {

namespace {

constexpr std::int64_t CopyPage = 4096;
constexpr std::int64_t Chunk = 2048;
constexpr std::int64_t TestBlock = 2048;
constexpr int ProgressStep = 256;
constexpr int MaxPages = 256;

/// Reads the card in 2,048-byte chunks and answers single bytes, so that a look-ahead may cross a chunk's edge.
class ChunkReader {
public:
    ChunkReader(CardLayout& layout, std::uint16_t client, int socket, std::int64_t end)
        : layout_(layout), client_(client), socket_(socket), end_(end)
    {}

    /// False at or beyond the end of the card.
    bool Has(std::int64_t offset) const { return offset >= 0 && offset < end_; }

    std::uint8_t Byte(std::int64_t offset)
    {
        if (offset < start_ || offset >= start_ + static_cast<std::int64_t>(chunk_.size())) {
            start_ = offset - offset % Chunk;
            chunk_.resize(static_cast<std::size_t>(std::min(Chunk, end_ - start_)));
            layout_.Read(client_, socket_, chunk_.data(), start_, static_cast<std::int64_t>(chunk_.size()));
        }
        return chunk_[static_cast<std::size_t>(offset - start_)];
    }

    bool FileMarkAt(std::int64_t location)
    {
        const std::int64_t offset = LocationToOffset(location);
        return Has(offset + 1) && IsFileMark(Byte(offset), Byte(offset + 1));
    }

    std::optional<int> RecordAt(std::int64_t location, std::int64_t srp)
    {
        const std::int64_t offset = LocationToOffset(location);
        if (!Has(offset + 5) || Byte(offset) != ProgramMark)
            return std::nullopt;
        std::uint8_t head[6];
        for (int index = 0; index < 6; ++index)
            head[index] = Byte(offset + index);
        return ProgramRecordEnd(head, location, srp);
    }

private:
    CardLayout& layout_;
    std::uint16_t client_;
    int socket_;
    std::int64_t end_;
    std::int64_t start_ = 0;
    std::vector<std::uint8_t> chunk_;
};

/// Collects bytes for the card and writes them in 2,048-byte pieces, never past the card's end.
class ChunkWriter {
public:
    ChunkWriter(CardLayout& layout, std::uint16_t client, int socket, std::int64_t offset, std::int64_t end,
                const CardLayout::Progress& progress)
        : layout_(layout), client_(client), socket_(socket), offset_(offset), end_(end), progress_(progress)
    {}

    void Add(std::uint8_t byte)
    {
        if (offset_ + static_cast<std::int64_t>(buffer_.size()) >= end_)
            throw EModuleError("No room on card");
        buffer_.push_back(byte);
        if (++sinceProgress_ == ProgressStep) {
            sinceProgress_ = 0;
            if (progress_)
                progress_();
        }
        if (static_cast<std::int64_t>(buffer_.size()) == Chunk)
            Flush();
    }

    void Flush()
    {
        if (buffer_.empty())
            return;
        layout_.Write(client_, socket_, buffer_.data(), offset_, static_cast<std::int64_t>(buffer_.size()));
        offset_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
    }

    /// Where the next byte goes.
    std::int64_t Offset() const { return offset_ + static_cast<std::int64_t>(buffer_.size()); }

private:
    CardLayout& layout_;
    std::uint16_t client_;
    int socket_;
    std::int64_t offset_;
    std::int64_t end_;
    const CardLayout::Progress& progress_;
    std::vector<std::uint8_t> buffer_;
    int sinceProgress_ = 0;
};

} // namespace

CardLayout::CardLayout(CardServices& services) : KeepMessagesFlowing(platform::ProcessMessages), services_(services) {}

void CardLayout::Pump()
{
    if (KeepMessagesFlowing)
        KeepMessagesFlowing();
}

void CardLayout::Abort()
{
    throw platform::EAbort();
}

int CardLayout::TryRead(std::uint16_t client, int socket, void* buffer, std::int64_t offset, std::int64_t count)
{
    auto* target = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        // The library's memory windows take no copy that crosses one of their pages.
        const std::int64_t piece = std::min(count, CopyPage - offset % CopyPage);
        if (const int code = services_.CopyFromCard(client, socket, target, offset, piece); code != 0)
            return code;
        target += piece;
        offset += piece;
        count -= piece;
    }
    return 0;
}

int CardLayout::TryWrite(std::uint16_t client, int socket, const void* buffer, std::int64_t offset, std::int64_t count,
                         bool verify)
{
    const auto* source = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        const std::int64_t piece = std::min(count, CopyPage - offset % CopyPage);
        if (const int code = services_.CopyToCard(client, socket, source, offset, piece, verify); code != 0)
            return code;
        source += piece;
        offset += piece;
        count -= piece;
    }
    return 0;
}

void CardLayout::Read(std::uint16_t client, int socket, void* buffer, std::int64_t offset, std::int64_t count)
{
    if (const int code = TryRead(client, socket, buffer, offset, count); code != 0)
        throw ECSException(code);
}

void CardLayout::Write(std::uint16_t client, int socket, const void* buffer, std::int64_t offset, std::int64_t count,
                       bool verify)
{
    if (const int code = TryWrite(client, socket, buffer, offset, count, verify); code != 0)
        throw ECSException(code);
}

CardHeader CardLayout::ReadCardHeader(std::uint16_t client, int socket)
{
    CardHeader header;
    Read(client, socket, header.bytes.data(), 0, CardHeaderSize);
    return header;
}

bool CardLayout::IsCardMarked(std::uint16_t client, int socket)
{
    return ReadCardHeader(client, socket).Marked();
}

void CardLayout::WriteCardHeader(std::uint16_t client, int socket, CardHeader header)
{
    header.SettleSrp();
    // First the flags that make the backup, which still holds the old SRP on the card, the valid copy.
    header.bytes[43] = static_cast<std::uint8_t>((header.bytes[43] & ~2) | 1);
    Write(client, socket, header.bytes.data(), 0, 44);
    header.Put(44, header.Srp());
    header.bytes[43] = static_cast<std::uint8_t>((header.bytes[43] & ~1) | 2);
    Write(client, socket, header.bytes.data(), 0, CardHeaderSize);
    header.bytes[43] = static_cast<std::uint8_t>(header.bytes[43] | 3);
    Write(client, socket, header.bytes.data(), 0, CardHeaderSize);
}

CardStatus CardLayout::ReadCardStatus(std::uint16_t client, int socket)
{
    CardHeader header = ReadCardHeader(client, socket);
    CardStatus status;
    status.battery = BatteryLevel(services_.CheckBattery(socket));
    if ((header.Flags() & CardHeader::Formatted) == 0 || !header.Marked() || !header.Usable())
        return status;
    status.headerUsable = true;
    status.format = header.Format();
    status.pages = header.LastPage() + 1;
    status.errorCount = header.ErrorCount();
    for (int program = 1; program <= ProgramSlots; ++program)
        status.programs += header.ProgramSlot(program) != 0 ? 1 : 0;
    status.dp = header.SafeDp();
    status.srp = header.SettleSrp();
    status.free = header.MemSize() + 1 - status.srp;
    status.displayPointer = displayPointer_;
    return status;
}

bool CardLayout::CheckCard(std::uint16_t client, int socket)
{
    const CardHeader header = ReadCardHeader(client, socket);
    if (!header.Usable()) {
        ReadCardStatus(client, socket);
        return false;
    }
    // A write-protected card is only read: it connects all the same.
    if (!services_.IsWriteProtect(socket)) {
        InsertFileMark(client, socket);
        CardHeader again = ReadCardHeader(client, socket);
        ReadCardStatus(client, socket);
        again.SetFlags(again.Flags() | CardHeader::Checked);
        WriteCardHeader(client, socket, again);
    } else {
        ReadCardStatus(client, socket);
    }
    return true;
}

void CardLayout::WriteFreshHeader(std::uint16_t client, int socket, int lastPage)
{
    // The first file mark goes down before the header that points past it: the library puts a header on the card
    // only after what was written before it.
    const std::uint8_t mark[2] = {FileMarkLow, FileMarkHigh};
    Write(client, socket, mark, CardHeaderSize, 2);
    const CardHeader header = CardHeader::Fresh(lastPage);
    Write(client, socket, header.bytes.data(), 0, CardHeaderSize);
    displayPointer_ = 2;
}

void CardLayout::FormatCard(std::uint16_t client, int socket)
{
    const CardHeader old = ReadCardHeader(client, socket);
    const int pages = MeasureCardSize(client, socket);
    if (pages == 0)
        throw EModuleError("Card has measured size of 0K");
    const int lastPage = old.Valid() && pages >= old.LastPage() + 1 ? old.LastPage() : pages - 1;
    WriteFreshHeader(client, socket, lastPage);
}

int CardLayout::MeasureCardSize(std::uint16_t client, int socket)
{
    const auto readWord = [&](std::int64_t offset, std::uint16_t& word) {
        std::uint8_t bytes[2];
        if (TryRead(client, socket, bytes, offset, 2) != 0)
            return false;
        word = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
        return true;
    };
    const auto writeWord = [&](std::int64_t offset, std::uint16_t word) {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
        return TryWrite(client, socket, bytes, offset, 2, true) == 0;
    };
    const auto isRamAt = [&](std::int64_t offset) {
        std::uint16_t saved = 0;
        std::uint16_t high = 0;
        std::uint16_t low = 1;
        if (!readWord(offset, saved))
            return false;
        const bool ok =
            writeWord(offset, 0xFFFF) && readWord(offset, high) && writeWord(offset, 0) && readWord(offset, low);
        return writeWord(offset, saved) && ok && high == 0xFFFF && low == 0;
    };
    // A page exists when its first word is RAM and is no mirror of offset 0.
    const auto pageExists = [&](int page) {
        const std::int64_t offset = page * CardPageSize;
        std::uint16_t value = 0;
        if (!isRamAt(offset) || !readWord(offset, value))
            return false;
        std::uint16_t after = 0;
        return writeWord(0, static_cast<std::uint16_t>(value + 1)) && readWord(offset, after) && after == value;
    };

    std::uint16_t saved = 0;
    if (!readWord(0, saved))
        return 0;
    int pages = 0;
    bool aborted = false;
    if (writeWord(0, 0) && isRamAt(0)) {
        // Doubling probes find the first page that fails; the pages between the last good probe and it are then
        // tried one by one, so that a card of 48 KB measures 48 KB.
        int good = 0;
        int probe = 1;
        while (probe < MaxPages) {
            if (abortRequested_) {
                aborted = true;
                break;
            }
            Pump();
            if (!pageExists(probe))
                break;
            good = probe;
            probe *= 2;
        }
        if (!aborted && probe >= MaxPages && good == MaxPages / 2)
            probe = MaxPages;
        int page = good + 1;
        while (!aborted && page < probe) {
            if (abortRequested_) {
                aborted = true;
                break;
            }
            Pump();
            if (!pageExists(page))
                break;
            ++page;
        }
        pages = aborted ? 0 : page;
    }
    if (!writeWord(0, saved))
        throw EModuleException("Error writing to card");
    return pages;
}

void CardLayout::EraseAndTestCard(std::uint16_t client, int socket, ProgressGauge& gauge)
{
    const int pages = MeasureCardSize(client, socket);
    if (abortRequested_)
        return;
    if (pages == 0)
        throw EModuleError("Card has measured size of 0K");
    int last = pages * 8 - 1;
    std::vector<std::uint8_t> block(TestBlock);
    std::vector<std::uint8_t> read(TestBlock);
    const auto words = static_cast<int>(TestBlock / 2);

    for (int pass = 1; pass <= 4; ++pass) {
        const int passLast = last;
        bool stop = false;
        std::uint16_t counter = 0;
        const auto nextCount = [&] {
            const std::uint16_t value = counter;
            counter = counter == 65534 ? 0 : static_cast<std::uint16_t>(counter + 1);
            return value;
        };
        for (int b = 0; b <= passLast; ++b) {
            const std::int64_t offset = b * TestBlock;
            bool bad = false;
            if (pass == 1) {
                for (int w = 0; w < words; ++w) {
                    const std::uint16_t value = nextCount();
                    block[2 * static_cast<std::size_t>(w)] = static_cast<std::uint8_t>(value);
                    block[2 * static_cast<std::size_t>(w) + 1] = static_cast<std::uint8_t>(value >> 8);
                }
                for (int time = 0; time < 3 && !bad; ++time)
                    bad = TryWrite(client, socket, block.data(), offset, TestBlock, true) != 0;
            } else {
                bad = TryRead(client, socket, read.data(), offset, TestBlock) != 0;
                for (int w = 0; w < words; ++w) {
                    std::uint16_t expected = 0;
                    if (pass == 2)
                        expected = nextCount();
                    else if (pass == 3)
                        expected = 0xFFFF;
                    const auto word = static_cast<std::uint16_t>(read[2 * static_cast<std::size_t>(w)] |
                                                                 (read[2 * static_cast<std::size_t>(w) + 1] << 8));
                    bad = bad || word != expected;
                }
                if (pass == 2 || pass == 3) {
                    std::fill(block.begin(), block.end(), pass == 2 ? 0xFF : 0x00);
                    bad = TryWrite(client, socket, block.data(), offset, TestBlock, false) != 0 || bad;
                }
            }
            if (bad) {
                if (b == 0)
                    throw platform::Exception("Can't use any of the card!");
                last = std::min(last, b - 1);
                stop = true;
            }
            gauge.SetMaxValue(last * 4);
            gauge.SetProgress(b + (pass - 1) * last);
            Pump();
            if (abortRequested_)
                return;
            if (stop && offset % CardPageSize == 0)
                break;
        }
    }
    const int lastPage = std::max((last + 1) / 8 - 1, 0);
    const std::uint8_t head[4] = {'T', 'V', 'L', static_cast<std::uint8_t>(lastPage)};
    Write(client, socket, head, 0, 4);
    // The tested size is the one that counts: a fresh measure would take bad memory back into use.
    WriteFreshHeader(client, socket, lastPage);
}

void CardLayout::SetDisplayPointer(std::uint16_t client, int socket, int value)
{
    const CardHeader header = ReadCardHeader(client, socket);
    if (value > 0 && value <= header.MemSize() + 1)
        displayPointer_ = value;
}

void CardLayout::ResetDisplayPointerOutside(std::uint16_t client, int socket)
{
    CardHeader header = ReadCardHeader(client, socket);
    const int srp = header.SettleSrp();
    if (displayPointer_ < 1 || displayPointer_ > srp)
        displayPointer_ = 1;
}

void CardLayout::SetDumpPointer(std::uint16_t client, int socket, int value)
{
    CardHeader header = ReadCardHeader(client, socket);
    if (!header.Usable())
        return;
    const int srp = header.SettleSrp();
    // The dump pointer never passes the data that is stored.
    header.SetDp(std::clamp(value, 1, srp));
    WriteCardHeader(client, socket, header);
}

void CardLayout::SetStoragePointer(std::uint16_t client, int socket, int value)
{
    CardHeader header = ReadCardHeader(client, socket);
    if (!header.Usable() || value < 1 || value > header.MemSize() + 1)
        return;
    header.SettleSrp();
    header.SetSrp(value);
    WriteCardHeader(client, socket, header);
}

void CardLayout::InsertFileMark(std::uint16_t client, int socket)
{
    CardHeader header = ReadCardHeader(client, socket);
    if (!header.Usable())
        return;
    header.SetFlags(header.Flags() | CardHeader::Checked);
    WriteCardHeader(client, socket, header);
    const int s = header.SettleSrp();
    const std::int64_t offset = LocationToOffset(s - 1);
    if (s > header.MemSize() || offset + 4 > header.CardSize()) {
        header.SetFlags(header.Flags() | CardHeader::Full);
        WriteCardHeader(client, socket, header);
        return;
    }
    std::uint8_t bytes[4];
    Read(client, socket, bytes, offset, 4);
    if (s > 1 && IsFileMark(bytes[0], bytes[1]))
        return;
    bytes[2] = FileMarkLow;
    bytes[3] = FileMarkHigh;
    Write(client, socket, bytes, offset, 4);
    header = ReadCardHeader(client, socket);
    header.SettleSrp();
    header.SetSrp(s + 1);
    WriteCardHeader(client, socket, header);
}

void CardLayout::NextFileMark(std::uint16_t client, int socket)
{
    CardHeader header = ReadCardHeader(client, socket);
    const std::int64_t srp = header.SettleSrp();
    const std::int64_t limit = displayPointer_ > srp ? header.MemSize() : srp;
    ChunkReader reader(*this, client, socket, std::min(header.CardSize(), LocationToOffset(header.MemSize()) + 2));
    std::int64_t location = std::max(displayPointer_, 1);
    int sinceCheck = 0;
    while (location < limit) {
        if (++sinceCheck == 2001) {
            sinceCheck = 0;
            Pump();
            if (abortRequested_)
                return;
        }
        if (!reader.Has(LocationToOffset(location) + 1))
            break;
        if (reader.FileMarkAt(location)) {
            ++location;
            break;
        }
        if (const std::optional<int> end = reader.RecordAt(location, srp))
            location = std::min<std::int64_t>(*end, limit);
        else
            ++location;
    }
    displayPointer_ = static_cast<int>(std::min(location, limit + 1));
}

CardObject CardLayout::NextObject(std::uint16_t client, int socket, int& location, bool advance)
{
    CardHeader header = ReadCardHeader(client, socket);
    const std::int64_t srp = header.SettleSrp();
    const std::int64_t cardEnd = std::min(header.CardSize(), LocationToOffset(header.MemSize()) + 2);
    ChunkReader reader(*this, client, socket, cardEnd);
    // Nothing at or past SRP belongs to the card's data.
    if (location < 1 || location >= srp || location > header.MemSize() || !reader.Has(LocationToOffset(location) + 1))
        return CardObject::End;
    if (reader.FileMarkAt(location)) {
        if (advance)
            ++location;
        return CardObject::FileMark;
    }
    if (const std::optional<int> end = reader.RecordAt(location, srp)) {
        if (advance)
            location = *end;
        return CardObject::Program;
    }
    std::int64_t next = location + 1;
    int sinceCheck = 0;
    while (next < srp && reader.Has(LocationToOffset(next) + 1) && !reader.FileMarkAt(next) &&
           !reader.RecordAt(next, srp)) {
        if (++sinceCheck == 2001) {
            sinceCheck = 0;
            Pump();
            if (abortRequested_)
                return CardObject::Data;
        }
        ++next;
    }
    if (advance)
        location = static_cast<int>(next);
    return CardObject::Data;
}

int CardLayout::ReadDataBlock(std::uint16_t client, int socket, std::uint8_t* buffer, int maximum)
{
    CardHeader header = ReadCardHeader(client, socket);
    const std::int64_t srp = header.SettleSrp();
    if (!header.Usable() || displayPointer_ < 1 || displayPointer_ >= srp)
        return 0;
    ChunkReader reader(*this, client, socket, LocationToOffset(srp));
    while (const std::optional<int> end = reader.RecordAt(displayPointer_, srp)) {
        if (abortRequested_)
            return 0;
        displayPointer_ = *end;
    }
    if (displayPointer_ >= srp)
        return 0;
    // Data is read up to SRP and never from it on: a full card's last word is data too.
    const int count = static_cast<int>(std::min<std::int64_t>(maximum, srp - displayPointer_));
    const std::int64_t offset = LocationToOffset(displayPointer_);
    Read(client, socket, buffer, offset, 2 * static_cast<std::int64_t>(count));
    int taken = 0;
    while (taken < count) {
        const std::uint8_t low = buffer[2 * static_cast<std::ptrdiff_t>(taken)];
        if (IsFileMark(low, buffer[2 * static_cast<std::ptrdiff_t>(taken) + 1]))
            break;
        // A record's head may run past the block: the reader looks across the edge.
        if (low == ProgramMark && reader.RecordAt(displayPointer_ + taken, srp))
            break;
        ++taken;
    }
    displayPointer_ += taken;
    return taken;
}

void CardLayout::StoreData(std::uint16_t client, int socket, StreamFile& file, const Progress& progress)
{
    CardHeader header = ReadCardHeader(client, socket);
    if (!header.Usable())
        throw EModuleError("Card is not formatted");
    const std::int64_t start = LocationToOffset(header.SettleSrp());
    ChunkWriter writer(*this, client, socket, start, LocationToOffset(header.MemSize()) + 2, progress);
    file.Rewind();
    for (std::optional<char> byte = file.ReadByte(); byte; byte = file.ReadByte()) {
        if (abortRequested_)
            Abort();
        writer.Add(static_cast<std::uint8_t>(*byte));
    }
    if (writer.Offset() % 2 != 0)
        writer.Add(0);
    writer.Flush();
    if (abortRequested_)
        Abort();
    header = ReadCardHeader(client, socket);
    header.SettleSrp();
    header.SetSrp(static_cast<int>(OffsetToLocation(writer.Offset())));
    WriteCardHeader(client, socket, header);
    InsertFileMark(client, socket);
}

void CardLayout::StoreProgram(std::uint16_t client, int socket, int program, const Progress& progress, StreamFile& file)
{
    if (program < 1 || program > ProgramSlots)
        throw EProgramException("Tried to PCCard put prog number " + std::to_string(program));
    CardHeader header = ReadCardHeader(client, socket);
    if (!header.Usable())
        throw EModuleError("Card is not formatted");
    // The program up to and including its first 05 05, without a leading '}', which the record's mark replaces.
    std::string text;
    file.Rewind();
    bool first = true;
    for (std::optional<char> byte = file.ReadByte(); byte; byte = file.ReadByte()) {
        if (first && static_cast<std::uint8_t>(*byte) == ProgramMark) {
            first = false;
            continue;
        }
        first = false;
        text += *byte;
        if (text.size() >= 2 && text[text.size() - 1] == 5 && text[text.size() - 2] == 5)
            break;
    }
    if (text.empty())
        throw EModuleError("Program had no content");
    if (text.size() < 2 || text[text.size() - 1] != 5 || text[text.size() - 2] != 5)
        text += "\x05\x05";

    const int start = header.SettleSrp();
    const std::int64_t offset = LocationToOffset(start);
    std::vector<std::uint8_t> record = {ProgramMark, static_cast<std::uint8_t>(text[0]), ProgramHeadMark, 0, 0, 0};
    record.insert(record.end(), text.begin() + 1, text.end());
    record.push_back(0xFF);
    if (record.size() % 2 != 0)
        record.push_back(0xFF);
    const std::int64_t end = offset + static_cast<std::int64_t>(record.size());
    // The whole record must fit, its closing bytes too, before a byte of it is written.
    if (end > LocationToOffset(header.MemSize()) + 2)
        throw EModuleError("No room on card");
    const auto endLocation = static_cast<int>(OffsetToLocation(end));
    PutInt24(record.data() + 3, endLocation);
    for (std::size_t done = 0; done < record.size();) {
        if (abortRequested_)
            Abort();
        const std::size_t piece = std::min<std::size_t>(Chunk, record.size() - done);
        Write(client, socket, record.data() + done, offset + static_cast<std::int64_t>(done),
              static_cast<std::int64_t>(piece));
        done += piece;
        for (std::size_t step = 0; step + ProgressStep <= piece; step += ProgressStep)
            if (progress)
                progress();
    }
    if (abortRequested_)
        Abort();
    // The storage pointer takes the record in before the slot names it: the first copy of a header write already
    // holds the slots, while the storage pointer moves only with the second, so a cut between the two would leave
    // the slot pointing at free memory. Cut between the two writes here, the record stands as a deleted program.
    header = ReadCardHeader(client, socket);
    header.SettleSrp();
    header.SetSrp(endLocation);
    WriteCardHeader(client, socket, header);
    SetProgramSlot(header, program, offset);
    WriteCardHeader(client, socket, header);
}

void CardLayout::ReadProgram(std::uint16_t client, int socket, StreamFile& file, const Progress& progress, int program)
{
    if (!ProgramExists(client, socket, program))
        throw EModuleError("No program in slot " + std::to_string(program));
    ReadProgramAt(client, socket, file, progress, ProgramOffset(client, socket, program));
}

void CardLayout::ReadProgramAt(std::uint16_t client, int socket, StreamFile& file, const Progress& progress,
                               std::int64_t offset)
{
    CardHeader header = ReadCardHeader(client, socket);
    const std::int64_t srp = header.SettleSrp();
    ChunkReader reader(*this, client, socket, header.CardSize());
    const std::int64_t location = OffsetToLocation(offset);
    const std::optional<int> end =
        offset >= CardHeaderSize && offset % 2 == 0 ? reader.RecordAt(location, srp) : std::nullopt;
    if (!end)
        throw EModuleError("No program at location " + std::to_string(location));
    // The record's end bounds the read: a record without its closing 05 05 fails there.
    const std::int64_t limit = LocationToOffset(*end);
    std::string text(1, static_cast<char>(reader.Byte(offset + 1)));
    int sinceProgress = 1;
    bool closed = false;
    for (std::int64_t at = offset + 6; at < limit && !closed; ++at) {
        if (abortRequested_)
            Abort();
        text += static_cast<char>(reader.Byte(at));
        closed = text.size() >= 2 && text[text.size() - 1] == 5 && text[text.size() - 2] == 5;
        if (++sinceProgress == ProgressStep) {
            sinceProgress = 0;
            if (progress)
                progress();
        }
    }
    if (!closed)
        throw EModuleError("Program at location " + std::to_string(location) + " has no end");
    file.Write(text);
}

std::int64_t CardLayout::ProgramOffset(std::uint16_t client, int socket, int program)
{
    return LocationToOffset(ReadCardHeader(client, socket).ProgramSlot(program));
}

bool CardLayout::ProgramExists(std::uint16_t client, int socket, int program)
{
    return ReadCardHeader(client, socket).ProgramSlot(program) != 0;
}

void CardLayout::ClearProgramSlot(std::uint16_t client, int socket, int program)
{
    CardHeader header = ReadCardHeader(client, socket);
    if (program >= 1 && program <= ProgramSlots)
        header.SetProgramSlotLocation(program, 0);
    WriteCardHeader(client, socket, header);
}

void CardLayout::SetProgramSlot(CardHeader& header, int program, std::int64_t offset)
{
    if (program < 1 || program > ProgramSlots)
        throw EProgramException("Tried to PCCard put prog number " + std::to_string(program));
    header.SetProgramSlotLocation(program, static_cast<int>(OffsetToLocation(offset)));
}

} // namespace modules
