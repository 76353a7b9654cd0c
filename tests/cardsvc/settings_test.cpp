// Loading, the settings file, the choice of access and its trace.
#include "cardsvc/image_media.h"
#include "cardsvc/library.h"
#include "cardsvc/test_cards.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using cardsvc::Library;

struct Rig {
    std::shared_ptr<support::MemoryCards> cards = std::make_shared<support::MemoryCards>();
    support::DriverFaults faults;
    std::vector<std::pair<std::string, std::string>> notices;
    std::unique_ptr<Library> library;

    explicit Rig(bool driver = true)
    {
        cardsvc::LibraryOptions options = support::TestLibraryOptions(cards, faults);
        if (!driver)
            options.openDriver = [](cardsvc::DriverListener&) -> std::unique_ptr<cardsvc::Driver> {
                throw cardsvc::DriverOpenError(ENOENT);
            };
        options.programFolder = support::WorkPath("program");
        options.showNotice = [this](const std::string& text, const std::string& caption) {
            notices.emplace_back(text, caption);
        };
        library = std::make_unique<Library>(std::move(options));
    }
};

std::string Settings(const std::string& options)
{
    return support::MakeFile("sys/inifiles/Kardeo.ini", "[Options]\r\n" + options);
}

TEST(KardeoSettings, LoadingSelectsTheDriverThatAnswers)
{
    const Rig rig;
    EXPECT_EQ(rig.library->Style(), KardeoStyleDriver);
    EXPECT_EQ(rig.library->CurrentEntry(), Library::Entry::Driver);
    EXPECT_EQ(rig.library->AllStyles(), 0x0100);

    const Rig without(false);
    EXPECT_EQ(without.library->Style(), KardeoStyleNone);
    EXPECT_EQ(without.library->CurrentEntry(), Library::Entry::NoCardServices);
}

TEST(KardeoSettings, MissingKeysTakeTheirDefaults)
{
    const Rig rig;
    const std::string path = support::WorkPath("new/folder/Kardeo.ini");
    rig.library->ReadIniFile(path.c_str());
    EXPECT_TRUE(platform::FolderExists(support::WorkPath("new/folder")));
    EXPECT_EQ(rig.library->Style(), KardeoStyleAutoDetect);
    EXPECT_EQ(rig.library->CurrentEntry(), Library::Entry::Driver);
    EXPECT_EQ(rig.library->UseMtd(), 1);
    EXPECT_STREQ(rig.library->MTD(), "Memory Technology Drivers");
}

TEST(KardeoSettings, CopyMethodNames)
{
    const struct {
        const char* useMtd;
        const char* name;
    } cases[] = {
        {"0", "Auto (Memory Technology Drivers)"},
        {"1", "Memory Technology Drivers"},
        {"2", "Memory Windows"},
        {"3", "Unknown"},
        {"258", "Memory Windows"}, // kept in a byte
        {"-1", "Unknown"},
    };
    const Rig rig;
    for (const auto& [useMtd, name] : cases) {
        const std::string path = Settings(std::string("UseMTD=") + useMtd + "\r\n");
        rig.library->ReadIniFile(path.c_str());
        EXPECT_STREQ(rig.library->MTD(), name) << useMtd;
    }
}

TEST(KardeoSettings, ConfiguredStyleIsReportedAndSelects)
{
    const struct {
        const char* settings;
        bool driver;
        std::uint8_t style;
        Library::Entry entry;
    } cases[] = {
        {"CardServicesType=1\r\n", true, 1, Library::Entry::NoCardServices},
        {"CardServicesType=2\r\n", true, 2, Library::Entry::Driver},
        {"CardServicesType=2\r\nIgnore=256\r\n", true, 2, Library::Entry::NoCardServices},
        {"CardServicesType=0\r\n", false, 0, Library::Entry::NoCardServices},
        {"CardServicesType=8\r\n", false, 8, Library::Entry::Driver},
        {"CardServicesType=5\r\n", true, 5, Library::Entry::Driver}, // left as it was
    };
    for (const auto& [settings, driver, style, entry] : cases) {
        const Rig rig(driver);
        const std::string path = Settings(settings);
        rig.library->ReadIniFile(path.c_str());
        EXPECT_EQ(rig.library->Style(), style) << settings;
        EXPECT_EQ(rig.library->CurrentEntry(), entry) << settings;
    }
}

