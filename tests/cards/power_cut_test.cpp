// Power cuts while the card layout stores data and a program through libkardeo.so onto a card image. The writer is a
// child process that the test traces at its system calls: the test sees every write and sync of the image, and
// kills the writer at each header write in turn, before the header reaches the file.
#include "cards/card_images.h"
#include "cards/memory_cards.h"
#include "cardsvc/kardeo.h"
#include "modules/card/card_layout.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace modules {
namespace {

constexpr const char* WriterVariable = "TARVEX_TEST_POWER_CUT_CARDS";
constexpr int Socket = 0;
constexpr int OldWords = 700;
constexpr int NewBytes = 5000; // across two of the library's pages

std::string Words(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string words;
    for (std::size_t index = 0; index < count; ++index) {
        words += static_cast<char>(random() % 0x7C); // neither a mark nor a program head
        words += static_cast<char>(random());
    }
    return words;
}

/// A formatted card of 64 KB with OldWords of data before its storage pointer.
std::string StartingCard()
{
    std::string image = support::FormattedCard(65536);
    const std::string data = Words(OldWords, 3);
    image.replace(258, data.size(), data);
    CardHeader header;
    std::copy(image.begin(), image.begin() + CardHeaderSize, header.bytes.begin());
    header.SetSrp(2 + OldWords);
    std::copy(header.bytes.begin(), header.bytes.end(), image.begin());
    return image;
}

/// In the child: the program's own store of a data file and a program, through the library.
void StoreThroughTheLibrary(int method)
{
    const std::string settings =
        support::MakeFile("Kardeo.ini", "[Options]\r\nUseMTD=" + std::to_string(method) + "\r\n");
    ::ReadIniFile(settings.c_str());
    ASSERT_TRUE(CheckCardServices(Kardeo(), nullptr).present);
    ClientRegistration registration;
    registration.attributes = 9;
    registration.eventMask = 0x7FF;
    registration.csLevel = 0x210;
    registration.name = "V-QC1";
    std::uint16_t client = 0;
    int code = 0;
    ASSERT_TRUE(Kardeo().RegisterClient(registration, client, code)) << code;
    ASSERT_TRUE(support::Eventually([] { return Kardeo().CardPresent(Socket); }));
    CardLayout layout(Kardeo());
    layout.KeepMessagesFlowing = {};
    support::StringStreamFile data(Words(NewBytes / 2, 5));
    layout.StoreData(client, Socket, data, {});
    support::StringStreamFile program("}" + Words(300, 7) + "\x05\x05");
    layout.StoreProgram(client, Socket, 1, {}, program);
}

/// Whether every pointer of the card's header points at what the complete store left there: below the storage
/// pointer, the card holds the final bytes; every program slot and the dump pointer lie below it.
::testing::AssertionResult PointsOnlyAtWrittenData(const std::string& image, const std::string& final)
{
    CardHeader header;
    std::copy(image.begin(), image.begin() + CardHeaderSize, header.bytes.begin());
    if (!header.Usable())
        return ::testing::AssertionFailure() << "the header is no longer usable";
    const int srp = header.SettleSrp();
    const auto end = static_cast<std::size_t>(LocationToOffset(srp));
    if (srp < 2 + OldWords || end > final.size())
        return ::testing::AssertionFailure() << "the storage pointer is " << srp;
    for (std::size_t at = CardHeaderSize; at < end; ++at)
        if (image[at] != final[at])
            return ::testing::AssertionFailure()
                   << "the storage pointer " << srp << " lies past byte " << at << ", which is not on the disk";
    for (int program = 1; program <= ProgramSlots; ++program)
        if (const int slot = header.ProgramSlot(program); slot >= srp)
            return ::testing::AssertionFailure() << "program " << program << " at " << slot << " lies past " << srp;
    return ::testing::AssertionSuccess();
}

struct WriterRun {
    std::string disk;      ///< What the disk is sure to hold after a cut at the kill: the last sync, and worse.
    std::string file;      ///< The image file after the run.
    int headerWrites = 0;  ///< Writes into the header, counting the one at which the writer was killed.
    int unsyncedHeads = 0; ///< Header writes made while data written before them was not yet synced.
    bool killed = false;
    bool passed = false;
};

#if defined(__x86_64__)

/// Runs the writer as a traced child; kills it on entry to its `killAt`th header write (0: never).
WriterRun TraceWriter(const std::string& folder, const std::string& output, int killAt)
{
    const std::string image = folder + "socket" + std::to_string(Socket) + ".img";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> environment;
    // The leak checker cannot run in a traced process; the writer's leaks are the untraced tests' business.
    bool sanitizerOptions = false;
    for (char** variable = environ; *variable; ++variable) {
        environment.emplace_back(*variable);
        if (environment.back().starts_with("ASAN_OPTIONS=")) {
            environment.back().append(":detect_leaks=0");
            sanitizerOptions = true;
        }
    }
    if (!sanitizerOptions)
        environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::string cards = "KARDEO_CARDS=";
    environment.push_back(cards.append(folder));
    std::string marker = WriterVariable;
    environment.push_back(marker.append("=").append(folder));
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=";
    filter.append(test->test_suite_name()).append(".").append(test->name());
    char* argv[] = {program.data(), filter.data(), nullptr};

    WriterRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        const int log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the writer did not start";
        return run;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    const auto isImage = [&](unsigned long long descriptor) {
        char target[4096];
        const std::string link = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(descriptor);
        const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
        return size > 0 && std::string(target, static_cast<std::size_t>(size)) == image;
    };
    // The disk as a cut would leave it at worst: what the last sync made sure of, with every header write since
    // then landed and no data write since then.
    run.disk = platform::ReadWholeFile(image);
    std::string synced = run.disk;
    bool dataUnsynced = false;
    bool entering = true;
    int signal = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
        signal = 0;
        if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);
            continue;
        }
        user_regs_struct registers{};
        ::ptrace(PTRACE_GETREGS, child, nullptr, &registers);
        const auto call = static_cast<long>(registers.orig_rax);
        const bool entry = std::exchange(entering, !entering);
        if (call == SYS_pwrite64 && entry && isImage(registers.rdi)) {
            const auto offset = static_cast<std::int64_t>(registers.r10);
            const auto count = static_cast<std::size_t>(registers.rdx);
            if (offset >= CardHeaderSize) {
                dataUnsynced = true;
                continue;
            }
            ++run.headerWrites;
            run.unsyncedHeads += dataUnsynced ? 1 : 0;
            std::string bytes(count, '\0');
            const iovec local{bytes.data(), count};
            const iovec remote{reinterpret_cast<void*>(registers.rsi), count};
            if (::process_vm_readv(child, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(count))
                run.disk.replace(static_cast<std::size_t>(offset), count, bytes);
            if (run.headerWrites == killAt) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                run.killed = true;
                break;
            }
        } else if ((call == SYS_fdatasync || call == SYS_fsync) && !entry && registers.rax == 0 &&
                   isImage(registers.rdi)) {
            dataUnsynced = false;
            synced = platform::ReadWholeFile(image);
            run.disk = synced;
        }
    }
    run.passed = !run.killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.file = platform::ReadWholeFile(image);
    return run;
}

