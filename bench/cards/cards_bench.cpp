// Collecting a full memory card that holds one data set, as stored, through the PC-card controller and the card
// library on a card image: a small multiple of copying the image with a sync, and linear in the card's size. The
// library takes its folder of images when it loads, so the figures are taken in a child started with it set.
#include "cards/memory_cards.h"
#include "cardsvc/kardeo.h"
#include "figures.h"
#include "modules/card/qpc_control.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "quiet_host.h"
#include "support/sandbox.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace modules;

constexpr const char* ChildFolder = "TARVEX_BENCH_CARD_IMAGES";

class QuietPage : public QpcPage {
public:
    int SocketIndex() const override { return socket; }
    int SocketItemCount() const override { return 4; }
    void DeleteLastSocketItem() override {}
    void SetSocketEnabled(bool) override {}
    int SocketCountSetting(int value) const override { return value; }
    std::uint16_t EventWindow() const override { return 1; }
    int NamingOption() const override { return 1; } // appended to one file
    void SetNamingOption(int) override {}
    int FileFormatIndex() const override { return 2; }
    bool ProgramChecked(int) const override { return false; }
    void SetProgramChecked(int, bool) override {}
    void SetAbortEnabled(bool) override {}
    void SetServicesTexts(const std::string&, const std::string&) override {}
    void SetStyleText(const std::string&) override {}
    void SetDisplayPointerVisible(bool) override {}
    void SetDataFileCaption(const std::string&) override {}
    void SetNextFileNameVisible(bool) override {}
    void SetNotebookEnabled(bool) override {}
    void ShowStatus(const QpcStatusDisplay&) override {}
    void BlankStatus() override {}
    int VendorLabelLeft() const override { return 0; }
    int VendorLabelWidth() const override { return 0; }
    int VendorParentWidth() const override { return 0; }
    void SetVendorLabelLeft(int) override {}

    int socket = 0;
};

/// A full card: one data set from location 2 to its last location, with no mark or program among its words.
std::string FullCard(std::int64_t size)
{
    std::string image = support::FormattedCard(size);
    CardHeader header;
    std::copy(image.begin(), image.begin() + 256, header.bytes.begin());
    std::mt19937 random(5);
    for (std::int64_t offset = 258; offset < size; offset += 2) {
        image[static_cast<std::size_t>(offset)] = static_cast<char>(random() % 0x7C);
        image[static_cast<std::size_t>(offset + 1)] = static_cast<char>(random());
    }
    header.SetSrp(header.MemSize() + 1);
    std::copy(header.bytes.begin(), header.bytes.end(), image.begin());
    return image;
}

void PutImage(const std::string& folder, int socket, const std::string& bytes)
{
    const std::string draft = folder + "draft.tmp";
    platform::File(draft, platform::File::Mode::Create).Write(bytes);
    std::rename(draft.c_str(), (folder + "socket" + std::to_string(socket) + ".img").c_str());
}

/// Runs this benchmark again in a child whose card library serves `folder`; true in that child.
bool InChild(std::string& folder)
{
    if (std::string inherited = platform::GetEnvironmentString(ChildFolder); !inherited.empty()) {
        folder = std::move(inherited);
        return true;
    }
    folder = support::WorkPath("card-images/");
    platform::ForceFolders(folder);
    std::vector<std::string> environment;
    std::string cards = "KARDEO_CARDS=";
    // The child's library serves this folder, whatever folder this process was given.
    for (char** variable = environ; *variable; ++variable) {
        if (!std::string_view(*variable).starts_with(cards))
            environment.emplace_back(*variable);
    }
    cards += folder;
    std::string marker = ChildFolder;
    marker += '=';
    marker += folder;
    environment.push_back(cards);
    environment.push_back(marker);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--benchmark_filter=CollectingAFullCard";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        std::abort();
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return false;
}

double CollectSeconds(QpcControl& control, QuietPage& page, int socket, const std::string& target, int runs = 3)
{
    page.socket = socket;
    control.Disconnect();
    while (!Kardeo().CardPresent(socket))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    control.PollCard();
    control.Connect();
    control.DataFile().SetNumbered(false);
    return bench::MedianSeconds(
        [&] {
            ::unlink(target.c_str());
            control.DataFile().SpecialName().SetFileName(target);
            control.GetAll();
        },
        runs);
}

void CopyWithSync(const std::string& from, const std::string& to)
{
    platform::File file(to, platform::File::Mode::Create);
    file.Write(platform::ReadWholeFile(from));
    file.Sync();
}

FIGURES(CollectingAFullCard)
{
    std::string folder;
    if (!InChild(folder))
        return;
    constexpr std::int64_t Large = 4 << 20;
    constexpr std::int64_t Small = 1 << 20;
    PutImage(folder, 0, FullCard(Large));
    PutImage(folder, 1, FullCard(Small));
    const CardServicesState state = CheckCardServices(Kardeo(), nullptr);
    if (!state.present)
        std::abort();
    bench::QuietHost host;
    QuietPage page;
    QpcControl control(host, page, Kardeo(), state);
    control.Layout().KeepMessagesFlowing = {};

    const std::string large = support::WorkPath("large.dat");
    const double largeSeconds = CollectSeconds(control, page, 0, large);
    // Every word of the data set, once.
    if (platform::ReadWholeFile(large).size() != static_cast<std::size_t>(Large - 258))
        std::abort();
    const double copy =
        bench::MedianSeconds([&] { CopyWithSync(folder + "socket0.img", support::WorkPath("copy.img")); });
    bench::Report(
        {"Collecting a full 4 MB card as stored", largeSeconds, "copying its image with a sync", copy, "s", 50});
    const double smallSeconds = CollectSeconds(control, page, 1, support::WorkPath("small.dat"));
    bench::Report({"Collecting a full 4 MB card, per megabyte", largeSeconds / 4, "collecting a full 1 MB card",
                   smallSeconds, "s", 1.25});

    // The library's trace adds a line to kardeo.ini for each call it makes, tens of thousands for this card.
    const std::string settings = support::WorkPath("kardeo.ini");
    const auto collectWithKeepLog = [&](const char* keepLog) {
        platform::WriteFileAtomically(settings, std::string("[Options]\r\nKeepLog=") + keepLog + "\r\n");
        // As at each start of Modrex: the trace of the run before is erased.
        ::ReadIniFile(settings.c_str());
        return CollectSeconds(control, page, 0, large, 1);
    };
    // Untraced first in each turn, so that the traced run leaves its lines for the count below.
    const auto [untraced, traced] =
        bench::MedianInTurns([&] { return collectWithKeepLog("0"); }, [&] { return collectWithKeepLog("1"); }, 5);
    const std::size_t traceLines = platform::ProfileText::Load(settings).Find("Log")->lines.size();
    if (traceLines < 10000)
        std::abort();
    bench::Report(
        {"Get All of a full 4 MB card with the card trace on (KeepLog=1, " + std::to_string(traceLines) + " lines)",
         traced, "with it off", untraced, "s", 3});
}

} // namespace
