// The card-services library itself: its process-wide state and every operation behind the exports. The exports call
// TheLibrary(); tests may make one of their own with a driver of their choice.
#pragma once

#include "cardsvc/client_thread.h"
#include "cardsvc/driver.h"
#include "cardsvc/kardeo.h"
#include "platform/profile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cardsvc {

struct LibraryOptions {
    /// Opens the driver, or raises DriverOpenError. By default: the card images in the folder named by KARDEO_CARDS.
    std::function<std::unique_ptr<Driver>(DriverListener&)> openDriver;
    /// Where RunSetup looks for the set-up tool; by default the program's own folder.
    std::string programFolder;
    /// Tells the user something, with a caption; by default on standard error, since the library has no windows.
    std::function<void(const std::string& text, const std::string& caption)> showNotice;
};

/// The driver that ships: the card images in the folder named by KARDEO_CARDS, watched on a thread of its own.
std::unique_ptr<Driver> OpenImageDriver(DriverListener& listener);
/// The same driver over the card images in `folder`.
std::unique_ptr<Driver> OpenImageDriverFor(const std::string& folder, DriverListener& listener);

/// The library's record of a registered client. Card Services see its CLIENT_INFO bytes, and a token for it.
struct ClientBlock {
    static constexpr std::uint16_t HeaderSize = 16;

    KardeoCallback callback = nullptr;
    std::uint16_t window = 0;
    std::uint16_t reserved = 0;
    std::uint16_t clientHandle = 0;
    std::uint32_t token = 0;
    std::vector<std::uint8_t> info; ///< The CLIENT_INFO layout of the PC Card Standard.

    std::size_t Size() const { return HeaderSize + info.size(); }
};

class Library : private DriverListener {
public:
    enum class Entry { NoCardServices, Driver };
    enum class Method : std::uint8_t { Auto = 0, MemoryTechnology = 1, MemoryWindows = 2 };

    static constexpr std::int32_t WindowSize = 8192;
    static constexpr std::int32_t PageSize = 4096;

    /// Loads: selects the access with CheckInstallation(2). A driver that cannot be opened leaves style 1.
    explicit Library(LibraryOptions options = {});
    /// Unloads: joins the event threads before anything they use goes.
    ~Library() override;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Set-up, settings and trace.
    void ReadIniFile(const char* fileName);
    void SearchInstallation(std::uint8_t style, std::uint16_t* styles);
    std::uint8_t CheckInstallation(std::uint8_t style);
    bool RunSetup();
    std::uint8_t Style() const { return style_; }
    std::uint16_t AllStyles() const { return allStyles_; }
    const char* MTD() const;
    void LogTrace(std::string_view line);
    /// Writes the trace lines that are kept until an export call returns.
    void FlushTrace() noexcept;
    /// A failure that reached an export; traced, since it may not cross it.
    void NoteException(const std::exception& error);

    // The entry and the driver.
    Entry CurrentEntry() const { return entry_; }
    std::int32_t CallCardServices(std::uint8_t function, std::uint16_t handle, std::uint16_t* handleOut, void* pointer,
                                  std::uint16_t argLength, void* argPointer);
    std::int32_t MapCardServices(std::uint8_t style, std::uint8_t function, std::uint16_t handle,
                                 std::uint16_t* handleOut, void* pointer, std::uint16_t argLength, void* argPointer);
    std::int32_t VxdCardServices(std::uint8_t function, std::uint16_t handle, std::uint16_t* handleOut, void* pointer,
                                 std::uint16_t argLength, void* argPointer);
    std::uint16_t ProbeVxdSupport();
    void OpenVxd();
    void CloseVxd();

