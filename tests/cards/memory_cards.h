// Cards in memory behind the card-services calls, with the faults of real ones: bad cells, addresses that mirror
// the first bytes, a power cut at the nth write, write protection, batteries and empty sockets. Every copy outside
// a card is refused with the library's code, and a write there is remembered, so that a test can tell that none was
// tried.
#pragma once

#include "modules/card/card_services.h"
#include "modules/stream_file.h"

#include <map>
#include <string>
#include <vector>

namespace support {

class MemoryCardServices : public modules::CardServices {
public:
    struct Card {
        bool present = false;
        std::string bytes;
        std::int64_t realSize = 0; ///< Addresses from here on show the first bytes again; 0 for none.
        bool writeProtected = false;
        int battery = 0;
        std::map<std::int64_t, std::uint8_t> badCells; ///< Read as given, take no write.
    };

    MemoryCardServices();

    Card& Socket(int socket) { return cards_.at(static_cast<std::size_t>(socket)); }
    void Insert(int socket, std::string bytes);
    /// What the card holds, as it reads.
    std::string Bytes(int socket) const;

    /// The nth write from now does not land, nor any after it, until RestorePower.
    void CutPowerAtWrite(int n) { cutAt_ = writes_ + n; }
    void RestorePower() { cutAt_ = 0; }
    /// The nth read from now fails, and every one after it, until RestoreReads.
    void FailReadAt(int n) { failReadAt_ = reads_ + n; }
    void RestoreReads() { failReadAt_ = 0; }
    int Writes() const { return writes_; }
    /// Writes that were asked for outside the card.
    int WritesOutside() const { return outside_; }
    /// Copies that crossed one of the library's 4,096-byte pages.
    int CopiesAcrossPages() const { return acrossPages_; }

    bool versionOk = true;
    bool infoOk = true;
    std::string signature = "CS";
    std::uint8_t style = 8;
    bool registerOk = true;
    int registrations = 0;
    int deregistrations = 0;
    modules::ClientRegistration lastClient;

    bool CheckVersion(std::uint16_t version) override { return versionOk && version == 0x3001; }
    bool GetCardServicesInfo(modules::CardServicesInfo& info) override;
    std::uint8_t Style() override { return style; }
    std::string Mtd() override { return "Memory Windows"; }
    int SocketCount() override { return 4; }
    bool CardPresent(int socket) override;
    bool IsWriteProtect(int socket) override;
    int CheckBattery(int socket) override;
    std::uint16_t EncodeCsDate(int year, int month, int day) override
    {
        return static_cast<std::uint16_t>(((year - 1980) << 9) + (month << 5) + day);
    }
    bool RegisterClient(const modules::ClientRegistration& client, std::uint16_t& handle, int& code) override;
    bool DeRegisterClient(std::uint16_t handle, int& code) override;
    int CopyFromCard(std::uint16_t client, int socket, void* buffer, std::int64_t offset, std::int64_t count) override;
    int CopyToCard(std::uint16_t client, int socket, const void* buffer, std::int64_t offset, std::int64_t count,
                   bool verify) override;

private:
    std::int64_t Cell(const Card& card, std::int64_t offset) const;
    int Check(int socket, std::int64_t offset, std::int64_t count, bool write);

    std::vector<Card> cards_;
    int writes_ = 0;
    int cutAt_ = 0;
    int outside_ = 0;
    int reads_ = 0;
    int failReadAt_ = 0;
    int acrossPages_ = 0;
};

/// A card of `size` bytes, all zero.
std::string BlankCard(std::int64_t size);
/// A card of `size` bytes formatted as the program formats one: header, a file mark in location 1.
std::string FormattedCard(std::int64_t size);

} // namespace support

namespace support {

/// A file in memory at the other end of a transfer.
class StringStreamFile : public modules::StreamFile {
public:
    explicit StringStreamFile(std::string bytes = {}) : bytes(std::move(bytes)) {}
    void Write(std::string_view data) override { bytes += data; }
    std::optional<char> ReadByte() override
    {
        if (position_ >= bytes.size())
            return std::nullopt;
        return bytes[position_++];
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes.size()); }
    void Rewind() override { position_ = 0; }

    std::string bytes;

private:
    std::size_t position_ = 0;
};

} // namespace support
