// What the PC-card side of the program takes from the card-services library: the calls it makes, as an interface
// so that the card layout and the controllers run on a card in memory too; the start-up check and the state it
// leaves; the Card Services exception; and the 24-bit pointers of the card header.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace modules {

/// A Card Services failure, named by its return code.
class ECSException : public platform::Exception {
public:
    explicit ECSException(int code);
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

/// "No error" for 0, the standard's names to 0x21, "Unable to allocate buffer-buffer" for -1, else "Unknown Error n".
std::string CardServicesErrorText(int code);

/// The name of an access style by its low seven bits; "Unknown" past the table.
std::string CardServicesStyleText(std::uint8_t style);

void PutInt24(std::uint8_t* target, std::int64_t value);
int GetInt24(const std::uint8_t* source);

using CardServicesInfo = std::array<std::uint8_t, 270>;

struct ClientRegistration {
    std::uint16_t attributes = 0;
    std::uint16_t eventMask = 0;
    std::uint16_t csLevel = 0;
    std::string name;
    std::string vendor;
    std::uint16_t revision = 0;
    std::uint16_t revDate = 0;
    std::uint16_t window = 0; ///< Where the library posts the card events.
};

/// The library's calls that the program makes. Copies answer the return code, 0 on success.
class CardServices {
public:
    virtual ~CardServices() = default;

    virtual bool CheckVersion(std::uint16_t version) = 0;
    virtual bool GetCardServicesInfo(CardServicesInfo& info) = 0;
    virtual std::uint8_t Style() = 0;
    virtual std::string Mtd() = 0;
    virtual int SocketCount() = 0;
    virtual bool CardPresent(int socket) = 0;
    virtual bool IsWriteProtect(int socket) = 0;
    /// 0 good, 1 low, 2 dead, 3 not known.
    virtual int CheckBattery(int socket) = 0;
    virtual std::uint16_t EncodeCsDate(int year, int month, int day) = 0;
    /// True with the handle, else false with the return code.
    virtual bool RegisterClient(const ClientRegistration& client, std::uint16_t& handle, int& code) = 0;
    virtual bool DeRegisterClient(std::uint16_t handle, int& code) = 0;
    virtual int CopyFromCard(std::uint16_t client, int socket, void* buffer, std::int64_t offset,
                             std::int64_t count) = 0;
    virtual int CopyToCard(std::uint16_t client, int socket, const void* buffer, std::int64_t offset,
                           std::int64_t count, bool verify) = 0;
};

/// The calls of libkardeo.so itself.
CardServices& Kardeo();

/// What the start-up check found.
struct CardServicesState {
    bool present = false;  ///< The version matched and the information is signed "CS".
    bool infoRead = false; ///< The information could be read.
    CardServicesInfo info{};
    std::string styleName;

    /// The BCD words and the vendor text of the information.
    int Revision() const { return info[6] | (info[7] << 8); }
    int Level() const { return info[8] | (info[9] << 8); }
    std::string Vendor() const;
};

/// The start-up check: version, information and style. A library of another version is reported through
/// `notify` once.
CardServicesState CheckCardServices(CardServices& services, void (*notify)(const std::string& text));

/// "02.10" for 0x0210: four BCD digits with a point after the second.
std::string BcdVersionText(int word);

} // namespace modules
