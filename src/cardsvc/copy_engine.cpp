// Card status, and the copying of blocks of card memory by memory technology drivers or through a memory window.
#include "cardsvc/library.h"
#include "platform/date_time.h"
#include "platform/numbers.h"

#include <cstring>
#include <vector>

namespace cardsvc {

namespace {

constexpr std::uint16_t WriteAttributes = 4;
constexpr std::uint16_t VerifyAttribute = 8;
constexpr std::uint16_t WindowAttributes = 0x0C;
constexpr std::uint8_t AutoOrder[] = {1, 2};

/// Windows 95 and later may refuse a write with verification, which is then verified by hand.
constexpr bool IsWindows95OrLater = true;

bool SameBytes(const void* a, const void* b, std::size_t length)
{
    return length == 0 || std::memcmp(a, b, length) == 0;
}

} // namespace

// Status.

bool Library::CardPresent(std::uint16_t socket)
{
    Trace([&] { return "CSX-CardPresent Socket=" + std::to_string(socket); });
    std::uint16_t state = 0;
    if (!GetStatus(socket, &state, nullptr, nullptr)) {
        Trace([] { return "CSX-CardPresent Failed"; });
        return false;
    }
    const bool present = (state & KardeoCardDetect) != 0;
    Trace([&] { return std::string("CSX-CardPresent OK, Result:=") + (present ? "1" : "0"); });
    return present;
}

std::uint8_t Library::CheckBattery(std::uint16_t socket)
{
    Trace([&] { return "CSX-CheckBattery Socket=" + std::to_string(socket); });
    std::uint16_t state = 0;
    if (!GetStatus(socket, &state, nullptr, nullptr)) {
        Trace([] { return "CSX-CheckBattery Failed"; });
        return KardeoBatteryUnknown;
    }
    const std::uint8_t level = CardStatusToBatteryLevel(state);
    Trace([&] { return "CSX-CheckBattery OK, Result:=" + std::to_string(level); });
    return level;
}

std::uint8_t CardStatusToBatteryLevel(std::uint16_t cardState)
{
    switch (cardState & (KardeoCardBatteryLow | KardeoCardBatteryDead)) {
    case KardeoCardBatteryLow: return KardeoBatteryLow;
    case KardeoCardBatteryDead: return KardeoBatteryDead;
    case KardeoCardBatteryLow | KardeoCardBatteryDead: return KardeoBatteryUnknown;
    default: return KardeoBatteryGood;
    }
}

bool Library::IsWriteProtect(std::uint16_t socket)
{
    Trace([&] { return "CSX-IsWriteProtect Socket=" + std::to_string(socket); });
    std::uint16_t state = 0;
    if (!GetStatus(socket, &state, nullptr, nullptr)) {
        Trace([] { return "IsWriteProtectFailed"; });
        return false;
    }
    const bool protectedCard = (state & KardeoCardWriteProtect) != 0;
    Trace([&] { return std::string("CSX-isWriteProtect OK, Result:=") + (protectedCard ? "1" : "0"); });
    return protectedCard;
}

std::uint16_t Library::SocketCount()
{
    std::uint8_t info[14] = {};
    if (Call(0x0B, 0, nullptr, nullptr, sizeof info, info) != KardeoSuccess)
        return 0;
    return static_cast<std::uint16_t>(info[KardeoInfoCount] | info[KardeoInfoCount + 1] << 8);
}

bool Library::FindResource(std::uint16_t clientHandle, std::uint8_t resourceType, std::uint16_t attributes,
                           std::int32_t* base, std::int32_t minSize, std::int32_t* errorCode)
{
    (void)clientHandle;
    Trace([] { return "FindResource"; });
    std::int32_t size = minSize;
    std::uint8_t type = resourceType;
    std::uint16_t found = attributes;
    std::int32_t foundBase = base ? *base : 0;
    std::int32_t code = 0;
    Trace([] { return "Getting first resource"; });
    bool ok = AdjustResourceInfo(2, &type, &found, &foundBase, &size, &code);
    bool isFound = false;
    // Card Services end the list; a bound keeps a driver that never does from holding the caller.
    for (int looked = 0; ok; ++looked) {
        if ((found == 0 || found == 0x20) && size >= minSize) {
            isFound = true;
            break;
        }
        if (looked == 0xFFFF) {
            ok = false;
            break;
        }
        type = resourceType;
        Trace([] { return "Checking next resource"; });
        ok = AdjustResourceInfo(3, &type, &found, &foundBase, &size, &code);
    }
    if (errorCode)
        *errorCode = code;
    Trace([&] { return "ResoucreResult=" + std::to_string(code) + " (" + (isFound ? "1" : "0"); });
    if (base)
        *base = foundBase;
    return ok;
}

// The frame of both directions: the configured method, or the automatic choice that remembers what worked.

bool Library::CopyToCard(std::uint16_t clientHandle, std::uint16_t socket, const void* buffer, std::int32_t cardOffset,
                         std::int32_t size, bool verify, std::int32_t* errorCode)
{
    std::int32_t error = 0;
    bool result = false;
    const auto attempt = [&](std::uint8_t method) {
        return TryCopyToCard(method, clientHandle, socket, buffer, cardOffset, size, verify, error, errorCode);
    };
    if (useMtd_ != 0) {
        Trace([] { return "CSX-CopyToCard, non-auto"; });
        result = attempt(useMtd_);
    } else {
        Trace([] { return "CSX-CopyToCard, auto"; });
        result = attempt(autoMethod_);
        for (std::size_t i = 0; !result && i < std::size(AutoOrder); ++i)
            if (attempt(AutoOrder[i])) {
                autoMethod_ = AutoOrder[i];
                result = true;
            }
    }
    Trace([&] { return "CSX-CopyToCard Result=" + std::to_string(error); });
    return result;
}

bool Library::CopyFromCard(std::uint16_t clientHandle, std::uint16_t socket, void* buffer, std::int32_t cardOffset,
                           std::int32_t size, std::int32_t* errorCode)
{
    std::int32_t error = 0;
    bool result = false;
    const auto attempt = [&](std::uint8_t method) {
        return TryCopyFromCard(method, clientHandle, socket, buffer, cardOffset, size, error, errorCode);
    };
    if (useMtd_ != 0) {
        Trace([] { return "CSX-CopyFromCard, non-auto"; });
        result = attempt(useMtd_);
    } else {
        Trace([] { return "CSX-CopyFromCard, auto"; });
        result = attempt(autoMethod_);
        for (std::size_t i = 0; !result && i < std::size(AutoOrder); ++i)
            if (attempt(AutoOrder[i])) {
                autoMethod_ = AutoOrder[i];
                result = true;
            }
    }
    Trace([&] { return "CSX-CopyFromCard Result=" + std::to_string(error); });
    return result;
}

bool Library::TryCopyToCard(std::uint8_t method, std::uint16_t clientHandle, std::uint16_t socket, const void* buffer,
                            std::int32_t cardOffset, std::int32_t size, bool verify, std::int32_t& error,
                            std::int32_t* errorCode)
{
    Trace([&] { return "CSX-CopyToCard try method=" + std::to_string(method); });
    bool ok = false;
    if (method == 1)
        ok = MtdCopyToCard(clientHandle, socket, buffer, cardOffset, size, verify, error);
    else if (method == 2)
        ok = WindowCopyToCard(clientHandle, socket, buffer, cardOffset, size, verify, error);
    else
        error = KardeoGeneralFailure;
    Trace([&] { return "CSX-CopyToCard result of attempt=" + std::to_string(error); });
    if (errorCode)
        *errorCode = error;
    return ok;
}

bool Library::TryCopyFromCard(std::uint8_t method, std::uint16_t clientHandle, std::uint16_t socket, void* buffer,
                              std::int32_t cardOffset, std::int32_t size, std::int32_t& error, std::int32_t* errorCode)
{
    Trace([&] { return "CSX-CopyFromCard try method=" + std::to_string(method); });
    bool ok = false;
    if (method == 1)
        ok = MtdCopyFromCard(clientHandle, socket, buffer, cardOffset, size, error);
    else if (method == 2)
        ok = WindowCopyFromCard(clientHandle, socket, buffer, cardOffset, size, error);
    else
        error = KardeoGeneralFailure;
    Trace([&] { return "CSX-CopyFromCard result of attempt=" + std::to_string(error); });
    if (errorCode)
        *errorCode = error;
    return ok;
}

// Memory technology drivers: one Card Services read or write.

bool Library::MtdCopyToCard(std::uint16_t clientHandle, std::uint16_t socket, const void* buffer,
                            std::int32_t cardOffset, std::int32_t size, bool verify, std::int32_t& error)
{
    Trace([&] { return "MTD CopyToCard Size=" + std::to_string(size); });
    if (cardOffset < 0 || size < 0) {
        error = KardeoBadOffset;
        return false;
    }
    std::uint16_t attributes = WriteAttributes | (verify ? VerifyAttribute : 0);
    std::uint16_t memory = 0;
    if (!OpenMemory(clientHandle, &memory, socket, 0, 0, &error))
        return false;
    Trace([] { return "Opened OK"; });
    std::int32_t code = 0;
    bool ok = WriteMemory(memory, attributes, cardOffset, buffer, size, &code);
    error = code;
    int attempts = 1;
    if (!ok && code == KardeoBadWrite && IsWindows95OrLater && verify) {
        Trace([] { return "Initial write failed, Win95 and verify, trying seperate verify"; });
        attributes &= ~VerifyAttribute;
        ++attempts;
        ok = WriteMemory(memory, attributes, cardOffset, buffer, size, &code);
        error = code;
        if (ok) {
            Trace([] { return "Seperate write OK"; });
            std::vector<std::uint8_t> back(static_cast<std::size_t>(size));
            ok = ReadMemory(memory, cardOffset, back.data(), size, &code);
            if (ok) {
                Trace([] { return "Read OK"; });
                // Every byte, however long the block.
                ok = SameBytes(buffer, back.data(), back.size());
                error = ok ? KardeoSuccess : KardeoBadWrite;
                Trace([&] { return ok ? "Verify by hand OK" : "Verify by hand failed"; });
            } else {
                error = code;
            }
        }
    }
    if (ok) {
        Trace([&] { return "Write OK, " + std::to_string(attempts) + " attempts"; });
        if (!CloseMemory(memory, &error))
            return false;
        Trace([] { return "Close OK"; });
        return true;
    }
    Trace([&] { return "Write Failure, " + std::to_string(attempts) + " attempts"; });
    CloseMemory(memory, nullptr);
    return false;
}

bool Library::MtdCopyFromCard(std::uint16_t clientHandle, std::uint16_t socket, void* buffer, std::int32_t cardOffset,
                              std::int32_t size, std::int32_t& error)
{
    Trace([] { return "MTD CopyFromCard"; });
    if (cardOffset < 0 || size < 0) {
        error = KardeoBadOffset;
        return false;
    }
    std::uint16_t memory = 0;
    if (!OpenMemory(clientHandle, &memory, socket, 0, 0, &error))
        return false;
    Trace([] { return "Opened OK"; });
    if (size != 0)
        std::memset(buffer, 0, static_cast<std::size_t>(size));
    Trace([&] {
        return "CSX-MCopyFromCard: Calling ReadMemory; Size=" + std::to_string(size) +
               ", Address=" + std::to_string(cardOffset) +
               ", Buffer=" + platform::IntToHex(reinterpret_cast<std::uintptr_t>(buffer), 2 * sizeof buffer);
    });
    if (ReadMemory(memory, cardOffset, buffer, size, &error)) {
        Trace([] { return "Read OK"; });
        if (!CloseMemory(memory, &error))
            return false;
        Trace([] { return "Closed OK"; });
        return true;
    }
    Trace([] { return "Error reading memory"; });
    CloseMemory(memory, nullptr);
    return false;
}

// Memory windows: the driver maps a copy of one 4,096-byte page, and writes back what changed.

bool Library::OpenWindow(std::uint16_t clientHandle, std::uint16_t socket, std::int32_t cardOffset, std::int32_t size,
                         bool toCard, Window& window, std::int32_t& error)
{
    std::int32_t base = 0;
    Trace([&] { return toCard ? "Look for window resources" : "Looking for window resource"; });
    if (!FindResource(clientHandle, 0, 0, &base, WindowSize, &error))
        base = 0;
    Trace([] { return "Requesting window"; });
    std::uint16_t attributes = WindowAttributes;
    std::int32_t windowSize = WindowSize;
    if (!RequestWindow(clientHandle, &window.handle, socket, &attributes, &base, &windowSize, &error))
        return false;
    if (!toCard)
        Trace([&] { return "Using address base " + platform::IntToHex(static_cast<std::uint32_t>(base), 1); });
    window.base = static_cast<std::uint32_t>(base);
    window.offset = cardOffset % PageSize;
    if (std::int64_t{window.offset} + size > PageSize) {
        error = KardeoBadOffset;
        ReleaseWindow(window.handle, nullptr);
        return false;
    }
    Trace([] { return "Mapping window"; });
    if (!MapMemPage(window.handle, cardOffset - window.offset, &error)) {
        ReleaseWindow(window.handle, nullptr);
        return false;
    }
    return true;
}

bool Library::WindowCopyToCard(std::uint16_t clientHandle, std::uint16_t socket, const void* buffer,
                               std::int32_t cardOffset, std::int32_t size, bool verify, std::int32_t& error)
{
    Trace([] { return "Window CopyToCard"; });
    if (cardOffset < 0 || size < 0) {
        error = KardeoBadOffset;
        return false;
    }
    if (IsWriteProtect(socket)) {
        Trace([] { return "Write protected check failed"; });
        error = KardeoWriteProtected;
        return false;
    }
    Window window;
    if (!OpenWindow(clientHandle, socket, cardOffset, size, true, window, error))
        return false;
    const auto length = static_cast<std::uint32_t>((size + PageSize - 1) / PageSize * PageSize);
    const auto fail = [&](std::int32_t code) {
        ReleaseWindow(window.handle, nullptr);
        error = code;
        return false;
    };
    if (length != 0) {
        std::byte* mapped = driver_ ? driver_->Map(window.base, length) : nullptr;
        if (!mapped)
            return fail(KardeoGeneralFailure);
        Trace([] { return "Copying to window"; });
        std::memcpy(mapped + window.offset, buffer, static_cast<std::size_t>(size));
        if (!driver_->Unmap(mapped, length))
            return fail(KardeoGeneralFailure);
        // The window is a copy, so only a fresh one shows what the card now holds.
        if (verify) {
            std::byte* back = driver_->Map(window.base, length);
            if (!back)
                return fail(KardeoGeneralFailure);
            const bool same = SameBytes(buffer, back + window.offset, static_cast<std::size_t>(size));
            driver_->Unmap(back, length);
            if (!same) {
                Trace([] { return "Verify error"; });
                return fail(KardeoBadWrite);
            }
        }
    }
    Trace([] { return "Release window"; });
    return ReleaseWindow(window.handle, &error);
}

bool Library::WindowCopyFromCard(std::uint16_t clientHandle, std::uint16_t socket, void* buffer,
                                 std::int32_t cardOffset, std::int32_t size, std::int32_t& error)
{
    Trace([] { return "Window CopyFromCard"; });
    if (cardOffset < 0 || size < 0) {
        error = KardeoBadOffset;
        return false;
    }
    Window window;
    if (!OpenWindow(clientHandle, socket, cardOffset, size, false, window, error))
        return false;
    const auto length = static_cast<std::uint32_t>((size + PageSize - 1) / PageSize * PageSize);
    if (length != 0) {
        std::byte* mapped = driver_ ? driver_->Map(window.base, length) : nullptr;
        if (!mapped) {
            ReleaseWindow(window.handle, nullptr);
            error = KardeoGeneralFailure;
            return false;
        }
        Trace([] { return "Copying from card"; });
        std::memcpy(buffer, mapped + window.offset, static_cast<std::size_t>(size));
        driver_->Unmap(mapped, length);
    }
    Trace([] { return "Release window"; });
    return ReleaseWindow(window.handle, &error);
}

// Dates and versions.

std::uint16_t EncodeCSDate(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    return static_cast<std::uint16_t>(((year - 1980) << 9) + (month << 5) + day);
}

double CSDateToDate(std::uint16_t date)
{
    const int year = ((date >> 9) & 0x7F) + 1980;
    const int month = std::max((date >> 5) & 0xF, 1);
    const int day = std::max(date & 0x1F, 1);
    if (const std::optional<platform::DateTime> value = platform::TryEncodeDate(year, month, day))
        return *value;
    return year + month / 100.0 + day / 10000.0;
}

std::string Bcd2Version(std::uint16_t version)
{
    const auto digit = [&](int nibble) { return static_cast<char>('0' + ((version >> (4 * nibble)) & 0xF)); };
    return {digit(3), digit(2), '.', digit(1), digit(0)};
}

} // namespace cardsvc
