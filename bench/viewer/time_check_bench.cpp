// Lumo from its window until it is idle, on array files whose day and time fields come in no order: the time check
// then tests every record, and it must keep up with the index, within 1.5 x wc -l on the same warm file, the ratio
// flat from 100 MB to four times the big file's size.
//
// The files are made in the sandbox, or kept in the folder that TARVEX_BENCH_KEEP names and made there only once.
#include "figures.h"
#include "lumo_until.h"
#include "make-data/shuffled_times.h"
#include "make-data/stress_data.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "viewer/main_window/main_window.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string ShuffledTimesFile(std::int64_t size)
{
    const std::string name = "shuffled-times-" + std::to_string(size) + ".dat";
    const std::string keep = platform::GetEnvironmentString("TARVEX_BENCH_KEEP");
    if (!keep.empty())
        std::filesystem::create_directories(keep); // named but not there yet
    const std::string path = keep.empty() ? support::WorkPath(name) : keep + "/" + name;
    struct stat made{};
    if (!keep.empty() && ::stat(path.c_str(), &made) == 0 && made.st_size >= size)
        return path;
    platform::File file(path + ".part", platform::File::Mode::Create);
    makedata::GenerateShuffledTimes(size, 1, false, [&](std::string_view bytes) { file.Write(bytes); });
    file.Sync();
    file.Close();
    if (std::rename((path + ".part").c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot name " + path);
    return path;
}

/// Whether the file is indexed and its times checked.
bool Idle(const engine::DataFile& data)
{
    return data.State() == engine::DataState::Indexed && !data.CheckingTimes();
}

/// Lumo's window from its making until the file is indexed and its times checked, against wc -l on it.
std::pair<double, double> UntilIdle(const std::string& path)
{
    return bench::LumoUntilAgainstWc(path, Idle, std::chrono::seconds(1200));
}

/// The engine alone in Lumo's own index style, as Lumo's window keeps it: from the file's naming until it is indexed
/// and its times checked.
double EngineUntilIdle(const std::string& path)
{
    engine::IndexLock lock;
    engine::DataFile file(lock);
    file.SetIndexStyle(engine::IndexStyle::DataTime);
    const double seconds = bench::Seconds([&] {
        file.SetFilename(path);
        if (!support::Eventually([&] { return Idle(file); }, std::chrono::seconds(60)))
            throw std::runtime_error("the engine was not ready with " + path);
    });
    file.StopWork();
    return seconds;
}

std::string SizeText(std::int64_t size)
{
    if (size >= std::int64_t{1} << 30)
        return platform::FormatFloat("0.##", double(size) / (1 << 30)) + " GiB";
    return platform::FormatFloat("0.##", double(size) / 1e6) + " MB";
}

} // namespace

FIGURES(TimesOutOfOrder)
{
    for (const std::int64_t size : {std::int64_t{100'000'000}, bench::BigFileSize(), 4 * bench::BigFileSize()}) {
        const std::string path = ShuffledTimesFile(size);
        const auto [lumo, wc] = UntilIdle(path);
        bench::Report({"Lumo until idle, " + SizeText(size) + " of arrays whose times are out of order", lumo, "wc -l",
                       wc, "s", 1.5});
        if (platform::GetEnvironmentString("TARVEX_BENCH_KEEP").empty())
            std::remove(path.c_str());
    }
}

FIGURES(LumoUntilIdleShapes)
{
    // Lumo as a user waits for it on files of other shapes than the one above: many arrays, arrays taking turns, a
    // counter as the first field, thousands of arrays in no order.
    const std::int64_t size = bench::BigFileSize();
    const std::string gib = SizeText(size);
    struct Made {
        std::string what;
        makedata::ShapeOptions options;
    };
    const std::vector<Made> files = {
        {gib + " of lines whose first field counts them", {.shape = makedata::Shape::Counter, .size = size}},
        {gib + " of two arrays taking turns 4:1", {.shape = makedata::Shape::Turns, .size = size}},
        {gib + " of twenty arrays taking turns a line each", {.shape = makedata::Shape::Rounds, .size = size}},
        {"100 MB of 3,000 arrays in no order", {.shape = makedata::Shape::Scattered, .size = 100'000'000}},
    };
    for (const Made& made : files) {
        const std::string path = support::WorkPath("until_idle.dat");
        makedata::WriteShapeFile(made.options, path);
        platform::File(path, platform::File::Mode::Update).Sync();
        const auto [lumo, wc] = UntilIdle(path);
        bench::Report({"Lumo until idle, " + made.what, lumo, "wc -l", wc, "s", 1.5});
        platform::DeleteFile(path);
    }
}

FIGURES(LumosOwnCost)
{
    // On a file of 1 MB what Lumo takes beyond the engine is its own: the window, its first paint and the open.
    const std::string path = ShuffledTimesFile(1'000'000);
    const auto [lumo, engine] =
        bench::MedianInTurns([&] { return bench::LumoUntil(path, Idle, std::chrono::seconds(60)); },
                             [&] { return EngineUntilIdle(path); }, 9);
    bench::Report({"Lumo until idle, 1 MB of arrays whose times are out of order", lumo,
                   "the engine alone in Lumo's index style", engine, "s", 3});
    if (platform::GetEnvironmentString("TARVEX_BENCH_KEEP").empty())
        std::remove(path.c_str());
}
