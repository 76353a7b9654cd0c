#include "cards/fake_qpc_page.h"
#include "cards/memory_cards.h"
#include "modules/card/qpc_control.h"
#include "modules/fake_host.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace modules {
namespace {

using support::FakeQpcPage;
using support::MemoryCardServices;

/// The data of a section as a module writes it: FC65 207D 8003, "101,12.5,-3" once converted.
const std::string SectionBytes("\xFC\x65\x20\x7D\x80\x03", 6);

struct QpcFixture {
    QpcFixture() : folder(support::WorkPath("run" + std::to_string(++count) + "/"))
    {
        platform::ForceFolders(folder);
        state = CheckCardServices(cards, nullptr);
        control = std::make_unique<QpcControl>(host, page, cards, state);
        control->Layout().KeepMessagesFlowing = {};
        control->DataFile().SetNumbered(true);
        control->DataFile().NumberedName().SetFileName(folder + "DATA.DAT");
    }

    /// A formatted card of 64 KB with `data` from location 2 and SRP just after it.
    static std::string CardWithData(const std::string& data)
    {
        std::string image = support::FormattedCard(65536);
        image.replace(258, data.size(), data);
        CardHeader header;
        std::copy(image.begin(), image.begin() + 256, header.bytes.begin());
        header.SetSrp(2 + static_cast<int>(data.size() / 2));
        std::copy(header.bytes.begin(), header.bytes.end(), image.begin());
        return image;
    }

    void Insert(int socket, std::string image)
    {
        cards.Insert(socket, std::move(image));
        control->CardEvent(GenericPcControl::EventCardInsertion, socket);
    }

    std::string Read(const std::string& name) const
    {
        return platform::FileExists(folder + name) ? platform::ReadWholeFile(folder + name) : std::string();
    }

    CardHeader Header(int socket = 0)
    {
        CardHeader header;
        const std::string bytes = cards.Bytes(socket);
        std::copy(bytes.begin(), bytes.begin() + 256, header.bytes.begin());
        return header;
    }

