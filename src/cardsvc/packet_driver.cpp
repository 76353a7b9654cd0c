#include "cardsvc/packet_driver.h"

#include "cardsvc/kardeo.h"
#include "cardsvc/packet.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace cardsvc {

namespace {

constexpr int BadSocket = 0x0B;
constexpr int BadWindow = 0x11;

/// The end of the last byte before `end` that differs between the two, or 0. A window that was only read is passed
/// over a stretch at a time, not byte by byte.
std::size_t EndOfLastChange(const std::vector<std::byte>& copy, const std::vector<std::byte>& original, std::size_t end)
{
    constexpr std::size_t Stretch = 512;
    while (end >= Stretch && std::memcmp(copy.data() + end - Stretch, original.data() + end - Stretch, Stretch) == 0)
        end -= Stretch;
    while (end > 0 && copy[end - 1] == original[end - 1])
        --end;
    return end;
}
constexpr int BadBase = 0x03;
constexpr int BadWindowSize = 0x0A;
constexpr int BadArgumentLength = 0x1B;
constexpr int BadArgument = 0x1C;
constexpr int InUse = 0x1E;
constexpr int NoMore = 0x1F;
constexpr int BadHandle = 0x21;

constexpr std::uint16_t CardDetectChange = 0x0080;
constexpr std::string_view Vendor = "Tarvex card images";

template <typename Map>
std::uint16_t FreeHandle(const Map& map)
{
    for (std::uint16_t handle = 1; handle != 0; ++handle)
        if (!map.contains(handle))
            return handle;
    return 0;
}

bool HasPacket(const DriverRequest& request, std::size_t length)
{
    return request.argPointer && request.argLength >= length;
}

} // namespace

PacketDriver::PacketDriver(std::shared_ptr<CardMedia> media, DriverListener& listener)
    : media_(std::move(media)), listener_(listener)
{
    media_->Attach(this);
}

PacketDriver::~PacketDriver()
{
    media_->Attach(nullptr);
}

std::optional<DriverReply> PacketDriver::Call(const DriverRequest& request)
{
    // A packet that isn't there is refused like a bad buffer at the device's door.
    if (request.argLength != 0 && !request.argPointer)
        return std::nullopt;
    DriverReply reply;
    reply.result = static_cast<std::uint32_t>(Answer(request, reply));
    return reply;
}

int PacketDriver::Answer(const DriverRequest& request, DriverReply& reply)
{
    switch (static_cast<Function>(request.function)) {
    case Function::GetCardServicesInfo: return CardServicesInfo(request);
    case Function::GetStatus: return Status(request);
    case Function::RegisterClient: return Register(request, reply);
    case Function::GetClientInfo: return ClientInfo(request);
    case Function::GetFirstClient: return NextClient(request, reply, true);
    case Function::GetNextClient: return NextClient(request, reply, false);
    case Function::OpenMemory: return OpenMemory(request, reply);
    case Function::ReadMemory: return ReadMemory(request);
    case Function::WriteMemory: return WriteMemory(request);
    case Function::AdjustResourceInfo: return ResourceInfo(request);
    case Function::RequestWindow: return RequestWindow(request, reply);
    case Function::MapMemPage: return MapPage(request);
    default: break;
    }
    const std::scoped_lock lock(mutex_);
    switch (static_cast<Function>(request.function)) {
    case Function::DeregisterClient: {
        const auto client = std::ranges::find(clients_, request.handle, &Client::handle);
        if (client == clients_.end())
            return BadHandle;
        clients_.erase(client);
        return KardeoSuccess;
    }
    case Function::SetEventMask: {
        const auto client = std::ranges::find(clients_, request.handle, &Client::handle);
        if (client == clients_.end())
            return BadHandle;
        if (!HasPacket(request, 6))
            return BadArgumentLength;
        client->eventMask = GetWord(request.argPointer, 2);
        return KardeoSuccess;
    }
    case Function::CloseMemory: return memories_.erase(request.handle) != 0 ? KardeoSuccess : BadHandle;
    case Function::ReleaseWindow: return Release(request.handle);
    default: return KardeoUnsupported;
    }
}

