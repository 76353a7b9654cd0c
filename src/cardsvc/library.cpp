#include "cardsvc/library.h"

#include "cardsvc/image_media.h"
#include "cardsvc/packet.h"
#include "cardsvc/packet_driver.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/trace.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace cardsvc {

namespace {

constexpr std::uint16_t DriverStyleBit = 0x0100;
constexpr char SetupTool[] = "KardeoSetup.exe";

bool IsAutoDetect(std::uint8_t style)
{
    return style == KardeoStyleUnknown || style == KardeoStyleAutoDetect;
}

/// The system debugger of a library without Qt: the debug channel "trace".
void DebugOutput(std::string_view text)
{
    platform::Trace(text);
}

void ShowOnStandardError(const std::string& text, const std::string& caption)
{
    std::string line = caption + ": " + text;
    for (char& c : line)
        if (c == '\r')
            c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
}

/// Starts the program without waiting for it. True when it runs.
bool StartDetached(const std::string& path, const char* argument)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const std::string name = platform::ExtractFileName(path);
    char* const arguments[] = {const_cast<char*>(name.c_str()), const_cast<char*>(argument), nullptr};
    // The middle process leaves at once, so nobody has to wait for the tool itself.
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0) {
            ::execv(path.c_str(), arguments);
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    bool started = false;
    if (middle > 0) {
        int status = 0;
        platform::Uninterrupted([&] { return ::waitpid(middle, &status, 0); });
        int error = 0;
        // The pipe closes without a word when the tool's program has replaced the child.
        started = platform::Uninterrupted([&] { return ::read(report[0], &error, sizeof error); }) == 0;
    }
    ::close(report[0]);
    return started;
}

/// A pointer as a trace line shows it: all its hexadecimal digits.
std::string Address(const void* pointer)
{
    return platform::IntToHex(reinterpret_cast<std::uintptr_t>(pointer), 2 * sizeof pointer);
}

} // namespace

std::unique_ptr<Driver> OpenImageDriver(DriverListener& listener)
{
    return OpenImageDriverFor(platform::GetEnvironmentString("KARDEO_CARDS"), listener);
}

std::unique_ptr<Driver> OpenImageDriverFor(const std::string& folder, DriverListener& listener)
{
    auto media = std::make_shared<ImageMedia>(folder);
    auto driver = std::make_unique<PacketDriver>(media, listener);
    media->StartWatching();
    return driver;
}

Library::Library(LibraryOptions options) : options_(std::move(options))
{
    if (!options_.openDriver)
        options_.openDriver = OpenImageDriver;
    if (options_.programFolder.empty())
        options_.programFolder = platform::ProgramFolder();
    if (!options_.showNotice)
        options_.showNotice = ShowOnStandardError;
    Trace([] { return "KARDEO Start"; });
    try {
        style_ = CheckInstallation(KardeoStyleAutoDetect);
    } catch (const std::exception& error) {
        Trace([&] { return std::string("Some Exception: ") + error.what(); });
        style_ = KardeoStyleNone;
    }
}

Library::~Library()
{
    // No event may arrive once its client's block is gone: the driver goes first, then the threads.
    CloseVxd();
    clientThreads_.clear();
    retired_.clear();
    idle_.clear();
    clientList_.clear();
    blocks_.clear();
    FlushTrace();
    settingsPath_.clear();
}

