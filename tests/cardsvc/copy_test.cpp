// Card status and the copying of blocks, by memory technology drivers and through memory windows.
#include "cardsvc/library.h"
#include "cardsvc/test_cards.h"
#include "platform/date_time.h"
#include "platform/profile.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using cardsvc::Library;

std::string Pattern(std::size_t size, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

struct Rig {
    std::shared_ptr<support::MemoryCards> cards = std::make_shared<support::MemoryCards>();
    support::DriverFaults faults;
    std::unique_ptr<Library> library = std::make_unique<Library>(support::TestLibraryOptions(cards, faults));
    std::uint16_t client = 0;
    std::string settings = support::WorkPath("Kardeo.ini");

    explicit Rig(int method, std::size_t cardSize = 16384)
    {
        UseMethod(method);
        cards->Insert(0, Pattern(cardSize));
        EXPECT_TRUE(
            library->RegisterClient(&client, 9, 0x7FF, 0x210, "V-QC1", "Tarvex", 0x220, 0, nullptr, 0, 0, nullptr));
        faults.functions.clear();
    }

    void UseMethod(int method, bool keepLog = false)
    {
        support::MakeFile("Kardeo.ini", "[Options]\r\nUseMTD=" + std::to_string(method) +
                                            "\r\nKeepLog=" + (keepLog ? "1" : "0") + "\r\n");
        library->ReadIniFile(settings.c_str());
    }

    int Calls(int function) const { return static_cast<int>(std::ranges::count(faults.functions, function)); }
};

class BothMethods : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Method, BothMethods, testing::Values(1, 2));

TEST_P(BothMethods, CopiesTheBytesAskedForAndNoOthers)
{
    Rig rig(GetParam());
    const std::string before = rig.cards->Bytes(0);
    const struct {
        std::int32_t offset;
        std::int32_t size;
    } blocks[] = {{0, 256}, {4094, 2}, {4096, 4096}, {12000, 1}, {16383, 1}, {100, 0}};
    std::string expected = before;
    for (const auto& [offset, size] : blocks) {
        const std::string bytes = Pattern(static_cast<std::size_t>(size), static_cast<unsigned>(offset) + 7);
        std::int32_t code = -1;
        ASSERT_TRUE(rig.library->CopyToCard(rig.client, 0, bytes.data(), offset, size, true, &code)) << offset;
        EXPECT_EQ(code, 0);
        expected.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
        std::string back(static_cast<std::size_t>(size), '\0');
        ASSERT_TRUE(rig.library->CopyFromCard(rig.client, 0, back.data(), offset, size, &code)) << offset;
        EXPECT_EQ(back, bytes) << offset;
    }
    EXPECT_EQ(rig.cards->Bytes(0), expected);
}

TEST_P(BothMethods, RefusesNegativeOffsetsAndSizes)
{
    Rig rig(GetParam());
    char buffer[16] = {};
    for (const auto& [offset, size] : {std::pair{-1, 4}, std::pair{0, -4}, std::pair{-4096, 4096}}) {
        std::int32_t code = 0;
        rig.faults.functions.clear();
        EXPECT_FALSE(rig.library->CopyFromCard(rig.client, 0, buffer, offset, size, &code));
        EXPECT_EQ(code, KardeoBadOffset);
        EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, buffer, offset, size, false, &code));
        EXPECT_EQ(code, KardeoBadOffset);
        EXPECT_TRUE(rig.faults.functions.empty());
    }
}

TEST_P(BothMethods, VerificationFindsABadCell)
{
    Rig rig(GetParam());
    rig.cards->AddBadCell(0, 5000, 0xAA);
    const std::string bytes(1000, '\x55');
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, bytes.data(), 4500, 1000, true, &code));
    EXPECT_EQ(code, KardeoBadWrite);
    EXPECT_TRUE(rig.library->CopyToCard(rig.client, 0, bytes.data(), 4500, 1000, false, &code));
}

TEST_P(BothMethods, SwappedOrMissingCardGetsNothing)
{
    Rig rig(GetParam());
    rig.cards->Remove(0);
    char buffer[4] = {};
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->CopyFromCard(rig.client, 0, buffer, 0, 4, &code));
    EXPECT_EQ(code, KardeoNoCard);
}

TEST(KardeoCopies, BothMethodsCollectTheSameBytes)
{
    Rig rig(1, 131072);
    rig.cards->AddBadCell(0, 70000, 0x00);
    const auto collect = [&](int method) {
        rig.UseMethod(method);
        std::string card;
        // Blocks of 2,048 bytes never cross a page.
        for (std::int32_t offset = 0; offset < 131072; offset += 2048) {
            std::string block(2048, '\0');
            EXPECT_TRUE(rig.library->CopyFromCard(rig.client, 0, block.data(), offset, 2048, nullptr));
            card += block;
        }
        return card;
    };
    const std::string byDrivers = collect(1);
    EXPECT_EQ(byDrivers, rig.cards->Bytes(0));
    EXPECT_EQ(collect(2), byDrivers);
}

