#include "cards/memory_cards.h"
#include "modules/card/card_layout.h"
#include "modules/fake_host.h"
#include "modules/module_errors.h"
#include "modules/module_host.h"

#include <gtest/gtest.h>

#include <random>

namespace modules {
namespace {

using support::MemoryCardServices;
using support::StringStreamFile;

constexpr std::uint16_t Client = 7;

std::string Hex(const std::string& bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += Digits[static_cast<std::uint8_t>(byte) >> 4];
        text += Digits[static_cast<std::uint8_t>(byte) & 15];
    }
    return text;
}

struct LayoutFixture {
    explicit LayoutFixture(std::string image = support::FormattedCard(65536))
    {
        cards.Insert(0, std::move(image));
        layout.KeepMessagesFlowing = [this] {
            if (onPump)
                onPump();
        };
    }
    CardHeader Header() { return layout.ReadCardHeader(Client, 0); }
    std::string At(std::int64_t offset, std::size_t count) { return cards.Bytes(0).substr(offset, count); }
    /// Bytes written as data at SRP, the way a module would, then a new SRP.
    void StoreWords(const std::string& bytes)
    {
        CardHeader header = Header();
        const int srp = header.SettleSrp();
        layout.Write(Client, 0, bytes.data(), LocationToOffset(srp), static_cast<std::int64_t>(bytes.size()));
        layout.SetStoragePointer(Client, 0, srp + static_cast<int>(bytes.size() / 2));
    }