void Library::ReadIniFile(const char* fileName)
{
    DebugOutput("Kardeo DLL Initialize");
    settingsPath_ = fileName ? fileName : "";
    const platform::ProfileFile file(settingsPath_);
    try {
        {
            // What was traced before is erased with the section, wherever it stands.
            const std::lock_guard lock(logMutex_);
            if (logAppender_)
                logAppender_->Flush();
            logAppender_.reset();
        }
        platform::ForceFolders(platform::ExtractFilePath(settingsPath_));
        file.EraseSection("LOG");
        // The section is empty: every key from here on is new.
        const std::lock_guard lock(logMutex_);
        logStart_ = traceCounter_;
    } catch (const std::exception& error) {
        Trace([&] { return std::string("Some Exception: ") + error.what(); });
    }
    DebugOutput(settingsPath_);
    const platform::ProfileText settings = file.Read();
    const auto integer = [&](std::string_view key, int fallback) {
        const std::optional<std::string> value = settings.Value("Options", key);
        return value ? platform::ParseInt(*value).value_or(fallback) : fallback;
    };
    keepLog_ = integer("KeepLog", 0) != 0;
    useMtd_ = static_cast<std::uint8_t>(integer("UseMTD", 1));
    ignore_ = static_cast<std::uint16_t>(integer("Ignore", 0));
    maxInsertionDelay_ = integer("MaxInsertionDelay", 3000);
    configuredStyle_ = static_cast<std::uint8_t>(integer("CardServicesType", KardeoStyleAutoDetect));
    useDevNodes_ = integer("UseDevNodes", useDevNodes_);
    // The configured style selects the access too, so that a driver that answers is used.
    CheckInstallation(configuredStyle_);
    style_ = configuredStyle_;
    Trace([] { return "Read Settings"; });
}

namespace {

/// How deep this thread is in export calls.
thread_local int exportCalls = 0;

} // namespace

ExportCall::ExportCall() noexcept
{
    ++exportCalls;
}

ExportCall::~ExportCall()
{
    if (--exportCalls == 0)
        FlushTheTrace();
}

void Library::LogTrace(std::string_view line)
{
    if (!keepLog_)
        return;
    try {
        // The client threads trace too: the counter and the end of the file are theirs in turn.
        const std::lock_guard lock(logMutex_);
        const std::string key = std::to_string(traceCounter_++);
        if (settingsPath_.empty())
            return;
        // The counter does not go round: a key met again would be replaced where it stands, and each line after
        // the 65,536th of a run would rewrite the whole settings file. A full card's Get All traces more lines.
        const bool keyIsNew = traceCounter_ - 1 >= logStart_;
        if (!logAppender_ || logPath_ != settingsPath_) {
            if (logAppender_)
                logAppender_->Flush();
            logAppender_.emplace(settingsPath_, "Log");
            logPath_ = settingsPath_;
        }
        // Within an export call the lines are written together when it returns, which a trace of tens of
        // thousands of calls needs; outside one, such as on a client thread, each is written at once.
        logAppender_->Add(key, line, keyIsNew);
        if (exportCalls == 0)
            logAppender_->Flush();
    } catch (const std::exception&) { // NOLINT(bugprone-empty-catch): a trace never fails the work it describes
    }
}

void Library::FlushTrace() noexcept
{
    try {
        const std::lock_guard lock(logMutex_);
        if (logAppender_)
            logAppender_->Flush();
    } catch (...) { // NOLINT(bugprone-empty-catch): a trace never fails the work it describes
    }
}

void Library::NoteException(const std::exception& error)
{
    DebugOutput(std::string("Some Exception: ") + error.what());
    Trace([&] { return std::string("Some Exception: ") + error.what(); });
}

void Library::SearchInstallation(std::uint8_t style, std::uint16_t* styles)
{
    std::uint16_t found = 0;
    if (style == KardeoStyleAutoDetect)
        found = ProbeVxdSupport();
    else if (style < 16)
        found = static_cast<std::uint16_t>(1u << style);
    if (styles)
        *styles = found;
}

std::uint8_t Library::CheckInstallation(std::uint8_t style)
{
    SearchInstallation(style, &allStyles_);
    if (style == KardeoStyleDriver ||
        (IsAutoDetect(style) && (allStyles_ & DriverStyleBit) && !(ignore_ & DriverStyleBit))) {
        style = KardeoStyleDriver;
        entry_ = Entry::Driver;
    }
    if (style == KardeoStyleNone || IsAutoDetect(style)) {
        style = KardeoStyleNone;
        entry_ = Entry::NoCardServices;
    }
    return style;
}

