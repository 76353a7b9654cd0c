// The Card Services entry, the driver transport and the packets of the single-function wrappers.
#include "cardsvc/library.h"
#include "cardsvc/packet.h"
#include "cardsvc/test_cards.h"
#include "platform/profile.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using cardsvc::Library;

/// Keeps what each request carried, and answers as told.
class RecordingDriver : public cardsvc::Driver {
public:
    struct Seen {
        int function = 0;
        int handle = 0;
        int length = 0;
        std::string packet;
        const void* pointer = nullptr;
    };
    std::vector<Seen>* seen = nullptr;
    std::function<std::optional<cardsvc::DriverReply>(const cardsvc::DriverRequest&)> answer;

    std::optional<cardsvc::DriverReply> Call(const cardsvc::DriverRequest& request) override
    {
        const auto* bytes = static_cast<const char*>(request.argPointer);
        seen->push_back({request.function, request.handle, request.argLength,
                         bytes ? std::string(bytes, request.argLength) : std::string(), request.pointer});
        if (request.function == 0x0B && request.argLength >= 4)
            std::memcpy(static_cast<char*>(request.argPointer) + 2, "CS", 2);
        return answer ? answer(request) : cardsvc::DriverReply{};
    }
    std::byte* Map(std::uint32_t, std::uint32_t) override { return nullptr; }
    bool Unmap(std::byte*, std::uint32_t) override { return false; }
};

struct Rig {
    std::vector<RecordingDriver::Seen> seen;
    std::function<std::optional<cardsvc::DriverReply>(const cardsvc::DriverRequest&)> answer;
    std::unique_ptr<Library> library;

    Rig()
    {
        cardsvc::LibraryOptions options;
        options.openDriver = [this](cardsvc::DriverListener&) {
            auto driver = std::make_unique<RecordingDriver>();
            driver->seen = &seen;
            driver->answer = [this](const cardsvc::DriverRequest& request) {
                return answer ? answer(request) : cardsvc::DriverReply{};
            };
            return driver;
        };
        library = std::make_unique<Library>(std::move(options));
        seen.clear();
    }
};

TEST(KardeoTransport, WithoutCardServicesEveryRequestAnswers21)
{
    Rig rig;
    rig.library->CheckInstallation(KardeoStyleNone);
    rig.seen.clear();
    std::uint16_t handle = 0xBEEF;
    std::uint8_t packet[6] = {};
    EXPECT_EQ(rig.library->CallCardServices(0x0C, 0, &handle, nullptr, sizeof packet, packet), 21);
    EXPECT_EQ(handle, 0xBEEF);
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->GetStatus(0, nullptr, nullptr, &code));
    EXPECT_EQ(code, 21);
    EXPECT_TRUE(rig.seen.empty());

    // MapCardServices asks no entry: style 8 reaches the driver all the same.
    EXPECT_EQ(rig.library->MapCardServices(KardeoStyleDriver, 0x0C, 0, &handle, nullptr, sizeof packet, packet), 0);
    EXPECT_EQ(rig.seen.size(), 1u);
    rig.library->CheckInstallation(KardeoStyleDriver);
    EXPECT_EQ(rig.library->MapCardServices(KardeoStyleNone, 0x0C, 0, &handle, nullptr, sizeof packet, packet), 21);
    EXPECT_EQ(rig.seen.size(), 1u);
}

