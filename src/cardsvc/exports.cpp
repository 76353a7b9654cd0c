// The 50 exports. Each is a thin door into TheLibrary(): no exception leaves through it.
#include "cardsvc/image_media.h"
#include "cardsvc/kardeo.h"
#include "cardsvc/library.h"
#include "platform/version.h"

#include <cstring>
#include <exception>

using cardsvc::TheLibrary;

namespace {

/// What a request answers when it failed with an exception: no driver, or something undefined.
std::int32_t CodeOf(const std::exception& error)
{
    return dynamic_cast<const cardsvc::DriverOpenError*>(&error) ? KardeoUnsupported : KardeoGeneralFailure;
}

template <typename Result, typename Work>
Result Guarded(Result failure, std::int32_t* errorCode, Work&& work) noexcept
{
    // The call's trace lines are written when it returns, the one of its failure among them.
    const cardsvc::ExportCall call;
    try {
        return work();
    } catch (const std::exception& error) {
        try {
            TheLibrary().NoteException(error);
        } catch (...) { // NOLINT(bugprone-empty-catch): nothing more can be said
        }
        if (errorCode)
            *errorCode = CodeOf(error);
        return failure;
    } catch (...) {
        if (errorCode)
            *errorCode = KardeoGeneralFailure;
        return failure;
    }
}

/// For the exports that answer a code rather than a Boolean.
template <typename Work>
std::int32_t GuardedCode(Work&& work) noexcept
{
    std::int32_t code = 0;
    bool ran = false;
    const std::int32_t result = Guarded<std::int32_t>(0, &code, [&] {
        const std::int32_t answer = work();
        ran = true;
        return answer;
    });
    return ran ? result : code;
}

template <typename Work>
void GuardedVoid(Work&& work) noexcept
{
    Guarded<int>(0, nullptr, [&] {
        work();
        return 0;
    });
}

} // namespace

extern "C" {

void ReadIniFile(const char* fileName)
{
    GuardedVoid([&] { TheLibrary().ReadIniFile(fileName); });
}

int32_t MapCardServices(uint8_t style, uint8_t function, uint16_t handle, uint16_t* handleOut, void* pointer,
                        uint16_t argLength, void* argPointer)
{
    return GuardedCode([&] {
        return TheLibrary().MapCardServices(style, function, handle, handleOut, pointer, argLength, argPointer);
    });
}

void SearchInstallation(uint8_t style, uint16_t* styles)
{
    GuardedVoid([&] { TheLibrary().SearchInstallation(style, styles); });
}

uint8_t CheckInstallation(uint8_t style)
{
    return Guarded<uint8_t>(KardeoStyleNone, nullptr, [&] { return TheLibrary().CheckInstallation(style); });
}

void TimerCallback(uint32_t /*window*/, uint16_t /*message*/, uint16_t /*idEvent*/, uint32_t /*time*/)
{
    // The library starts no timer, so there is none to stop.
    GuardedVoid([] { TheLibrary().RunSetup(); });
}

bool CheckVersion(uint16_t version)
{
    return version == KARDEO_VERSION;
}

bool RunSetup(void)
{
    return Guarded(false, nullptr, [] { return TheLibrary().RunSetup(); });
}

const char* DLL_Info(void)
{
    return "Tarvex Card Services DLL\x1F"
           "Version " TARVEX_VERSION ", for the card images in the folder that KARDEO_CARDS names";
}

int32_t DLL_Version(void)
{
    return KARDEO_VERSION;
}

void bcd2version(uint16_t version, char* text)
{
    if (!text)
        return;
    const std::string digits = cardsvc::Bcd2Version(version);
    std::memcpy(text, digits.c_str(), digits.size() + 1);
}

uint16_t EncodeCSDate(uint16_t year, uint16_t month, uint16_t day)
{
    return cardsvc::EncodeCSDate(year, month, day);
}

double CSDateToDate(uint16_t date)
{
    return cardsvc::CSDateToDate(date);
}

int32_t DefaultCallback(uint16_t function, uint16_t socket, uint16_t /*info*/, void* /*mtdRequest*/, void* buffer,
                        uint16_t misc, void* /*clientData*/)
{
    return GuardedCode([&] { return TheLibrary().DefaultCallback(function, socket, buffer, misc); });
}

bool SetEventMask(uint16_t clientHandle, uint16_t eventMask, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().SetEventMask(clientHandle, eventMask, errorCode); });
}

uint8_t CheckBattery(uint16_t socket)
{
    return Guarded<uint8_t>(KardeoBatteryUnknown, nullptr, [&] { return TheLibrary().CheckBattery(socket); });
}

uint8_t CardStatusToBatteryLevel(uint16_t cardState)
{
    return cardsvc::CardStatusToBatteryLevel(cardState);
}

bool AdjustResourceInfo(uint8_t action, uint8_t* resourceType, uint16_t* attributes, int32_t* base, int32_t* size,
                        int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] {
        return TheLibrary().AdjustResourceInfo(action, resourceType, attributes, base, size, errorCode);
    });
}

uint16_t SocketCount(void)
{
    return Guarded<uint16_t>(0, nullptr, [] { return TheLibrary().SocketCount(); });
}

bool GetCardServicesInfoDefault(void* info, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().GetCardServicesInfoDefault(info, errorCode); });
}

bool GetCardServicesInfo(void* info, uint16_t size, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().GetCardServicesInfo(info, size, errorCode); });
}

bool ValidateCis(uint16_t socket, uint16_t* chains, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().ValidateCis(socket, chains, errorCode); });
}

bool CardPresent(uint16_t socket)
{
    return Guarded(false, nullptr, [&] { return TheLibrary().CardPresent(socket); });
}