    // Wrappers of single Card Services functions.
    bool CloseMemory(std::uint16_t memHandle, std::int32_t* errorCode);
    bool GetClientInfo(std::uint16_t clientHandle, void* buffer, std::uint16_t bufferLength, std::int32_t* errorCode);
    bool GetClientInfoDefault(std::uint16_t clientHandle, void* buffer, std::int32_t* errorCode);
    bool GetConfigurationInfo(std::uint16_t socket, std::uint16_t clientHandle, void* buffer, std::int32_t* errorCode);
    bool GetCardServicesInfo(void* info, std::uint16_t size, std::int32_t* errorCode);
    bool GetCardServicesInfoDefault(void* info, std::int32_t* errorCode);
    bool GetStatus(std::uint16_t socket, std::uint16_t* cardState, std::uint16_t* socketState, std::int32_t* errorCode);
    bool GetFirstClient(std::uint16_t* clientHandle, std::int16_t socket, std::int32_t* errorCode);
    bool GetNextClient(std::uint16_t clientHandle, std::uint16_t* nextHandle, std::int16_t socket,
                       std::int32_t* errorCode);
    bool MapMemPage(std::uint16_t windowHandle, std::int32_t cardOffset, std::int32_t* errorCode);
    bool OpenMemory(std::uint16_t clientHandle, std::uint16_t* memHandle, std::uint16_t socket,
                    std::uint16_t attributes, std::int32_t offset, std::int32_t* errorCode);
    bool ReadMemory(std::uint16_t memHandle, std::int32_t cardOffset, void* buffer, std::int32_t count,
                    std::int32_t* errorCode);
    bool ReleaseWindow(std::uint16_t windowHandle, std::int32_t* errorCode);
    bool ReleaseConfiguration(std::uint16_t clientHandle, std::uint16_t socket, std::int32_t* errorCode);
    bool RequestWindow(std::uint16_t clientHandle, std::uint16_t* windowHandle, std::uint16_t socket,
                       std::uint16_t* attributes, std::int32_t* base, std::int32_t* size, std::int32_t* errorCode);
    bool WriteMemory(std::uint16_t memHandle, std::uint16_t attributes, std::int32_t cardOffset, const void* buffer,
                     std::int32_t count, std::int32_t* errorCode);
    bool ValidateCis(std::uint16_t socket, std::uint16_t* chains, std::int32_t* errorCode);
    bool RequestExclusiveAccess(std::uint16_t clientHandle, std::uint16_t socket, std::int32_t* errorCode);
    bool ReleaseExclusiveAccess(std::uint16_t clientHandle, std::uint16_t socket, std::int32_t* errorCode);
    bool RequestConfiguration(std::uint16_t clientHandle, void* config, std::int32_t* errorCode);
    bool SetEventMask(std::uint16_t clientHandle, std::uint16_t eventMask, std::int32_t* errorCode);
    bool AdjustResourceInfo(std::uint8_t action, std::uint8_t* resourceType, std::uint16_t* attributes,
                            std::int32_t* base, std::int32_t* size, std::int32_t* errorCode);

    // Clients, events and the insertion wait.
    bool RegisterClient(std::uint16_t* clientHandle, std::uint16_t attributes, std::uint16_t eventMask,
                        std::uint16_t csLevel, const char* name, const char* vendor, std::uint16_t revision,
                        std::uint16_t revDate, KardeoCallback callback, KardeoWindow window, std::int32_t reserved,
                        std::int32_t* errorCode);
    bool DeRegisterClient(std::uint16_t clientHandle, std::int32_t* errorCode);
    std::int32_t DefaultCallback(std::uint16_t function, std::uint16_t socket, void* buffer, std::uint16_t misc);
    static std::int32_t ClientDispatchCallback(std::uint16_t function, std::uint16_t socket, std::uint16_t info,
                                               void* mtdRequest, void* buffer, std::uint16_t misc, void* clientData);
    bool WaitForInsertion();
    bool InsertionComplete() const { return insertionComplete_; }
    /// The listed clients, in registration order.
    const std::vector<ClientBlock*>& Clients() const { return clientList_; }
    std::size_t ClientThreadCount() const { return clientThreads_.size(); }

    // Card status and copies.
    bool CardPresent(std::uint16_t socket);
    std::uint8_t CheckBattery(std::uint16_t socket);
    bool IsWriteProtect(std::uint16_t socket);
    std::uint16_t SocketCount();
    bool FindResource(std::uint16_t clientHandle, std::uint8_t resourceType, std::uint16_t attributes,
                      std::int32_t* base, std::int32_t minSize, std::int32_t* errorCode);
    bool CopyFromCard(std::uint16_t clientHandle, std::uint16_t socket, void* buffer, std::int32_t cardOffset,
                      std::int32_t size, std::int32_t* errorCode);
    bool CopyToCard(std::uint16_t clientHandle, std::uint16_t socket, const void* buffer, std::int32_t cardOffset,
                    std::int32_t size, bool verify, std::int32_t* errorCode);
    std::uint8_t AutoMethod() const { return autoMethod_; }
    std::uint8_t UseMtd() const { return useMtd_; }

private:
    void DeviceNodesChanged() override;
    /// Formats a trace line only when it is kept.
    void Trace(const auto& makeLine)
    {
        if (keepLog_)
            LogTrace(makeLine());
    }
    std::int32_t Call(std::uint8_t function, std::uint16_t handle, std::uint16_t* handleOut, void* pointer,
                      std::uint16_t argLength, void* argPointer);
    bool Wrap(std::int32_t code, std::int32_t* errorCode);
    std::int32_t RegisterThroughDriver(const DriverRequest& request, std::uint16_t* handleOut);
    void StopClientThreads(std::uint32_t clientHandle);
    void StopThreadsOf(const ClientBlock* block);
    void Retire(std::unique_ptr<ClientThread> thread);
    ClientBlock* AllocClientBlock();
    void FreeClientBlock(ClientBlock* block);