bool Library::RunSetup()
{
    if (StartDetached(platform::WithTrailingSlash(options_.programFolder) + SetupTool, "auto"))
        return true;
    options_.showNotice("KardeoSetup (KardeoSetup.exe) must be run to configure KARDEO.DLL for PCCard support\r"
                        "KARDEO.DLL will configure for no PCCard support",
                        "Setup program not found");
    if (!settingsPath_.empty()) {
        try {
            platform::ProfileFile(settingsPath_).WriteInteger("Options", "CardServicesType", KardeoStyleNone);
        } catch (const std::exception& error) {
            NoteException(error);
        }
    }
    style_ = KardeoStyleNone;
    return false;
}

const char* Library::MTD() const
{
    static constexpr const char* MethodNames[] = {"Auto...", "Memory Technology Drivers", "Memory Windows"};
    static constexpr const char* AutoNames[] = {"Auto...", "Auto (Memory Technology Drivers)", "Auto (Memory Windows)"};
    if (useMtd_ != 0)
        return useMtd_ < std::size(MethodNames) ? MethodNames[useMtd_] : "Unknown";
    return autoMethod_ < std::size(AutoNames) ? AutoNames[autoMethod_] : "Unknown";
}

void Library::DeviceNodesChanged()
{
    insertionComplete_ = true;
}

// The entry and the driver.

std::int32_t Library::Call(std::uint8_t function, std::uint16_t handle, std::uint16_t* handleOut, void* pointer,
                           std::uint16_t argLength, void* argPointer)
{
    if (entry_ == Entry::Driver)
        return VxdCardServices(function, handle, handleOut, pointer, argLength, argPointer);
    return KardeoUnsupported;
}

std::int32_t Library::CallCardServices(std::uint8_t function, std::uint16_t handle, std::uint16_t* handleOut,
                                       void* pointer, std::uint16_t argLength, void* argPointer)
{
    return Call(function, handle, handleOut, pointer, argLength, argPointer);
}

std::int32_t Library::MapCardServices(std::uint8_t style, std::uint8_t function, std::uint16_t handle,
                                      std::uint16_t* handleOut, void* pointer, std::uint16_t argLength,
                                      void* argPointer)
{
    if (style == KardeoStyleDriver)
        return VxdCardServices(function, handle, handleOut, pointer, argLength, argPointer);
    return KardeoUnsupported;
}

std::int32_t Library::VxdCardServices(std::uint8_t function, std::uint16_t handle, std::uint16_t* handleOut,
                                      void* pointer, std::uint16_t argLength, void* argPointer)
{
    Trace([&] { return "VXD32Mode-CS Function=" + std::to_string(function) + ", Handle=" + std::to_string(handle); });
    if (function == static_cast<std::uint8_t>(Function::OpenMemory) && !WaitForInsertion())
        return KardeoNoCard;
    if (!driver_ && !driverFailed_)
        OpenVxd();
    if (!driver_)
        return KardeoUnsupported;
    const DriverRequest request{function, handle, pointer, argLength, argPointer, nullptr};
    if (function == static_cast<std::uint8_t>(Function::RegisterClient))
        return RegisterThroughDriver(request, handleOut);
    const std::optional<DriverReply> reply = driver_->Call(request);
    if (!reply)
        return KardeoGeneralFailure;
    if (handleOut)
        *handleOut = static_cast<std::uint16_t>(reply->handle);
    const auto result = static_cast<std::int32_t>(reply->result);
    if (function == static_cast<std::uint8_t>(Function::DeregisterClient) && result == KardeoSuccess)
        StopClientThreads(handle);
    return result;
}