    MemoryCardServices cards;
    CardLayout layout{cards};
    std::function<void()> onPump;
    FakeGauge gauge;
};

TEST(CardServicesBinding, NamesCodesStylesAndPointers)
{
    const std::pair<int, std::string> codes[] = {
        {0x00, "No error"},         {0x21, "Invalid handle"}, {-1, "Unable to allocate buffer-buffer"},
        {0x22, "Unknown Error 34"}, {-2, "Unknown Error -2"}, {0x05, "ERROR 0x05"},
        {0x0C, "ERROR 0x0C"},       {0x10, "ERROR 0x10"},     {0x13, "ERROR 0x13"},
    };
    for (const auto& [code, text] : codes)
        EXPECT_EQ(CardServicesErrorText(code), text) << code;
    const ECSException error(0x14);
    EXPECT_STREQ(error.what(), "Card Services Error: No card present");
    EXPECT_EQ(error.ErrorCode(), 20);

    EXPECT_EQ(CardServicesStyleText(130), "Auto-detect");
    EXPECT_EQ(CardServicesStyleText(8), "Virtual device driver");
    EXPECT_EQ(CardServicesStyleText(10), "Unknown");

    std::uint8_t bytes[3];
    PutInt24(bytes, 16777216);
    EXPECT_EQ(GetInt24(bytes), 0);
    PutInt24(bytes, -1);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(GetInt24(bytes), 16777215);
    PutInt24(bytes, 0x123456);
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(BcdVersionText(0x0210), "02.10");
}

TEST(CardServicesBinding, StartUpCheckReadsVersionSignatureAndStyle)
{
    static std::vector<std::string> notices;
    notices.clear();
    const auto notify = [](const std::string& text) { notices.push_back(text); };

    MemoryCardServices good;
    CardServicesState state = CheckCardServices(good, notify);
    EXPECT_TRUE(state.present);
    EXPECT_TRUE(state.infoRead);
    EXPECT_EQ(state.styleName, "Virtual device driver");
    EXPECT_EQ(state.Vendor(), "Image cards");
    EXPECT_EQ(state.Level(), 0x0210);

    MemoryCardServices unsigned_;
    unsigned_.signature = "XY";
    state = CheckCardServices(unsigned_, notify);
    EXPECT_FALSE(state.present);
    EXPECT_TRUE(state.infoRead);

    MemoryCardServices old;
    old.versionOk = false;
    state = CheckCardServices(old, notify);
    EXPECT_FALSE(state.present);
    EXPECT_FALSE(state.infoRead);
    EXPECT_EQ(state.styleName, "");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Wrong Version KARDEO.DLL\rPCCard Options will not be available");
}

TEST(CardLayout, LocationsMapOntoBytesAfterTheHeader)
{
    EXPECT_EQ(LocationToOffset(1), 256);
    EXPECT_EQ(OffsetToLocation(256), 1);
    EXPECT_EQ(OffsetToLocation(257), 1);
    EXPECT_EQ(OffsetToLocation(258), 2);
    EXPECT_EQ(LocationToOffset(32640), 65536 - 2);
    EXPECT_EQ(BatteryLevel(0), 2);
    EXPECT_EQ(BatteryLevel(1), 1);
    EXPECT_EQ(BatteryLevel(2), 0);
    EXPECT_EQ(BatteryLevel(3), 3);
}

TEST(CardLayout, FormatWritesAFreshHeaderAndTheFirstFileMark)
{
    LayoutFixture fixture(support::BlankCard(65536));
    fixture.cards.Socket(0).bytes[300] = 'x'; // a quick format leaves old bytes
    fixture.layout.FormatCard(Client, 0);
    EXPECT_EQ(Hex(fixture.At(0, 12)), "54 56 4C 03 05 00 80 7F 00 02 00 00");
    EXPECT_EQ(Hex(fixture.At(256, 2)), "7C 01");
    EXPECT_EQ(fixture.At(300, 1), "x");
    const CardStatus status = fixture.layout.ReadCardStatus(Client, 0);
    EXPECT_EQ(status.free, 32639);
    EXPECT_EQ(status.srp, 2);
    EXPECT_EQ(status.dp, 1);
    EXPECT_EQ(status.pages, 4);
    EXPECT_EQ(status.format, 1);
    EXPECT_EQ(status.battery, 2);
    EXPECT_EQ(fixture.layout.DisplayPointer(), 2);
    EXPECT_EQ(fixture.cards.WritesOutside(), 0);
}

TEST(CardLayout, StatusOfAnUnusableCardIsZeroButVersionAndBattery)
{
    const std::function<void(CardHeader&)> damages[] = {
        [](CardHeader&) {},                      // all zero bytes
        [](CardHeader& h) { h.bytes[0] = 'X'; }, // no marker
        [](CardHeader& h) { h.SetSrp(0); },      // SRP in the header
        [](CardHeader& h) { h.SetSrp(40000); },  // SRP past MemSize + 1
        [](CardHeader& h) { h.Put(6, 40000); },  // MemSize past the card
        [](CardHeader& h) { h.bytes[5] = 255; }, // marked unusable
        [](CardHeader& h) { h.bytes[18] = 2; },  // another format
    };
    int index = 0;
    for (const auto& damage : damages) {
        CardHeader header = index == 0 ? CardHeader{} : CardHeader::Fresh(3);
        damage(header);
        std::string image = support::BlankCard(65536);
        std::copy(header.bytes.begin(), header.bytes.end(), image.begin());
        LayoutFixture fixture(image);
        fixture.cards.Socket(0).battery = 1;
        const CardStatus status = fixture.layout.ReadCardStatus(Client, 0);
        EXPECT_EQ(status.version, 401) << index;
        EXPECT_EQ(status.battery, 1) << index;
        EXPECT_EQ(status.srp + status.free + status.pages + status.format + status.dp, 0) << index;
        EXPECT_FALSE(fixture.layout.CheckCard(Client, 0)) << index;
        // No mark, store or dump pointer lands on it.
        const std::string before = fixture.cards.Bytes(0);
        fixture.layout.InsertFileMark(Client, 0);
        fixture.layout.SetDumpPointer(Client, 0, 5);
        StringStreamFile data("abcd");
        EXPECT_THROW(fixture.layout.StoreData(Client, 0, data, {}), EModuleError) << index;
        EXPECT_EQ(fixture.cards.Bytes(0), before) << index;
        ++index;
    }
}

TEST(CardLayout, DisplayPointerTakesOnlyLocationsUpToMemSizePlusOne)
{
    LayoutFixture fixture;
    const std::pair<int, int> cases[] = {{2, 2}, {0, 2}, {32642, 2}, {32641, 32641}, {5, 5}, {-3, 5}};
    for (const auto& [value, expected] : cases) {
        fixture.layout.SetDisplayPointer(Client, 0, value);
        EXPECT_EQ(fixture.layout.DisplayPointer(), expected) << value;
    }
}

TEST(CardLayout, FileMarkGoesInOnceAtTheStoragePointer)
{
    LayoutFixture fixture;
    fixture.StoreWords("\xFC\x65\x20\x7D");
    fixture.layout.InsertFileMark(Client, 0);
    EXPECT_EQ(fixture.Header().Srp(), 5);
    EXPECT_EQ(Hex(fixture.At(LocationToOffset(4), 2)), "7C 01");
    fixture.layout.InsertFileMark(Client, 0);
    EXPECT_EQ(fixture.Header().Srp(), 5);
    EXPECT_EQ(fixture.Header().Flags() & CardHeader::Checked, CardHeader::Checked);
}

TEST(CardLayout, ProgramRecordsAreStoredAndReadBack)
{
    LayoutFixture fixture;
    StringStreamFile program("}ABC");
    fixture.layout.StoreProgram(Client, 0, 3, {}, program);
    EXPECT_EQ(Hex(fixture.At(258, 12)), "7D 41 80 08 00 00 42 43 05 05 FF FF");
    EXPECT_EQ(fixture.Header().ProgramSlot(3), 2);
    EXPECT_EQ(fixture.Header().Srp(), 8);

    StringStreamFile closed(std::string("XY\x05\x05tail", 8));
    fixture.layout.StoreProgram(Client, 0, 1, {}, closed);
    StringStreamFile back;
    fixture.layout.ReadProgram(Client, 0, back, {}, 1);
    EXPECT_EQ(back.bytes, std::string("XY\x05\x05", 4));
    StringStreamFile third;
    fixture.layout.ReadProgram(Client, 0, third, {}, 3);
    EXPECT_EQ(third.bytes, std::string("ABC\x05\x05", 5)); // without its leading '}'

    StringStreamFile empty;
    EXPECT_THROW(fixture.layout.StoreProgram(Client, 0, 2, {}, empty), EModuleError);
    StringStreamFile mark("}");
    EXPECT_THROW(fixture.layout.StoreProgram(Client, 0, 2, {}, mark), EModuleError);
    EXPECT_THROW(fixture.layout.StoreProgram(Client, 0, 9, {}, program), EProgramException);
    StringStreamFile none;
    EXPECT_THROW(fixture.layout.ReadProgram(Client, 0, none, {}, 2), EModuleError);
    EXPECT_TRUE(none.bytes.empty());
}

TEST(CardLayout, ProgramThatDoesNotFitLeavesTheCardAsItWas)
{
    LayoutFixture fixture(support::FormattedCard(32768));
    const int memSize = fixture.Header().MemSize();
    fixture.layout.SetStoragePointer(Client, 0, memSize - 4); // room for 10 bytes
    const std::string before = fixture.cards.Bytes(0);
    StringStreamFile program("ABCDEFG"); // a record of 14 bytes, with its closing bytes
    try {
        fixture.layout.StoreProgram(Client, 0, 1, {}, program);
        ADD_FAILURE() << "stored";
    } catch (const EModuleError& error) {
        EXPECT_STREQ(error.what(), "No room on card");
    }
    EXPECT_EQ(fixture.cards.Bytes(0), before);
    StringStreamFile fits("AB");
    fixture.layout.StoreProgram(Client, 0, 1, {}, fits);
    EXPECT_EQ(fixture.Header().Srp(), memSize + 1);
}

TEST(CardLayout, ReadingAProgramStopsAtTheEndOfItsRecord)
{
    LayoutFixture fixture;
    // A record without its closing 05 05, whose end lies at location 6.
    fixture.StoreWords(std::string("\x7D"
                                   "A\x80\x06\x00\x00"
                                   "BCDE",
                                   10));
    CardHeader header = fixture.Header();
    header.SetProgramSlotLocation(1, 2);
    fixture.layout.WriteCardHeader(Client, 0, header);
    StringStreamFile file;
    EXPECT_THROW(fixture.layout.ReadProgram(Client, 0, file, {}, 1), EModuleError);
}

TEST(CardLayout, DataIsAppendedAtTheStoragePointerAndMarked)
{
    LayoutFixture fixture;
    StringStreamFile data("abc");
    int progress = 0;
    fixture.layout.StoreData(Client, 0, data, [&] { ++progress; });
    EXPECT_EQ(fixture.At(258, 6), std::string("abc\0\x7C\x01", 6));
    EXPECT_EQ(fixture.Header().Srp(), 5);

    StringStreamFile big(std::string(1000, 'z'));
    fixture.layout.StoreData(Client, 0, big, [&] { ++progress; });
    EXPECT_EQ(progress, 3);
    EXPECT_EQ(fixture.Header().Srp(), 5 + 500 + 1);

    // Aborted: the silent abort, and the header keeps its storage pointer.
    StringStreamFile more("12345678");
    fixture.layout.SetAbortRequested(true);
    EXPECT_THROW(fixture.layout.StoreData(Client, 0, more, {}), platform::EAbort);
    StringStreamFile program("P");
    EXPECT_THROW(fixture.layout.StoreProgram(Client, 0, 1, {}, program), platform::EAbort);
    fixture.layout.SetAbortRequested(false);
    EXPECT_EQ(fixture.Header().Srp(), 506);
    EXPECT_EQ(fixture.Header().ProgramSlot(1), 0);

    StringStreamFile huge(std::string(70000, 'h'));
    EXPECT_THROW(fixture.layout.StoreData(Client, 0, huge, {}), EModuleError);
    EXPECT_EQ(fixture.Header().Srp(), 506);
    EXPECT_EQ(fixture.cards.WritesOutside(), 0);
}

TEST(CardLayout, DataBlocksStopAtMarksAndProgramsAndSkipRecords)
{
    LayoutFixture fixture;
    // Data, a program record whose head starts in the last word of a block of three, more data, a mark, data.
    fixture.StoreWords(std::string("\x01\x01\x02\x02\x03\x03", 6));
    StringStreamFile program("}Q");
    fixture.layout.StoreProgram(Client, 0, 2, {}, program);
    fixture.StoreWords(std::string("\x04\x04\x05\x05\x7C\x01\x06\x06", 8));
    fixture.layout.SetDisplayPointer(Client, 0, 2);

    std::uint8_t buffer[16] = {};
    EXPECT_EQ(fixture.layout.ReadDataBlock(Client, 0, buffer, 4), 3);
    EXPECT_EQ(fixture.layout.DisplayPointer(), 5);
    EXPECT_EQ(fixture.layout.ReadDataBlock(Client, 0, buffer, 4), 2); // the record is skipped whole
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(fixture.layout.ReadDataBlock(Client, 0, buffer, 4), 0); // at the mark
    fixture.layout.SetDisplayPointer(Client, 0, fixture.layout.DisplayPointer() + 1);
    EXPECT_EQ(fixture.layout.ReadDataBlock(Client, 0, buffer, 4), 1);
    EXPECT_EQ(fixture.layout.ReadDataBlock(Client, 0, buffer, 4), 0); // at SRP

    // Its first data block ends just before the record even when the block would end in its head.
    fixture.layout.SetDisplayPointer(Client, 0, 2);
    EXPECT_EQ(fixture.layout.ReadDataBlock(Client, 0, buffer, 3), 3);
    EXPECT_EQ(fixture.layout.ReadDataBlock(Client, 0, buffer, 1), 1);
    EXPECT_EQ(buffer[0], 4);
}

TEST(CardLayout, ProgramRecordsWithEndsThatCannotBeAreData)
{
    // The shared test of a record: its end lies after its 6-byte head and at most at SRP.
    const std::uint8_t atItself[] = {0x7D, 'A', 0x80, 10, 0, 0};
    const std::uint8_t insideHead[] = {0x7D, 'A', 0x80, 12, 0, 0};
    const std::uint8_t justAfter[] = {0x7D, 'A', 0x80, 13, 0, 0};
    const std::uint8_t pastSrp[] = {0x7D, 'A', 0x80, 21, 0, 0};
    const std::uint8_t noMark[] = {0x7C, 'A', 0x80, 13, 0, 0};
    EXPECT_FALSE(ProgramRecordEnd(atItself, 10, 20));
    EXPECT_FALSE(ProgramRecordEnd(insideHead, 10, 20));
    EXPECT_EQ(ProgramRecordEnd(justAfter, 10, 20), 13);
    EXPECT_FALSE(ProgramRecordEnd(pastSrp, 10, 20));
    EXPECT_FALSE(ProgramRecordEnd(noMark, 10, 20));
}

TEST(CardLayout, FullCardGivesItsLastWord)
{
    LayoutFixture fixture(support::FormattedCard(32768));
    const int memSize = fixture.Header().MemSize();
    fixture.layout.SetStoragePointer(Client, 0, memSize);
    fixture.StoreWords("\x11\x22");
    EXPECT_EQ(fixture.Header().Srp(), memSize + 1);
    fixture.layout.SetDisplayPointer(Client, 0, memSize);
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(fixture.layout.ReadDataBlock(Client, 0, buffer, 2), 1);
    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(fixture.layout.ReadCardStatus(Client, 0).free, 0);
    fixture.layout.InsertFileMark(Client, 0);
    EXPECT_EQ(fixture.Header().Flags() & CardHeader::Full, CardHeader::Full);
    EXPECT_EQ(fixture.cards.WritesOutside(), 0);
}

TEST(CardLayout, NextFileMarkAndDirectoryWalkStepOverRecords)
{
    LayoutFixture fixture;
    fixture.StoreWords(std::string("\x01\x01\x7D\x01", 4)); // data, with a $7D that starts no record
    StringStreamFile program("}P\x7C\x01");                 // a mark's bytes inside a program
    fixture.layout.StoreProgram(Client, 0, 4, {}, program);
    fixture.layout.InsertFileMark(Client, 0);
    fixture.StoreWords("\x02\x02");
    const int srp = fixture.Header().Srp();

    fixture.layout.SetDisplayPointer(Client, 0, 2);
    fixture.layout.NextFileMark(Client, 0);
    const int afterMark = fixture.layout.DisplayPointer();
    EXPECT_EQ(afterMark, srp - 1);
    fixture.layout.NextFileMark(Client, 0);
    EXPECT_EQ(fixture.layout.DisplayPointer(), srp);

    std::vector<std::pair<CardObject, int>> walk;
    int location = 1;
    for (int step = 0; step < 20; ++step) {
        const int at = location;
        const CardObject kind = fixture.layout.NextObject(Client, 0, location, true);
        walk.emplace_back(kind, at);
        if (kind == CardObject::End)
            break;
    }
    const std::vector<std::pair<CardObject, int>> expected = {
        {CardObject::FileMark, 1},     {CardObject::Data, 2},
        {CardObject::Program, 4},      {CardObject::FileMark, afterMark - 1},
        {CardObject::Data, afterMark}, {CardObject::End, srp}};
    EXPECT_EQ(walk, expected);
}

TEST(CardLayout, SizeProbeFindsRamMirrorsAndRestoresTheFirstWord)
{
    struct Case {
        std::int64_t size;
        std::int64_t mirror;
        int pages;
    };
    const Case cases[] = {{65536, 0, 4}, {49152, 0, 3},     {131072, 32768, 2},
                          {16384, 0, 1}, {4 << 20, 0, 256}, {8 << 20, 0, 256}};
    for (const Case& item : cases) {
        LayoutFixture fixture(support::FormattedCard(item.size));
        fixture.cards.Socket(0).realSize = item.mirror;
        EXPECT_EQ(fixture.layout.MeasureCardSize(Client, 0), item.pages) << item.size;
        EXPECT_EQ(fixture.At(0, 3), "TVL") << item.size;
        EXPECT_EQ(fixture.cards.WritesOutside(), 0) << item.size;
    }
    LayoutFixture aborted;
    aborted.onPump = [&] { aborted.layout.SetAbortRequested(true); };
    EXPECT_EQ(aborted.layout.MeasureCardSize(Client, 0), 0);
    EXPECT_EQ(aborted.At(0, 3), "TVL");

    LayoutFixture rom;
    rom.cards.Socket(0).badCells[0] = 0x54;
    EXPECT_EQ(rom.layout.MeasureCardSize(Client, 0), 0);
    EXPECT_THROW(rom.layout.FormatCard(Client, 0), EModuleError);
}

TEST(CardLayout, EraseAndTestKeepsThePagesBeforeABadCell)
{
    LayoutFixture fixture(support::BlankCard(131072));
    fixture.cards.Socket(0).badCells[70000] = 0x00;
    fixture.layout.EraseAndTestCard(Client, 0, fixture.gauge);
    const CardHeader header = fixture.Header();
    EXPECT_EQ(header.LastPage(), 3);
    EXPECT_EQ(header.MemSize(), 4 * 8192 - 128);
    EXPECT_TRUE(header.Usable());
    EXPECT_EQ(Hex(fixture.At(256, 2)), "7C 01");
    EXPECT_EQ(fixture.cards.WritesOutside(), 0);

    LayoutFixture hopeless(support::BlankCard(65536));
    hopeless.cards.Socket(0).badCells[100] = 0x00;
    try {
        hopeless.layout.EraseAndTestCard(Client, 0, hopeless.gauge);
        ADD_FAILURE() << "tested";
    } catch (const platform::Exception& error) {
        EXPECT_STREQ(error.what(), "Can't use any of the card!");
    }
}

TEST(CardLayout, HeaderWriteCutAfterItsFirstCopyKeepsTheOldPointer)
{
    LayoutFixture fixture;
    CardHeader header = fixture.Header();
    header.SetSrp(40);
    fixture.cards.CutPowerAtWrite(2);
    EXPECT_THROW(fixture.layout.WriteCardHeader(Client, 0, header), ECSException);
    fixture.cards.RestorePower();
    CardHeader cut = fixture.Header();
    EXPECT_EQ(cut.SrpCopyFlags() & 3, 1);
    EXPECT_EQ(cut.SettleSrp(), 2);

    // The next store sets both copies: no settle brings the old pointer back over it.
    StringStreamFile data("abcd");
    fixture.layout.StoreData(Client, 0, data, {});
    EXPECT_EQ(fixture.Header().Srp(), 5);
    EXPECT_EQ(fixture.At(258, 4), "abcd");
}

/// Every write of a store, a mark and a pointer change, cut in turn: what was on the card before stays there.
TEST(CardLayout, PowerCutAtAnyWriteKeepsEarlierDataAndOtherPrograms)
{
    const std::function<void(CardLayout&)> operations[] = {
        [](CardLayout& layout) {
            StringStreamFile data(std::string(5000, 'n'));
            layout.StoreData(Client, 0, data, {});
        },
        [](CardLayout& layout) {
            StringStreamFile program("}NEW PROGRAM");
            layout.StoreProgram(Client, 0, 2, {}, program);
        },
        [](CardLayout& layout) { layout.InsertFileMark(Client, 0); },
        [](CardLayout& layout) { layout.SetDumpPointer(Client, 0, 3); },
        [](CardLayout& layout) { layout.SetStoragePointer(Client, 0, 200); },
        [](CardLayout& layout) { layout.ClearProgramSlot(Client, 0, 2); },
    };
    int index = 0;
    for (const auto& operation : operations) {
        for (int cut = 1;; ++cut) {
            LayoutFixture fixture;
            StringStreamFile program("}OLD");
            fixture.layout.StoreProgram(Client, 0, 1, {}, program);
            fixture.StoreWords("\x10\x20\x30\x40");
            const int oldSrp = fixture.Header().Srp();
            const std::string oldData = fixture.At(256, static_cast<std::size_t>(LocationToOffset(oldSrp) - 256));

            const int before = fixture.cards.Writes();
            fixture.cards.CutPowerAtWrite(cut);
            bool finished = false;
            try {
                operation(fixture.layout);
                finished = fixture.cards.Writes() - before < cut;
            } catch (const ECSException&) {
            }
            fixture.cards.RestorePower();

            CardHeader header = fixture.Header();
            ASSERT_TRUE(header.Usable()) << index << " cut " << cut;
            EXPECT_GE(header.SettleSrp(), oldSrp) << index << " cut " << cut;
            EXPECT_EQ(fixture.At(256, oldData.size()), oldData) << index << " cut " << cut;
            StringStreamFile back;
            fixture.layout.ReadProgram(Client, 0, back, {}, 1);
            EXPECT_EQ(back.bytes, std::string("OLD\x05\x05", 5)) << index << " cut " << cut;
            if (finished)
                break;
        }
        ++index;
    }
}

/// Random damage to a card with data, programs and marks: every operation ends, in an error or a result, and
/// nothing is copied outside the card.
TEST(CardLayout, DamagedImagesEndInAnErrorOrAResult)
{
    std::mt19937 random(7);
    for (int round = 0; round < 150; ++round) {
        LayoutFixture fixture(support::FormattedCard(32768));
        StringStreamFile program("}PROGRAM");
        fixture.layout.StoreProgram(Client, 0, 1, {}, program);
        fixture.StoreWords(std::string("\x7D\x01\x80\x01\x7C\x01\x05\x05", 8));
        std::string& bytes = fixture.cards.Socket(0).bytes;
        for (int hit = 0; hit < 6; ++hit) {
            // The page count stays: it is what tells the program how big the card is.
            auto offset = static_cast<std::size_t>(random() % (round % 2 == 0 ? 64 : 300));
            if (offset == 3)
                offset = 4;
            bytes[offset] = static_cast<char>(random() % 3 == 0 ? 0x7D : random());
        }
        if (round % 3 == 0)
            for (const auto& [at, value] :
                 {std::pair{0, 'T'}, {1, 'V'}, {2, 'L'}, {4, '\x05'}, {5, '\0'}, {18, '\x01'}})
                bytes[static_cast<std::size_t>(at)] = value;
        try {
            fixture.layout.ReadCardStatus(Client, 0);
            fixture.layout.SetDisplayPointer(Client, 0, 1);
            std::uint8_t buffer[1000];
            for (int block = 0; block < 20000 && fixture.layout.ReadDataBlock(Client, 0, buffer, 500) > 0; ++block)
                ASSERT_LT(block, 19999) << round;
            fixture.layout.SetDisplayPointer(Client, 0, 1);
            fixture.layout.NextFileMark(Client, 0);
            int location = 1;
            for (int step = 0;; ++step) {
                ASSERT_LT(step, 40000) << round;
                const int before = location;
                if (fixture.layout.NextObject(Client, 0, location, true) == CardObject::End)
                    break;
                ASSERT_GT(location, before) << round;
            }
            StringStreamFile back;
            fixture.layout.ReadProgram(Client, 0, back, {}, 1);
            fixture.layout.CheckCard(Client, 0);
        } catch (const platform::Exception&) {
        }
        EXPECT_EQ(fixture.cards.WritesOutside(), 0) << round;
    }
}

TEST(CardLayout, CopiesNeverCrossTheLibrarysPages)
{
    LayoutFixture fixture;
    StringStreamFile data(std::string(9000, 'p'));
    fixture.layout.StoreData(Client, 0, data, {});
    fixture.layout.SetDisplayPointer(Client, 0, 2);
    std::uint8_t buffer[2000];
    while (fixture.layout.ReadDataBlock(Client, 0, buffer, 1000) > 0) {
    }
    fixture.layout.EraseAndTestCard(Client, 0, fixture.gauge);
    EXPECT_EQ(fixture.cards.CopiesAcrossPages(), 0);
}

} // namespace
} // namespace modules
