// The card driver behind the library's transport: Card Services calls, the mapping of memory windows, and the events
// that it raises. Its records hold native pointers; the argument packets that they point to are the standard ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace cardsvc {

/// Card Services function numbers of the PC Card Standard that the library sends.
enum class Function : std::uint8_t {
    CloseMemory = 0x00,
    DeregisterClient = 0x02,
    GetClientInfo = 0x03,
    GetConfigurationInfo = 0x04,
    GetCardServicesInfo = 0x0B,
    GetStatus = 0x0C,
    GetFirstClient = 0x0E,
    RegisterClient = 0x10,
    MapMemPage = 0x14,
    OpenMemory = 0x18,
    ReadMemory = 0x19,
    ReleaseWindow = 0x1D,
    ReleaseConfiguration = 0x1E,
    RequestWindow = 0x21,
    WriteMemory = 0x24,
    GetNextClient = 0x2A,
    ValidateCis = 0x2B,
    RequestExclusiveAccess = 0x2C,
    ReleaseExclusiveAccess = 0x2D,
    RequestConfiguration = 0x30,
    SetEventMask = 0x31,
    AdjustResourceInfo = 0x35,
};

/// Where the driver queues the events of one registered client. It may be called from any thread.
class ClientEvents {
public:
    virtual ~ClientEvents() = default;
    /// Function in the low byte, socket in the high word.
    virtual void Post(std::uint32_t parameter) = 0;
    /// Has the client answer a request into `buffer`, such as CLIENT_INFO, and waits for its answer.
    virtual std::int32_t Ask(std::uint16_t function, void* buffer) = 0;
};

/// What the driver tells the library as a whole, from any thread.
class DriverListener {
public:
    virtual ~DriverListener() = default;
    /// The system has finished setting up the devices of an inserted card.
    virtual void DeviceNodesChanged() = 0;
};

struct DriverRequest {
    std::uint8_t function = 0;
    std::uint16_t handle = 0;
    void* pointer = nullptr; ///< The data of ReadMemory and WriteMemory.
    std::uint16_t argLength = 0;
    void* argPointer = nullptr;     ///< The argument packet, argLength bytes.
    ClientEvents* events = nullptr; ///< For RegisterClient: where this client's events go.
};

struct DriverReply {
    std::uint32_t result = 0; ///< The Card Services return code.
    std::uint32_t handle = 0; ///< A handle that the function gives out.
};

/// The page of card memory that a memory window shows, as a copy in the library's address space.
class Driver {
public:
    virtual ~Driver() = default;

    /// None when the driver could not take the call at all.
    virtual std::optional<DriverReply> Call(const DriverRequest& request) = 0;
    /// Maps `length` bytes of the window at `base`; null on failure.
    virtual std::byte* Map(std::uint32_t base, std::uint32_t length) = 0;
    /// Ends a mapping and writes back the bytes that changed. False when that failed.
    virtual bool Unmap(std::byte* address, std::uint32_t length) = 0;
};

} // namespace cardsvc