std::int32_t Library::RegisterThroughDriver(const DriverRequest& request, std::uint16_t* handleOut)
{
    constexpr std::uint16_t PacketSize = 14;
    if (!request.argPointer || request.argLength < PacketSize)
        return 0x1B;
    // The packet's client data names the block by its token; the thread gets the block itself.
    const std::uint16_t window = GetWord(request.argPointer, 4);
    const auto block = blocks_.find(GetDword(request.argPointer, 8));
    const auto callback = reinterpret_cast<KardeoCallback>(request.pointer);
    void* const clientData = block != blocks_.end() ? block->second.get() : nullptr;
    std::unique_ptr<ClientThread> thread;
    if (idle_.empty()) {
        thread = std::make_unique<ClientThread>(callback, window, clientData);
    } else {
        thread = std::move(idle_.back());
        idle_.pop_back();
        thread->Reuse(callback, window, clientData);
    }
    DriverRequest call = request;
    call.pointer = nullptr;
    call.events = thread.get();
    const std::optional<DriverReply> reply = thread->CallDriver([&] { return driver_->Call(call); });
    if (!reply || reply->result != KardeoSuccess) {
        Retire(std::move(thread));
        return reply ? static_cast<std::int32_t>(reply->result) : KardeoGeneralFailure;
    }
    if (handleOut)
        *handleOut = static_cast<std::uint16_t>(reply->handle);
    thread->SetClientHandle(reply->handle);
    clientThreads_.push_back(std::move(thread));
    return KardeoSuccess;
}

void Library::Retire(std::unique_ptr<ClientThread> thread)
{
    // As many as a program commonly keeps registered at once wait for the next clients; the others end.
    constexpr std::size_t IdleThreads = 2;
    if (!thread->Park())
        retired_.push_back(std::move(thread));
    else if (idle_.size() < IdleThreads)
        idle_.push_back(std::move(thread));
}

void Library::StopClientThreads(std::uint32_t clientHandle)
{
    for (auto thread = clientThreads_.begin(); thread != clientThreads_.end();) {
        if ((*thread)->ClientHandle() == clientHandle) {
            Retire(std::move(*thread));
            thread = clientThreads_.erase(thread);
        } else {
            ++thread;
        }
    }
}

void Library::StopThreadsOf(const ClientBlock* block)
{
    for (auto thread = clientThreads_.begin(); thread != clientThreads_.end();) {
        if ((*thread)->ClientData() == block) {
            Retire(std::move(*thread));
            thread = clientThreads_.erase(thread);
        } else {
            ++thread;
        }
    }
}

std::uint16_t Library::ProbeVxdSupport()
{
    Trace([] { return "Checking for VXD support"; });
    std::array<std::uint8_t, KardeoInfoSize> info{};
    info[KardeoInfoSignature] = 'X';
    info[KardeoInfoSignature + 1] = 'X';
    const std::int32_t code = VxdCardServices(static_cast<std::uint8_t>(Function::GetCardServicesInfo), 0, nullptr,
                                              nullptr, KardeoInfoSize, info.data());
    if (code != KardeoSuccess || info[KardeoInfoSignature] != 'C' || info[KardeoInfoSignature + 1] != 'S')
        return 0;
    Trace([] { return "Found VXD32 support"; });
    return DriverStyleBit;
}

void Library::OpenVxd()
{
    if (driver_ || driverFailed_)
        throw std::runtime_error("VXD already loaded...");
    try {
        driver_ = options_.openDriver(*this);
    } catch (...) {
        driverFailed_ = true;
        throw;
    }
    if (!driver_)
        driverFailed_ = true;
}

void Library::CloseVxd()
{
    if (!driver_)
        return;
    Trace([] { return "VXD Exitproc"; });
    driver_.reset();
}

// The wrappers: each builds its packet field by field, and reads back what Card Services wrote.

bool Library::Wrap(std::int32_t code, std::int32_t* errorCode)
{
    if (errorCode)
        *errorCode = code;
    return code == KardeoSuccess;
}

