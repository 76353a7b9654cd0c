// The shipped libkardeo.so as a program sees it: its exports, what it needs, and a card from load to unload.
#include "cardsvc/kardeo.h"
#include "platform/message_window.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

const std::set<std::string> Exports = {
    "ReadIniFile",
    "MapCardServices",
    "SearchInstallation",
    "CheckInstallation",
    "TimerCallback",
    "CheckVersion",
    "RunSetup",
    "DLL_Info",
    "DLL_Version",
    "bcd2version",
    "EncodeCSDate",
    "CSDateToDate",
    "DefaultCallback",
    "SetEventMask",
    "CheckBattery",
    "CardStatusToBatteryLevel",
    "AdjustResourceInfo",
    "SocketCount",
    "GetCardServicesInfoDefault",
    "GetCardServicesInfo",
    "ValidateCis",
    "CardPresent",
    "GetStatus",
    "RequestExclusiveAccess",
    "ReleaseExclusiveAccess",
    "MapMemPage",
    "FindResource",
    "ReleaseWindow",
    "RequestWindow",
    "IsWriteProtect",
    "CopyFromCard",
    "CopyToCard",
    "ReadMemory",
    "CloseMemory",
    "WriteMemory",
    "OpenMemory",
    "GetNextClient",
    "GetFirstClient",
    "GetClientInfoDefault",
    "GetClientInfo",
    "ReleaseConfiguration",
    "RequestConfiguration",
    "GetConfigurationInfo",
    "Status",
    "MTD",
    "AllStyles",
    "Style",
    "DeRegisterClient",
    "RegisterClient",
    "CallCardServices",
};

/// The output of a command, in lines.
std::vector<std::string> Lines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        lines.push_back(text);
    }
    ::pclose(pipe);
    return lines;
}

