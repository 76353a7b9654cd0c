// Indexing keeps up with counting lines, it holds a byte or two of resident memory a line, a screen of lines costs the
// same anywhere in a big file, and the workers stop at once and rest while they follow an idle file.
//
// The files are made in the sandbox and go with it. TARVEX_BENCH_BYTES sets their size (1 GiB unless it says). Where
// two runs are compared, they take turns and the median of each is kept, so that what else the machine does touches
// both alike. Memory is the peak resident memory of a process of its own (index_peak) that indexes the file, less that
// of the same process on an empty file.
#include "engine/data_file.h"
#include "figures.h"
#include "make-data/shuffled_times.h"
#include "make-data/stress_data.h"
#include "make-data/weather_data.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include "platform/wait.h"

#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace engine;

void WarmUp(const std::string& path)
{
    const platform::File file(path, platform::File::Mode::Read);
    std::vector<char> block(1 << 20);
    std::int64_t offset = 0;
    std::size_t got = 0;
    do {
        got = file.ReadAt(offset, block.data(), block.size());
        offset += static_cast<std::int64_t>(got);
    } while (got > 0);
}

/// A file of `size` bytes of generated records: a few megabytes, repeated whole.
std::string MakeBigFile(const std::string& name, const makedata::Options& options, std::int64_t size)
{
    makedata::Options piece = options;
    piece.size = 4 << 20;
    std::string chunk;
    makedata::Generate(piece, [&](std::string_view bytes) { chunk += bytes; });
    std::string header;
    if (options.format == makedata::Format::Table) {
        // The header once, then data lines only.
        std::size_t at = 0;
        for (int line = 0; line < 4; ++line)
            at = chunk.find('\n', at) + 1;
        header = chunk.substr(0, at);
        chunk.erase(0, at);
    }
    const std::string path = support::WorkPath(name);
    platform::File file(path, platform::File::Mode::Create);
    file.Write(header);
    for (std::int64_t written = static_cast<std::int64_t>(header.size()); written < size;
         written += static_cast<std::int64_t>(chunk.size()))
        file.Write(chunk);
    // On the disk before anything is measured, so that no run shares the machine with the write-back; then read once,
    // so that every run finds it in the cache.
    file.Sync();
    file.Close();
    WarmUp(path);
    return path;
}

struct Opened {
    IndexLock lock;
    DataFile file{lock};

    explicit Opened(IndexStyle style = IndexStyle::Data) { file.SetIndexStyle(style); }
    ~Opened() { file.StopWork(); }

    /// Until the line count is final, and in Lumo's own style until the time check has ended too.
    double Index(const std::string& path)
    {
        const bool times = file.GetIndexStyle() == IndexStyle::DataTime;
        return bench::Seconds([&] {
            file.SetFilename(path);
            if (!support::Eventually(
                    [&] {
                        return file.State() == DataState::Indexed &&
                               (!times || (!file.Indexing() && !file.CheckingTimes()));
                    },
                    std::chrono::seconds(600)))
                std::abort();
        });
    }
};

double IndexOnce(const std::string& path, IndexStyle style = IndexStyle::Data)
{
    Opened opened(style);
    return opened.Index(path);
}

double IndexSeconds(const std::string& path)
{
    return bench::Median({IndexOnce(path), IndexOnce(path), IndexOnce(path)});
}

struct Peak {
    std::int64_t lines = 0;
    double bytes = 0;
};