bool Library::CloseMemory(std::uint16_t memHandle, std::int32_t* errorCode)
{
    return Wrap(Call(0x00, memHandle, nullptr, nullptr, 0, nullptr), errorCode);
}

bool Library::GetClientInfo(std::uint16_t clientHandle, void* buffer, std::uint16_t bufferLength,
                            std::int32_t* errorCode)
{
    return Wrap(Call(0x03, clientHandle, nullptr, nullptr, bufferLength, buffer), errorCode);
}

bool Library::GetClientInfoDefault(std::uint16_t clientHandle, void* buffer, std::int32_t* errorCode)
{
    constexpr std::uint16_t Length = 276;
    if (buffer)
        PutWord(buffer, 0, Length);
    return GetClientInfo(clientHandle, buffer, Length, errorCode);
}

bool Library::GetConfigurationInfo(std::uint16_t socket, std::uint16_t clientHandle, void* buffer,
                                   std::int32_t* errorCode)
{
    if (buffer)
        PutWord(buffer, 0, socket);
    return Wrap(Call(0x04, clientHandle, nullptr, nullptr, 37, buffer), errorCode);
}

bool Library::GetCardServicesInfo(void* info, std::uint16_t size, std::int32_t* errorCode)
{
    Trace([&] {
        return "GetCardServicesInfo: CSInfo=" + Address(info) + " Size=" + std::to_string(size) +
               " Error=" + Address(errorCode);
    });
    const std::int32_t code = Call(0x0B, 0, nullptr, nullptr, size, info);
    if (errorCode)
        Trace([&] { return "Error: Error=" + std::to_string(code) + ", " + CardServicesErrorText(code); });
    return Wrap(code, errorCode);
}

bool Library::GetCardServicesInfoDefault(void* info, std::int32_t* errorCode)
{
    Trace([&] { return "GetCardServicesInfoDefault: CSInfo=" + Address(info) + " Error=" + Address(errorCode); });
    const bool ok = GetCardServicesInfo(info, KardeoInfoSize, errorCode);
    Trace([] { return "Return GetCardServicesInfoDefault"; });
    return ok;
}

bool Library::GetStatus(std::uint16_t socket, std::uint16_t* cardState, std::uint16_t* socketState,
                        std::int32_t* errorCode)
{
    Trace([&] { return "CS-GetStatus Socket=" + std::to_string(socket); });
    std::uint8_t packet[6] = {};
    PutWord(packet, 0, socket);
    const std::int32_t code = Call(0x0C, 0, nullptr, nullptr, sizeof packet, packet);
    if (cardState)
        *cardState = GetWord(packet, 2);
    if (socketState)
        *socketState = GetWord(packet, 4);
    Trace([&] { return "CS-GetStatus Result=" + std::to_string(code); });
    return Wrap(code, errorCode);
}

bool Library::GetFirstClient(std::uint16_t* clientHandle, std::int16_t socket, std::int32_t* errorCode)
{
    std::uint8_t packet[4] = {};
    if (socket >= 0) {
        PutWord(packet, 0, static_cast<std::uint16_t>(socket));
        PutWord(packet, 2, 1);
    }
    return Wrap(Call(0x0E, 0, clientHandle, nullptr, sizeof packet, packet), errorCode);
}

bool Library::GetNextClient(std::uint16_t clientHandle, std::uint16_t* nextHandle, std::int16_t socket,
                            std::int32_t* errorCode)
{
    std::uint8_t packet[4] = {};
    if (socket >= 0) {
        PutWord(packet, 0, static_cast<std::uint16_t>(socket));
        PutWord(packet, 2, 1);
    }
    return Wrap(Call(0x2A, clientHandle, nextHandle, nullptr, sizeof packet, packet), errorCode);
}

