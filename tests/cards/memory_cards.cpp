#include "cards/memory_cards.h"

#include "modules/card/card_header.h"

#include <cstring>

namespace support {

MemoryCardServices::MemoryCardServices() : cards_(4) {}

void MemoryCardServices::Insert(int socket, std::string bytes)
{
    Card& card = Socket(socket);
    card = Card{};
    card.present = true;
    card.bytes = std::move(bytes);
}

std::int64_t MemoryCardServices::Cell(const Card& card, std::int64_t offset) const
{
    return card.realSize > 0 ? offset % card.realSize : offset;
}

std::string MemoryCardServices::Bytes(int socket) const
{
    const Card& card = cards_.at(static_cast<std::size_t>(socket));
    std::string bytes = card.bytes;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        const auto cell = Cell(card, static_cast<std::int64_t>(index));
        bytes[index] = card.bytes[static_cast<std::size_t>(cell)];
        if (const auto bad = card.badCells.find(cell); bad != card.badCells.end())
            bytes[index] = static_cast<char>(bad->second);
    }
    return bytes;
}

bool MemoryCardServices::GetCardServicesInfo(modules::CardServicesInfo& info)
{
    if (!infoOk)
        return false;
    info.fill(0);
    info[2] = static_cast<std::uint8_t>(signature[0]);
    info[3] = static_cast<std::uint8_t>(signature[1]);
    info[4] = 4;
    info[6] = 0x00;
    info[7] = 0x03;
    info[8] = 0x10;
    info[9] = 0x02;
    const char vendor[] = "Image cards";
    std::memcpy(info.data() + 14, vendor, sizeof vendor);
    return true;
}

bool MemoryCardServices::CardPresent(int socket)
{
    return socket >= 0 && socket < 4 && Socket(socket).present;
}

bool MemoryCardServices::IsWriteProtect(int socket)
{
    return CardPresent(socket) && Socket(socket).writeProtected;
}

int MemoryCardServices::CheckBattery(int socket)
{
    return CardPresent(socket) ? Socket(socket).battery : 3;
}

bool MemoryCardServices::RegisterClient(const modules::ClientRegistration& client, std::uint16_t& handle, int& code)
{
    lastClient = client;
    if (!registerOk) {
        code = 0x20;
        return false;
    }
    ++registrations;
    handle = 7;
    return true;
}

bool MemoryCardServices::DeRegisterClient(std::uint16_t /*handle*/, int& /*code*/)
{
    ++deregistrations;
    return true;
}

int MemoryCardServices::Check(int socket, std::int64_t offset, std::int64_t count, bool write)
{
    if (!CardPresent(socket))
        return 0x14;
    if (offset / 4096 != (offset + count - 1) / 4096)
        ++acrossPages_;
    if (offset < 0 || count < 0 || offset + count > static_cast<std::int64_t>(Socket(socket).bytes.size())) {
        if (write)
            ++outside_;
        return 0x07;
    }
    return 0;
}

int MemoryCardServices::CopyFromCard(std::uint16_t /*client*/, int socket, void* buffer, std::int64_t offset,
                                     std::int64_t count)
{
    if (const int code = Check(socket, offset, count, false); code != 0)
        return code;
    if (++reads_ >= failReadAt_ && failReadAt_ != 0)
        return 0x09;
    const Card& card = Socket(socket);
    auto* target = static_cast<std::uint8_t*>(buffer);
    for (std::int64_t index = 0; index < count; ++index) {
        const std::int64_t cell = Cell(card, offset + index);
        const auto bad = card.badCells.find(cell);
        target[index] = bad != card.badCells.end()
                            ? bad->second
                            : static_cast<std::uint8_t>(card.bytes[static_cast<std::size_t>(cell)]);
    }
    return 0;
}

int MemoryCardServices::CopyToCard(std::uint16_t /*client*/, int socket, const void* buffer, std::int64_t offset,
                                   std::int64_t count, bool verify)
{
    if (const int code = Check(socket, offset, count, true); code != 0)
        return code;
    Card& card = Socket(socket);
    if (card.writeProtected)
        return 0x1A;
    ++writes_;
    if (cutAt_ != 0 && writes_ >= cutAt_)
        return 0x19;
    const auto* source = static_cast<const std::uint8_t*>(buffer);
    for (std::int64_t index = 0; index < count; ++index) {
        const std::int64_t cell = Cell(card, offset + index);
        const auto bad = card.badCells.find(cell);
        if (bad == card.badCells.end())
            card.bytes[static_cast<std::size_t>(cell)] = static_cast<char>(source[index]);
    }
    if (verify) {
        std::vector<std::uint8_t> back(static_cast<std::size_t>(count));
        CopyFromCard(0, socket, back.data(), offset, count);
        if (std::memcmp(back.data(), source, static_cast<std::size_t>(count)) != 0)
            return 0x12;
    }
    return 0;
}

std::string BlankCard(std::int64_t size)
{
    return std::string(static_cast<std::size_t>(size), '\0');
}

std::string FormattedCard(std::int64_t size)
{
    std::string bytes = BlankCard(size);
    const modules::CardHeader header = modules::CardHeader::Fresh(static_cast<int>(size / modules::CardPageSize) - 1);
    std::memcpy(bytes.data(), header.bytes.data(), header.bytes.size());
    bytes[256] = 0x7C;
    bytes[257] = 0x01;
    return bytes;
}

} // namespace support
