// The card images of the driver that ships: insertion, removal and swaps, protection, battery, bounds and the lock.
#include "cardsvc/image_media.h"
#include "cardsvc/kardeo.h"
#include "cardsvc/library.h"
#include "cardsvc/packet.h"
#include "cardsvc/packet_driver.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

namespace {

using cardsvc::ImageMedia;

class Changes : public cardsvc::MediaListener {
public:
    std::vector<std::string> Seen()
    {
        const std::scoped_lock lock(mutex_);
        return std::exchange(seen_, {});
    }

private:
    void CardInserted(int socket) override { Note("in " + std::to_string(socket)); }
    void CardRemoved(int socket) override { Note("out " + std::to_string(socket)); }
    void CardSettled(int socket) override { Note("settled " + std::to_string(socket)); }
    void Note(std::string change)
    {
        const std::scoped_lock lock(mutex_);
        seen_.push_back(std::move(change));
    }

    std::mutex mutex_;
    std::vector<std::string> seen_;
};

struct Rig {
    std::string folder = support::WorkPath("cards/");
    std::unique_ptr<ImageMedia> media;
    Changes changes;

    explicit Rig(const std::vector<std::pair<int, std::string>>& images = {})
    {
        platform::ForceFolders(folder);
        for (const auto& [socket, bytes] : images)
            Put(socket, bytes);
        media = std::make_unique<ImageMedia>(folder);
        media->Attach(&changes);
    }
    ~Rig() { media->Attach(nullptr); }