    bool TryCopyToCard(std::uint8_t method, std::uint16_t clientHandle, std::uint16_t socket, const void* buffer,
                       std::int32_t cardOffset, std::int32_t size, bool verify, std::int32_t& error,
                       std::int32_t* errorCode);
    bool TryCopyFromCard(std::uint8_t method, std::uint16_t clientHandle, std::uint16_t socket, void* buffer,
                         std::int32_t cardOffset, std::int32_t size, std::int32_t& error, std::int32_t* errorCode);
    bool MtdCopyToCard(std::uint16_t clientHandle, std::uint16_t socket, const void* buffer, std::int32_t cardOffset,
                       std::int32_t size, bool verify, std::int32_t& error);
    bool MtdCopyFromCard(std::uint16_t clientHandle, std::uint16_t socket, void* buffer, std::int32_t cardOffset,
                         std::int32_t size, std::int32_t& error);
    struct Window {
        std::uint16_t handle = 0;
        std::uint32_t base = 0;
        std::int32_t offset = 0; ///< Within the page.
    };
    /// Finds, requests and pages a window for the block; traces with the direction's texts.
    bool OpenWindow(std::uint16_t clientHandle, std::uint16_t socket, std::int32_t cardOffset, std::int32_t size,
                    bool toCard, Window& window, std::int32_t& error);
    bool WindowCopyToCard(std::uint16_t clientHandle, std::uint16_t socket, const void* buffer, std::int32_t cardOffset,
                          std::int32_t size, bool verify, std::int32_t& error);
    bool WindowCopyFromCard(std::uint16_t clientHandle, std::uint16_t socket, void* buffer, std::int32_t cardOffset,
                            std::int32_t size, std::int32_t& error);

    LibraryOptions options_;
    std::atomic<std::uint8_t> style_ = 0;
    std::uint8_t configuredStyle_ = 0;
    std::uint16_t allStyles_ = 0;
    std::uint16_t ignore_ = 0;
    bool keepLog_ = false;
    std::uint8_t useMtd_ = 0;
    std::uint8_t autoMethod_ = 1;
    std::int32_t maxInsertionDelay_ = 1000;
    std::int32_t useDevNodes_ = 0;
    std::string settingsPath_;
    std::mutex logMutex_;
    std::uint64_t traceCounter_ = 0;
    std::uint64_t logStart_ = 0; ///< The counter when the [Log] section was last erased.
    /// Appends each trace line in time that does not grow with the trace.
    std::optional<platform::ProfileAppender> logAppender_;
    std::string logPath_;
    Entry entry_ = Entry::NoCardServices;

    std::unique_ptr<Driver> driver_;
    bool driverFailed_ = false;
    std::atomic<bool> insertionComplete_ = true;

    std::map<std::uint32_t, std::unique_ptr<ClientBlock>> blocks_; ///< Every block made, by token.
    std::vector<ClientBlock*> clientList_;
    std::uint32_t lastToken_ = 0;
    std::vector<std::unique_ptr<ClientThread>> clientThreads_;
    std::vector<std::unique_ptr<ClientThread>> retired_; ///< Stopped from their own thread; joined at unload.
    /// Parked when their clients went, for the next ones: a thread made and ended at every registration costs more
    /// than the registration.
    std::vector<std::unique_ptr<ClientThread>> idle_;
};

/// Marks an export call on this thread for its lifetime: the trace lines it makes are written when the outermost
/// one ends, returning or failing.
class ExportCall {
public:
    ExportCall() noexcept;
    ~ExportCall();
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;
};
/// Writes the kept trace lines of the process-wide library, if it is loaded.
void FlushTheTrace() noexcept;

/// The process-wide library of the exports; made on first use unless loaded explicitly.
Library& TheLibrary();
/// Replaces it by a newly loaded one.
void LoadTheLibrary(LibraryOptions options = {});
void UnloadTheLibrary();

/// Card Services dates and versions.
std::uint16_t EncodeCSDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
double CSDateToDate(std::uint16_t date);
/// Five characters: nibbles 3 and 2, a point, nibbles 1 and 0.
std::string Bcd2Version(std::uint16_t version);
std::uint8_t CardStatusToBatteryLevel(std::uint16_t cardState);

} // namespace cardsvc