    static inline int count = 0;
    std::string folder;
    MemoryCardServices cards;
    CardServicesState state;
    FakeHost host;
    FakeQpcPage page;
    std::unique_ptr<QpcControl> control;
};

TEST(QpcControl, RegistersAsAClientAndShowsTheServices)
{
    QpcFixture fixture;
    EXPECT_TRUE(fixture.control->Registered());
    EXPECT_EQ(fixture.cards.lastClient.name, "V-QC1");
    EXPECT_EQ(fixture.cards.lastClient.eventMask, 0x7FF);
    EXPECT_EQ(fixture.cards.lastClient.revDate, ((1996 - 1980) << 9) + (12 << 5) + 25);
    EXPECT_EQ(fixture.cards.lastClient.window, 12);
    EXPECT_EQ(fixture.control->HelpName(), "PCCardMainScreen");
    fixture.control->WakeUp();
    EXPECT_EQ(fixture.page.version, "Version: 02.10 Release: 03.00");
    EXPECT_EQ(fixture.page.vendor, "Image cards");
    EXPECT_EQ(fixture.page.style, "Virtual device driver");
    fixture.control.reset();
    EXPECT_EQ(fixture.cards.deregistrations, 1);

    MemoryCardServices absent;
    absent.signature = "NO";
    const CardServicesState state = CheckCardServices(absent, nullptr);
    FakeHost host;
    FakeQpcPage page;
    QpcControl control(host, page, absent, state);
    EXPECT_FALSE(control.Registered());
    EXPECT_EQ(absent.registrations, 0);
    EXPECT_EQ(page.version, "Card Services not found");
    control.Connect();
    EXPECT_FALSE(control.Connected());
}

TEST(QpcControl, WakeUpKeepsTheConfiguredNumberOfSockets)
{
    const std::pair<std::optional<int>, int> cases[] = {{2, 2}, {4, 4}, {9, 4}, {-1, 0}, {std::nullopt, 4}};
    for (const auto& [setting, items] : cases) {
        QpcFixture fixture;
        fixture.page.socketSetting = setting;
        fixture.control->WakeUp();
        EXPECT_EQ(fixture.page.socketItems, items) << setting.value_or(99);
    }
}

TEST(QpcControl, ConnectNeedsACardInTheSelectedSocket)
{
    QpcFixture fixture;
    fixture.page.socket = -1;
    try {
        fixture.control->Connect();
        ADD_FAILURE() << "connected";
    } catch (const EModuleError& error) {
        EXPECT_STREQ(error.what(), "No socket selected");
    }
    fixture.page.socket = 1;
    try {
        fixture.control->Connect();
        ADD_FAILURE() << "connected";
    } catch (const EModuleError& error) {
        EXPECT_STREQ(error.what(), "No Card in Socket 1");
    }
    fixture.cards.Insert(1, support::FormattedCard(65536));
    fixture.control->Connect();
    EXPECT_TRUE(fixture.control->Connected());
    EXPECT_TRUE(fixture.control->FormatValid());
    fixture.control->Disconnect();
    EXPECT_FALSE(fixture.control->Connected());
    EXPECT_TRUE(fixture.page.status.srp.empty());
}

TEST(QpcControl, ZeroCardShowsInvalidUntilFormatted)
{
    QpcFixture fixture;
    fixture.Insert(0, support::BlankCard(65536));
    EXPECT_FALSE(fixture.control->FormatValid());
    EXPECT_EQ(fixture.page.status.format, "Invalid");
    EXPECT_TRUE(fixture.page.status.formatRed);
    EXPECT_EQ(fixture.cards.Bytes(0), support::BlankCard(65536)); // nothing written to it

    fixture.control->Connect();
    fixture.control->C1249K();
    const std::string image = fixture.cards.Bytes(0);
    EXPECT_EQ(image.substr(0, 12), std::string("TVL\x03\x05\x00\x80\x7F\x00\x02\x00\x00", 12));
    EXPECT_EQ(image.substr(256, 2), "\x7C\x01");
    EXPECT_EQ(fixture.page.status.format, "1");
    EXPECT_EQ(fixture.page.status.space, "32639");
    EXPECT_EQ(fixture.page.status.pages, "4");
}

TEST(QpcControl, InsertionMarksTheCardAndGetNewCollectsTheSection)
{
    QpcFixture fixture;
    fixture.Insert(0, QpcFixture::CardWithData(SectionBytes));
    EXPECT_EQ(fixture.Header().Srp(), 6);
    fixture.control->Connect();
    fixture.control->GetNew();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), "101,12.5,-3\r\n");
    EXPECT_EQ(fixture.Header().Dp(), 6);
    EXPECT_EQ(fixture.control->DP(), 6);

    fixture.control->GetNew();
    EXPECT_EQ(fixture.host.statusMessages.back(), "No new data to collect");
    EXPECT_EQ(fixture.Read("DATA001.DAT"), "");
}

TEST(QpcControl, WriteProtectedCardIsCollectedAndLeftAsItWas)
{
    QpcFixture fixture;
    const std::string image = QpcFixture::CardWithData(SectionBytes);
    fixture.cards.Insert(0, image);
    fixture.cards.Socket(0).writeProtected = true;
    fixture.control->CardEvent(GenericPcControl::EventCardInsertion, 0);
    EXPECT_TRUE(fixture.control->FormatValid());
    EXPECT_EQ(fixture.page.status.writeProtect, "Enabled");
    EXPECT_TRUE(fixture.page.status.writeProtectRed);
    fixture.control->Connect();
    fixture.control->GetNew();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), "101,12.5,-3\r\n");
    EXPECT_EQ(fixture.cards.Bytes(0), image);
    // Other writes fail as the library says.
    EXPECT_THROW(fixture.control->PutFm(), ECSException);
}