TEST(KardeoCopies, WindowCopyMustStayInOnePage)
{
    Rig rig(2);
    const std::string before = rig.cards->Bytes(0);
    const std::string bytes(200, '\x77');
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, bytes.data(), 4000, 200, false, &code));
    EXPECT_EQ(code, KardeoBadOffset);
    EXPECT_EQ(rig.faults.maps, 0);
    EXPECT_EQ(rig.cards->Bytes(0), before);
    EXPECT_FALSE(rig.library->CopyFromCard(rig.client, 0, nullptr, 4095, 0x7FFFFFFF, &code));
    EXPECT_EQ(code, KardeoBadOffset);
    // The window went back.
    EXPECT_EQ(rig.Calls(0x21), rig.Calls(0x1D));
}

TEST(KardeoCopies, WriteProtectedCard)
{
    Rig rig(2);
    rig.cards->SetWriteProtected(0, true);
    const std::string before = rig.cards->Bytes(0);
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, "ab", 0, 2, false, &code));
    EXPECT_EQ(code, KardeoWriteProtected);
    EXPECT_EQ(rig.Calls(0x21), 0) << "no window requested";
    rig.UseMethod(1);
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, "ab", 0, 2, false, &code));
    EXPECT_EQ(code, KardeoWriteProtected);
    EXPECT_EQ(rig.cards->Bytes(0), before);
    EXPECT_TRUE(rig.library->IsWriteProtect(0));
    char back[2] = {};
    EXPECT_TRUE(rig.library->CopyFromCard(rig.client, 0, back, 0, 2, &code));
}

TEST(KardeoCopies, AutomaticModeRemembersTheMethodThatWorked)
{
    Rig rig(0);
    EXPECT_STREQ(rig.library->MTD(), "Auto (Memory Technology Drivers)");
    rig.faults.failingFunctions = {0x18}; // no memory handles: the drivers' method fails
    char buffer[8] = {};
    std::int32_t code = -1;
    EXPECT_TRUE(rig.library->CopyFromCard(rig.client, 0, buffer, 0, 8, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(rig.Calls(0x18), 2); // method 1, and 1 again in the automatic order
    EXPECT_EQ(rig.Calls(0x21), 1);
    EXPECT_EQ(rig.library->AutoMethod(), 2);
    EXPECT_STREQ(rig.library->MTD(), "Auto (Memory Windows)");
    rig.faults.functions.clear();
    EXPECT_TRUE(rig.library->CopyToCard(rig.client, 0, buffer, 0, 8, false, &code));
    EXPECT_EQ(rig.Calls(0x18), 0);
}

TEST(KardeoCopies, NoMethodAnswers25)
{
    Rig rig(3);
    rig.UseMethod(3, true);
    char buffer[4] = {};
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->CopyFromCard(rig.client, 0, buffer, 0, 4, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, buffer, 0, 4, true, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    const platform::ProfileText log = platform::ProfileText::Load(rig.settings);
    const auto* section = log.Find("Log");
    ASSERT_NE(section, nullptr);
    const std::vector<std::string>& lines = section->lines;
    ASSERT_GE(lines.size(), 4u);
    const auto value = [&](std::size_t fromEnd) {
        return lines[lines.size() - fromEnd].substr(lines[lines.size() - fromEnd].find('=') + 1);
    };
    EXPECT_EQ(value(4), "CSX-CopyToCard, non-auto");
    EXPECT_EQ(value(3), "CSX-CopyToCard try method=3");
    EXPECT_EQ(value(2), "CSX-CopyToCard result of attempt=25");
    EXPECT_EQ(value(1), "CSX-CopyToCard Result=25");
}

TEST(KardeoCopies, HandVerificationComparesEveryByte)
{
    Rig rig(1, 262144);
    rig.faults.refuseVerify = true;
    const std::string bytes(100000, '\x33');
    std::int32_t code = -1;
    EXPECT_TRUE(rig.library->CopyToCard(rig.client, 0, bytes.data(), 0, 100000, true, &code));
    EXPECT_EQ(code, 0);
    // A bad cell beyond the first 65,536 bytes.
    rig.cards->AddBadCell(0, 65536 + 10, 0);
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, bytes.data(), 0, 100000, true, &code));
    EXPECT_EQ(code, KardeoBadWrite);
    // A read-back that fails is no proof.
    rig.faults.failingFunctions = {0x19};
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, bytes.data(), 0, 100, true, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    EXPECT_EQ(rig.Calls(0x18), rig.Calls(0x00)) << "every memory handle closed";
}

TEST(KardeoCopies, FailedMapOrWriteBackFailsTheWindowCopy)
{
    Rig rig(2);
    std::int32_t code = 0;
    char buffer[4] = {};
    rig.faults.failMaps = true;
    EXPECT_FALSE(rig.library->CopyFromCard(rig.client, 0, buffer, 0, 4, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, buffer, 0, 4, false, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    rig.faults.failMaps = false;
    rig.faults.failUnmaps = true;
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, buffer, 0, 4, false, &code));
    EXPECT_EQ(code, KardeoGeneralFailure);
    EXPECT_EQ(rig.Calls(0x21), rig.Calls(0x1D)) << "every window released";
}

TEST(KardeoCopies, AWindowPutsItsLaterBytesDownFirst)
{
    // A card's pointers stand at its start, before what they point at: cut after the first write-back of a window
    // copy that changes both, the data is there and the header as it was.
    Rig rig(2);
    const std::string before = rig.cards->Bytes(0);
    std::string bytes = before.substr(0, 300);
    for (std::size_t at : {0u, 1u, 9u, 10u, 11u, 256u, 257u, 299u})
        bytes[at] = static_cast<char>(~bytes[at]);
    rig.cards->CutPowerAtWrite(3);
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->CopyToCard(rig.client, 0, bytes.data(), 0, 300, false, &code));
    rig.cards->RestorePower();
    const std::string after = rig.cards->Bytes(0);
    EXPECT_EQ(after.substr(0, 12), before.substr(0, 12)) << "the header went down before the data";
    EXPECT_EQ(after.substr(256, 44), bytes.substr(256, 44));
}

