#include "modules/card/card_services.h"

#include "cardsvc/kardeo.h"
#include "platform/debug_output.h"

namespace modules {

ECSException::ECSException(int code)
    : platform::Exception("Card Services Error: " + CardServicesErrorText(code)), errorCode_(code)
{}

std::string CardServicesErrorText(int code)
{
    // One table with the library, so that its trace and the program's messages name a code alike.
    return cardsvc::CardServicesErrorText(code);
}

std::string CardServicesStyleText(std::uint8_t style)
{
    static const char* const Names[] = {"Unknown",
                                        "None",
                                        "Auto-detect",
                                        "Real mode",
                                        "16 bit protected mode mirror of real mode",
                                        "WARNING: P-Mode Mirror detected too late",
                                        "16 bit protected mode",
                                        "32 bit protected mode",
                                        "Virtual device driver",
                                        "Vendor DLL support"};
    const unsigned index = style & 0x7Fu;
    return index < std::size(Names) ? Names[index] : "Unknown";
}

void PutInt24(std::uint8_t* target, std::int64_t value)
{
    const auto bits = static_cast<std::uint64_t>(value);
    target[0] = static_cast<std::uint8_t>(bits);
    target[1] = static_cast<std::uint8_t>(bits >> 8);
    target[2] = static_cast<std::uint8_t>(bits >> 16);
}

int GetInt24(const std::uint8_t* source)
{
    return source[0] | (source[1] << 8) | (source[2] << 16);
}

std::string CardServicesState::Vendor() const
{
    std::string text;
    for (std::size_t index = KardeoInfoVendor; index < info.size() && info[index] != 0; ++index)
        text += static_cast<char>(info[index]);
    return text;
}

std::string BcdVersionText(int word)
{
    const auto digit = [&](int shift) { return static_cast<char>('0' + ((word >> shift) & 0xF)); };
    return {digit(12), digit(8), '.', digit(4), digit(0)};
}

CardServicesState CheckCardServices(CardServices& services, void (*notify)(const std::string& text))
{
    platform::OutputDebugString("Cardserv begin");
    CardServicesState state;
    if (!services.CheckVersion(KARDEO_VERSION)) {
        if (notify)
            notify("Wrong Version KARDEO.DLL\rPCCard Options will not be available");
    } else {
        state.infoRead = services.GetCardServicesInfo(state.info);
        if (!state.infoRead)
            state.info.fill(0);
        state.present = state.info[KardeoInfoSignature] == 'C' && state.info[KardeoInfoSignature + 1] == 'S';
        state.styleName = CardServicesStyleText(services.Style());
    }
    platform::OutputDebugString("Cardserv end");
    return state;
}

namespace {

class KardeoServices : public CardServices {
public:
    bool CheckVersion(std::uint16_t version) override { return ::CheckVersion(version); }
    bool GetCardServicesInfo(CardServicesInfo& info) override
    {
        std::int32_t code = 0;
        return ::GetCardServicesInfoDefault(info.data(), &code);
    }
    std::uint8_t Style() override { return ::Style(); }
    std::string Mtd() override
    {
        const char* text = ::MTD();
        return text ? text : "";
    }
    int SocketCount() override { return ::SocketCount(); }
    bool CardPresent(int socket) override { return ::CardPresent(static_cast<std::uint16_t>(socket)); }
    bool IsWriteProtect(int socket) override { return ::IsWriteProtect(static_cast<std::uint16_t>(socket)); }
    int CheckBattery(int socket) override { return ::CheckBattery(static_cast<std::uint16_t>(socket)); }
    std::uint16_t EncodeCsDate(int year, int month, int day) override
    {
        return ::EncodeCSDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                              static_cast<std::uint16_t>(day));
    }
    bool RegisterClient(const ClientRegistration& client, std::uint16_t& handle, int& code) override
    {
        std::int32_t result = 0;
        const bool ok = ::RegisterClient(&handle, client.attributes, client.eventMask, client.csLevel,
                                         client.name.c_str(), client.vendor.c_str(), client.revision, client.revDate,
                                         DefaultCallback, client.window, 0, &result);
        code = result;
        return ok;
    }
    bool DeRegisterClient(std::uint16_t handle, int& code) override
    {
        std::int32_t result = 0;
        const bool ok = ::DeRegisterClient(handle, &result);
        code = result;
        return ok;
    }
    int CopyFromCard(std::uint16_t client, int socket, void* buffer, std::int64_t offset, std::int64_t count) override
    {
        if (offset < 0 || count < 0 || offset + count > INT32_MAX)
            return KardeoBadOffset;
        std::int32_t code = 0;
        if (::CopyFromCard(client, static_cast<std::uint16_t>(socket), buffer, static_cast<std::int32_t>(offset),
                           static_cast<std::int32_t>(count), &code))
            return 0;
        return code != 0 ? code : KardeoGeneralFailure;
    }
    int CopyToCard(std::uint16_t client, int socket, const void* buffer, std::int64_t offset, std::int64_t count,
                   bool verify) override
    {
        if (offset < 0 || count < 0 || offset + count > INT32_MAX)
            return KardeoBadOffset;
        std::int32_t code = 0;
        if (::CopyToCard(client, static_cast<std::uint16_t>(socket), buffer, static_cast<std::int32_t>(offset),
                         static_cast<std::int32_t>(count), verify, &code))
            return 0;
        return code != 0 ? code : KardeoGeneralFailure;
    }
};

} // namespace

CardServices& Kardeo()
{
    static KardeoServices services;
    return services;
}

} // namespace modules