TEST(QpcControl, GetAllOnAFullCardGivesEveryWordOnce)
{
    QpcFixture fixture;
    std::string image = support::FormattedCard(32768);
    CardHeader header;
    std::copy(image.begin(), image.begin() + 256, header.bytes.begin());
    const int memSize = header.MemSize();
    std::string words;
    for (int location = 2; location <= memSize; ++location) {
        words += static_cast<char>(0x10 + location % 7);
        words += static_cast<char>(location % 13);
    }
    image.replace(258, words.size(), words);
    header.SetSrp(memSize + 1);
    header.SetDp(memSize - 5);
    std::copy(header.bytes.begin(), header.bytes.end(), image.begin());
    fixture.page.fileFormat = 2;
    fixture.Insert(0, image);
    EXPECT_EQ(fixture.page.status.space, "Card Full");
    EXPECT_TRUE(fixture.page.status.spaceRed);
    fixture.control->Connect();
    fixture.control->GetAll();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), words);
    EXPECT_EQ(fixture.Read("DATA001.DAT"), "");
    EXPECT_EQ(fixture.Header().Dp(), memSize + 1);

    fixture.control->GetNew();
    EXPECT_EQ(fixture.host.statusMessages.back(), "No new data to collect");
}

TEST(QpcControl, ProgramsGoToTheirSlotAndComeBack)
{
    QpcFixture fixture;
    fixture.Insert(0, support::FormattedCard(65536));
    fixture.control->Connect();
    const std::string source = support::MakeFile("prog.dld", "}ABC");
    DldFileName name;
    name.SetFileName(source);
    fixture.control->TransmitProgram(name, 3);
    EXPECT_EQ(fixture.cards.Bytes(0).substr(258, 12),
              std::string("\x7D\x41\x80\x08\x00\x00\x42\x43\x05\x05\xFF\xFF", 12));
    fixture.control->GetFullStatus();
    EXPECT_EQ(fixture.control->ProgLoc(3), 2);
    EXPECT_EQ(fixture.page.status.programs, "1");
    EXPECT_EQ(fixture.page.status.programSlots[2], "2");

    DldFileName target;
    target.SetFileName(fixture.folder + "back.dld");
    fixture.control->ReadProgram(target, 3);
    EXPECT_EQ(platform::ReadWholeFile(fixture.folder + "back.dld"), std::string("ABC\x05\x05", 5));

    fixture.control->ClearProgram(3);
    EXPECT_FALSE(fixture.control->ProgExist(3));
}

TEST(QpcControl, DirectoryListsMarksProgramsDataAndTheStoragePointer)
{
    QpcFixture fixture;
    // No mark before the first data: its entries stand at the top level.
    std::string image = QpcFixture::CardWithData(SectionBytes);
    image[256] = 0;
    image[257] = 0;
    fixture.Insert(0, image);
    fixture.control->Connect();
    const std::string source = support::MakeFile("p.dld", "}XY");
    DldFileName name;
    name.SetFileName(source);
    fixture.control->TransmitProgram(name, 2);
    fixture.control->GetFullStatus();
    fixture.control->MakeDir();
    const std::vector<std::string> expected = {"1 Data", "5 File Mark", "+6 Program 2",
                                               "+" + std::to_string(fixture.control->SRP()) + " Storage Ref. Pointer"};
    EXPECT_EQ(fixture.host.directory, expected);
}

TEST(QpcControl, CardEventsOfOtherSocketsOnlyCheckThatCard)
{
    QpcFixture fixture;
    fixture.Insert(0, QpcFixture::CardWithData(SectionBytes));
    fixture.control->Connect();
    fixture.control->CardEvent(GenericPcControl::EventCardRemoval, 1);
    EXPECT_TRUE(fixture.control->Connected());

    fixture.Insert(1, QpcFixture::CardWithData(SectionBytes));
    EXPECT_EQ(fixture.Header(1).Srp(), 6); // its check wrote a mark
    EXPECT_TRUE(fixture.control->Connected());

    fixture.control->CardEvent(GenericPcControl::EventCardRemoval, 0);
    EXPECT_FALSE(fixture.control->Connected());
    EXPECT_FALSE(fixture.control->CardInserted());

    // The poll sees the card still there as a new insertion.
    fixture.control->PollCard();
    EXPECT_TRUE(fixture.control->CardInserted());
    fixture.cards.Socket(0).present = false;
    fixture.control->PollCard();
    EXPECT_FALSE(fixture.control->CardInserted());
}