bool Library::MapMemPage(std::uint16_t windowHandle, std::int32_t cardOffset, std::int32_t* errorCode)
{
    std::uint8_t packet[5] = {};
    PutDword(packet, 0, static_cast<std::uint32_t>(cardOffset));
    return Wrap(Call(0x14, windowHandle, nullptr, nullptr, sizeof packet, packet), errorCode);
}

bool Library::OpenMemory(std::uint16_t clientHandle, std::uint16_t* memHandle, std::uint16_t socket,
                         std::uint16_t attributes, std::int32_t offset, std::int32_t* errorCode)
{
    std::uint8_t packet[8] = {};
    PutWord(packet, 0, socket);
    PutWord(packet, 2, attributes);
    PutDword(packet, 4, static_cast<std::uint32_t>(offset));
    return Wrap(Call(0x18, clientHandle, memHandle, nullptr, sizeof packet, packet), errorCode);
}

bool Library::ReadMemory(std::uint16_t memHandle, std::int32_t cardOffset, void* buffer, std::int32_t count,
                         std::int32_t* errorCode)
{
    Trace([&] {
        return "CS-ReadMemory: Size=" + std::to_string(count) + ", Address=" + std::to_string(cardOffset) +
               ", Buffer=" + Address(buffer);
    });
    std::uint8_t packet[8] = {};
    PutDword(packet, 0, static_cast<std::uint32_t>(cardOffset));
    PutDword(packet, 4, static_cast<std::uint32_t>(count));
    const std::int32_t code = Call(0x19, memHandle, nullptr, buffer, sizeof packet, packet);
    Trace([&] { return "CS-ReadMemory: Result=" + std::to_string(code); });
    return Wrap(code, errorCode);
}

bool Library::ReleaseWindow(std::uint16_t windowHandle, std::int32_t* errorCode)
{
    return Wrap(Call(0x1D, windowHandle, nullptr, nullptr, 0, nullptr), errorCode);
}

bool Library::ReleaseConfiguration(std::uint16_t clientHandle, std::uint16_t socket, std::int32_t* errorCode)
{
    std::uint8_t packet[2] = {};
    PutWord(packet, 0, socket);
    return Wrap(Call(0x1E, clientHandle, nullptr, nullptr, sizeof packet, packet), errorCode);
}

bool Library::RequestWindow(std::uint16_t clientHandle, std::uint16_t* windowHandle, std::uint16_t socket,
                            std::uint16_t* attributes, std::int32_t* base, std::int32_t* size, std::int32_t* errorCode)
{
    std::uint8_t packet[13] = {};
    PutWord(packet, 0, socket);
    PutWord(packet, 2, attributes ? *attributes : 0);
    PutDword(packet, 4, static_cast<std::uint32_t>(base ? *base : 0));
    PutDword(packet, 8, static_cast<std::uint32_t>(size ? *size : 0));
    PutByte(packet, 12, 1);
    const std::int32_t code = Call(0x21, clientHandle, windowHandle, nullptr, sizeof packet, packet);
    if (attributes)
        *attributes = GetWord(packet, 2);
    if (base)
        *base = static_cast<std::int32_t>(GetDword(packet, 4));
    if (size)
        *size = static_cast<std::int32_t>(GetDword(packet, 8));
    return Wrap(code, errorCode);
}

bool Library::WriteMemory(std::uint16_t memHandle, std::uint16_t attributes, std::int32_t cardOffset,
                          const void* buffer, std::int32_t count, std::int32_t* errorCode)
{
    std::uint8_t packet[10] = {};
    PutDword(packet, 0, static_cast<std::uint32_t>(cardOffset));
    PutDword(packet, 4, static_cast<std::uint32_t>(count));
    PutWord(packet, 8, attributes);
    return Wrap(Call(0x24, memHandle, nullptr, const_cast<void*>(buffer), sizeof packet, packet), errorCode);
}