int PacketDriver::CardServicesInfo(const DriverRequest& request)
{
    std::vector<std::uint8_t> info(KardeoInfoVendor + Vendor.size() + 1);
    PutWord(info.data(), KardeoInfoLength, static_cast<std::uint16_t>(info.size()));
    info[KardeoInfoSignature] = 'C';
    info[KardeoInfoSignature + 1] = 'S';
    PutWord(info.data(), KardeoInfoCount, static_cast<std::uint16_t>(media_->SocketCount()));
    PutWord(info.data(), KardeoInfoRevision, Revision);
    PutWord(info.data(), KardeoInfoLevel, Level);
    PutWord(info.data(), KardeoInfoVendorOffset, KardeoInfoVendor);
    PutWord(info.data(), KardeoInfoVendorLength, static_cast<std::uint16_t>(Vendor.size() + 1));
    std::memcpy(info.data() + KardeoInfoVendor, Vendor.data(), Vendor.size());
    if (request.argPointer)
        std::memcpy(request.argPointer, info.data(), std::min<std::size_t>(request.argLength, info.size()));
    return KardeoSuccess;
}

bool PacketDriver::ValidSocket(int socket) const
{
    return socket >= 0 && socket < media_->SocketCount();
}

int PacketDriver::Status(const DriverRequest& request)
{
    if (!HasPacket(request, 6))
        return BadArgumentLength;
    const int socket = GetWord(request.argPointer, 0);
    if (!ValidSocket(socket))
        return BadSocket;
    const CardCondition card = media_->Condition(socket);
    std::uint16_t state = 0;
    if (card.present) {
        state = static_cast<std::uint16_t>(KardeoCardDetect | media_->BatteryBits(socket));
        if (card.writeProtected)
            state |= KardeoCardWriteProtect;
    }
    PutWord(request.argPointer, 2, state);
    PutWord(request.argPointer, 4, 0);
    return KardeoSuccess;
}

int PacketDriver::Register(const DriverRequest& request, DriverReply& reply)
{
    if (!HasPacket(request, 14))
        return BadArgumentLength;
    if (!request.events)
        return BadArgument;
    const std::scoped_lock lock(mutex_);
    std::uint16_t handle = 1;
    while (std::ranges::find(clients_, handle, &Client::handle) != clients_.end())
        ++handle;
    const Client client{handle, GetWord(request.argPointer, 2), request.events};
    clients_.push_back(client);
    reply.handle = handle;
    // Cards already in their sockets are announced to a new client as insertions.
    if (client.eventMask & CardDetectChange)
        for (int socket = 0; socket < media_->SocketCount(); ++socket)
            if (media_->Condition(socket).present)
                client.events->Post(static_cast<std::uint32_t>(KardeoEventCardInsertion | socket << 16));
    return KardeoSuccess;
}

int PacketDriver::ClientInfo(const DriverRequest& request)
{
    if (!HasPacket(request, 4))
        return BadArgumentLength;
    ClientEvents* events = nullptr;
    {
        const std::scoped_lock lock(mutex_);
        const auto client = std::ranges::find(clients_, request.handle, &Client::handle);
        if (client == clients_.end())
            return BadHandle;
        events = client->events;
    }
    // The client answers on its own thread, which may be calling this driver itself: no lock is held while it does.
    // The client cannot go meanwhile, since clients come and go only on the thread that is asking.
    return events->Ask(KardeoEventClientInfo, request.argPointer);
}

int PacketDriver::NextClient(const DriverRequest& request, DriverReply& reply, bool first)
{
    if (!HasPacket(request, 4))
        return BadArgumentLength;
    const std::scoped_lock lock(mutex_);
    auto next = clients_.begin();
    if (!first) {
        next = std::ranges::find(clients_, request.handle, &Client::handle);
        if (next == clients_.end())
            return BadHandle;
        ++next;
    }
    if (next == clients_.end())
        return NoMore;
    reply.handle = next->handle;
    return KardeoSuccess;
}

int PacketDriver::OpenMemory(const DriverRequest& request, DriverReply& reply)
{
    if (!HasPacket(request, 8))
        return BadArgumentLength;
    const int socket = GetWord(request.argPointer, 0);
    if (!ValidSocket(socket))
        return BadSocket;
    const std::scoped_lock lock(mutex_);
    if (std::ranges::find(clients_, request.handle, &Client::handle) == clients_.end())
        return BadHandle;
    const CardCondition card = media_->Condition(socket);
    if (!card.present)
        return KardeoNoCard;
    const std::uint16_t handle = FreeHandle(memories_);
    if (handle == 0)
        return 0x20;
    memories_[handle] = {socket, card.generation, GetDword(request.argPointer, 4)};
    reply.handle = handle;
    return KardeoSuccess;
}

