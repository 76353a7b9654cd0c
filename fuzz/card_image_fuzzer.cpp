// The card image: any bytes as a card image file of the card library, read through libkardeo.so as the programs
// read it, from its exports through its packet driver to the image file. The user takes the card in and shows its
// status, then does what the input picks: lists it, reads its program slots, collects from it; and another caller of
// the library may copy to and from the cards at offsets and sizes of the input's choosing.
//
// The library takes its folder of images when it loads, before main, so the target starts itself again with a
// folder of its own set. The four sockets hold cards of four sizes from the start, and each input is written into
// one of them in place: the file keeps its size and inode, so the card stays in and no insertion has to be waited
// for.
#include "harness.h"
#include "user_operation.h"

#include "cards/fake_qpc_page.h"
#include "cardsvc/kardeo.h"
#include "modules/card/card_header.h"
#include "modules/card/card_services.h"
#include "modules/card/qpc_control.h"
#include "modules/fake_host.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/virtual_clock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* FolderVariable = "KARDEO_CARDS";
/// The process that the folder was made for: a child that libFuzzer starts (to merge, say) makes its own, since the
/// library keeps a second program out of a folder.
constexpr const char* OwnerVariable = "TARVEX_FUZZ_CARDS_OWNER";
/// The cards of sockets 0 to 3, in the module's 16 KB pages. The largest is the smallest card whose locations pass
/// 65,535, so that every byte of a pointer counts, and measuring it tries pages one by one after the doubling
/// probes; a larger one only made each input slower.
constexpr std::array<int, 4> CardPages = {1, 2, 4, 9};

std::string folder;
std::array<int, 4> images{-1, -1, -1, -1};

std::string ImagePath(int socket, const char* suffix = ".img")
{
    return folder + "socket" + std::to_string(socket) + suffix;
}

/// NAME=value, as the environment holds it.
std::string Assignment(const char* name, const std::string& value)
{
    std::string text = name;
    text += '=';
    text += value;
    return text;
}

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

/// Makes the folder and its cards, and starts this program again with the library's variable set to it.
[[noreturn]] void RestartWithCards(char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-cards-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    folder = pattern + "/";
    for (int socket = 0; socket < 4; ++socket) {
        const std::int64_t size = modules::CardPageSize * CardPages[static_cast<std::size_t>(socket)];
        platform::WriteFileAtomically(ImagePath(socket), std::string(static_cast<std::size_t>(size), '\0'));
    }
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        if (!text.starts_with(Assignment(FolderVariable, "")) && !text.starts_with(Assignment(OwnerVariable, "")))
            environment.emplace_back(text);
    }
    environment.push_back(Assignment(FolderVariable, folder));
    environment.push_back(Assignment(OwnerVariable, std::to_string(::getpid())));
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    ::execve("/proc/self/exe", argv, envp.data());
    throw std::system_error(errno, std::generic_category(), "execve");
}

void WriteAll(int file, std::string_view bytes, std::int64_t offset)
{
    if (::pwrite(file, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size()))
        throw std::system_error(errno, std::generic_category(), "pwrite");
}

/// `size` bytes of blank card, from one buffer kept for the whole run: a card-sized buffer made per input cost more
/// than the input.
std::string_view Blank(std::size_t size)
{
    static const std::string blank(static_cast<std::size_t>(modules::CardPageSize * CardPages.back()), '\0');
    return std::string_view(blank).substr(0, size);
}

/// Puts the input on the card of `socket`, the rest of the card blank, as one more card taken out and put in.
void WriteCard(int socket, std::string_view image)
{
    const auto index = static_cast<std::size_t>(socket);
    const std::int64_t size = modules::CardPageSize * CardPages[index];
    image = image.substr(0, static_cast<std::size_t>(size));
    WriteAll(images[index], image, 0);
    WriteAll(images[index], Blank(static_cast<std::size_t>(size) - image.size()),
             static_cast<std::int64_t>(image.size()));
}

