/* The card-services library libkardeo.so: its 50 exports, the records that cross them and the codes they answer.
 *
 * Every Card Services result comes back as a Boolean, with the return code through an optional pointer. Text
 * arguments are NUL-terminated and copied; records cross by pointer in the packed little-endian layouts of the PC Card
 * Standard, read and written field by field. Card events reach a program's window as CommandMessage 805, posted by
 * DefaultCallback from the client's event thread. */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define KARDEO_API __attribute__((visibility("default")))
#else
#define KARDEO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version that CheckVersion accepts and DLL_Version answers. */
#define KARDEO_VERSION 0x3001

/* A program's window, as platform/window_message.h numbers them: never 0 for a real one, and within 16 bits. */
typedef uint16_t KardeoWindow;

/* The client callback of the PC Card Standard. It runs on the client's event thread. */
typedef int32_t (*KardeoCallback)(uint16_t function, uint16_t socket, uint16_t info, void* mtdRequest, void* buffer,
                                  uint16_t misc, void* clientData);

/* Card Services access styles, as Style answers them. */
enum {
    KardeoStyleUnknown = 0,
    KardeoStyleNone = 1,
    KardeoStyleAutoDetect = 2,
    KardeoStyleRealMode = 3,
    KardeoStyleProtectedMirror = 4,
    KardeoStyleMirrorTooLate = 5,
    KardeoStyleProtected16 = 6,
    KardeoStyleProtected32 = 7,
    KardeoStyleDriver = 8,
    KardeoStyleVendorLibrary = 9
};

/* Return codes that the library itself gives or tests; CardServicesErrorText names all of them. */
enum {
    KardeoSuccess = 0x00,
    KardeoBadOffset = 0x07,      /* beyond the card, negative, or a window copy that crosses a 4,096-byte page */
    KardeoBadWrite = 0x12,       /* the bytes read back differ */
    KardeoNoCard = 0x14,         /* no card, a swapped card, or an insertion that did not complete */
    KardeoUnsupported = 0x15,    /* no Card Services, or no driver */
    KardeoGeneralFailure = 0x19, /* no copy method, a failed driver call, map or write-back */
    KardeoWriteProtected = 0x1A,
    KardeoNoMemory = -1 /* the library's record of a client could not be made */
};

/* Event codes, as DefaultCallback posts them: CommandMessage with wParam KardeoCardEventCommand and
 * lParam = (event << 16) | socket. */
enum {
    KardeoCardEventCommand = 805,
    KardeoEventCardRemoval = 0x05,
    KardeoEventClientInfo = 0x14,
    KardeoEventCardInsertion = 0x40,
    KardeoEventRegistrationComplete = 0x82
};

/* Bits of the card state word of GetStatus, and the battery levels that CheckBattery answers. */
enum {
    KardeoCardWriteProtect = 0x01,
    KardeoCardBatteryDead = 0x10,
    KardeoCardBatteryLow = 0x20,
    KardeoCardDetect = 0x80,
    KardeoBatteryGood = 0,
    KardeoBatteryLow = 1,
    KardeoBatteryDead = 2,
    KardeoBatteryUnknown = 3
};

/* The GetCardServicesInfo record: byte offsets, and the size that GetCardServicesInfoDefault fills. */
enum {
    KardeoInfoSize = 270,
    KardeoInfoLength = 0,    /* Word */
    KardeoInfoSignature = 2, /* two characters, "CS" when Card Services answer */
    KardeoInfoCount = 4,     /* Word, the number of sockets */
    KardeoInfoRevision = 6,  /* Word, BCD */
    KardeoInfoLevel = 8,     /* Word, BCD */
    KardeoInfoVendorOffset = 10,
    KardeoInfoVendorLength = 12,
    KardeoInfoVendor = 14 /* the NUL-terminated vendor text */
};