PacketDriver::MemoryCopy PacketDriver::LocateCopy(const DriverRequest& request, std::size_t size) const
{
    if (!HasPacket(request, size))
        return {.code = BadArgumentLength};
    const auto memory = memories_.find(request.handle);
    if (memory == memories_.end())
        return {.code = BadHandle};
    const std::uint32_t count = GetDword(request.argPointer, 4);
    if (count != 0 && !request.pointer)
        return {.code = BadArgument};
    return {.code = KardeoSuccess,
            .socket = memory->second.socket,
            .generation = memory->second.generation,
            .offset = std::int64_t{memory->second.offset} + GetDword(request.argPointer, 0),
            .count = count};
}

int PacketDriver::ReadMemory(const DriverRequest& request)
{
    const std::scoped_lock lock(mutex_);
    const MemoryCopy copy = LocateCopy(request, 8);
    if (copy.code != KardeoSuccess)
        return copy.code;
    return media_->Read(copy.socket, copy.generation, copy.offset, request.pointer, copy.count);
}

int PacketDriver::WriteMemory(const DriverRequest& request)
{
    const std::scoped_lock lock(mutex_);
    const MemoryCopy copy = LocateCopy(request, 10);
    if (copy.code != KardeoSuccess)
        return copy.code;
    if (const int code = media_->Write(copy.socket, copy.generation, copy.offset, request.pointer, copy.count);
        code != KardeoSuccess)
        return code;
    constexpr std::uint16_t Verify = 0x0008;
    if (GetWord(request.argPointer, 8) & Verify) {
        std::vector<std::byte> back(copy.count);
        if (const int code = media_->Read(copy.socket, copy.generation, copy.offset, back.data(), copy.count);
            code != KardeoSuccess)
            return code;
        if (copy.count != 0 && std::memcmp(back.data(), request.pointer, copy.count) != 0)
            return KardeoBadWrite;
    }
    return KardeoSuccess;
}

int PacketDriver::ResourceInfo(const DriverRequest& request)
{
    if (!HasPacket(request, 12))
        return BadArgumentLength;
    constexpr std::uint8_t GetFirst = 2;
    constexpr std::uint8_t GetNext = 3;
    const std::uint8_t action = GetByte(request.argPointer, 0);
    if (action == GetNext)
        return NoMore; // the one memory resource is all there is
    if (action != GetFirst)
        return KardeoUnsupported;
    PutByte(request.argPointer, 1, 0);
    PutWord(request.argPointer, 2, 0);
    PutDword(request.argPointer, 4, ResourceBase);
    PutDword(request.argPointer, 8, WindowSize * WindowCount);
    return KardeoSuccess;
}

int PacketDriver::RequestWindow(const DriverRequest& request, DriverReply& reply)
{
    if (!HasPacket(request, 13))
        return BadArgumentLength;
    const int socket = GetWord(request.argPointer, 0);
    if (!ValidSocket(socket))
        return BadSocket;
    const std::uint32_t wantedBase = GetDword(request.argPointer, 4);
    const std::uint32_t size = GetDword(request.argPointer, 8);
    if (size == 0 || size > WindowSize)
        return BadWindowSize;
    const std::scoped_lock lock(mutex_);
    if (std::ranges::find(clients_, request.handle, &Client::handle) == clients_.end())
        return BadHandle;
    const CardCondition card = media_->Condition(socket);
    if (!card.present)
        return KardeoNoCard;
    const auto taken = [&](std::uint32_t base) {
        return std::ranges::any_of(windows_, [&](const auto& window) { return window.second.base == base; });
    };
    std::uint32_t base = 0;
    if (wantedBase != 0) {
        if (wantedBase < ResourceBase || (wantedBase - ResourceBase) % WindowSize != 0 ||
            wantedBase >= ResourceBase + WindowSize * WindowCount)
            return BadBase;
        if (taken(wantedBase))
            return InUse;
        base = wantedBase;
    } else {
        for (int slot = 0; slot < WindowCount && base == 0; ++slot)
            if (!taken(ResourceBase + WindowSize * slot))
                base = ResourceBase + WindowSize * slot;
        if (base == 0)
            return InUse;
    }
    const std::uint16_t handle = FreeHandle(windows_);
    windows_[handle] = {socket, card.generation, card.size, base, 0, false, {}, {}};
    PutDword(request.argPointer, 4, base);
    PutDword(request.argPointer, 8, WindowSize);
    reply.handle = handle;
    return KardeoSuccess;
}