#endif

/// Both copy methods of the library: memory technology drivers and memory windows.
class PowerCut : public ::testing::TestWithParam<int> {};

TEST_P(PowerCut, TheHeaderNeverPointsAtDataThatIsNotOnTheDisk)
{
    if (std::getenv(WriterVariable)) {
        StoreThroughTheLibrary(GetParam());
        return;
    }
#if !defined(__x86_64__)
    GTEST_SKIP() << "the writer's system calls are read on x86-64 alone";
#else
    const std::string folder = support::WorkPath("cards/");
    platform::ForceFolders(folder);
    const std::string output = support::WorkPath("writer.txt");
    const std::string starting = StartingCard();

    support::PutCardImage(folder, Socket, starting);
    const WriterRun whole = TraceWriter(folder, output, 0);
    ASSERT_TRUE(whole.passed) << platform::ReadWholeFile(output);
    EXPECT_EQ(whole.unsyncedHeads, 0) << "a header was written before the data it follows was synced";
    const std::string& final = whole.file;
    ASSERT_TRUE(PointsOnlyAtWrittenData(final, final));
    CardHeader done;
    std::copy(final.begin(), final.begin() + CardHeaderSize, done.bytes.begin());
    ASSERT_EQ(done.ProgramSlot(1), 2 + OldWords + NewBytes / 2 + 1) << "the program follows the data and a mark";
    ASSERT_GT(whole.headerWrites, 6);

    for (int killAt = 1; killAt <= whole.headerWrites; ++killAt) {
        support::PutCardImage(folder, Socket, starting);
        const WriterRun cut = TraceWriter(folder, output, killAt);
        ASSERT_TRUE(cut.killed) << killAt;
        EXPECT_EQ(cut.unsyncedHeads, 0) << killAt;
        EXPECT_TRUE(PointsOnlyAtWrittenData(cut.disk, final)) << "a cut at header write " << killAt;
        EXPECT_TRUE(PointsOnlyAtWrittenData(cut.file, final)) << "killed at header write " << killAt;
        if (killAt == 1) {
            // Killed between the data and the header: the data is in the file, the header as it was.
            EXPECT_EQ(cut.file.substr(0, CardHeaderSize), starting.substr(0, CardHeaderSize));
            const auto start = static_cast<std::size_t>(LocationToOffset(2 + OldWords));
            EXPECT_EQ(cut.file.substr(start, NewBytes), Words(NewBytes / 2, 5));
        }
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Method, PowerCut, ::testing::Values(1, 2));

} // namespace
} // namespace modules