/// What the previous input left of the cards' protection and battery files, so that only a change touches them.
struct CardFiles {
    std::array<bool, 4> writable{true, true, true, true};
    std::array<std::string, 4> battery{};
};
CardFiles cardFiles;

/// Gives the card of `socket` its write protection, and takes it from every other: what another input did to the
/// other sockets does not last.
void SetProtection(int socket, bool protect)
{
    for (int other = 0; other < 4; ++other) {
        const bool writable = other != socket || !protect;
        if (cardFiles.writable[static_cast<std::size_t>(other)] == writable)
            continue;
        if (::chmod(ImagePath(other).c_str(), writable ? 0644 : 0444) != 0)
            throw std::system_error(errno, std::generic_category(), "chmod");
        cardFiles.writable[static_cast<std::size_t>(other)] = writable;
    }
}

/// "good", "low" or "dead" in the card's battery file, or an empty level for no file.
void SetBattery(int socket, const std::string& level)
{
    std::string& now = cardFiles.battery[static_cast<std::size_t>(socket)];
    if (now == level)
        return;
    if (level.empty())
        std::filesystem::remove(ImagePath(socket, ".battery"));
    else
        platform::WriteFileAtomically(ImagePath(socket, ".battery"), level);
    now = level;
}

/// What the user does once the card is in and its status read, a bit each and in this order. An input that does one
/// of them runs several times faster than one that does them all; one that does several still finds the card as the
/// one before left it.
enum Command : std::uint8_t {
    Directory = 1,
    ProgramSlots = 2,
    CollectOne = 4,
    CollectNew = 8,
    CollectAll = 16,
    CopyAsAnother = 32,
};

/// Copies that another program of the library might ask for: the last bytes of the input give the socket, the
/// offset and the size of each, the card's own bytes and its end included. A copy that the library answers as done
/// lies on a card, and a write to a protected card is never done.
void CopyAsAnotherCaller(std::string_view input, int protectedSocket)
{
    constexpr std::size_t CopyBytes = 8;
    constexpr int Copies = 2;
    if (input.size() < 4 + CopyBytes * Copies)
        return;
    fuzz::Reader copies(input.substr(input.size() - CopyBytes * Copies));
    modules::ClientRegistration client;
    client.window = 12;
    std::uint16_t handle = 0;
    int code = 0;
    if (!modules::Kardeo().RegisterClient(client, handle, code))
        return;
    for (int i = 0; i < Copies; ++i) {
        const std::uint8_t how = copies.Byte();
        const auto target = static_cast<std::uint16_t>(how & 7);
        const std::uint32_t high = copies.Word();
        const auto offset = static_cast<std::int32_t>(high << 16 | copies.Word());
        const auto count = static_cast<std::int32_t>(copies.Word()) * ((how & 0x40) != 0 ? -1 : 1);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::abs(count)), 0x5A);
        std::int32_t error = 0;
        const bool done = (how & 0x80) != 0
                              ? ::CopyToCard(handle, target, buffer.data(), offset, count, (how & 8) != 0, &error)
                              : ::CopyFromCard(handle, target, buffer.data(), offset, count, &error);
        if (!done)
            continue;
        const bool onCard = target < 4 && offset >= 0 && count >= 0 &&
                            std::int64_t{offset} + count <= modules::CardPageSize * CardPages[target];
        if (!onCard || ((how & 0x80) != 0 && target == protectedSocket && count > 0))
            std::abort();
    }
    modules::Kardeo().DeRegisterClient(handle, code);
}

/// The user presses Abort once a collection has read this many blocks, or a walk through the card (the directory,
/// say) has gone this many times round its loop of 2,000 locations, which is more than measuring the largest card
/// takes. What lies on a card past the input is blank, and more of it tells nothing new, while a walk through the
/// whole of a card would take most of an input's time.
constexpr int BlocksBeforeAbort = 4;
constexpr int WalkStepsBeforeAbort = 16;

/// The locations that a walk through the card goes between two looks at its messages.
constexpr int WalkLoop = 2001;