TEST(KardeoTransport, DriverRepliesAndFailures)
{
    Rig rig;
    rig.answer = [](const cardsvc::DriverRequest&) { return cardsvc::DriverReply{0, 0x12345}; };
    std::uint16_t handle = 0;
    EXPECT_EQ(rig.library->CallCardServices(0x18, 7, &handle, nullptr, 0, nullptr), 0);
    EXPECT_EQ(handle, 0x2345);
    // A call that the driver did not take is no success.
    rig.answer = [](const cardsvc::DriverRequest&) { return std::nullopt; };
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->WriteMemory(1, 4, 0, "ab", 2, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    rig.answer = [](const cardsvc::DriverRequest&) { return cardsvc::DriverReply{0x1A, 0}; };
    EXPECT_FALSE(rig.library->WriteMemory(1, 4, 0, "ab", 2, &code));
    EXPECT_EQ(code, 0x1A);
}

TEST(KardeoTransport, WithoutADriverRequestsAnswer21)
{
    cardsvc::LibraryOptions options;
    int opened = 0;
    options.openDriver = [&](cardsvc::DriverListener&) -> std::unique_ptr<cardsvc::Driver> {
        ++opened;
        throw std::runtime_error("Cannot load VXD: 2");
    };
    Library library(std::move(options));
    EXPECT_EQ(library.Style(), KardeoStyleNone);
    library.CheckInstallation(KardeoStyleDriver);
    std::int32_t code = 0;
    EXPECT_FALSE(library.GetStatus(0, nullptr, nullptr, &code));
    EXPECT_EQ(code, 21);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(support::ErrorOf([&] { library.OpenVxd(); }), "VXD already loaded...");
}

TEST(KardeoTransport, OpeningTwiceRaises)
{
    Rig rig;
    EXPECT_EQ(support::ErrorOf([&] { rig.library->OpenVxd(); }), "VXD already loaded...");
}

std::string Hex(const std::string& bytes)
{
    return support::ToHex(bytes);
}

TEST(KardeoTransport, WrappersSendStandardPackets)
{
    Rig rig;
    char data[4] = {};
    std::uint8_t buffer[300] = {};
    std::uint16_t handle = 0;
    std::uint16_t attributes = 0x0C;
    std::int32_t base = 0x000D0000;
    std::int32_t size = 8192;
    std::uint8_t type = 0;
    std::uint16_t resourceAttributes = 0x20;
    const struct {
        const char* what;
        std::function<void()> call;
        int function;
        int handle;
        int length;
        const char* packet; ///< Empty: not compared.
    } cases[] = {
        {"CloseMemory", [&] { rig.library->CloseMemory(5, nullptr); }, 0x00, 5, 0, ""},
        {"GetFirstClient(-1)", [&] { rig.library->GetFirstClient(&handle, -1, nullptr); }, 0x0E, 0, 4, "00 00 00 00"},
        {"GetFirstClient(0)", [&] { rig.library->GetFirstClient(&handle, 0, nullptr); }, 0x0E, 0, 4, "00 00 01 00"},
        {"GetNextClient", [&] { rig.library->GetNextClient(3, &handle, 2, nullptr); }, 0x2A, 3, 4, "02 00 01 00"},
        {"GetStatus", [&] { rig.library->GetStatus(3, nullptr, nullptr, nullptr); }, 0x0C, 0, 6, "03 00 00 00 00 00"},
        {"MapMemPage", [&] { rig.library->MapMemPage(2, 0x12345000, nullptr); }, 0x14, 2, 5, "00 50 34 12 00"},
        {"OpenMemory", [&] { rig.library->OpenMemory(1, &handle, 3, 0, 0x10, nullptr); }, 0x18, 1, 8,
         "03 00 00 00 10 00 00 00"},
        {"ReadMemory", [&] { rig.library->ReadMemory(4, 0x102, data, 4, nullptr); }, 0x19, 4, 8,
         "02 01 00 00 04 00 00 00"},
        {"WriteMemory", [&] { rig.library->WriteMemory(4, 0x0C, 0x102, data, 4, nullptr); }, 0x24, 4, 10,
         "02 01 00 00 04 00 00 00 0C 00"},
        {"ReleaseWindow", [&] { rig.library->ReleaseWindow(9, nullptr); }, 0x1D, 9, 0, ""},
        {"ReleaseConfiguration", [&] { rig.library->ReleaseConfiguration(1, 2, nullptr); }, 0x1E, 1, 2, "02 00"},
        {"RequestWindow", [&] { rig.library->RequestWindow(1, &handle, 3, &attributes, &base, &size, nullptr); }, 0x21,
         1, 13, "03 00 0C 00 00 00 0D 00 00 20 00 00 01"},
        {"ValidateCis", [&] { rig.library->ValidateCis(1, nullptr, nullptr); }, 0x2B, 0, 4, "01 00 00 00"},
        {"RequestExclusiveAccess", [&] { rig.library->RequestExclusiveAccess(1, 2, nullptr); }, 0x2C, 1, 4,
         "02 00 00 00"},
        {"ReleaseExclusiveAccess", [&] { rig.library->ReleaseExclusiveAccess(1, 2, nullptr); }, 0x2D, 1, 4,
         "02 00 00 00"},
        {"SetEventMask", [&] { rig.library->SetEventMask(6, 0x7FF, nullptr); }, 0x31, 6, 6, "00 00 FF 07 00 00"},
        {"AdjustResourceInfo",
         [&] { rig.library->AdjustResourceInfo(2, &type, &resourceAttributes, &base, &size, nullptr); }, 0x35, 0, 12,
         "02 00 20 00 00 00 0D 00 00 20 00 00"},
        {"GetCardServicesInfoDefault", [&] { rig.library->GetCardServicesInfoDefault(buffer, nullptr); }, 0x0B, 0, 270,
         ""},
        {"GetClientInfoDefault", [&] { rig.library->GetClientInfoDefault(2, buffer, nullptr); }, 0x03, 2, 276, ""},
        {"GetConfigurationInfo", [&] { rig.library->GetConfigurationInfo(1, 2, buffer, nullptr); }, 0x04, 2, 37, ""},
        {"RequestConfiguration", [&] { rig.library->RequestConfiguration(2, buffer, nullptr); }, 0x30, 2, 17, ""},
    };
    for (const auto& item : cases) {
        rig.seen.clear();
        item.call();
        ASSERT_EQ(rig.seen.size(), 1u) << item.what;
        EXPECT_EQ(rig.seen[0].function, item.function) << item.what;
        EXPECT_EQ(rig.seen[0].handle, item.handle) << item.what;
        EXPECT_EQ(rig.seen[0].length, item.length) << item.what;
        if (*item.packet) {
            EXPECT_EQ(Hex(rig.seen[0].packet), item.packet) << item.what;
        }
    }
}

TEST(KardeoTransport, WrappersReadBackWhatCardServicesWrote)
{
    Rig rig;
    rig.answer = [](const cardsvc::DriverRequest& request) {
        if (request.function == 0x0C) {
            cardsvc::PutWord(request.argPointer, 2, 0x00A1);
            cardsvc::PutWord(request.argPointer, 4, 0x0004);
            return cardsvc::DriverReply{};
        }
        if (request.function == 0x21) {
            cardsvc::PutWord(request.argPointer, 2, 0x0008);
            cardsvc::PutDword(request.argPointer, 4, 0x000D2000);
            cardsvc::PutDword(request.argPointer, 8, 0x1000);
            return cardsvc::DriverReply{0, 7};
        }
        return cardsvc::DriverReply{0x1F, 0};
    };
    std::uint16_t cardState = 0;
    std::uint16_t socketState = 0;
    std::int32_t code = -1;
    EXPECT_TRUE(rig.library->GetStatus(1, &cardState, &socketState, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(cardState, 0x00A1);
    EXPECT_EQ(socketState, 4);
    EXPECT_TRUE(rig.library->GetStatus(1, nullptr, nullptr, nullptr));

    std::uint16_t window = 0;
    std::uint16_t attributes = 0x0C;
    std::int32_t base = 0;
    std::int32_t size = 8192;
    EXPECT_TRUE(rig.library->RequestWindow(1, &window, 0, &attributes, &base, &size, &code));
    EXPECT_EQ(window, 7);
    EXPECT_EQ(attributes, 8);
    EXPECT_EQ(base, 0x000D2000);
    EXPECT_EQ(size, 0x1000);

    std::uint16_t next = 0xAAAA;
    EXPECT_FALSE(rig.library->GetNextClient(1, &next, -1, &code));
    EXPECT_EQ(code, 0x1F);
}

} // namespace

namespace {

TEST(KardeoTransport, RegistrationPacketNamesTheBlockByToken)
{
    Rig rig;
    rig.answer = [](const cardsvc::DriverRequest& request) {
        EXPECT_NE(request.events, nullptr) << "where the client's events go";
        return cardsvc::DriverReply{0, 0x0003};
    };
    std::uint16_t handle = 0;
    ASSERT_TRUE(rig.library->RegisterClient(&handle, 9, 0x7FF, 0x210, "V-QC1", "Tarvex", 0x220, 0x2199, nullptr, 0x4321,
                                            0, nullptr));
    EXPECT_EQ(handle, 3);
    ASSERT_EQ(rig.seen.size(), 1u);
    const std::string& packet = rig.seen[0].packet;
    ASSERT_EQ(packet.size(), 14u);
    EXPECT_EQ(Hex(packet.substr(0, 8)), "09 00 FF 07 21 43 00 00");
    const std::uint32_t token = cardsvc::GetDword(packet.data(), 8);
    EXPECT_EQ(token, rig.library->Clients()[0]->token);
    EXPECT_NE(token, 0u);
    EXPECT_EQ(Hex(packet.substr(12)), "10 02");
    EXPECT_EQ(rig.seen[0].pointer, nullptr) << "the callback stays in the library";

    // A second block gets a token of its own.
    ASSERT_TRUE(rig.library->RegisterClient(&handle, 9, 0x7FF, 0x210, "V-QC1", "Tarvex", 0x220, 0x2199, nullptr, 0x4321,
                                            0, nullptr));
    EXPECT_NE(cardsvc::GetDword(rig.seen[1].packet.data(), 8), token);
}

TEST(KardeoTransport, NamesThatDoNotFitTheRecordAreRefused)
{
    Rig rig;
    const std::string name(70000, 'n');
    std::uint16_t handle = 0;
    std::int32_t code = 0;
    EXPECT_FALSE(
        rig.library->RegisterClient(&handle, 9, 0x7FF, 0x210, name.c_str(), "", 0x220, 0, nullptr, 1, 0, &code));
    EXPECT_EQ(code, KardeoNoMemory);
    EXPECT_TRUE(rig.seen.empty());
    EXPECT_EQ(cardsvc::CardServicesErrorText(code), "Unable to allocate buffer-buffer");
}

TEST(KardeoTransport, NoFailureLeavesThroughAnExport)
{
    cardsvc::LoadTheLibrary([] {
        cardsvc::LibraryOptions options;
        options.openDriver = [](cardsvc::DriverListener&) {
            auto driver = std::make_unique<RecordingDriver>();
            static std::vector<RecordingDriver::Seen> seen;
            driver->seen = &seen;
            driver->answer = [](const cardsvc::DriverRequest& request) -> std::optional<cardsvc::DriverReply> {
                if (request.function == 0x0C)
                    throw std::runtime_error("driver fault");
                return cardsvc::DriverReply{};
            };
            return driver;
        };
        return options;
    }());
    std::int32_t code = 0;
    EXPECT_FALSE(::GetStatus(0, nullptr, nullptr, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    std::uint8_t packet[6] = {};
    EXPECT_EQ(::CallCardServices(0x0C, 0, nullptr, nullptr, sizeof packet, packet), KardeoGeneralFailure);
    EXPECT_FALSE(::CardPresent(0));
    EXPECT_EQ(::CheckBattery(0), KardeoBatteryUnknown);
    cardsvc::UnloadTheLibrary();
}

std::vector<std::string> TraceIn(const std::string& path)
{
    const platform::ProfileText text = platform::ProfileText::Load(path);
    const auto* section = text.Find("Log");
    return section ? section->lines : std::vector<std::string>{};
}

TEST(KardeoTransport, AnExportCallsTraceIsInTheFileWhenItReturnsOrFails)
{
    const std::string path = support::MakeFile("Kardeo.ini", "[Options]\r\nKeepLog=1\r\n");
    static std::vector<std::string> duringTheCall;
    static int statusCalls = 0;
    cardsvc::LoadTheLibrary([&] {
        cardsvc::LibraryOptions options;
        options.openDriver = [&](cardsvc::DriverListener&) {
            auto driver = std::make_unique<RecordingDriver>();
            static std::vector<RecordingDriver::Seen> seen;
            driver->seen = &seen;
            driver->answer = [&](const cardsvc::DriverRequest& request) -> std::optional<cardsvc::DriverReply> {
                if (request.function != 0x0C)
                    return cardsvc::DriverReply{};
                duringTheCall = TraceIn(path);
                if (++statusCalls == 2)
                    throw std::runtime_error("driver fault");
                return cardsvc::DriverReply{};
            };
            return driver;
        };
        return options;
    }());
    ::ReadIniFile(path.c_str());
    const std::vector<std::string> read = {"0=Checking for VXD support", "1=VXD32Mode-CS Function=11, Handle=0",
                                           "2=Found VXD32 support", "3=Read Settings"};
    EXPECT_EQ(TraceIn(path), read);

    // The lines of a call are written together once it returns: none of them is in the file while it runs.
    std::uint16_t cardState = 0;
    std::uint16_t socketState = 0;
    std::int32_t code = -1;
    EXPECT_TRUE(::GetStatus(0, &cardState, &socketState, &code));
    EXPECT_EQ(duringTheCall, read);
    std::vector<std::string> expected = read;
    for (const char* line :
         {"4=CS-GetStatus Socket=0", "5=VXD32Mode-CS Function=12, Handle=0", "6=CS-GetStatus Result=0"})
        expected.emplace_back(line);
    EXPECT_EQ(TraceIn(path), expected);

    // A call that fails leaves its lines too, the failure last.
    EXPECT_FALSE(::GetStatus(1, &cardState, &socketState, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    EXPECT_EQ(duringTheCall, expected);
    for (const char* line :
         {"7=CS-GetStatus Socket=1", "8=VXD32Mode-CS Function=12, Handle=0", "9=Some Exception: driver fault"})
        expected.emplace_back(line);
    EXPECT_EQ(TraceIn(path), expected);
    cardsvc::UnloadTheLibrary();
}

TEST(KardeoTransport, ErrorNames)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {{0x00, "No error"},
                 {0x21, "Invalid handle"},
                 {-1, "Unable to allocate buffer-buffer"},
                 {0x22, "Unknown Error 34"},
                 {-2, "Unknown Error -2"},
                 {0x05, "ERROR 0x05"},
                 {0x0C, "ERROR 0x0C"},
                 {0x10, "ERROR 0x10"},
                 {0x13, "ERROR 0x13"},
                 {0x14, "No card present"},
                 {0x15, "Function not supported"},
                 {0x19, "Undefined error"},
                 {0x1A, "Write protect failure"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(cardsvc::CardServicesErrorText(code), name) << code;
}

} // namespace