TEST(QpcControl, StatusShowsBatteryAndTheDisplayPointerOfANewCard)
{
    QpcFixture fixture;
    fixture.cards.Insert(0, support::FormattedCard(65536));
    fixture.cards.Socket(0).battery = 1;
    fixture.control->CardEvent(GenericPcControl::EventCardInsertion, 0);
    EXPECT_EQ(fixture.page.status.battery, "Low");
    EXPECT_TRUE(fixture.page.status.batteryRed);
    EXPECT_EQ(fixture.page.status.writeProtect, "Not Enabled");
    fixture.control->G(2);
    EXPECT_EQ(fixture.control->DLP(), 2);
    fixture.control->G(30000);
    EXPECT_EQ(fixture.control->DLP(), 30000);

    // Another card comes in, whose data ends before that position: reading starts again at 1.
    fixture.Insert(0, support::FormattedCard(65536));
    EXPECT_EQ(fixture.control->DLP(), 1);
}

TEST(QpcControl, AbortedDataStoreKeepsTheStoragePointer)
{
    QpcFixture fixture;
    fixture.Insert(0, support::FormattedCard(65536));
    fixture.control->Connect();
    const int srp = fixture.Header().Srp();
    const std::string source = support::MakeFile("d.dat", std::string(3000, 'd'));
    fixture.control->Layout().KeepMessagesFlowing = [&] { fixture.control->SetAbort(true); };
    EXPECT_THROW(fixture.control->Send1(source), platform::EAbort);
    fixture.control->SetAbort(false);
    EXPECT_EQ(fixture.Header().Srp(), srp);
    EXPECT_EQ(fixture.control->State(), StreamState::Free);

    fixture.control->Layout().KeepMessagesFlowing = {};
    fixture.control->Send1(source);
    EXPECT_EQ(fixture.Header().Srp(), srp + 1500 + 1);
}

TEST(QpcControl, ConnectShowsACardServicesFailureAndAbortsSilently)
{
    QpcFixture fixture;
    fixture.cards.Insert(0, std::string(100, '\0')); // too small for a header
    EXPECT_THROW(fixture.control->Connect(), platform::EAbort);
    ASSERT_EQ(fixture.host.shownErrors.size(), 1u);
    EXPECT_EQ(fixture.host.shownErrors[0], "Card Services Error: Invalid card offset");
}

TEST(QpcControl, GetOneTakesTheSectionAtTheDisplayPointer)
{
    QpcFixture fixture;
    fixture.Insert(0, QpcFixture::CardWithData(SectionBytes + std::string("\x7C\x01\xFC\x66\x00\x01", 6)));
    fixture.control->Connect();
    fixture.control->G(1);
    fixture.control->GetOne();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), "101,12.5,-3\r\n");
    EXPECT_EQ(fixture.Read("DATA001.DAT"), "");
    fixture.control->G(fixture.control->DLP() + 1);
    fixture.control->GetOne();
    EXPECT_EQ(fixture.Read("DATA001.DAT"), "102,1\r\n");
    fixture.control->GetOne();
    EXPECT_EQ(fixture.host.statusMessages.back(), "No more data to retrieve");
}

TEST(QpcControl, DumpPointerBeyondTheDataCountsAsOne)
{
    QpcFixture fixture;
    std::string image = QpcFixture::CardWithData(SectionBytes);
    image[15] = 0x00;
    image[16] = 0x10; // DP 4096, SRP 5
    fixture.Insert(0, image);
    fixture.control->Connect();
    EXPECT_EQ(fixture.control->DP(), 1);
    const int writes = fixture.cards.Writes();
    fixture.control->GetNew();
    EXPECT_EQ(fixture.Read("DATA000.DAT"), "101,12.5,-3\r\n");
    EXPECT_EQ(fixture.Header().Dp(), 6);
    EXPECT_LT(fixture.cards.Writes() - writes, 30);
}