bool Library::ValidateCis(std::uint16_t socket, std::uint16_t* chains, std::int32_t* errorCode)
{
    std::uint8_t packet[4] = {};
    PutWord(packet, 0, socket);
    const std::int32_t code = Call(0x2B, 0, nullptr, nullptr, sizeof packet, packet);
    if (chains)
        *chains = GetWord(packet, 2);
    return Wrap(code, errorCode);
}

bool Library::RequestExclusiveAccess(std::uint16_t clientHandle, std::uint16_t socket, std::int32_t* errorCode)
{
    std::uint8_t packet[4] = {};
    PutWord(packet, 0, socket);
    return Wrap(Call(0x2C, clientHandle, nullptr, nullptr, sizeof packet, packet), errorCode);
}

bool Library::ReleaseExclusiveAccess(std::uint16_t clientHandle, std::uint16_t socket, std::int32_t* errorCode)
{
    std::uint8_t packet[4] = {};
    PutWord(packet, 0, socket);
    return Wrap(Call(0x2D, clientHandle, nullptr, nullptr, sizeof packet, packet), errorCode);
}

bool Library::RequestConfiguration(std::uint16_t clientHandle, void* config, std::int32_t* errorCode)
{
    return Wrap(Call(0x30, clientHandle, nullptr, nullptr, 17, config), errorCode);
}

bool Library::SetEventMask(std::uint16_t clientHandle, std::uint16_t eventMask, std::int32_t* errorCode)
{
    std::uint8_t packet[6] = {};
    PutWord(packet, 2, eventMask);
    return Wrap(Call(0x31, clientHandle, nullptr, nullptr, sizeof packet, packet), errorCode);
}

bool Library::AdjustResourceInfo(std::uint8_t action, std::uint8_t* resourceType, std::uint16_t* attributes,
                                 std::int32_t* base, std::int32_t* size, std::int32_t* errorCode)
{
    std::uint8_t packet[12] = {};
    PutByte(packet, 0, action);
    PutByte(packet, 1, resourceType ? *resourceType : 0);
    PutWord(packet, 2, attributes ? *attributes : 0);
    PutDword(packet, 4, static_cast<std::uint32_t>(base ? *base : 0));
    PutDword(packet, 8, static_cast<std::uint32_t>(size ? *size : 0));
    const std::int32_t code = Call(0x35, 0, nullptr, nullptr, sizeof packet, packet);
    if (resourceType)
        *resourceType = GetByte(packet, 1);
    if (attributes)
        *attributes = GetWord(packet, 2);
    if (base)
        *base = static_cast<std::int32_t>(GetDword(packet, 4));
    if (size)
        *size = static_cast<std::int32_t>(GetDword(packet, 8));
    return Wrap(code, errorCode);
}

// The process-wide library.

namespace {

std::mutex theLibraryMutex;
std::unique_ptr<Library> theLibrary;
constinit std::atomic<Library*> currentLibrary = nullptr;

void UnloadLocked()
{
    // It stays reachable while it unloads: an event thread may still be finishing a callback.
    theLibrary.reset();
    currentLibrary = nullptr;
}

} // namespace

Library& TheLibrary()
{
    if (Library* library = currentLibrary)
        return *library;
    const std::scoped_lock lock(theLibraryMutex);
    if (!theLibrary) {
        theLibrary = std::make_unique<Library>();
        currentLibrary = theLibrary.get();
    }
    return *theLibrary;
}

void LoadTheLibrary(LibraryOptions options)
{
    const std::scoped_lock lock(theLibraryMutex);
    UnloadLocked();
    theLibrary = std::make_unique<Library>(std::move(options));
    currentLibrary = theLibrary.get();
}

void UnloadTheLibrary()
{
    const std::scoped_lock lock(theLibraryMutex);
    UnloadLocked();
}

void FlushTheTrace() noexcept
{
    if (Library* library = currentLibrary)
        library->FlushTrace();
}

} // namespace cardsvc