int PacketDriver::MapPage(const DriverRequest& request)
{
    if (!HasPacket(request, 5))
        return BadArgumentLength;
    const std::scoped_lock lock(mutex_);
    const auto window = windows_.find(request.handle);
    if (window == windows_.end())
        return BadWindow;
    const std::uint32_t offset = GetDword(request.argPointer, 0);
    const CardCondition card = media_->Condition(window->second.socket);
    if (!card.present || card.generation != window->second.generation)
        return KardeoNoCard;
    if (offset % PageSize != 0 || offset >= card.size)
        return KardeoBadOffset;
    window->second.cardOffset = offset;
    return KardeoSuccess;
}

std::byte* PacketDriver::Map(std::uint32_t base, std::uint32_t length)
{
    const std::scoped_lock lock(mutex_);
    const auto window = std::ranges::find_if(windows_, [&](const auto& item) { return item.second.base == base; });
    if (window == windows_.end() || window->second.mapped || length == 0 || length > WindowSize)
        return nullptr;
    Window& w = window->second;
    if (w.cardOffset >= w.cardSize)
        return nullptr;
    for (std::vector<std::byte>* buffer : {&w.copy, &w.original}) {
        if (buffer->capacity() == 0 && !spare_.empty()) {
            *buffer = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    // Beyond the card's end the window reads as an empty bus. The read looks at the card: one that was taken out
    // maps nothing.
    w.copy.assign(length, std::byte{0xFF});
    const auto present = static_cast<std::size_t>(std::min<std::int64_t>(length, w.cardSize - w.cardOffset));
    if (media_->Read(w.socket, w.generation, w.cardOffset, w.copy.data(), present) != KardeoSuccess)
        return nullptr;
    w.original.assign(w.copy.begin(), w.copy.end());
    w.mapped = true;
    return w.copy.data();
}

bool PacketDriver::Unmap(std::byte* address, std::uint32_t length)
{
    const std::scoped_lock lock(mutex_);
    const auto window = std::ranges::find_if(windows_, [&](const auto& item) {
        return item.second.mapped && item.second.copy.data() == address && item.second.copy.size() == length;
    });
    if (window == windows_.end())
        return false;
    Window& w = window->second;
    w.mapped = false;
    bool ok = true;
    // Each run of changed bytes goes back in one write, and nothing else is touched; each write looks at the card, so
    // nothing lands on one that was taken out. The last run goes first: a card's pointers stand at its start, so they
    // reach it after the data that they point at.
    for (std::size_t end = w.copy.size(); end > 0 && ok;) {
        end = EndOfLastChange(w.copy, w.original, end);
        if (end == 0)
            break;
        std::size_t at = end;
        while (at > 0 && w.copy[at - 1] != w.original[at - 1])
            --at;
        const std::int64_t offset = std::int64_t{w.cardOffset} + static_cast<std::int64_t>(at);
        ok = offset + static_cast<std::int64_t>(end - at) <= w.cardSize &&
             media_->Write(w.socket, w.generation, offset, w.copy.data() + at, end - at) == KardeoSuccess;
        end = at;
    }
    w.copy.clear();
    w.original.clear();
    return ok;
}

int PacketDriver::Release(std::uint16_t handle)
{
    const auto window = windows_.find(handle);
    if (window == windows_.end())
        return BadWindow;
    for (std::vector<std::byte>* buffer : {&window->second.copy, &window->second.original}) {
        if (buffer->capacity() != 0 && spare_.size() < 2 * WindowCount) {
            buffer->clear();
            spare_.push_back(std::move(*buffer));
        }
    }
    windows_.erase(window);
    return KardeoSuccess;
}

void PacketDriver::Broadcast(int function, int socket)
{
    const std::scoped_lock lock(mutex_);
    for (const Client& client : clients_)
        if (client.eventMask & CardDetectChange)
            client.events->Post(static_cast<std::uint32_t>(function | socket << 16));
}

void PacketDriver::CardInserted(int socket)
{
    Broadcast(KardeoEventCardInsertion, socket);
}

void PacketDriver::CardRemoved(int socket)
{
    Broadcast(KardeoEventCardRemoval, socket);
}

void PacketDriver::CardSettled(int /*socket*/)
{
    listener_.DeviceNodesChanged();
}

} // namespace cardsvc