bool GetStatus(uint16_t socket, uint16_t* cardState, uint16_t* socketState, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().GetStatus(socket, cardState, socketState, errorCode); });
}

bool RequestExclusiveAccess(uint16_t clientHandle, uint16_t socket, uint16_t /*ignored*/, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().RequestExclusiveAccess(clientHandle, socket, errorCode); });
}

bool ReleaseExclusiveAccess(uint16_t clientHandle, uint16_t socket, uint16_t /*ignored*/, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().ReleaseExclusiveAccess(clientHandle, socket, errorCode); });
}

bool MapMemPage(uint16_t windowHandle, int32_t cardOffset, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().MapMemPage(windowHandle, cardOffset, errorCode); });
}

bool FindResource(uint16_t clientHandle, uint8_t resourceType, uint16_t attributes, int32_t* base, int32_t minSize,
                  int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] {
        return TheLibrary().FindResource(clientHandle, resourceType, attributes, base, minSize, errorCode);
    });
}

bool ReleaseWindow(uint16_t windowHandle, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().ReleaseWindow(windowHandle, errorCode); });
}

bool RequestWindow(uint16_t clientHandle, uint16_t* windowHandle, uint16_t socket, uint16_t* attributes, int32_t* base,
                   int32_t* size, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] {
        return TheLibrary().RequestWindow(clientHandle, windowHandle, socket, attributes, base, size, errorCode);
    });
}

bool IsWriteProtect(uint16_t socket)
{
    return Guarded(false, nullptr, [&] { return TheLibrary().IsWriteProtect(socket); });
}

bool CopyFromCard(uint16_t clientHandle, uint16_t socket, void* buffer, int32_t cardOffset, int32_t size,
                  int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] {
        return TheLibrary().CopyFromCard(clientHandle, socket, buffer, cardOffset, size, errorCode);
    });
}

bool CopyToCard(uint16_t clientHandle, uint16_t socket, const void* buffer, int32_t cardOffset, int32_t size,
                bool verify, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] {
        return TheLibrary().CopyToCard(clientHandle, socket, buffer, cardOffset, size, verify, errorCode);
    });
}

bool ReadMemory(uint16_t memHandle, int32_t cardOffset, void* buffer, int32_t count, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().ReadMemory(memHandle, cardOffset, buffer, count, errorCode); });
}

bool CloseMemory(uint16_t memHandle, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().CloseMemory(memHandle, errorCode); });
}

bool WriteMemory(uint16_t memHandle, uint16_t attributes, int32_t cardOffset, const void* buffer, int32_t count,
                 int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] {
        return TheLibrary().WriteMemory(memHandle, attributes, cardOffset, buffer, count, errorCode);
    });
}

bool OpenMemory(uint16_t clientHandle, uint16_t* memHandle, uint16_t socket, uint16_t attributes, int32_t offset,
                int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] {
        return TheLibrary().OpenMemory(clientHandle, memHandle, socket, attributes, offset, errorCode);
    });
}

bool GetNextClient(uint16_t clientHandle, uint16_t* nextHandle, int16_t socket, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().GetNextClient(clientHandle, nextHandle, socket, errorCode); });
}

bool GetFirstClient(uint16_t* clientHandle, int16_t socket, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().GetFirstClient(clientHandle, socket, errorCode); });
}

bool GetClientInfoDefault(uint16_t clientHandle, void* buffer, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().GetClientInfoDefault(clientHandle, buffer, errorCode); });
}

bool GetClientInfo(uint16_t clientHandle, void* buffer, uint16_t bufferLength, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().GetClientInfo(clientHandle, buffer, bufferLength, errorCode); });
}

bool ReleaseConfiguration(uint16_t clientHandle, uint16_t socket, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().ReleaseConfiguration(clientHandle, socket, errorCode); });
}

bool RequestConfiguration(uint16_t clientHandle, void* config, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().RequestConfiguration(clientHandle, config, errorCode); });
}

bool GetConfigurationInfo(uint16_t socket, uint16_t clientHandle, void* buffer, int32_t* errorCode)
{
    return Guarded(false, errorCode,
                   [&] { return TheLibrary().GetConfigurationInfo(socket, clientHandle, buffer, errorCode); });
}

int32_t Status(void)
{
    return 0;
}

const char* MTD(void)
{
    return Guarded<const char*>("Unknown", nullptr, [] { return TheLibrary().MTD(); });
}

uint16_t AllStyles(void)
{
    return Guarded<uint16_t>(0, nullptr, [] { return TheLibrary().AllStyles(); });
}

uint8_t Style(void)
{
    return Guarded<uint8_t>(KardeoStyleNone, nullptr, [] { return TheLibrary().Style(); });
}

bool DeRegisterClient(uint16_t clientHandle, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] { return TheLibrary().DeRegisterClient(clientHandle, errorCode); });
}

bool RegisterClient(uint16_t* clientHandle, uint16_t attributes, uint16_t eventMask, uint16_t csLevel, const char* name,
                    const char* vendor, uint16_t revision, uint16_t revDate, KardeoCallback callback,
                    KardeoWindow window, int32_t reserved, int32_t* errorCode)
{
    return Guarded(false, errorCode, [&] {
        return TheLibrary().RegisterClient(clientHandle, attributes, eventMask, csLevel, name, vendor, revision,
                                           revDate, callback, window, reserved, errorCode);
    });
}

int32_t CallCardServices(uint8_t function, uint16_t handle, uint16_t* handleOut, void* pointer, uint16_t argLength,
                         void* argPointer)
{
    return GuardedCode(
        [&] { return TheLibrary().CallCardServices(function, handle, handleOut, pointer, argLength, argPointer); });
}

} // extern "C"