/// A read that fails at any point of a collection: an error, the dump pointer before every word that is not on the
/// disk, and the next Get New brings them all.
TEST(QpcControl, FailedReadLosesNoWord)
{
    std::string words;
    for (int index = 0; index < 1500; ++index)
        words += std::string(index == 700 ? "\x7C\x01" : "\x12\x34", 2);
    for (int failAt = 1;; ++failAt) {
        QpcFixture fixture;
        fixture.page.fileFormat = 2;
        fixture.Insert(0, QpcFixture::CardWithData(words));
        fixture.control->Connect();
        fixture.cards.FailReadAt(failAt);
        bool failed = false;
        try {
            fixture.control->GetNew();
        } catch (const ECSException&) {
            failed = true;
        }
        fixture.cards.RestoreReads();
        const int dp = fixture.Header().Dp();
        std::string collected;
        for (int number = 0; number < 3; ++number)
            collected += fixture.Read("DATA00" + std::to_string(number) + ".DAT");
        // The words before DP are on the disk: the first section once DP lies past its mark, and the second
        // once DP has reached SRP.
        const std::string first = words.substr(0, 1400);
        const std::string second = words.substr(1402);
        EXPECT_TRUE(dp <= 702 || collected.find(first) != std::string::npos) << failAt;
        EXPECT_TRUE(dp <= 1502 || collected.find(second) != std::string::npos) << failAt;
        if (!failed) {
            EXPECT_EQ(collected, first + second) << failAt;
            break;
        }
        fixture.control->Connect();
        fixture.control->GetNew();
        std::string all;
        for (int number = 0; number < 5; ++number)
            all += fixture.Read("DATA00" + std::to_string(number) + ".DAT");
        // Duplicates may come, but every word is there in its order at the end.
        EXPECT_TRUE(all.ends_with(second)) << failAt;
        EXPECT_NE(all.find(first), std::string::npos) << failAt;
        ASSERT_LT(failAt, 200);
    }
}

TEST(QpcControl, EraseAndTestShowsItsGaugeAndFormats)
{
    QpcFixture fixture;
    fixture.Insert(0, support::BlankCard(65536));
    fixture.control->Connect();
    fixture.control->C1248K();
    EXPECT_EQ(fixture.host.gauge.text, "Testing Card 0");
    EXPECT_FALSE(fixture.host.gauge.visible);
    EXPECT_TRUE(fixture.control->FormatValid());
    EXPECT_EQ(fixture.page.status.pages, "4");
    EXPECT_EQ(fixture.page.status.space, "32639");
}

TEST(QpcControl, VendorLabelScrollsLeftAndStartsAgain)
{
    QpcFixture fixture;
    fixture.page.vendorLeft = 5;
    fixture.control->ScrollVendorLabel();
    EXPECT_EQ(fixture.page.vendorLeft, 4);
    fixture.page.vendorLeft = -200; // 200 / 2 - 300
    fixture.control->ScrollVendorLabel();
    EXPECT_EQ(fixture.page.vendorLeft, -201);
    fixture.control->ScrollVendorLabel();
    EXPECT_EQ(fixture.page.vendorLeft, 0);
}

TEST(QpcControl, NestedStatusUpdateFailsAndLeavesTheFirstAlone)
{
    QpcFixture fixture;
    fixture.Insert(0, support::FormattedCard(65536));
    std::string nested;
    fixture.page.onShowStatus = [&] {
        fixture.page.onShowStatus = {};
        try {
            fixture.control->StatusLineUpdate();
        } catch (const platform::Exception& error) {
            nested = error.what();
        }
        EXPECT_FALSE(fixture.page.notebookEnabled);
    };
    fixture.control->StatusLineUpdate();
    EXPECT_EQ(nested, "Nested Status Call");
    EXPECT_TRUE(fixture.page.notebookEnabled);
    EXPECT_EQ(fixture.page.status.srp, "2");
}

TEST(QpcControl, RemovalDuringAStoreAbortsItAndDisconnects)
{
    QpcFixture fixture;
    fixture.Insert(0, support::FormattedCard(65536));
    fixture.control->Connect();
    const std::string source = support::MakeFile("d.dat", std::string(3000, 'd'));
    fixture.control->Layout().KeepMessagesFlowing = [&] {
        fixture.control->Layout().KeepMessagesFlowing = {};
        fixture.control->CardEvent(GenericPcControl::EventCardRemoval, 0);
    };
    fixture.control->Busy();
    EXPECT_THROW(fixture.control->Send1(source), platform::EAbort);
    fixture.control->NotBusy();
    EXPECT_FALSE(fixture.control->Connected());
    EXPECT_EQ(fixture.host.messages.back(), "Operation Aborted");
    EXPECT_EQ(fixture.Header().Srp(), 2);
    EXPECT_FALSE(fixture.control->CheckAbort());
}

} // namespace
} // namespace modules
