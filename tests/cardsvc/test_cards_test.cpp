// The faults of the test double, as the code that reads cards will meet them through the library.
#include "cardsvc/library.h"
#include "cardsvc/test_cards.h"

#include <gtest/gtest.h>

namespace {

struct Rig {
    std::shared_ptr<support::MemoryCards> cards = std::make_shared<support::MemoryCards>();
    support::DriverFaults faults;
    cardsvc::Library library{support::TestLibraryOptions(cards, faults)};
    std::uint16_t client = 0;

    explicit Rig(std::size_t size)
    {
        cards->Insert(0, std::string(size, '\0'));
        EXPECT_TRUE(library.RegisterClient(&client, 9, 0x7FF, 0x210, "V-QC1", "", 0x220, 0, nullptr, 0, 0, nullptr));
    }

    bool Write(std::int32_t offset, const std::string& bytes)
    {
        return library.CopyToCard(client, 0, bytes.data(), offset, static_cast<std::int32_t>(bytes.size()), false,
                                  nullptr);
    }
    std::string Read(std::int32_t offset, std::size_t size)
    {
        std::string bytes(size, '\0');
        EXPECT_TRUE(library.CopyFromCard(client, 0, bytes.data(), offset, static_cast<std::int32_t>(size), nullptr));
        return bytes;
    }
};

TEST(KardeoTestCards, MirroredAddressesShowTheSameCells)
{
    Rig rig(65536);
    rig.cards->SetMirror(0, 49152);
    ASSERT_TRUE(rig.Write(100, "abc"));
    EXPECT_EQ(rig.Read(49152 + 100, 3), "abc");
    ASSERT_TRUE(rig.Write(49152 + 200, "xy"));
    EXPECT_EQ(rig.Read(200, 2), "xy");
}

TEST(KardeoTestCards, PowerCutAtTheNthWrite)
{
    Rig rig(4096);
    rig.cards->CutPowerAtWrite(2, 2);
    ASSERT_TRUE(rig.Write(0, "first"));
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library.CopyToCard(rig.client, 0, "second", 100, 6, false, &code));
    EXPECT_EQ(code, KardeoNoCard);
    EXPECT_FALSE(rig.library.CardPresent(0));
    EXPECT_FALSE(rig.Write(200, "third"));
    rig.cards->RestorePower();
    EXPECT_EQ(rig.Read(0, 5), "first");
    EXPECT_EQ(rig.Read(100, 6), std::string("se\0\0\0\0", 6));
    EXPECT_EQ(rig.Read(200, 5), std::string(5, '\0'));
    EXPECT_EQ(rig.cards->Writes(), 2);
}

TEST(KardeoTestCards, BadCellsReadTheirOwnValue)
{
    Rig rig(4096);
    rig.cards->AddBadCell(0, 10, 0xEE);
    ASSERT_TRUE(rig.Write(8, "abcd"));
    EXPECT_EQ(rig.Read(8, 4), "ab\xEE"
                              "d");
    EXPECT_EQ(rig.cards->Bytes(0).substr(8, 4), rig.Read(8, 4));
}

} // namespace
