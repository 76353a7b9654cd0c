// The cards in a driver's sockets, apart from the Card Services functions that reach them: files for the driver that
// ships, memory with faults in tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cardsvc {

/// A card as it stands at the moment of asking.
struct CardCondition {
    bool present = false;         ///< Reported inserted, and still the same card.
    std::uint64_t generation = 0; ///< Which insertion it is; a request for an earlier one finds no card.
    bool writeProtected = false;
    std::int64_t size = 0;
};

/// Told of each change, from the media's own thread. Never while the media holds a lock of its own.
class MediaListener {
public:
    virtual ~MediaListener() = default;
    virtual void CardInserted(int socket) = 0;
    virtual void CardRemoved(int socket) = 0;
    /// The card that was inserted last is settled: the system has set up its devices.
    virtual void CardSettled(int socket) = 0;
};

class CardMedia {
public:
    virtual ~CardMedia() = default;

    virtual int SocketCount() const = 0;
    /// Null detaches. When it returns, no call to the former listener is running.
    virtual void Attach(MediaListener* listener) = 0;

    virtual CardCondition Condition(int socket) = 0;
    /// The battery bits of the card state word.
    virtual std::uint16_t BatteryBits(int socket) = 0;

    /// Card Services codes: 0; 0x14 when that insertion's card is gone; 0x07 for bytes beyond the card; 0x1A for a
    /// write to a protected card; 0x19 when the medium fails.
    virtual int Read(int socket, std::uint64_t generation, std::int64_t offset, void* buffer, std::size_t count) = 0;
    virtual int Write(int socket, std::uint64_t generation, std::int64_t offset, const void* buffer,
                      std::size_t count) = 0;
};

} // namespace cardsvc
