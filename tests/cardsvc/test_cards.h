// A test double of the card driver: cards in memory with the faults of real ones (bad cells, mirrored addresses, a
// power cut at the nth write), and a driver over them whose calls, maps and write-backs can be made to fail.
#pragma once

#include "cardsvc/card_media.h"
#include "cardsvc/driver.h"
#include "cardsvc/library.h"
#include "cardsvc/packet_driver.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace support {

class MemoryCards : public cardsvc::CardMedia {
public:
    static constexpr int Sockets = 4;

    /// Puts a card in and tells the driver, as a watcher would.
    void Insert(int socket, std::string bytes);
    void Remove(int socket);
    void Settle(int socket);

    void SetWriteProtected(int socket, bool on);
    void SetBatteryBits(int socket, std::uint16_t bits);
    /// A cell that always reads `value` and takes no write.
    void AddBadCell(int socket, std::int64_t offset, std::uint8_t value);
    /// Only `realSize` bytes exist; the rest of the card's addresses show them again.
    void SetMirror(int socket, std::int64_t realSize);
    /// The nth write from now lands only its first `landing` bytes; then the card has no power until RestorePower.
    void CutPowerAtWrite(int n, std::size_t landing = 0);
    void RestorePower();

    /// What the card holds, through its faults.
    std::string Bytes(int socket) const;
    int Writes() const;

    int SocketCount() const override { return Sockets; }
    void Attach(cardsvc::MediaListener* listener) override;
    cardsvc::CardCondition Condition(int socket) override;
    std::uint16_t BatteryBits(int socket) override;
    int Read(int socket, std::uint64_t generation, std::int64_t offset, void* buffer, std::size_t count) override;
    int Write(int socket, std::uint64_t generation, std::int64_t offset, const void* buffer,
              std::size_t count) override;

private:
    struct Card {
        bool present = false;
        std::uint64_t generation = 0;
        std::string memory;
        std::int64_t realSize = 0;
        bool writeProtected = false;
        std::uint16_t battery = 0;
        std::map<std::int64_t, std::uint8_t> badCells;
    };
    std::int64_t Cell(const Card& card, std::int64_t offset) const;
    cardsvc::MediaListener* Listener();

    mutable std::mutex mutex_;
    Card cards_[Sockets];
    std::uint64_t insertions_ = 0;
    int writes_ = 0;
    int cutAt_ = 0;
    std::size_t landing_ = 0;
    bool powerOff_ = false;
    std::mutex listenerMutex_;
    cardsvc::MediaListener* listener_ = nullptr;
};

/// Switches of the test driver; the test keeps them while the library owns the driver.
struct DriverFaults {
    std::set<int> failingFunctions; ///< Calls that the driver does not take at all.
    bool failMaps = false;
    bool failUnmaps = false;
    bool refuseVerify = false;  ///< Writes that ask for verification are refused with 0x12, as some systems do.
    std::vector<int> functions; ///< Every function called, in order.
    int maps = 0;
};

class TestDriver : public cardsvc::Driver {
public:
    TestDriver(std::shared_ptr<MemoryCards> cards, cardsvc::DriverListener& listener, DriverFaults& faults)
        : inner_(std::move(cards), listener), faults_(faults)
    {}

    std::optional<cardsvc::DriverReply> Call(const cardsvc::DriverRequest& request) override;
    std::byte* Map(std::uint32_t base, std::uint32_t length) override;
    bool Unmap(std::byte* address, std::uint32_t length) override;

private:
    cardsvc::PacketDriver inner_;
    DriverFaults& faults_;
    std::mutex mutex_;
};

/// Library options whose driver is a TestDriver over `cards`.
cardsvc::LibraryOptions TestLibraryOptions(std::shared_ptr<MemoryCards> cards, DriverFaults& faults);

} // namespace support
