#include "platform/errors.h"
#include "platform/files.h"
#include "platform/named_map.h"
#include "platform/paths.h"
#include "platform/window_message.h"
#include "support/checks.h"
#include "viewerlink/lumo_map_client.h"
#include "viewerlink/lumo_map_server.h"

#include <gmock/gmock.h>

namespace viewerlink {
namespace {

using testing::ElementsAre;

/// What the viewer was told, in the order that it was told.
struct Viewer {
    LumoMapServer server;
    std::vector<std::string> calls;

    Viewer()
    {
        server.OnSetActive = [this] { calls.push_back("active"); };
        server.OnQuit = [this] { calls.push_back("quit"); };
        server.OnSetFileCaption = [this](const std::string& caption) { calls.push_back("caption " + caption); };
        server.OnOpenTempFile = [this](const std::string& name, std::uint8_t asText) {
            calls.push_back("open " + name + " " + std::to_string(asText));
        };
        server.OnCompleteTempFile = [this](const std::string& name) { calls.push_back("complete " + name); };
        server.OnTimeCheck = [this](std::uint8_t value) { calls.push_back("time " + std::to_string(value)); };
        server.OnFileLoaded = [this] { calls.push_back("loaded"); };
        server.OnSetTopIndex = [this](std::int64_t line) { calls.push_back("top " + std::to_string(line)); };
    }

    bool Receives(std::size_t count)
    {
        return support::Eventually([&] { return calls.size() >= count; });
    }
};

TEST(LumoMap, AHandOffArrivesInOrderWithItsTexts)
{
    Viewer viewer;
    LumoMapClient client;
    ASSERT_TRUE(client.HasMap());
    client.SetFileCaption(" (QM1 position 17)");
    client.TimeCheck(1);
    client.OpenTempFile("/tmp/tvx1234.tmp", 0);
    client.CompleteTempFile("/tmp/tvx1234.tmp");
    client.SetActive();
    client.Quit();
    ASSERT_TRUE(viewer.Receives(6));
    EXPECT_THAT(viewer.calls, ElementsAre("caption  (QM1 position 17)", "time 1", "open /tmp/tvx1234.tmp 0",
                                          "complete /tmp/tvx1234.tmp", "active", "quit"));
    EXPECT_EQ(client.ViewerPresent(), 0);
}

TEST(LumoMap, TheRecordHasItsFixedLayout)
{
    Viewer viewer;
    LumoMapClient client;
    client.SetFileCaption("Cap");
    client.OpenTempFile("/t/f", 1);
    client.CompleteTempFile("/t/g");
    client.TimeCheck(7);
    ASSERT_TRUE(viewer.Receives(4));

    const auto map = platform::NamedMap::Open("TVXLumo");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Size(), 4096u);
    const std::string bytes = map->Read(0, 776);
    const platform::WindowId window = viewer.server.Window();
    EXPECT_EQ(bytes.substr(0, 4),
              std::string({static_cast<char>(window & 0xFF), static_cast<char>(window >> 8), '\0', '\0'}));
    EXPECT_EQ(bytes.substr(4, 5), std::string("\3Cap\0", 5));
    EXPECT_EQ(bytes.substr(260, 5), "\4/t/g");
    EXPECT_EQ(bytes.substr(516, 5), "\4/t/f");
    EXPECT_EQ(bytes.substr(772, 4), std::string("\1\7\0\0", 4));
}

TEST(LumoMap, TheNewestViewerTakesTheLinkOver)
{
    LumoMapClient client; // the map exists before any viewer
    Viewer older;
    Viewer newer;
    client.SetActive();
    ASSERT_TRUE(newer.Receives(1));
    QCoreApplication::processEvents();
    EXPECT_THAT(older.calls, testing::IsEmpty());

    // Another program's TVL_FILELOADED, and commands that do not exist.
    for (const std::int64_t command : {6, 99, -1})
        platform::PostMessage(newer.server.Window(), {LumoCommandMessage, command, 0});
    platform::PostMessage(newer.server.Window(), {FileLoadedMessage(), 0, 0});
    platform::PostMessage(newer.server.Window(), {SetTopIndexMessage, 40, 0});
    ASSERT_TRUE(newer.Receives(3));
    EXPECT_THAT(newer.calls, ElementsAre("active", "loaded", "top 40"));
}

TEST(LumoMap, CaptionsAreCutButFileNamesAreRefused)
{
    Viewer viewer;
    LumoMapClient client;
    const std::string longName = "/" + std::string(255, 'd');
    EXPECT_FALSE(LumoMapClient::FitsRecord(longName));
    EXPECT_THAT(support::ErrorOf<platform::Exception>([&] { client.OpenTempFile(longName, 0); }),
                testing::HasSubstr("too long"));
    EXPECT_THAT(support::ErrorOf<platform::Exception>([&] { client.CompleteTempFile(longName); }),
                testing::HasSubstr("too long"));
    client.SetFileCaption(std::string(300, 'c'));
    ASSERT_TRUE(viewer.Receives(1));
    EXPECT_EQ(viewer.calls[0], "caption " + std::string(255, 'c'));
}

TEST(LumoMap, WithoutAMapOnlyActivationAndQuitRemain)
{
    // A folder in the way of the map.
    ASSERT_TRUE(platform::ForceFolders(platform::RuntimeFolder() + "TVXLumo/"));
    Viewer viewer;
    LumoMapClient client;
    EXPECT_FALSE(viewer.server.HasMap());
    EXPECT_FALSE(client.HasMap());
    client.SetFileCaption("nobody hears this");
    client.OpenTempFile("/t/f", 0);
    EXPECT_EQ(client.ViewerPresent(), 0);

    for (const auto command :
         {LumoCommand::SetFileCaption, LumoCommand::SetActive, LumoCommand::TimeCheck, LumoCommand::Quit})
        platform::PostMessage(viewer.server.Window(), {LumoCommandMessage, static_cast<std::int64_t>(command), 0});
    platform::PostMessage(viewer.server.Window(), {SetTopIndexMessage, 3, 0});
    ASSERT_TRUE(viewer.Receives(3));
    QCoreApplication::processEvents();
    EXPECT_THAT(viewer.calls, ElementsAre("active", "quit", "top 3"));
}

TEST(LumoMap, APostAfterTheViewerHasGoneFailsQuietly)
{
    LumoMapClient client;
    platform::WindowId gone = 0;
    {
        Viewer viewer;
        gone = viewer.server.Window();
        client.SetActive();
        ASSERT_TRUE(viewer.Receives(1));
    }
    // The record still names the viewer's window, and that window is no more.
    ASSERT_EQ(LumoMap::OpenOrCreate()->ServerWindow(), gone);
    EXPECT_FALSE(
        platform::PostMessage(gone, {LumoCommandMessage, static_cast<std::int64_t>(LumoCommand::SetActive), 0}));
    // Every command goes without an error.
    EXPECT_NO_THROW({
        client.SetActive();
        client.SetFileCaption("late");
        client.OpenTempFile("late.tmp", 0);
        client.TimeCheck(1);
        client.Quit();
    });
    EXPECT_EQ(client.ViewerPresent(), 0);
    // Nothing of it waits for the next viewer: that one hears only what is posted to it.
    Viewer next;
    client.SetFileCaption("early");
    ASSERT_TRUE(next.Receives(1));
    QCoreApplication::processEvents();
    EXPECT_THAT(next.calls, ElementsAre("caption early"));
}

} // namespace
} // namespace viewerlink
