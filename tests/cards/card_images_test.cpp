#include "cards/card_images.h"
#include "cards/fake_qpc_page.h"
#include "cards/memory_cards.h"
#include "cardsvc/kardeo.h"
#include "modules/card/qpc_control.h"
#include "modules/fake_host.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <random>

namespace modules {
namespace {

using support::FakeQpcPage;

/// Final-storage words that are neither marks nor program heads, across several of the library's pages.
std::string DataWords(std::size_t count)
{
    std::mt19937 random(11);
    std::string words;
    for (std::size_t index = 0; index < count; ++index) {
        words += static_cast<char>(random() % 0x7C);
        words += static_cast<char>(random());
    }
    return words;
}

std::string CardWithData(const std::string& data)
{
    std::string image = support::FormattedCard(65536);
    image.replace(258, data.size(), data);
    CardHeader header;
    std::copy(image.begin(), image.begin() + 256, header.bytes.begin());
    header.SetSrp(2 + static_cast<int>(data.size() / 2));
    std::copy(header.bytes.begin(), header.bytes.end(), image.begin());
    return image;
}

/// Both copy methods of the library: memory technology drivers and memory windows.
class CardImages : public ::testing::TestWithParam<int> {};

TEST_P(CardImages, FormatCollectAndProtectThroughTheLibrary)
{
    std::string folder;
    if (!support::InChildWithCardImages(folder))
        return;
    const std::string settings =
        support::MakeFile("Kardeo.ini", "[Options]\r\nUseMTD=" + std::to_string(GetParam()) + "\r\n");
    ::ReadIniFile(settings.c_str());
    const CardServicesState state = CheckCardServices(Kardeo(), nullptr);
    ASSERT_TRUE(state.present);
    FakeHost host;
    FakeQpcPage page;
    page.fileFormat = 2;
    QpcControl control(host, page, Kardeo(), state);
    control.Layout().KeepMessagesFlowing = {};
    ASSERT_TRUE(control.Registered());
    const std::string dataFolder = support::WorkPath("data/");
    platform::ForceFolders(dataFolder);
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(dataFolder + "DATA.DAT");

    const auto insert = [&](int socket, const std::string& image, bool writeProtected) {
        support::PutCardImage(folder, socket, image, writeProtected);
        page.socket = socket;
        control.Disconnect();
        ASSERT_TRUE(support::Eventually([&] { return Kardeo().CardPresent(socket); }));
        control.PollCard();
        ASSERT_TRUE(control.CardInserted());
        control.Connect();
    };

    // Zero bytes are no card header; a format makes one.
    insert(0, support::BlankCard(65536), false);
    EXPECT_EQ(page.status.format, "Invalid");
    control.C1249K();
    const std::string formatted = platform::ReadWholeFile(folder + "socket0.img");
    EXPECT_EQ(formatted.substr(0, 12), std::string("TVL\x03\x05\x00\x80\x7F\x00\x02\x00\x00", 12));
    EXPECT_EQ(formatted.substr(256, 2), "\x7C\x01");
    EXPECT_EQ(page.status.space, "32639");

    // Collected as stored, the data comes back word for word.
    const std::string words = DataWords(9000);
    insert(1, CardWithData(words), false);
    control.GetNew();
    EXPECT_EQ(platform::ReadWholeFile(dataFolder + "DATA000.DAT"), words);
    const std::string marked = platform::ReadWholeFile(folder + "socket1.img");
    EXPECT_EQ(marked.substr(LocationToOffset(2 + 9000), 2), "\x7C\x01");

    // A write-protected card gives the same bytes and keeps its own.
    const std::string image = CardWithData(words);
    insert(2, image, true);
    EXPECT_EQ(page.status.writeProtect, "Enabled");
    control.GetNew();
    EXPECT_EQ(platform::ReadWholeFile(dataFolder + "DATA001.DAT"), words);
    EXPECT_EQ(platform::ReadWholeFile(folder + "socket2.img"), image);
}

INSTANTIATE_TEST_SUITE_P(Method, CardImages, ::testing::Values(1, 2));

} // namespace
} // namespace modules