TEST(KardeoSettings, CheckAndSearchInstallation)
{
    const Rig rig;
    EXPECT_EQ(rig.library->CheckInstallation(5), 5);
    EXPECT_EQ(rig.library->CurrentEntry(), Library::Entry::Driver);
    EXPECT_EQ(rig.library->CheckInstallation(1), 1);
    EXPECT_EQ(rig.library->CurrentEntry(), Library::Entry::NoCardServices);
    EXPECT_EQ(rig.library->CheckInstallation(2), 8);
    EXPECT_EQ(rig.library->CurrentEntry(), Library::Entry::Driver);

    std::uint16_t styles = 0xFFFF;
    rig.library->SearchInstallation(3, &styles);
    EXPECT_EQ(styles, 0x0008);
    rig.library->SearchInstallation(2, &styles);
    EXPECT_EQ(styles, 0x0100);
    rig.library->SearchInstallation(16, &styles);
    EXPECT_EQ(styles, 0);

    const Rig without(false);
    without.library->SearchInstallation(2, &styles);
    EXPECT_EQ(styles, 0);
    EXPECT_EQ(without.library->CheckInstallation(2), 1);
}

std::vector<std::pair<std::string, std::string>> LogOf(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> log;
    const platform::ProfileText text = platform::ProfileText::Load(path);
    if (const auto* section = text.Find("Log"))
        for (const std::string& line : section->lines)
            log.emplace_back(line.substr(0, line.find('=')), line.substr(line.find('=') + 1));
    return log;
}

TEST(KardeoSettings, TraceLinesAreNumberedAcrossReadings)
{
    const Rig rig;
    const std::string path = Settings("KeepLog=1\r\n");
    rig.library->ReadIniFile(path.c_str());
    rig.library->CardPresent(2);
    const auto first = LogOf(path);
    ASSERT_GE(first.size(), 3u);
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].first, std::to_string(i));
    const std::vector<std::string> cardPresent = {"Read Settings",         "CSX-CardPresent Socket=2",
                                                  "CS-GetStatus Socket=2", "VXD32Mode-CS Function=12, Handle=0",
                                                  "CS-GetStatus Result=0", "CSX-CardPresent OK, Result:=0"};
    std::vector<std::string> last;
    for (std::size_t i = first.size() - cardPresent.size(); i < first.size(); ++i)
        last.push_back(first[i].second);
    EXPECT_EQ(last, cardPresent);

    rig.library->ReadIniFile(path.c_str());
    const auto second = LogOf(path);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front().first, std::to_string(first.size()));
    EXPECT_EQ(second.back().second, "Read Settings");

    // Without KeepLog nothing more is written.
    Settings("KeepLog=0\r\n");
    rig.library->ReadIniFile(path.c_str());
    rig.library->CardPresent(2);
    EXPECT_TRUE(LogOf(path).empty());
}

TEST(KardeoSettings, SetupToolThatIsMissingTurnsCardServicesOff)
{
    Rig rig;
    const std::string path = Settings("CardServicesType=2\r\n");
    rig.library->ReadIniFile(path.c_str());
    EXPECT_FALSE(rig.library->RunSetup());
    ASSERT_EQ(rig.notices.size(), 1u);
    EXPECT_EQ(rig.notices[0].second, "Setup program not found");
    EXPECT_EQ(rig.notices[0].first,
              "KardeoSetup (KardeoSetup.exe) must be run to configure KARDEO.DLL for PCCard support\r"
              "KARDEO.DLL will configure for no PCCard support");
    EXPECT_EQ(platform::ProfileFile(path).ReadInteger("Options", "CardServicesType", 0), 1);
    EXPECT_EQ(rig.library->Style(), KardeoStyleNone);
}

TEST(KardeoSettings, SetupToolIsStartedFromTheProgramFolder)
{
    Rig rig;
    const std::string tool =
        support::MakeFile("program/KardeoSetup.exe", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran\"\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0700), 0);
    EXPECT_TRUE(rig.library->RunSetup());
    EXPECT_TRUE(rig.notices.empty());
    const std::string ran = support::WorkPath("program/ran");
    ASSERT_TRUE(
        support::Eventually([&] { return platform::FileExists(ran) && !platform::ReadWholeFile(ran).empty(); }));
    EXPECT_EQ(platform::ReadWholeFile(ran), "auto\n");
}

} // namespace
