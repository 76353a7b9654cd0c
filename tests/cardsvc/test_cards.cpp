#include "cardsvc/test_cards.h"

#include "cardsvc/kardeo.h"
#include "cardsvc/packet.h"

#include <cstring>

namespace support {

cardsvc::MediaListener* MemoryCards::Listener()
{
    return listener_;
}

void MemoryCards::Attach(cardsvc::MediaListener* listener)
{
    const std::scoped_lock lock(listenerMutex_);
    listener_ = listener;
}

void MemoryCards::Insert(int socket, std::string bytes)
{
    {
        const std::scoped_lock lock(mutex_);
        Card& card = cards_[socket];
        card = Card{};
        card.present = true;
        card.generation = ++insertions_;
        card.realSize = static_cast<std::int64_t>(bytes.size());
        card.memory = std::move(bytes);
    }
    const std::scoped_lock lock(listenerMutex_);
    if (listener_)
        listener_->CardInserted(socket);
}

void MemoryCards::Remove(int socket)
{
    {
        const std::scoped_lock lock(mutex_);
        cards_[socket].present = false;
    }
    const std::scoped_lock lock(listenerMutex_);
    if (listener_)
        listener_->CardRemoved(socket);
}

void MemoryCards::Settle(int socket)
{
    const std::scoped_lock lock(listenerMutex_);
    if (listener_)
        listener_->CardSettled(socket);
}

void MemoryCards::SetWriteProtected(int socket, bool on)
{
    const std::scoped_lock lock(mutex_);
    cards_[socket].writeProtected = on;
}

void MemoryCards::SetBatteryBits(int socket, std::uint16_t bits)
{
    const std::scoped_lock lock(mutex_);
    cards_[socket].battery = bits;
}

void MemoryCards::AddBadCell(int socket, std::int64_t offset, std::uint8_t value)
{
    const std::scoped_lock lock(mutex_);
    cards_[socket].badCells[offset] = value;
}

void MemoryCards::SetMirror(int socket, std::int64_t realSize)
{
    const std::scoped_lock lock(mutex_);
    cards_[socket].realSize = realSize;
}

void MemoryCards::CutPowerAtWrite(int n, std::size_t landing)
{
    const std::scoped_lock lock(mutex_);
    cutAt_ = writes_ + n;
    landing_ = landing;
}

void MemoryCards::RestorePower()
{
    const std::scoped_lock lock(mutex_);
    powerOff_ = false;
    cutAt_ = 0;
}

std::int64_t MemoryCards::Cell(const Card& card, std::int64_t offset) const
{
    return card.realSize > 0 ? offset % card.realSize : offset;
}

std::string MemoryCards::Bytes(int socket) const
{
    const std::scoped_lock lock(mutex_);
    const Card& card = cards_[socket];
    std::string bytes(card.memory.size(), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto cell = Cell(card, static_cast<std::int64_t>(i));
        const auto bad = card.badCells.find(cell);
        bytes[i] = bad != card.badCells.end() ? static_cast<char>(bad->second) : card.memory[cell];
    }
    return bytes;
}

int MemoryCards::Writes() const
{
    const std::scoped_lock lock(mutex_);
    return writes_;
}

cardsvc::CardCondition MemoryCards::Condition(int socket)
{
    const std::scoped_lock lock(mutex_);
    const Card& card = cards_[socket];
    if (!card.present || powerOff_)
        return {};
    return {true, card.generation, card.writeProtected, static_cast<std::int64_t>(card.memory.size())};
}

std::uint16_t MemoryCards::BatteryBits(int socket)
{
    const std::scoped_lock lock(mutex_);
    return cards_[socket].battery;
}

int MemoryCards::Read(int socket, std::uint64_t generation, std::int64_t offset, void* buffer, std::size_t count)
{
    const std::scoped_lock lock(mutex_);
    const Card& card = cards_[socket];
    if (!card.present || powerOff_ || card.generation != generation)
        return KardeoNoCard;
    const auto size = static_cast<std::int64_t>(card.memory.size());
    if (offset < 0 || offset > size || static_cast<std::int64_t>(count) > size - offset)
        return KardeoBadOffset;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < count; ++i) {
        const auto cell = Cell(card, offset + static_cast<std::int64_t>(i));
        const auto bad = card.badCells.find(cell);
        bytes[i] = bad != card.badCells.end() ? bad->second : static_cast<std::uint8_t>(card.memory[cell]);
    }
    return KardeoSuccess;
}

int MemoryCards::Write(int socket, std::uint64_t generation, std::int64_t offset, const void* buffer, std::size_t count)
{
    const std::scoped_lock lock(mutex_);
    Card& card = cards_[socket];
    if (!card.present || powerOff_ || card.generation != generation)
        return KardeoNoCard;
    const auto size = static_cast<std::int64_t>(card.memory.size());
    if (offset < 0 || offset > size || static_cast<std::int64_t>(count) > size - offset)
        return KardeoBadOffset;
    if (card.writeProtected)
        return KardeoWriteProtected;
    ++writes_;
    std::size_t landing = count;
    if (cutAt_ != 0 && writes_ == cutAt_) {
        landing = std::min(landing_, count);
        powerOff_ = true;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < landing; ++i) {
        const auto cell = Cell(card, offset + static_cast<std::int64_t>(i));
        if (!card.badCells.contains(cell))
            card.memory[cell] = static_cast<char>(bytes[i]);
    }
    return powerOff_ ? KardeoNoCard : KardeoSuccess;
}

std::optional<cardsvc::DriverReply> TestDriver::Call(const cardsvc::DriverRequest& request)
{
    {
        const std::scoped_lock lock(mutex_);
        faults_.functions.push_back(request.function);
        if (faults_.failingFunctions.contains(request.function))
            return std::nullopt;
        if (faults_.refuseVerify && request.function == 0x24 && request.argLength >= 10 &&
            (cardsvc::GetWord(request.argPointer, 8) & 0x0008))
            return cardsvc::DriverReply{KardeoBadWrite, 0};
    }
    return inner_.Call(request);
}

std::byte* TestDriver::Map(std::uint32_t base, std::uint32_t length)
{
    {
        const std::scoped_lock lock(mutex_);
        ++faults_.maps;
        if (faults_.failMaps)
            return nullptr;
    }
    return inner_.Map(base, length);
}

bool TestDriver::Unmap(std::byte* address, std::uint32_t length)
{
    const bool written = inner_.Unmap(address, length);
    const std::scoped_lock lock(mutex_);
    return written && !faults_.failUnmaps;
}

cardsvc::LibraryOptions TestLibraryOptions(std::shared_ptr<MemoryCards> cards, DriverFaults& faults)
{
    cardsvc::LibraryOptions options;
    options.openDriver = [cards, &faults](cardsvc::DriverListener& listener) {
        return std::make_unique<TestDriver>(cards, listener, faults);
    };
    options.showNotice = [](const std::string&, const std::string&) {};
    return options;
}

} // namespace support