/// Whether the card of `socket` holds only blank for `words` locations from `location`, all on the card, within
/// what its header says of its size, and before its data ends: reading them tells nothing that reading one blank
/// block did not.
bool OnlyBlankAhead(int socket, std::int64_t location, std::int64_t words)
{
    modules::CardHeader header;
    const int image = images[static_cast<std::size_t>(socket)];
    if (::pread(image, header.bytes.data(), header.bytes.size(), 0) != static_cast<ssize_t>(header.bytes.size()))
        return false;
    const std::int64_t from = modules::LocationToOffset(location);
    const std::int64_t size = 2 * words;
    const std::int64_t end = std::min({modules::CardPageSize * CardPages[static_cast<std::size_t>(socket)],
                                       header.CardSize(), modules::LocationToOffset(header.MemSize()) + 2});
    if (location < 1 || header.SettleSrp() <= location + words || from + size > end)
        return false;
    static std::string ahead;
    ahead.resize(static_cast<std::size_t>(size));
    return ::pread(image, ahead.data(), ahead.size(), from) == static_cast<ssize_t>(ahead.size()) &&
           std::string_view(ahead) == Blank(ahead.size());
}

class ImpatientGauge : public modules::FakeGauge {
public:
    explicit ImpatientGauge(modules::GenericControl*& control) : control_(control) {}
    /// Whether only blank lies ahead of a collection for this many more blocks; unset outside collections.
    std::function<bool(int blocks)> blankAheadOfBlocks;
    /// Whether only blank lies ahead of a walk through the card for this many more steps; unset outside the directory.
    std::function<bool(int steps)> blankAheadOfWalk;

    void AddProgress(int step) override
    {
        FakeGauge::AddProgress(step);
        // The block just read is converted still; past it the user does not wait for blocks of blank either.
        if (++blocks_ == BlocksBeforeAbort ||
            (blankAheadOfBlocks && blankAheadOfBlocks(BlocksBeforeAbort - blocks_ + 1)))
            Abort();
    }
    /// One more step of a walk through the card.
    void Step()
    {
        if (++walkSteps_ == WalkStepsBeforeAbort ||
            (blankAheadOfWalk && blankAheadOfWalk(WalkStepsBeforeAbort - walkSteps_ + 1)))
            Abort();
    }
    void NextOperation() { blocks_ = walkSteps_ = 0; }

private:
    void Abort()
    {
        if (control_)
            control_->SetAbort(true);
    }

    modules::GenericControl*& control_;
    int blocks_ = 0;
    int walkSteps_ = 0;
};

class ImpatientHost : public modules::FakeHost {
public:
    modules::ProgressGauge& Gauge() override { return impatient; }

