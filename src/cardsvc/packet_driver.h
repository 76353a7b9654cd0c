// A driver that answers the Card Services functions of memory cards itself, over the cards of a CardMedia: clients
// and their events, memory handles, windows that map a copy of one card page, and the memory resource they lie in.
#pragma once

#include "cardsvc/card_media.h"
#include "cardsvc/driver.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cardsvc {

class PacketDriver : public Driver, private MediaListener {
public:
    static constexpr std::uint16_t Level = 0x0210;
    static constexpr std::uint16_t Revision = 0x0100;
    static constexpr std::uint32_t ResourceBase = 0x000D'0000;
    static constexpr std::uint32_t WindowSize = 0x2000;
    static constexpr int WindowCount = 4;
    static constexpr std::uint32_t PageSize = 0x1000;

    PacketDriver(std::shared_ptr<CardMedia> media, DriverListener& listener);
    ~PacketDriver() override;
    PacketDriver(const PacketDriver&) = delete;
    PacketDriver& operator=(const PacketDriver&) = delete;

    std::optional<DriverReply> Call(const DriverRequest& request) override;
    std::byte* Map(std::uint32_t base, std::uint32_t length) override;
    bool Unmap(std::byte* address, std::uint32_t length) override;

private:
    struct Client {
        std::uint16_t handle = 0;
        std::uint16_t eventMask = 0;
        ClientEvents* events = nullptr;
    };
    struct Memory {
        int socket = 0;
        std::uint64_t generation = 0;
        std::uint32_t offset = 0;
    };
    struct Window {
        int socket = 0;
        std::uint64_t generation = 0;
        std::int64_t cardSize = 0; ///< That insertion's, which never changes: another size is another card.
        std::uint32_t base = 0;
        std::uint32_t cardOffset = 0;
        bool mapped = false;
        std::vector<std::byte> copy;
        std::vector<std::byte> original;
    };

    void CardInserted(int socket) override;
    void CardRemoved(int socket) override;
    void CardSettled(int socket) override;
    void Broadcast(int function, int socket);

    int Answer(const DriverRequest& request, DriverReply& reply);
    int CardServicesInfo(const DriverRequest& request);
    int Status(const DriverRequest& request);
    int Register(const DriverRequest& request, DriverReply& reply);
    int ClientInfo(const DriverRequest& request);
    int NextClient(const DriverRequest& request, DriverReply& reply, bool first);
    int OpenMemory(const DriverRequest& request, DriverReply& reply);
    /// Where a read or write of memory goes on the card; `code` is not KardeoSuccess when it goes nowhere.
    struct MemoryCopy {
        int code = 0;
        int socket = 0;
        std::uint64_t generation = 0;
        std::int64_t offset = 0;
        std::uint32_t count = 0;
    };
    /// Under the lock: the handle's memory and the packet's offset and count, for a packet of `size` bytes.
    MemoryCopy LocateCopy(const DriverRequest& request, std::size_t size) const;
    int ReadMemory(const DriverRequest& request);
    int WriteMemory(const DriverRequest& request);
    int ResourceInfo(const DriverRequest& request);
    int RequestWindow(const DriverRequest& request, DriverReply& reply);
    int MapPage(const DriverRequest& request);
    /// Locked: ends the window, and keeps its copies for another.
    int Release(std::uint16_t handle);
    bool ValidSocket(int socket) const;

    std::shared_ptr<CardMedia> media_;
    DriverListener& listener_;
    std::mutex mutex_;
    std::vector<Client> clients_; ///< In registration order.
    std::map<std::uint16_t, Memory> memories_;
    std::map<std::uint16_t, Window> windows_;
    /// The copies of windows released, kept for the next maps: a copy is made and dropped twice per window.
    std::vector<std::vector<std::byte>> spare_;
};

} // namespace cardsvc
