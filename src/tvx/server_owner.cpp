#include "tvx/server_owner.h"

#include "platform/descriptor.h"
#include "platform/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvx {

namespace {

constexpr std::string_view ListenState = "0A";

ListenerOwnerLookup& Lookup()
{
    static ListenerOwnerLookup lookup;
    return lookup;
}

std::optional<std::uint32_t> Hex(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

/// The bytes of an address as the kernel prints them: 32-bit words in hexadecimal, each in the host's byte order.
std::optional<std::vector<std::uint8_t>> AddressBytes(std::string_view text)
{
    if (text.empty() || text.size() % 8 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < text.size(); at += 8) {
        const std::optional<std::uint32_t> word = Hex(text.substr(at, 8));
        if (!word)
            return std::nullopt;
        std::array<std::uint8_t, 4> piece{};
        std::memcpy(piece.data(), &*word, piece.size());
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

bool TakesLoopback(const std::vector<std::uint8_t>& address)
{
    static constexpr std::array<std::uint8_t, 4> Loopback = {127, 0, 0, 1};
    if (address.size() == 4)
        return std::ranges::equal(address, Loopback) || std::ranges::all_of(address, [](auto b) { return b == 0; });
    if (address.size() != 16)
        return false;
    if (std::ranges::all_of(address, [](auto b) { return b == 0; }))
        return true; // "::" takes IPv4 connections too, unless the socket is IPv6 only, which the table does not say
    static constexpr std::array<std::uint8_t, 12> Mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::equal(Mapped.begin(), Mapped.end(), address.begin()) &&
           std::equal(Loopback.begin(), Loopback.end(), address.begin() + 12);
}

/// The whole of a table, which reports no size: none when it cannot be read.
std::optional<std::string> ReadTable(const char* path)
{
    const platform::Descriptor file(::open(path, O_RDONLY | O_CLOEXEC));
    if (!file)
        return std::nullopt;
    std::string table;
    std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t count = platform::Uninterrupted([&] { return ::read(file.Get(), buffer.data(), buffer.size()); });
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return table;
        table.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

} // namespace

std::vector<uid_t> ParseLoopbackListeners(std::string_view table, int port, bool ipv6)
{
    std::vector<uid_t> owners;
    bool heading = true;
    for (const std::string_view line : platform::SplitLines(table)) {
        if (std::exchange(heading, false))
            continue;
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
        std::vector<std::string_view> fields;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t start = line.find_first_not_of(' ', at);
            if (start == std::string_view::npos)
                break;
            const std::size_t end = std::min(line.find(' ', start), line.size());
            fields.push_back(line.substr(start, end - start));
            at = end;
        }
        if (fields.size() < 10 || fields[3] != ListenState)
            continue;
        const std::size_t colon = fields[1].rfind(':');
        if (colon == std::string_view::npos)
            continue;
        const std::optional<std::uint32_t> localPort = Hex(fields[1].substr(colon + 1));
        const auto address = AddressBytes(fields[1].substr(0, colon));
        std::uint32_t uid = 0;
        const auto [end, error] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
        if (!localPort || static_cast<int>(*localPort) != port || !address || address->size() != (ipv6 ? 16u : 4u) ||
            error != std::errc() || end != fields[7].data() + fields[7].size())
            continue;
        if (TakesLoopback(*address))
            owners.push_back(static_cast<uid_t>(uid));
    }
    return owners;
}

std::vector<uid_t> LoopbackListenerOwners(int port)
{
    std::vector<uid_t> owners;
    for (const auto& [path, ipv6] : {std::pair{"/proc/net/tcp", false}, std::pair{"/proc/net/tcp6", true}}) {
        // A system without IPv6 has no table for it.
        const std::optional<std::string> table = ReadTable(path);
        if (!table)
            continue;
        const std::vector<uid_t> found = ParseLoopbackListeners(*table, port, ipv6);
        owners.insert(owners.end(), found.begin(), found.end());
    }
    return owners;
}

void SetListenerOwnerLookup(ListenerOwnerLookup lookup)
{
    Lookup() = std::move(lookup);
}

std::string ForeignServerReason(int port)
{
    const std::vector<uid_t> owners = Lookup() ? Lookup()(port) : LoopbackListenerOwners(port);
    const uid_t us = ::getuid();
    if (owners.empty())
        return "nothing of this user listens on port " + std::to_string(port);
    if (const auto other = std::ranges::find_if(owners, [&](uid_t owner) { return owner != us; });
        other != owners.end())
        return "port " + std::to_string(port) + " belongs to another user (uid " + std::to_string(*other) + ")";
    return {};
}

} // namespace tvx