    modules::GenericControl* control = nullptr;
    ImpatientGauge impatient{control};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv)
{
    const std::string cards = platform::GetEnvironmentString(FolderVariable);
    if (cards.empty() || platform::GetEnvironmentString(OwnerVariable) != std::to_string(::getpid()))
        RestartWithCards(*argv);
    folder = platform::WithTrailingSlash(cards);
    std::atexit(RemoveFolder);
    for (int socket = 0; socket < 4; ++socket) {
        images[static_cast<std::size_t>(socket)] = ::open(ImagePath(socket).c_str(), O_RDWR | O_CLOEXEC);
        ::chmod(ImagePath(socket).c_str(), 0644);
    }
    // The library's two ways of copying, memory technology drivers and memory windows, one settings file each. They
    // lie in a folder below: a writer of settings locks its folder, and the library holds the lock of the cards'.
    platform::ForceFolders(folder + "settings/");
    for (int method = 1; method <= 2; ++method)
        platform::WriteFileAtomically(folder + "settings/method" + std::to_string(method) + ".ini",
                                      "[Options]\r\nUseMTD=" + std::to_string(method) + "\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::Reader input(fuzz::Bytes(data, size));
    // The card: its socket and so its size, its write protection, its battery, the copy method and the file format.
    const std::uint8_t card = input.Byte();
    // The user: the answers to the questions on the way (format this card? overwrite?), the programs checked, and
    // what is done.
    const std::uint8_t answers = input.Byte();
    const std::uint8_t programs = input.Byte();
    const std::uint8_t commands = input.Byte();
    const int socket = card & 3;
    WriteCard(socket, input.Rest());
    SetProtection(socket, (card & 4) != 0);
    static const std::array<std::string, 4> Batteries = {"good", "low", "dead", ""};
    SetBattery(socket, Batteries[card >> 3 & 3]);
    // The settings are read again when the copy method changes, as a program reads them when it starts.
    static int method = 0;
    if (const int wanted = 1 + (card >> 5 & 1); wanted != method) {
        const std::string settings = folder + "settings/method" + std::to_string(wanted) + ".ini";
        ::ReadIniFile(settings.c_str());
        method = wanted;
    }

    // The data folder is emptied, not made again: what the collections wrote goes, the folder stays.
    static const std::string dataFolder = platform::ExpandFileName("data/");
    static const bool madeDataFolder = platform::ForceFolders(dataFolder);
    (void)madeDataFolder;
    const std::vector<std::filesystem::directory_entry> written{std::filesystem::directory_iterator(dataFolder), {}};
    for (const std::filesystem::directory_entry& entry : written)
        std::filesystem::remove_all(entry.path());

    static const modules::CardServicesState state = modules::CheckCardServices(modules::Kardeo(), nullptr);
    // What the program waits for, it waits for on virtual time.
    const support::VirtualClock clock;
    ImpatientHost host;
    for (int i = 0; i < 16; ++i)
        host.replies.push_back((answers >> (i % 8) & 1) != 0 ? modules::Reply::Yes : modules::Reply::No);
    support::FakeQpcPage page;
    page.socket = socket;
    page.fileFormat = card >> 6;
    for (int program = 1; program <= 8; ++program)
        page.checked[static_cast<std::size_t>(program - 1)] = (programs >> (program - 1) & 1) != 0;
    modules::QpcControl control(host, page, modules::Kardeo(), state);
    control.Layout().KeepMessagesFlowing = [&host] { host.impatient.Step(); };
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(dataFolder + "DATA.DAT");

    host.control = &control;
    const auto operation = [&](const std::function<void()>& work) {
        host.impatient.NextOperation();
        fuzz::UserOperation(control, work);
    };
    const auto command = [&](Command which, const std::function<void()>& work) {
        if ((commands & which) != 0)
            operation(work);
    };
    operation([&] { control.Connect(); });
    operation([&] { control.GetStatus(); });
    // A walk looks at its messages every so many locations past where it set out from, the display pointer.
    int walkFrom = -1;
    int walkSteps = 0;
    host.impatient.blankAheadOfWalk = [&](int steps) {
        const int from = control.Layout().DisplayPointer();
        walkSteps = from == walkFrom ? walkSteps + 1 : 1;
        walkFrom = from;
        return OnlyBlankAhead(socket, std::int64_t{from} + std::int64_t{walkSteps} * (WalkLoop - 1),
                              std::int64_t{steps} * WalkLoop);
    };
    command(Directory, [&] { control.MakeDir(); });
    host.impatient.blankAheadOfWalk = nullptr;
    command(ProgramSlots, [&] { control.GetProgramInfo(); });
    host.impatient.blankAheadOfBlocks = [&](int blocks) {
        return OnlyBlankAhead(socket, control.Layout().DisplayPointer(),
                              std::int64_t{blocks} * control.BlockSize() / 2);
    };
    command(CollectOne, [&] { control.GetOne(); });
    command(CollectNew, [&] { control.GetNew(); });
    command(CollectAll, [&] { control.GetAll(); });
    host.impatient.blankAheadOfBlocks = nullptr;
    operation([&] { control.Disconnect(); });
    if ((commands & CopyAsAnother) != 0)
        CopyAsAnotherCaller(fuzz::Bytes(data, size), (card & 4) != 0 ? socket : -1);
    return 0;
}