/* Set-up, settings and version. */
KARDEO_API void ReadIniFile(const char* fileName);
KARDEO_API void SearchInstallation(uint8_t style, uint16_t* styles);
KARDEO_API uint8_t CheckInstallation(uint8_t style);
KARDEO_API void TimerCallback(uint32_t window, uint16_t message, uint16_t idEvent, uint32_t time);
KARDEO_API bool CheckVersion(uint16_t version);
KARDEO_API bool RunSetup(void);
KARDEO_API const char* DLL_Info(void);
KARDEO_API int32_t DLL_Version(void);
KARDEO_API int32_t Status(void);
KARDEO_API const char* MTD(void);
KARDEO_API uint16_t AllStyles(void);
KARDEO_API uint8_t Style(void);

/* The Card Services entry and the wrappers of single functions. */
KARDEO_API int32_t CallCardServices(uint8_t function, uint16_t handle, uint16_t* handleOut, void* pointer,
                                    uint16_t argLength, void* argPointer);
KARDEO_API int32_t MapCardServices(uint8_t style, uint8_t function, uint16_t handle, uint16_t* handleOut, void* pointer,
                                   uint16_t argLength, void* argPointer);
KARDEO_API bool SetEventMask(uint16_t clientHandle, uint16_t eventMask, int32_t* errorCode);
KARDEO_API bool AdjustResourceInfo(uint8_t action, uint8_t* resourceType, uint16_t* attributes, int32_t* base,
                                   int32_t* size, int32_t* errorCode);
KARDEO_API bool GetCardServicesInfoDefault(void* info, int32_t* errorCode);
KARDEO_API bool GetCardServicesInfo(void* info, uint16_t size, int32_t* errorCode);
KARDEO_API bool ValidateCis(uint16_t socket, uint16_t* chains, int32_t* errorCode);
KARDEO_API bool GetStatus(uint16_t socket, uint16_t* cardState, uint16_t* socketState, int32_t* errorCode);
KARDEO_API bool RequestExclusiveAccess(uint16_t clientHandle, uint16_t socket, uint16_t ignored, int32_t* errorCode);
KARDEO_API bool ReleaseExclusiveAccess(uint16_t clientHandle, uint16_t socket, uint16_t ignored, int32_t* errorCode);
KARDEO_API bool MapMemPage(uint16_t windowHandle, int32_t cardOffset, int32_t* errorCode);
KARDEO_API bool ReleaseWindow(uint16_t windowHandle, int32_t* errorCode);
KARDEO_API bool RequestWindow(uint16_t clientHandle, uint16_t* windowHandle, uint16_t socket, uint16_t* attributes,
                              int32_t* base, int32_t* size, int32_t* errorCode);
KARDEO_API bool ReadMemory(uint16_t memHandle, int32_t cardOffset, void* buffer, int32_t count, int32_t* errorCode);
KARDEO_API bool CloseMemory(uint16_t memHandle, int32_t* errorCode);
KARDEO_API bool WriteMemory(uint16_t memHandle, uint16_t attributes, int32_t cardOffset, const void* buffer,
                            int32_t count, int32_t* errorCode);
KARDEO_API bool OpenMemory(uint16_t clientHandle, uint16_t* memHandle, uint16_t socket, uint16_t attributes,
                           int32_t offset, int32_t* errorCode);
KARDEO_API bool GetNextClient(uint16_t clientHandle, uint16_t* nextHandle, int16_t socket, int32_t* errorCode);
KARDEO_API bool GetFirstClient(uint16_t* clientHandle, int16_t socket, int32_t* errorCode);
KARDEO_API bool GetClientInfoDefault(uint16_t clientHandle, void* buffer, int32_t* errorCode);
KARDEO_API bool GetClientInfo(uint16_t clientHandle, void* buffer, uint16_t bufferLength, int32_t* errorCode);
KARDEO_API bool ReleaseConfiguration(uint16_t clientHandle, uint16_t socket, int32_t* errorCode);
KARDEO_API bool RequestConfiguration(uint16_t clientHandle, void* config, int32_t* errorCode);
KARDEO_API bool GetConfigurationInfo(uint16_t socket, uint16_t clientHandle, void* buffer, int32_t* errorCode);

