#include "platform/errors.h"
#include "platform/files.h"
#include "platform/message_window.h"
#include "platform/named_event.h"
#include "platform/named_map.h"
#include "platform/paths.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <QProcess>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <filesystem>

namespace platform {
namespace {

struct PeerResult {
    int exitCode = -1;
    std::string output;
};

/// Runs the peer program, as another user when `asUser` is set.
PeerResult RunPeer(const QStringList& arguments, std::optional<uid_t> asUser = std::nullopt)
{
    QProcess peer;
    if (asUser)
        peer.setChildProcessModifier([uid = *asUser] {
            if (::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(3);
        });
    peer.start(QString::fromStdString(support::BinaryPath("platform_peer")), arguments);
    if (!peer.waitForFinished(60'000))
        return {};
    return {peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1,
            peer.readAllStandardOutput().toStdString()};
}

TEST(Processes, MeetThroughAMapAnEventAndAPostedMessage)
{
    NamedMap map = NamedMap::OpenOrCreate("meeting", 16);
    EXPECT_EQ(RunPeer({"map", "meeting", "4", "peer"}).exitCode, 0);
    EXPECT_EQ(map.Read(0, 10), std::string("\0\0\0\0peer\0\0", 10));
    map.Write(0, "ours");
    const PeerResult read = RunPeer({"read", "meeting", "0", "8"});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.output, "ourspeer");

    NamedEvent event("ready");
    EXPECT_FALSE(event.Reset());
    EXPECT_EQ(RunPeer({"event", "ready"}).exitCode, 0);
    EXPECT_TRUE(event.Wait(Milliseconds(10'000)));
    EXPECT_FALSE(event.Reset()) << "a wait takes the event";

    std::vector<WindowMessage> received;
    const MessageWindow window([&](const WindowMessage& message) { received.push_back(message); });
    for (const char* number : {"1024", "1025"})
        EXPECT_EQ(RunPeer({"post", QString::number(window.Id()), number}).exitCode, 0);
    ASSERT_TRUE(support::Eventually([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], (WindowMessage{1024, 7, -7}));
    EXPECT_EQ(received[1].message, 1025);
}

TEST(Processes, APostToAWindowThatHasGoneFailsQuietly)
{
    WindowId gone = 0;
    {
        const MessageWindow window([](const WindowMessage&) {});
        gone = window.Id();
    }
    EXPECT_FALSE(PostMessage(gone, {1024, 0, 0}));
    EXPECT_EQ(RunPeer({"post", QString::number(gone), "1024"}).exitCode, 1);
    EXPECT_FALSE(NamedMap::Open("never-made"));
    EXPECT_EQ(RunPeer({"read", "never-made", "0", "4"}).exitCode, 1);
}

TEST(Processes, AnotherUserReachesNoneOfThem)
{
    NamedMap map = NamedMap::OpenOrCreate("private", 16);
    map.Write(0, "secret");
    const MessageWindow window([](const WindowMessage&) { ADD_FAILURE() << "a stranger's message arrived"; });
    const NamedEvent event("private-event");

    // The meeting folder is closed to everyone else, and all in it is ours.
    struct stat status{};
    const std::string folder = RuntimeFolder();
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, ::geteuid()) << entry.path();
    }

    // A folder that someone else could enter is refused rather than used.
    ::chmod(folder.c_str(), 0755);
    EXPECT_THAT(support::ErrorOf<EFileError>([] { RuntimeFolder(); }), testing::HasSubstr("Operation not permitted"));
    ::chmod(folder.c_str(), 0700);

    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the peer as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    EXPECT_NE(RunPeer({"read", "private", "0", "6"}, nobody->pw_uid).exitCode, 0);
    EXPECT_NE(RunPeer({"map", "private", "0", "forged"}, nobody->pw_uid).exitCode, 0);
    EXPECT_NE(RunPeer({"post", QString::number(window.Id()), "1024"}, nobody->pw_uid).exitCode, 0);
    EXPECT_NE(RunPeer({"event", "private-event"}, nobody->pw_uid).exitCode, 0);
    EXPECT_EQ(map.Read(0, 6), "secret");
    QCoreApplication::processEvents();
}

TEST(Processes, WithoutARuntimeFolderTheyMeetInAPrivateFolderOfTheirOwnBelowHome)
{
    ::unsetenv("XDG_RUNTIME_DIR"); // NOLINT(concurrency-mt-unsafe): the next test's sandbox sets it again
    const std::string cache = HomeFolder() + ".cache";
    std::filesystem::remove_all(cache);
    // Someone else was first with every name that the temporary folder might offer.
    const std::string temporary = TemporaryFolder();
    const passwd* nobody = ::getpwnam("nobody");
    for (const std::string& name : {std::string("tarvex"), "tarvex-" + std::to_string(::geteuid())}) {
        const std::string taken = temporary + name;
        ASSERT_EQ(::mkdir(taken.c_str(), 0777), 0) << taken;
        if (::geteuid() == 0 && nobody) {
            ASSERT_EQ(::chown(taken.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
    }

    const std::string folder = RuntimeFolder();
    EXPECT_EQ(folder, HomeFolder() + ".cache/tarvex-runtime/");
    struct stat status{};
    for (const std::string& made : {cache, folder}) {
        ASSERT_EQ(::lstat(made.c_str(), &status), 0) << made;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
        EXPECT_EQ(status.st_uid, ::geteuid()) << made;
    }
    // The programs start and meet there: a map, a window and an event, with a peer of the same user.
    NamedMap map = NamedMap::OpenOrCreate("fallback", 16);
    map.Write(0, "ours");
    const PeerResult read = RunPeer({"read", "fallback", "0", "4"});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.output, "ours");
    std::vector<WindowMessage> received;
    const MessageWindow window([&](const WindowMessage& message) { received.push_back(message); });
    EXPECT_EQ(RunPeer({"post", QString::number(window.Id()), "1024"}).exitCode, 0);
    EXPECT_TRUE(support::Eventually([&] { return received.size() == 1; }));
    EXPECT_TRUE(FileExists(folder + "fallback"));

    // A link in its place, or a folder that others may enter, is refused rather than used.
    const std::string entry = folder.substr(0, folder.size() - 1);
    const std::string elsewhere = HomeFolder() + "elsewhere";
    ASSERT_EQ(::rename(entry.c_str(), elsewhere.c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), entry.c_str()), 0);
    EXPECT_THAT(support::ErrorOf<EFileError>([] { RuntimeFolder(); }), testing::HasSubstr("Operation not permitted"));
    ASSERT_EQ(::unlink(entry.c_str()), 0);
    ASSERT_EQ(::rename(elsewhere.c_str(), entry.c_str()), 0);
    ::chmod(entry.c_str(), 0750);
    EXPECT_THAT(support::ErrorOf<EFileError>([] { RuntimeFolder(); }), testing::HasSubstr("Operation not permitted"));
    ::chmod(entry.c_str(), 0700);
    EXPECT_EQ(RuntimeFolder(), folder);
}

} // namespace
} // namespace platform