TEST(KardeoCopies, FailedReadLeavesZeros)
{
    Rig rig(1);
    std::string buffer(64, '\x5A');
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->CopyFromCard(rig.client, 0, buffer.data(), 16384 - 32, 64, &code));
    EXPECT_EQ(code, KardeoBadOffset);
    EXPECT_EQ(buffer, std::string(64, '\0'));
}

TEST(KardeoStatus, CardStateBits)
{
    Rig rig(1);
    const struct {
        std::uint16_t bits;
        std::uint8_t level;
    } batteries[] = {{0, 0}, {0x20, 1}, {0x10, 2}, {0x30, 3}};
    for (const auto& [bits, level] : batteries) {
        rig.cards->SetBatteryBits(0, bits);
        EXPECT_EQ(rig.library->CheckBattery(0), level) << bits;
    }
    EXPECT_TRUE(rig.library->CardPresent(0));
    EXPECT_FALSE(rig.library->IsWriteProtect(0));
    EXPECT_FALSE(rig.library->CardPresent(1));
    // A socket that Card Services don't have.
    EXPECT_FALSE(rig.library->CardPresent(9));
    EXPECT_EQ(rig.library->CheckBattery(9), 3);
    EXPECT_FALSE(rig.library->IsWriteProtect(9));
    EXPECT_EQ(rig.library->SocketCount(), 4);
    rig.library->CheckInstallation(KardeoStyleNone);
    EXPECT_EQ(rig.library->SocketCount(), 0);
    EXPECT_EQ(rig.library->CheckBattery(0), 3);
}

TEST(KardeoStatus, FindsTheWindowResource)
{
    Rig rig(1);
    std::int32_t base = 0;
    std::int32_t code = -1;
    EXPECT_TRUE(rig.library->FindResource(rig.client, 0, 0, &base, 8192, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(base, 0x000D0000);
    EXPECT_FALSE(rig.library->FindResource(rig.client, 0, 0, &base, 0x100000, &code));
    EXPECT_EQ(code, 0x1F);
}

TEST(KardeoStatus, BatteryLevelsDatesAndVersions)
{
    EXPECT_EQ(cardsvc::CardStatusToBatteryLevel(0x0080), 0);
    EXPECT_EQ(cardsvc::CardStatusToBatteryLevel(0x00A0), 1);
    EXPECT_EQ(cardsvc::CardStatusToBatteryLevel(0x0090), 2);
    EXPECT_EQ(cardsvc::CardStatusToBatteryLevel(0x00B0), 3);
    EXPECT_EQ(cardsvc::EncodeCSDate(1996, 12, 25), 0x2199);
    EXPECT_EQ(cardsvc::CSDateToDate(0x2199), platform::EncodeDate(1996, 12, 25));
    EXPECT_EQ(cardsvc::CSDateToDate(0x0000), platform::EncodeDate(1980, 1, 1));
    EXPECT_DOUBLE_EQ(cardsvc::CSDateToDate(cardsvc::EncodeCSDate(2000, 2, 31)), 2000.0231);
    EXPECT_EQ(cardsvc::Bcd2Version(0x0210), "02.10");
    EXPECT_EQ(cardsvc::Bcd2Version(0xAF09), ":?.09");
}

} // namespace