/* Clients and their events. */
KARDEO_API bool RegisterClient(uint16_t* clientHandle, uint16_t attributes, uint16_t eventMask, uint16_t csLevel,
                               const char* name, const char* vendor, uint16_t revision, uint16_t revDate,
                               KardeoCallback callback, KardeoWindow window, int32_t reserved, int32_t* errorCode);
KARDEO_API bool DeRegisterClient(uint16_t clientHandle, int32_t* errorCode);
KARDEO_API int32_t DefaultCallback(uint16_t function, uint16_t socket, uint16_t info, void* mtdRequest, void* buffer,
                                   uint16_t misc, void* clientData);

/* Card status and block copies. */
KARDEO_API bool CardPresent(uint16_t socket);
KARDEO_API uint8_t CheckBattery(uint16_t socket);
KARDEO_API uint8_t CardStatusToBatteryLevel(uint16_t cardState);
KARDEO_API bool IsWriteProtect(uint16_t socket);
KARDEO_API uint16_t SocketCount(void);
KARDEO_API bool FindResource(uint16_t clientHandle, uint8_t resourceType, uint16_t attributes, int32_t* base,
                             int32_t minSize, int32_t* errorCode);
KARDEO_API bool CopyFromCard(uint16_t clientHandle, uint16_t socket, void* buffer, int32_t cardOffset, int32_t size,
                             int32_t* errorCode);
KARDEO_API bool CopyToCard(uint16_t clientHandle, uint16_t socket, const void* buffer, int32_t cardOffset, int32_t size,
                           bool verify, int32_t* errorCode);

/* Dates and versions of Card Services. */
KARDEO_API uint16_t EncodeCSDate(uint16_t year, uint16_t month, uint16_t day);
KARDEO_API double CSDateToDate(uint16_t date);
/* Writes five characters and a NUL, "02.10" for 0x0210. */
KARDEO_API void bcd2version(uint16_t version, char* text);

#ifdef __cplusplus
} /* extern "C" */

#include <array>
#include <string>
#include <string_view>

namespace cardsvc {

/// The names of the return codes 0 to 0x21, in the PC Card Standard's order.
inline constexpr std::array<std::string_view, 34> CardServicesErrorNames = {
    "No error",
    "Invalid adaptor",
    "Invalid attribute",
    "Invalid base system memory address",
    "Invalid EDC generator",
    "ERROR 0x05",
    "Invalid IRQ level",
    "Invalid card offset",
    "Invalid page",
    "Incomplete read request",
    "Invalid window size",
    "Invalid socket",
    "ERROR 0x0C",
    "Invalid window type",
    "Invalid VCC level",
    "Invalid Vpp1 or Vpp2 level",
    "ERROR 0x10",
    "Invalid window",
    "Incomplete write request",
    "ERROR 0x13",
    "No card present",
    "Function not supported",
    "Invalid mode",
    "Invalid speed",
    "Busy",
    "Undefined error",
    "Write protect failure",
    "Argument length invalid",
    "Argument invalid",
    "Configuration has been locked",
    "Resource in use",
    "No more of the requested items available",
    "Card services is out of resources",
    "Invalid handle",
};

/// The name of a return code; the library and the program share it, so that their texts agree.
inline std::string CardServicesErrorText(int code)
{
    if (code >= 0 && code < static_cast<int>(CardServicesErrorNames.size()))
        return std::string(CardServicesErrorNames[static_cast<std::size_t>(code)]);
    if (code == KardeoNoMemory)
        return "Unable to allocate buffer-buffer";
    return "Unknown Error " + std::to_string(code);
}

} // namespace cardsvc

#endif /* __cplusplus */