    std::string Path(int socket) const { return folder + "socket" + std::to_string(socket) + ".img"; }
    void Put(int socket, const std::string& bytes) const { platform::WriteFileAtomically(Path(socket), bytes); }
    std::uint64_t Generation(int socket) const { return media->Condition(socket).generation; }
    int Read(int socket, std::uint64_t generation, std::int64_t offset, std::string& bytes) const
    {
        return media->Read(socket, generation, offset, bytes.data(), bytes.size());
    }
};

TEST(KardeoImages, CardsInTheFolderAtStartAreIn)
{
    Rig rig({{1, std::string(1024, 'a')}});
    EXPECT_TRUE(rig.media->Condition(1).present);
    EXPECT_EQ(rig.media->Condition(1).size, 1024);
    EXPECT_FALSE(rig.media->Condition(0).present);
    rig.media->Look();
    EXPECT_TRUE(rig.changes.Seen().empty());
}

TEST(KardeoImages, AFileOfSteadySizeIsAnInsertion)
{
    Rig rig;
    rig.Put(0, std::string(512, 'x'));
    rig.media->Look();
    EXPECT_TRUE(rig.changes.Seen().empty());
    EXPECT_FALSE(rig.media->Condition(0).present);
    rig.media->Look();
    EXPECT_EQ(rig.changes.Seen(), std::vector<std::string>{"in 0"});
    EXPECT_TRUE(rig.media->Condition(0).present);
    rig.media->Look();
    EXPECT_EQ(rig.changes.Seen(), std::vector<std::string>{"settled 0"});
    rig.media->Look();
    EXPECT_TRUE(rig.changes.Seen().empty());

    // Growing while it is copied in: no card until the size stands still.
    rig.Put(2, std::string(100, 'y'));
    rig.media->Look();
    rig.Put(2, std::string(200, 'y'));
    rig.media->Look();
    EXPECT_TRUE(rig.changes.Seen().empty());
    rig.media->Look();
    EXPECT_EQ(rig.changes.Seen(), std::vector<std::string>{"in 2"});
}

TEST(KardeoImages, NothingLandsOnACardThatWasSwapped)
{
    Rig rig({{0, std::string(512, 'a')}});
    const std::uint64_t first = rig.Generation(0);
    rig.Put(0, std::string(512, 'b')); // another file, of the same size
    std::string bytes(4, '\0');
    EXPECT_EQ(rig.Read(0, first, 0, bytes), KardeoNoCard);
    EXPECT_EQ(rig.media->Write(0, first, 0, "zz", 2), KardeoNoCard);
    EXPECT_FALSE(rig.media->Condition(0).present);
    rig.media->Look();
    EXPECT_EQ(rig.changes.Seen(), std::vector<std::string>{"out 0"});
    rig.media->Look();
    EXPECT_EQ(rig.changes.Seen(), std::vector<std::string>{"in 0"});
    const std::uint64_t second = rig.Generation(0);
    EXPECT_NE(second, first);
    EXPECT_EQ(rig.Read(0, first, 0, bytes), KardeoNoCard);
    EXPECT_EQ(rig.Read(0, second, 0, bytes), KardeoSuccess);
    EXPECT_EQ(bytes, "bbbb");
    EXPECT_EQ(platform::ReadWholeFile(rig.Path(0)), std::string(512, 'b'));

    // Gone altogether.
    ASSERT_TRUE(platform::DeleteFile(rig.Path(0)));
    EXPECT_EQ(rig.Read(0, second, 0, bytes), KardeoNoCard);
    rig.media->Look();
    EXPECT_EQ(rig.changes.Seen(), std::vector<std::string>{"out 0"});
    rig.media->Look();
    EXPECT_TRUE(rig.changes.Seen().empty());
}

TEST(KardeoImages, ASwapIsSeenAtItsOwnSocketAlone)
{
    for (int swapped = 0; swapped < ImageMedia::Sockets; ++swapped) {
        Rig rig({{0, std::string(512, '0')},
                 {1, std::string(512, '1')},
                 {2, std::string(512, '2')},
                 {3, std::string(512, '3')}});
        std::vector<std::uint64_t> generations;
        for (int socket = 0; socket < ImageMedia::Sockets; ++socket)
            generations.push_back(rig.Generation(socket));
        rig.Put(swapped, std::string(512, 'x'));
        for (int socket = 0; socket < ImageMedia::Sockets; ++socket) {
            std::string bytes(2, '\0');
            const int code = rig.Read(socket, generations[static_cast<std::size_t>(socket)], 0, bytes);
            EXPECT_EQ(code, socket == swapped ? KardeoNoCard : KardeoSuccess) << swapped << " " << socket;
            if (socket != swapped) {
                EXPECT_EQ(bytes, std::string(2, static_cast<char>('0' + socket)));
            }
            EXPECT_EQ(rig.media->Condition(socket).present, socket != swapped) << swapped << " " << socket;
        }
    }
}

TEST(KardeoImages, BytesBeyondTheEndAreRefusedAndTheFileNeverGrows)
{
    Rig rig({{3, std::string(1000, 'a')}});
    const std::uint64_t card = rig.Generation(3);
    std::string bytes(4, '\0');
    EXPECT_EQ(rig.Read(3, card, 998, bytes), KardeoBadOffset);
    EXPECT_EQ(rig.Read(3, card, -1, bytes), KardeoBadOffset);
    EXPECT_EQ(rig.media->Write(3, card, 998, "abcd", 4), KardeoBadOffset);
    EXPECT_EQ(rig.media->Write(3, card, 996, "abcd", 4), KardeoSuccess);
    EXPECT_EQ(rig.media->Write(3, card, 0, "HEAD", 4), KardeoSuccess);
    EXPECT_EQ(platform::ReadWholeFile(rig.Path(3)), "HEAD" + std::string(992, 'a') + "abcd");
}

TEST(KardeoImages, NoWriteBitMeansWriteProtected)
{
    Rig rig({{0, std::string(64, 'a')}, {1, std::string(64, 'b')}});
    ASSERT_EQ(::chmod(rig.Path(1).c_str(), 0444), 0);
    rig.media->Look(); // settles
    // The mode counts at once, whoever runs the driver.
    EXPECT_TRUE(rig.media->Condition(1).writeProtected);
    EXPECT_EQ(rig.media->Write(1, rig.Generation(1), 0, "z", 1), KardeoWriteProtected);
    EXPECT_EQ(platform::ReadWholeFile(rig.Path(1)), std::string(64, 'b'));
    EXPECT_FALSE(rig.media->Condition(0).writeProtected);
    ASSERT_EQ(::chmod(rig.Path(1).c_str(), 0644), 0);
    EXPECT_FALSE(rig.media->Condition(1).writeProtected);
    EXPECT_EQ(rig.media->Write(1, rig.Generation(1), 0, "z", 1), KardeoSuccess);

    // A card that went in protected becomes writable when its protection is taken off.
    rig.Put(2, std::string(64, 'c'));
    ASSERT_EQ(::chmod(rig.Path(2).c_str(), 0444), 0);
    rig.media->Look();
    rig.media->Look();
    ASSERT_TRUE(rig.media->Condition(2).present);
    EXPECT_TRUE(rig.media->Condition(2).writeProtected);
    ASSERT_EQ(::chmod(rig.Path(2).c_str(), 0644), 0);
    EXPECT_FALSE(rig.media->Condition(2).writeProtected);
    EXPECT_EQ(rig.media->Write(2, rig.Generation(2), 63, "z", 1), KardeoSuccess);
    EXPECT_EQ(platform::ReadWholeFile(rig.Path(2)), std::string(63, 'c') + "z");
}

TEST(KardeoImages, ABatteryFileTellsItsLevel)
{
    Rig rig({{0, std::string(64, 'a')}});
    const struct {
        const char* text;
        std::uint16_t bits;
    } cases[] = {{"low", 0x20}, {"DEAD\n", 0x10}, {" low \r\n", 0x20}, {"flat", 0}, {"", 0}};
    EXPECT_EQ(rig.media->BatteryBits(0), 0);
    for (const auto& [text, bits] : cases) {
        support::MakeFile("cards/socket0.battery", text);
        EXPECT_EQ(rig.media->BatteryBits(0), bits) << text;
    }
}

TEST(KardeoImages, ASecondProgramIsKeptOut)
{
    Rig rig;
    EXPECT_EQ(support::ErrorOf([&] { ImageMedia second(rig.folder); }),
              "Cannot load VXD: " + std::to_string(EWOULDBLOCK));
    EXPECT_EQ(support::ErrorOf([&] { ImageMedia missing(support::WorkPath("none")); }), "Cannot load VXD: 2");
    EXPECT_EQ(support::ErrorOf([&] { ImageMedia unnamed(""); }), "Cannot load VXD: 2");
}

TEST(KardeoImages, SettingsInTheCardFolderCanStillBeWritten)
{
    // The settings writer locks the folder of its file; the card folder's own lock must not stand in its way.
    Rig rig;
    std::promise<std::string> answer;
    std::future<std::string> answered = answer.get_future();
    std::thread writer([&answer, path = rig.folder + "kardeo.ini"] {
        const platform::ProfileFile settings(path);
        settings.WriteString("Card", "Copy", "Window");
        answer.set_value(settings.ReadString("Card", "Copy"));
    });
    if (answered.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        writer.detach(); // stuck on the lock: the test fails and its program ends with it
        FAIL() << "the settings writer waits for the card folder's lock";
    }
    writer.join();
    EXPECT_EQ(answered.get(), "Window");
}

TEST(KardeoImages, TheWatcherLooksByItself)
{
    Rig rig;
    rig.media->StartWatching();
    rig.Put(1, std::string(64, 'a'));
    std::vector<std::string> seen;
    ASSERT_TRUE(support::Eventually([&] {
        for (std::string& change : rig.changes.Seen())
            seen.push_back(std::move(change));
        return seen.size() >= 2;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"in 1", "settled 1"}));
}

/// The image driver's windows: a copy of the page, of which only the changed bytes go back.
class NoListener : public cardsvc::DriverListener {
    void DeviceNodesChanged() override {}
};

/// A driver over socket 0's image of 8,192 bytes of 'a', with a client and a window requested on it.
struct WindowRig {
    std::string folder = support::WorkPath("cards/");
    std::string image = folder + "socket0.img";
    NoListener listener;
    std::unique_ptr<cardsvc::PacketDriver> driver;
    std::uint8_t packet[14] = {};
    struct Sink : cardsvc::ClientEvents {
        void Post(std::uint32_t) override {}
        std::int32_t Ask(std::uint16_t, void*) override { return 0; }
    } sink;
    cardsvc::DriverReply window;
    std::uint32_t base = 0;

