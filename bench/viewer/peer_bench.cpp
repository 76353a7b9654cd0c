// Lumo beside Debian's glogg on the same file, as a user waits for each: from the start of the program with the file
// on its command line until it is idle, and the peak resident memory it took meanwhile.
//
// Both run the same way, as programs of their own on the offscreen platform, and are watched the same way: their
// processor time is read from /proc every 10 ms, and a program is idle once that time has not moved for 1.5 s, longer
// than Lumo's time check rests between its turns while a file is indexed; the time until its last move is what is
// counted. The two take turns, three times each, and the medians are kept.
// Without glogg on the machine the figures say so and measure nothing.
#include "figures.h"
#include "make-data/shuffled_times.h"
#include "make-data/stress_data.h"
#include "platform/files.h"
#include "platform/numbers.h"

#include "support/sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

struct Run {
    double seconds = 0;
    double peakBytes = 0;
};

/// Processor ticks of a process, user and system; -1 once it has gone.
long long Ticks(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return -1;
    // The fields after the name, which stands in parentheses and may hold blanks.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            user = std::stoll(field);
        if (i == 15)
            system = std::stoll(field);
    }
    return user + system;
}

/// The peak resident memory of a process.
double PeakBytes(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    return 0;
}

/// How long a program's processor time stands still before it counts as idle.
constexpr double Quiet = 1.5;

/// Starts the program on the file and waits until it is idle.
Run UntilIdle(const QString& program, const std::string& path)
{
    using namespace std::chrono_literals;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString home = QString::fromStdString(support::WorkPath("home"));
    QDir().mkpath(home);
    environment.insert("HOME", home);
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments({QString::fromStdString(path)});
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted())
        throw std::runtime_error("cannot start " + program.toStdString());
    long long last = -1;
    double moved = 0;
    Run run;
    while (true) {
        std::this_thread::sleep_for(10ms);
        const double now = clock.nsecsElapsed() / 1e9;
        const long long ticks = Ticks(process.processId());
        if (ticks < 0)
            throw std::runtime_error(program.toStdString() + " ended by itself");
        if (ticks != last) {
            last = ticks;
            moved = now;
        } else if (ticks > 0 && now - moved >= Quiet) {
            run = {moved, PeakBytes(process.processId())};
            break;
        }
        if (now > 600)
            throw std::runtime_error(program.toStdString() + " never rests");
    }
    process.kill();
    process.waitForFinished();
    return run;
}

void CompareWithThePeer(const std::string& what, const std::string& path)
{
    const QString peer = QStandardPaths::findExecutable("glogg");
    if (peer.isEmpty()) {
        std::printf("| viewer | %s | glogg is not installed: not measured | | | | |\n", what.c_str());
        return;
    }
    const QString lumo = QString::fromStdString(support::BinaryPath("Lumo"));
    std::vector<double> ours, theirs, ourPeaks, theirPeaks;
    for (int turn = 0; turn < 3; ++turn) {
        const Run a = UntilIdle(lumo, path);
        const Run b = UntilIdle(peer, path);
        ours.push_back(a.seconds);
        ourPeaks.push_back(a.peakBytes);
        theirs.push_back(b.seconds);
        theirPeaks.push_back(b.peakBytes);
    }
    bench::Report({"Lumo until idle, " + what, bench::Median(ours), "glogg until idle", bench::Median(theirs), "s", 1});
    bench::Report({"Lumo's peak memory, " + what, bench::Median(ourPeaks) / 1e6, "twice glogg's",
                   2 * bench::Median(theirPeaks) / 1e6, "MB", 1});
}

/// The file on the disk, then read once, so that every run finds it in the cache.
std::string Settled(const std::string& path)
{
    platform::File(path, platform::File::Mode::Update).Sync();
    const platform::File file(path, platform::File::Mode::Read);
    std::vector<char> block(1 << 20);
    for (std::int64_t at = 0;;) {
        const std::size_t got = file.ReadAt(at, block.data(), block.size());
        if (got == 0)
            break;
        at += static_cast<std::int64_t>(got);
    }
    return path;
}

std::string MakeShapeFile(const std::string& name, const makedata::ShapeOptions& options)
{
    const std::string path = support::WorkPath(name);
    makedata::WriteShapeFile(options, path);
    return Settled(path);
}

FIGURES(AgainstThePeer)
{
    const std::int64_t size = bench::BigFileSize();
    const std::string gib = platform::FormatFloat("0.##", double(size) / (1 << 30)) + " GiB";
    {
        const std::string path = MakeShapeFile("peer_counter.dat", {.shape = makedata::Shape::Counter, .size = size});
        CompareWithThePeer(gib + " of lines whose first field counts them", path);
        platform::DeleteFile(path);
    }
    {
        const std::string path = MakeShapeFile("peer_turns.dat", {.shape = makedata::Shape::Turns, .size = size});
        CompareWithThePeer(gib + " of two arrays taking turns 4:1", path);
        platform::DeleteFile(path);
    }
    {
        const std::string path = MakeShapeFile("peer_rounds.dat", {.shape = makedata::Shape::Rounds, .size = size});
        CompareWithThePeer(gib + " of twenty arrays taking turns a line each", path);
        platform::DeleteFile(path);
    }
    {
        const std::string path =
            MakeShapeFile("peer_hundred.dat", {.shape = makedata::Shape::Rounds, .size = size, .arrays = 100});
        CompareWithThePeer(gib + " of a hundred arrays taking turns a line each", path);
        platform::DeleteFile(path);
    }
    {
        const std::string path =
            MakeShapeFile("peer_scattered.dat", {.shape = makedata::Shape::Scattered, .size = size});
        CompareWithThePeer(gib + " of 3,000 arrays in no order", path);
        platform::DeleteFile(path);
    }
    {
        // Every record of these is tested by Lumo's time check.
        const std::string path = support::WorkPath("peer_shuffled.dat");
        {
            platform::File file(path, platform::File::Mode::Create);
            makedata::GenerateShuffledTimes(size, 1, false, [&](std::string_view bytes) { file.Write(bytes); });
        }
        CompareWithThePeer(gib + " of arrays whose times are out of order", Settled(path));
        platform::DeleteFile(path);
    }
}

} // namespace