TEST(KardeoLibrary, ExportsItsFiftyFunctionsAndNothingElse)
{
    std::set<std::string> names;
    for (const std::string& line : Lines("nm -D --defined-only '" + support::BinaryPath("libkardeo.so") + "'"))
        names.insert(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(names, Exports);
}

TEST(KardeoLibrary, NeedsNoQt)
{
    const std::vector<std::string> dynamic = Lines("readelf -d '" + support::BinaryPath("libkardeo.so") + "'");
    ASSERT_THAT(dynamic, testing::Contains(testing::HasSubstr("(NEEDED)")));
    EXPECT_THAT(dynamic, testing::Not(testing::Contains(testing::HasSubstr("libQt"))));
}

/// The library, loaded as a program loads it, with the cards folder that it is given.
class Loaded {
public:
    explicit Loaded(const std::string& cards)
    {
        if (cards.empty())
            ::unsetenv("KARDEO_CARDS");
        else
            ::setenv("KARDEO_CARDS", cards.c_str(), 1);
        handle_ = ::dlopen(support::BinaryPath("libkardeo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Loaded()
    {
        if (handle_)
            ::dlclose(handle_);
        ::unsetenv("KARDEO_CARDS");
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }

    template <typename Function>
    Function* Get(const char* name) const
    {
        return reinterpret_cast<Function*>(::dlsym(handle_, name));
    }

private:
    void* handle_ = nullptr;
};

TEST(KardeoLibrary, WithoutCardsFolderHasNoCardServices)
{
    const Loaded library("");
    ASSERT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.Get<decltype(::Style)>("Style")(), KardeoStyleNone);
    std::uint8_t info[KardeoInfoSize] = {};
    std::int32_t code = 0;
    EXPECT_FALSE(library.Get<decltype(::GetCardServicesInfoDefault)>("GetCardServicesInfoDefault")(info, &code));
    EXPECT_EQ(code, KardeoUnsupported);
    EXPECT_FALSE(library.Get<decltype(::CardPresent)>("CardPresent")(0));
    EXPECT_EQ(library.Get<decltype(::CheckBattery)>("CheckBattery")(0), KardeoBatteryUnknown);
    EXPECT_EQ(library.Get<decltype(::SocketCount)>("SocketCount")(), 0);
    std::uint16_t client = 0;
    EXPECT_FALSE(library.Get<decltype(::RegisterClient)>("RegisterClient")(&client, 9, 0x7FF, 0x210, "V-QC1", "", 0x220,
                                                                           0, nullptr, 1, 0, &code));
    EXPECT_EQ(code, KardeoUnsupported);
}

TEST(KardeoLibrary, SmallExports)
{
    const Loaded library("");
    ASSERT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.Get<decltype(::DLL_Version)>("DLL_Version")(), 0x3001);
    EXPECT_FALSE(library.Get<decltype(::CheckVersion)>("CheckVersion")(0x3000));
    EXPECT_EQ(library.Get<decltype(::Status)>("Status")(), 0);
    EXPECT_TRUE(
        std::string(library.Get<decltype(::DLL_Info)>("DLL_Info")()).starts_with("Tarvex Card Services DLL\x1F"));
    char version[8] = "xxxxxxx";
    library.Get<decltype(::bcd2version)>("bcd2version")(0x0210, version);
    EXPECT_EQ(std::string(version, 7), std::string("02.10\0x", 7));
    EXPECT_EQ(library.Get<decltype(::EncodeCSDate)>("EncodeCSDate")(1996, 12, 25), 0x2199);
    EXPECT_EQ(library.Get<decltype(::CardStatusToBatteryLevel)>("CardStatusToBatteryLevel")(0xA0), 1);
    EXPECT_STREQ(library.Get<decltype(::MTD)>("MTD")(), "Auto (Memory Technology Drivers)");
}

TEST(KardeoLibrary, ServesCardImagesFromLoadToUnload)
{
    const std::string folder = support::WorkPath("cards");
    support::MakeFile("cards/socket1.img", std::string(8192, '\x11'));
    std::vector<platform::WindowMessage> messages;
    const platform::MessageWindow window([&](const platform::WindowMessage& message) { messages.push_back(message); });
    {
        const Loaded library(folder);
        ASSERT_TRUE(library.IsLoaded());
        EXPECT_TRUE(library.Get<decltype(::CheckVersion)>("CheckVersion")(KARDEO_VERSION));
        EXPECT_EQ(library.Get<decltype(::Style)>("Style")(), KardeoStyleDriver);

        std::uint8_t info[KardeoInfoSize] = {};
        std::int32_t code = -1;
        ASSERT_TRUE(library.Get<decltype(::GetCardServicesInfoDefault)>("GetCardServicesInfoDefault")(info, &code));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(info) + KardeoInfoSignature, 2), "CS");
        EXPECT_EQ(info[KardeoInfoLevel] | info[KardeoInfoLevel + 1] << 8, 0x0210);
        EXPECT_EQ(library.Get<decltype(::SocketCount)>("SocketCount")(), 4);

        // Settings of their own: the configured style is reported, and a driver that answers is still used.
        library.Get<decltype(::ReadIniFile)>("ReadIniFile")(support::WorkPath("ini/Kardeo.ini").c_str());
        EXPECT_EQ(library.Get<decltype(::Style)>("Style")(), KardeoStyleAutoDetect);
        EXPECT_STREQ(library.Get<decltype(::MTD)>("MTD")(), "Memory Technology Drivers");

        std::uint16_t client = 0;
        const auto defaultCallback = library.Get<decltype(::DefaultCallback)>("DefaultCallback");
        ASSERT_TRUE(library.Get<decltype(::RegisterClient)>("RegisterClient")(
            &client, 9, 0x7FF, 0x210, "V-QC1", "Tarvex\rVirtual QC1\rTest", 0x220, 0x2199, defaultCallback,
            static_cast<KardeoWindow>(window.Id()), 0, &code));
        ASSERT_TRUE(support::Eventually([&] { return !messages.empty(); }));
        EXPECT_EQ(messages.front(), (platform::WindowMessage{platform::CommandMessage, KardeoCardEventCommand,
                                                             KardeoEventCardInsertion << 16 | 1}));

        EXPECT_TRUE(library.Get<decltype(::CardPresent)>("CardPresent")(1));
        EXPECT_FALSE(library.Get<decltype(::CardPresent)>("CardPresent")(0));
        const std::string written = "\x54\x56\x4C\x03";
        ASSERT_TRUE(library.Get<decltype(::CopyToCard)>("CopyToCard")(client, 1, written.data(), 4094, 4, true, &code));
        char back[8] = {};
        ASSERT_TRUE(library.Get<decltype(::CopyFromCard)>("CopyFromCard")(client, 1, back, 4092, 8, &code));
        EXPECT_EQ(std::string(back, 8), "\x11\x11" + written + "\x11\x11");
        // Left registered: unloading ends the client's thread.
    }
    const std::string image = platform::ReadWholeFile(folder + "/socket1.img");
    EXPECT_EQ(image.size(), 8192u);
    EXPECT_EQ(image.substr(4094, 4), "\x54\x56\x4C\x03");
}

TEST(KardeoLibrary, UnloadingLetsAnotherProgramHaveTheCards)
{
    const std::string folder = support::WorkPath("cards");
    support::MakeFile("cards/socket0.img", std::string(4096, '\0'));
    {
        const Loaded library(folder);
        EXPECT_EQ(library.Get<decltype(::Style)>("Style")(), KardeoStyleDriver);
    }
    const Loaded again(folder);
    EXPECT_EQ(again.Get<decltype(::Style)>("Style")(), KardeoStyleDriver);
}

} // namespace