    WindowRig()
    {
        support::MakeFile("cards/socket0.img", std::string(8192, 'a'));
        driver = std::make_unique<cardsvc::PacketDriver>(std::make_shared<ImageMedia>(folder), listener);
        const cardsvc::DriverReply client = Call(0x10, 0, 14);
        EXPECT_EQ(client.result, 0u);
        std::fill(std::begin(packet), std::end(packet), 0);
        cardsvc::PutDword(packet, 8, 8192);
        window = Call(0x21, static_cast<std::uint16_t>(client.handle), 13);
        EXPECT_EQ(window.result, 0u);
        base = cardsvc::GetDword(packet, 4);
    }
    cardsvc::DriverReply Call(int function, std::uint16_t handle, std::uint16_t length)
    {
        const auto reply = driver->Call({static_cast<std::uint8_t>(function), handle, nullptr, length, packet, &sink});
        EXPECT_TRUE(reply);
        return reply.value_or(cardsvc::DriverReply{0xFF, 0});
    }
    /// MapMemPage's return code.
    std::uint32_t MapPage(std::uint32_t offset)
    {
        cardsvc::PutDword(packet, 0, offset);
        return Call(0x14, static_cast<std::uint16_t>(window.handle), 5).result;
    }
};

TEST(KardeoImages, WindowWritesBackOnlyWhatChanged)
{
    WindowRig rig;
    const std::string& folder = rig.folder;
    cardsvc::PacketDriver& driver = *rig.driver;
    const std::uint32_t base = rig.base;
    ASSERT_EQ(rig.MapPage(4096), 0u);

    std::byte* page = driver.Map(base, 4096);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(driver.Map(base, 4096), nullptr) << "mapped already";
    page[10] = std::byte{'W'};
    // Meanwhile another byte of the page changes on the card; the write-back leaves it.
    {
        platform::File file(folder + "socket0.img", platform::File::Mode::Update);
        file.WriteAt(4096 + 20, "E");
    }
    EXPECT_TRUE(driver.Unmap(page, 4096));
    const std::string image = platform::ReadWholeFile(folder + "socket0.img");
    EXPECT_EQ(image[4096 + 10], 'W');
    EXPECT_EQ(image[4096 + 20], 'E');
    EXPECT_EQ(image.size(), 8192u);
    EXPECT_FALSE(driver.Unmap(page, 4096)) << "not mapped any more";

    // A page that starts beyond the card's end cannot be mapped.
    EXPECT_EQ(rig.MapPage(8192), std::uint32_t{KardeoBadOffset});
}

TEST(KardeoImages, NothingLandsOnACardTakenOutBetweenWindowRequests)
{
    // The card goes after each step of a copy through a window, moved aside, and another file of the same size may
    // take its place. Every later step sees it, and nothing is written to either.
    enum class Step { Requested, Paged, Mapped };
    for (const Step step : {Step::Requested, Step::Paged, Step::Mapped}) {
        for (const bool swap : {true, false}) {
            WindowRig rig;
            const std::string aside = rig.folder + "taken-out.img";
            const auto takeOut = [&] {
                ASSERT_EQ(std::rename(rig.image.c_str(), aside.c_str()), 0);
                if (swap)
                    platform::WriteFileAtomically(rig.image, std::string(8192, 'b'));
            };
            const std::string where = std::to_string(static_cast<int>(step)) + (swap ? " swapped" : " removed");
            if (step == Step::Requested) {
                takeOut();
                EXPECT_EQ(rig.MapPage(0), std::uint32_t{KardeoNoCard}) << where;
            } else {
                ASSERT_EQ(rig.MapPage(0), 0u) << where;
            }
            if (step == Step::Paged)
                takeOut();
            std::byte* page = rig.driver->Map(rig.base, 4096);
            if (step != Step::Mapped) {
                EXPECT_EQ(page, nullptr) << where;
            } else {
                ASSERT_NE(page, nullptr) << where;
                EXPECT_EQ(page[0], std::byte{'a'});
                page[0] = std::byte{'W'};
                page[4095] = std::byte{'W'};
                takeOut();
                EXPECT_FALSE(rig.driver->Unmap(page, 4096)) << where;
            }
            EXPECT_EQ(platform::ReadWholeFile(aside), std::string(8192, 'a')) << where;
            if (swap) {
                EXPECT_EQ(platform::ReadWholeFile(rig.image), std::string(8192, 'b')) << where;
            }
        }
    }
}

} // namespace