/// The line count and peak resident memory of index_peak on the file; with `times` in Lumo's own style, until the
/// time check has ended.
Peak IndexPeak(const std::string& path, bool times = false)
{
    QProcess probe;
    QStringList arguments{QString::fromStdString(path)};
    if (times)
        arguments << "--times";
    probe.start(QString::fromStdString(support::BinaryPath("index_peak")), arguments);
    if (!probe.waitForFinished(600'000) || probe.exitCode() != 0)
        std::abort();
    const QStringList words = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(' ');
    if (words.size() != 2)
        std::abort();
    return {words[0].toLongLong(), words[1].toDouble() * 1024};
}

/// The peak resident memory that indexing the file adds, per line: the median of three.
double MemoryPerLine(const std::string& path, bool times = false)
{
    const std::string empty = support::MakeFile("empty.dat", "");
    std::vector<double> perLine;
    for (int run = 0; run < 3; ++run) {
        const Peak base = IndexPeak(empty, times);
        const Peak full = IndexPeak(path, times);
        perLine.push_back((full.bytes - base.bytes) / double(full.lines));
    }
    return bench::Median(perLine);
}

void CompareIndexing(const std::string& what, const std::string& path, double most, IndexStyle style = IndexStyle::Data)
{
    const auto [ours, wc] =
        bench::MedianInTurns([&] { return IndexOnce(path, style); }, [&] { return bench::WcSeconds(path); });
    bench::Report({what, ours, "wc -l", wc, "s", most});
}

FIGURES(IndexingTables)
{
    const std::string path = MakeBigFile("table.dat", {.format = makedata::Format::Table}, bench::BigFileSize());
    CompareIndexing("Indexing a table file", path, 1.5);
    bench::Report({"Index memory per line, a table file", MemoryPerLine(path), "2 bytes", 2, "B", 1});
    platform::DeleteFile(path);
    // The same size in lines of about 40 bytes, a time stamp, a record number and three values: the cost of a line
    // counts most.
    const std::string shortLines =
        MakeBigFile("table_short.dat", {.format = makedata::Format::Table, .fields = 5}, bench::BigFileSize());
    CompareIndexing("Indexing a table file of short lines (about 40 bytes)", shortLines, 1.5);
    bench::Report(
        {"Index memory per line, a table file of short lines", MemoryPerLine(shortLines), "2 bytes", 2, "B", 1});
    platform::DeleteFile(shortLines);
}

FIGURES(IndexingArrays)
{
    const std::int64_t size = bench::BigFileSize();
    {
        const std::string path = MakeBigFile("arrays.dat", {.format = makedata::Format::CommaSeparated}, size);
        CompareIndexing("Indexing a comma-separated array file", path, 1.5);
        bench::Report(
            {"Index memory per line, a comma-separated array file", MemoryPerLine(path), "2 bytes", 2, "B", 1});
        // Both files at once, so that their runs can take turns.
        const std::string lf =
            MakeBigFile("arrays_lf.dat", {.format = makedata::Format::CommaSeparated, .lfOnly = true}, size);
        // Two files of one kind, so more turns: the target leaves little room for what else the machine does.
        const auto [lfSeconds, crLf] =
            bench::MedianInTurns([&] { return IndexOnce(lf); }, [&] { return IndexOnce(path); }, 9);
        bench::Report({"Indexing it with LF line ends", lfSeconds, "with CR LF", crLf, "s", 1.05});
        platform::DeleteFile(lf);
        platform::DeleteFile(path);
    }
    {
        // Lines of about 40 bytes: the array ID, its time and four values.
        const std::string path =
            MakeBigFile("arrays_short.dat", {.format = makedata::Format::CommaSeparated, .fields = 9}, size);
        CompareIndexing("Indexing a comma-separated array file of short lines (about 40 bytes)", path, 1.5);
        bench::Report({"Index memory per line, a comma-separated array file of short lines", MemoryPerLine(path),
                       "2 bytes", 2, "B", 1});
        platform::DeleteFile(path);
    }
    {
        const std::string path = MakeBigFile("printable.dat", {.format = makedata::Format::Printable}, size);
        CompareIndexing("Indexing a printable array file", path, 1.5);
        platform::DeleteFile(path);
    }
}

FIGURES(IndexingRecords)
{
    const std::string path = MakeBigFile("final.dat", {.format = makedata::Format::FinalStorage}, bench::BigFileSize());
    CompareIndexing("Indexing a final-storage file", path, 8);
    platform::DeleteFile(path);
}

/// Lines whose first field counts through `ids` array IDs, `size` bytes of them: all alike but for the ID, or, where
/// they `vary`, of a time that goes on a minute a round and readings drawn at random, about 36 bytes.
std::string MakeCounterFile(const std::string& name, int ids, std::int64_t size, bool vary = false)
{
    const std::string path = support::WorkPath(name);
    platform::File file(path, platform::File::Mode::Create);
    std::string block;
    std::int64_t written = 0;
    makedata::Random random(0);
    const auto draw = [&random](std::uint32_t below) { return std::int64_t{random.Below(below)}; };
    for (std::int64_t line = 0; written < size; ++line) {
        if (vary) {
            const std::int64_t minute = line / ids;
            const std::int64_t first = draw(10'000);
            const std::int64_t second = draw(500);
            block += std::to_string(1 + line % ids) + ",2026," + std::to_string(152 + minute / 1440 % 200) + "," +
                     std::to_string(minute / 60 % 24 * 100 + minute % 60) + "," + std::to_string(draw(60)) + "," +
                     std::to_string(first / 100) + "." + std::to_string(first % 100 / 10) + std::to_string(first % 10) +
                     "," + std::to_string(second / 10) + "." + std::to_string(second % 10) + "," +
                     std::to_string(draw(1000)) + "\r\n";
        } else {
            block += std::to_string(1 + line % ids) + ",2026,152,1230,0,12.29,10.9,85.4,0,9,0,1013.8,0,8,13.1\r\n";
        }
        if (block.size() >= 65536) {
            file.Write(block);
            written += static_cast<std::int64_t>(block.size());
            block.clear();
        }
    }
    file.Sync();
    file.Close();
    WarmUp(path);
    return path;
}

FIGURES(MemoryAndArrays)
{
    const std::int64_t size = bench::BigFileSize() / 10;
    const std::string few = MakeCounterFile("few.dat", 2, size);
    const std::string many = MakeCounterFile("many.dat", 100'000, size);
    const std::string bigger = MakeCounterFile("bigger.dat", 100'000, size * 4);
    const auto [manySeconds, fewSeconds] =
        // Short runs, and the file of 2 IDs is scanned on several threads: nine turns for a steadier median.
        bench::MedianInTurns([&] { return IndexOnce(many); }, [&] { return IndexOnce(few); }, 9);
    bench::Report({"Indexing with 100,000 array IDs", manySeconds, "with 2 IDs", fewSeconds, "s", 1.5});
    bench::Report(
        {"Indexing 4 times as much, per byte", IndexSeconds(bigger) / 4, "once as much", manySeconds, "s", 1.2});
    const double manyPerLine = MemoryPerLine(many);
    bench::Report({"Index memory per line, 100,000 arrays", manyPerLine, "16 bytes", 16, "B", 1});
    // As Lumo opens it: every array's records are checked for its times too.
    CompareIndexing("Indexing with 100,000 array IDs in Lumo's own style, until the time check has ended", many, 1.5,
                    IndexStyle::DataTime);
    bench::Report({"Index memory per line in Lumo's own style, 100,000 arrays", MemoryPerLine(many, true),
                   "2 bytes a line and 16 an array", 2 + 16.0 * 100'000 / double(IndexPeak(many, true).lines), "B", 1});
    // The same lines in 2 arrays and in 100,000: what the arrays add, each.
    const std::int64_t lines = IndexPeak(few).lines;
    const double fixed = (manyPerLine - MemoryPerLine(few)) * double(lines) / 100'000;
    bench::Report({"Fixed memory per array", fixed, "1 KB", 1024, "B", 1});
    for (const auto& path : {few, many, bigger})
        platform::DeleteFile(path);
}

FIGURES(ThousandsOfArrays)
{
    // A counter that comes round through a thousand or ten thousand IDs: each array has hundreds of lines, the scan's
    // every segment holds one or more of each one's, and the time check tests the first hundred records of each.
    const std::int64_t size = bench::BigFileSize() / 10;
    for (const auto& [ids, count] : {std::pair{1'000, "1,000"}, std::pair{10'000, "10,000"}}) {
        const std::string path = MakeCounterFile("thousands.dat", ids, size);
        CompareIndexing(std::string("Indexing with ") + count +
                            " array IDs in Lumo's own style, until the time check has ended",
                        path, 1.5, IndexStyle::DataTime);
        bench::Report({std::string("Index memory per line in Lumo's own style, ") + count + " arrays",
                       MemoryPerLine(path, true), "2 bytes a line and 16 an array",
                       2 + 16.0 * ids / double(IndexPeak(path, true).lines), "B", 1});
        platform::DeleteFile(path);
    }
    // The same counters with lines as a logger writes them, their readings and lengths varying from line to line.
    for (const auto& [ids, count] : {std::pair{1'000, "1,000"}, std::pair{10'000, "10,000"}}) {
        const std::string path = MakeCounterFile("varying.dat", ids, size, true);
        CompareIndexing(std::string("Indexing with ") + count +
                            " array IDs whose readings vary, in Lumo's own style, until the time check has ended",
                        path, 1.5, IndexStyle::DataTime);
        bench::Report(
            {std::string("Index memory per line in Lumo's own style, ") + count + " arrays whose readings vary",
             MemoryPerLine(path, true), "2 bytes a line and 16 an array",
             2 + 16.0 * ids / double(IndexPeak(path, true).lines), "B", 1});
        platform::DeleteFile(path);
    }
    {
        // Tens of thousands of arrays of more lines than one keeps without an index of its own, each tested by the
        // time check, their readings varying.
        const std::int64_t lines = 50'000 * 150;
        const std::string path = MakeCounterFile("tens.dat", 50'000, lines * 36, true);
        CompareIndexing("Indexing 50,000 array IDs of 150 lines each whose readings vary, in Lumo's own style, until "
                        "the time check has ended",
                        path, 1.5, IndexStyle::DataTime);
        bench::Report({"Index memory per line in Lumo's own style, 50,000 arrays of 150 lines each whose readings vary",
                       MemoryPerLine(path, true), "2 bytes a line and 16 an array",
                       2 + 16.0 * 50'000 / double(IndexPeak(path, true).lines), "B", 1});
        platform::DeleteFile(path);
    }
    {
        // Two arrays whose times come in no order, in a file small enough that what each scanning thread costs is a
        // share of its lines.
        const std::string path = support::WorkPath("shuffled.dat");
        {
            platform::File file(path, platform::File::Mode::Create);
            makedata::GenerateShuffledTimes(100'000'000, 1, false, [&](std::string_view bytes) { file.Write(bytes); });
            file.Sync();
        }
        WarmUp(path);
        bench::Report({"Index memory per line in Lumo's own style, 100 MB of two arrays whose times are out of order",
                       MemoryPerLine(path, true), "2 bytes a line and 16 an array",
                       2 + 16.0 * 2 / double(IndexPeak(path, true).lines), "B", 1});
        platform::DeleteFile(path);
    }
}

/// A file of one of the shapes that cost an index most, written once, on the disk and read once.
std::string MakeShapeFile(const std::string& name, const makedata::ShapeOptions& options)
{
    const std::string path = support::WorkPath(name);
    makedata::WriteShapeFile(options, path);
    platform::File(path, platform::File::Mode::Update).Sync();
    WarmUp(path);
    return path;
}

FIGURES(ArraysInNoOrder)
{
    // 3,000 arrays whose lines come in no order, each line's ID drawn at random and each array's times in order:
    // nearly every line is a run of its own, and the time check tests the first hundred records of each.
    const std::string path = MakeShapeFile(
        "scattered.dat", {.shape = makedata::Shape::Scattered, .size = bench::BigFileSize() / 10, .arrays = 3000});
    CompareIndexing("Indexing 3,000 arrays in no order in Lumo's own style, until the time check has ended", path, 1.5,
                    IndexStyle::DataTime);
    bench::Report({"Index memory per line in Lumo's own style, 3,000 arrays in no order", MemoryPerLine(path, true),
                   "2 bytes a line and 16 an array", 2 + 16.0 * 3000 / double(IndexPeak(path, true).lines), "B", 1});
    platform::DeleteFile(path);
    // Ten times as many lines: each array's lines outgrow what it keeps one by one, as a season's file does.
    const std::int64_t size = bench::BigFileSize();
    const std::string big =
        MakeShapeFile("scattered_big.dat", {.shape = makedata::Shape::Scattered, .size = size, .arrays = 3000});
    const std::string gib = platform::FormatFloat("0.##", double(size) / (1 << 30)) + " GiB";
    CompareIndexing("Indexing " + gib +
                        " of 3,000 arrays in no order in Lumo's own style, until the time check has ended",
                    big, 1.5, IndexStyle::DataTime);
    bench::Report({"Index memory per line in Lumo's own style, " + gib + " of 3,000 arrays in no order",
                   MemoryPerLine(big, true), "2 bytes a line and 16 an array",
                   2 + 16.0 * 3000 / double(IndexPeak(big, true).lines), "B", 1});
    platform::DeleteFile(big);
}

FIGURES(IndexingShapes)
{
    const std::int64_t size = bench::BigFileSize();
    const std::string gib = platform::FormatFloat("0.##", double(size) / (1 << 30)) + " GiB";
    {
        // Every line its own array: lines of about 20 bytes whose first field counts them.
        const std::string path = MakeShapeFile("counter.dat", {.shape = makedata::Shape::Counter, .size = size});
        CompareIndexing("Indexing " + gib + " of lines whose first field counts them (every line its own array)", path,
                        1.5);
        CompareIndexing("The same in Lumo's own style, until the time check has ended", path, 1.5,
                        IndexStyle::DataTime);
        const Peak peak = IndexPeak(path, true);
        const double perLine = MemoryPerLine(path, true);
        // At most 2 bytes a line and 16 bytes an array, and every line is an array.
        bench::Report({"Index memory per line, every line its own array (" + std::to_string(peak.lines) + " arrays)",
                       perLine, "2 bytes a line and 16 an array", 18, "B", 1});
        const std::string quarter =
            MakeShapeFile("counter_quarter.dat", {.shape = makedata::Shape::Counter, .size = size / 4});
        const auto [whole, part] = bench::MedianInTurns([&] { return IndexOnce(path, IndexStyle::DataTime) / 4; },
                                                        [&] { return IndexOnce(quarter, IndexStyle::DataTime); });
        bench::Report(
            {"Indexing every line its own array, 4 times as much, per byte", whole, "once as much", part, "s", 1.2});
        platform::DeleteFile(quarter);
        platform::DeleteFile(path);
    }
    {
        // Two arrays taking turns four lines to one, of 20 to 300 bytes.
        const std::string path = MakeShapeFile("turns.dat", {.shape = makedata::Shape::Turns, .size = size});
        CompareIndexing("Indexing " + gib + " of two arrays taking turns 4:1, lines of mixed lengths, Lumo's style",
                        path, 1.5, IndexStyle::DataTime);
        bench::Report(
            {"Index memory per line, two arrays taking turns", MemoryPerLine(path, true), "2 bytes", 2, "B", 1});
        // The same bytes with CR alone for a line end, against LF alone.
        const std::string cr = MakeShapeFile(
            "turns_cr.dat", {.shape = makedata::Shape::Turns, .size = size, .end = makedata::LineEnd::Cr});
        platform::DeleteFile(path);
        const std::string lf = MakeShapeFile(
            "turns_lf.dat", {.shape = makedata::Shape::Turns, .size = size, .end = makedata::LineEnd::Lf});
        const auto [crSeconds, lfSeconds] =
            bench::MedianInTurns([&] { return IndexOnce(cr, IndexStyle::DataTime); },
                                 [&] { return IndexOnce(lf, IndexStyle::DataTime); }, 9);
        bench::Report({"Indexing it with CR line ends alone", crSeconds, "with LF alone", lfSeconds, "s", 1.1});
        platform::DeleteFile(cr);
        platform::DeleteFile(lf);
    }
    {
        // Twenty arrays taking turns a line each, their IDs counting up along each turn.
        const std::string path = MakeShapeFile("rounds.dat", {.shape = makedata::Shape::Rounds, .size = size});
        CompareIndexing("Indexing " + gib + " of twenty arrays taking turns a line each, Lumo's style", path, 1.5,
                        IndexStyle::DataTime);
        bench::Report({"Index memory per line, twenty arrays taking turns", MemoryPerLine(path, true),
                       "2 bytes a line and 16 an array", 2 + 16.0 * 20 / double(IndexPeak(path, true).lines), "B", 1});
        platform::DeleteFile(path);
    }
    {
        // More arrays taking turns a line each than the scan follows at once in a segment.
        const std::string path =
            MakeShapeFile("hundred.dat", {.shape = makedata::Shape::Rounds, .size = size, .arrays = 100});
        CompareIndexing("Indexing " + gib + " of a hundred arrays taking turns a line each, Lumo's style", path, 1.5,
                        IndexStyle::DataTime);
        bench::Report({"Index memory per line, a hundred arrays taking turns", MemoryPerLine(path, true),
                       "2 bytes a line and 16 an array", 2 + 16.0 * 100 / double(IndexPeak(path, true).lines), "B", 1});
        platform::DeleteFile(path);
    }
}

double ScreenSeconds(DataFile& file, std::int64_t firstLine)
{
    // Each run shows lines that were not shown before, so that none comes from the field cache. The lines are read
    // as the viewer reads a screen: all under one hold of the lock, which the scan takes for each stretch it adds.
    std::int64_t shift = 0;
    return bench::MedianSeconds([&] {
        const engine::WriteLock hold(file.Lock());
        for (std::int64_t line = firstLine + shift; line < firstLine + shift + 60; ++line) {
            const LineText text = file.GetText({.index = 0, .lineNo = line, .size = 255});
            if (text.globalLineNo != line)
                std::abort(); // past the end: nothing was measured
            benchmark::DoNotOptimize(text);
        }
        shift += 70;
    });
}

FIGURES(Screens)
{
    const std::string path =
        MakeBigFile("screens.dat", {.format = makedata::Format::CommaSeparated}, bench::BigFileSize());
    Opened opened;
    opened.Index(path);
    const std::int64_t lines = opened.file.GetLineCount(0);
    const double start = ScreenSeconds(opened.file, 0);
    const double end = ScreenSeconds(opened.file, lines - 1000);
    bench::Report({"A screen of lines at the end of the file", end, "at its start", start, "s", 1.5});

    Opened busy;
    busy.file.SetFilename(path);
    std::vector<double> screens;
    while (busy.file.State() != DataState::Indexed) {
        if (busy.file.GetLineCount(0) > 2000)
            screens.push_back(ScreenSeconds(busy.file, busy.file.GetLineCount(0) - 1000));
        platform::ProcessMessages();
    }
    if (screens.empty())
        throw std::runtime_error("indexing ended before a screen could be read");
    const double during = bench::Median(std::move(screens));
    bench::Report({"A screen of lines while indexing runs", during, "when it has ended", end, "s", 5});
    platform::DeleteFile(path);
}

FIGURES(Stopping)
{
    const std::string path =
        MakeBigFile("follow.dat", {.format = makedata::Format::CommaSeparated}, bench::BigFileSize() / 4);
    {
        Opened scanning;
        scanning.file.SetFilename(path);
        if (!support::Eventually([&] { return scanning.file.GetLineCount(0) > 1000; }))
            std::abort();
        bench::Report({"Stopping the workers in a scan", bench::Seconds([&] { scanning.file.StopWork(); }), "50 ms",
                       0.05, "s", 1});
    }
    Opened following;
    following.file.SetUpdate(true);
    following.file.SetFilename(path);
    const std::int64_t size = platform::File(path, platform::File::Mode::Read).Size();
    if (!support::Eventually([&] { return following.file.ScanPosition() >= size; }, std::chrono::seconds(600)))
        std::abort();
    static constexpr double Idle = 3;
    const double processor =
        bench::ProcessorSeconds([] { std::this_thread::sleep_for(std::chrono::duration<double>(Idle)); });
    bench::Report({"Processor time following an idle file", processor, "the time it followed", Idle, "s", 0.01});
    bench::Report({"Stopping the workers while they follow", bench::Seconds([&] { following.file.StopWork(); }),
                   "50 ms", 0.05, "s", 1});
    platform::DeleteFile(path);
}

} // namespace
