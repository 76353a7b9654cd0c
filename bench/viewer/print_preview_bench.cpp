// The print preview of a big file, from its opening to its last page drawn, in time and in memory. Its pages keep
// where they begin in the lines and each is laid out again when it is shown, so that they cost little memory; the
// pages are counted from the lengths of the lines, and only a line too long for one printed line is read to see where
// it wraps. The time is against a fixed 5 s, the memory (what the preview adds to the resident memory from before it
// opens to its last page shown) against a fixed 100 MB, both of the same run, on the station's records and on two
// arrays taking turns with lines of mixed lengths, many of which wrap.
//
// TARVEX_BENCH_BYTES sets the big files' size (1 GiB unless it says). The files are made in the sandbox, or kept in
// the folder that TARVEX_BENCH_KEEP names and made there only once.
#include "big_file.h"
#include "figures.h"
#include "lumo_until.h"
#include "make-data/stress_data.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/wait.h"
#include "printpreview/doc_objects.h"
#include "printpreview/doc_preview.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/main_window/main_window.h"
#include "viewer/printing/print_preview_window.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QImage>
#include <QPainter>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// Resident memory in megabytes, once what the allocator keeps free has gone back to the system.
double ResidentMegabytes()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

std::string KeptFolder()
{
    return platform::GetEnvironmentString("TARVEX_BENCH_KEEP");
}

/// The file `name` of at least `size` bytes, kept from an earlier run where TARVEX_BENCH_KEEP says, else made by
/// `make` at the path it is given.
std::string KeptFile(const std::string& name, std::int64_t size, const std::function<void(const std::string&)>& make)
{
    const std::string keep = KeptFolder();
    if (keep.empty()) {
        make(support::WorkPath(name));
        return support::WorkPath(name);
    }
    // A folder named but not there yet is made, as the first run that keeps the files would expect.
    std::filesystem::create_directories(keep);
    const std::string path = keep + "/" + name;
    struct stat made{};
    if (::stat(path.c_str(), &made) == 0 && made.st_size >= size)
        return path;
    make(path + ".part");
    if (std::rename((path + ".part").c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot name " + path);
    return path;
}

/// The pages cover every line: the last one ends with the file's last line, read from the file itself.
void CheckLastPage(const printpreview::DocPreview& pages, const std::string& path)
{
    const platform::File file(path, platform::File::Mode::Read);
    const std::int64_t size = file.Size();
    std::string last = file.ReadAt(std::max<std::int64_t>(0, size - 4096), 4096);
    while (!last.empty() && (last.back() == '\r' || last.back() == '\n'))
        last.pop_back();
    last.erase(0, last.find_last_of("\r\n") + 1);
    std::string printed;
    pages.Pages().Page(pages.GetPageCount()).ForEachObject([&](const printpreview::DocObject& object) {
        if (const auto* text = dynamic_cast<const printpreview::DocTextObject*>(&object))
            printed = text->text.toStdString();
    });
    if (printed.empty() || !last.ends_with(printed))
        throw std::runtime_error("the last page does not end with the last line: " + printed);
}

/// Opens the preview of the whole file and shows its last page, as a user who presses Last Page at once, three times;
/// reports the median time that took against 5 s and the most memory it added against 100 MB.
void PreviewToLastPage(const std::string& what, const std::string& path)
{
    // Idle, as a user finds it who opens the preview: the index and the time check done.
    bench::LumoWithGraph lumo(
        path, [](viewer::MainWindow& window) { return bench::Settled(window) && window.Viewer().LineCount() > 0; },
        std::chrono::seconds(900));
    viewer::GraphController& graph = *lumo.graph;
    viewer::PrintPreviewWindow& preview = graph.Printing();
    printpreview::DocPreview& pages = preview.Preview();
    std::vector<double> times;
    std::vector<double> added;
    int count = 0;
    for (int run = 0; run < 3; ++run) {
        const double before = ResidentMegabytes();
        times.push_back(bench::Seconds([&] {
            preview.Open();
            pages.LastPage();
            // The last page drawn as the preview paints it.
            QImage sheet(pages.PaintBox().size(), QImage::Format_RGB32);
            QPainter painter(&sheet);
            pages.PaintPage(painter, sheet.size());
        }));
        platform::ProcessMessages();
        added.push_back(ResidentMegabytes() - before);
        count = pages.GetPageCount();
        if (count < 2 || pages.CurrentPage() != count)
            throw std::runtime_error("the preview did not reach its last page");
        CheckLastPage(pages, path);
        preview.close();
        platform::ProcessMessages();
    }
    const std::string of = what + " (" + platform::FormatFloat("#,##0", count) + " pages)";
    bench::Report({"Print preview from its opening to its last page drawn, " + of, bench::Median(times),
                   "a fixed limit of 5 s", 5, "s", 1});
    // The first opening adds most, as later ones reuse what the allocator kept: the largest is stated.
    bench::Report({"Resident memory that the print preview adds to its last page, " + of,
                   *std::max_element(added.begin(), added.end()), "a fixed limit of 100 MB", 100, "MB", 1});
}

std::string Size(std::int64_t bytes)
{
    return platform::FormatFloat("#,##0", static_cast<double>(bytes) / (1 << 20)) + " MiB";
}

FIGURES(PrintPreview)
{
    const std::int64_t bytes = bench::BigFileSize();
    const std::string records = KeptFile("preview-records-" + std::to_string(bytes) + ".dat", bytes,
                                         [&](const std::string& path) { bench::MakeFile(path, bytes); });
    PreviewToLastPage(Size(bytes) + " of the station's records", records);
    // One big file at a time on the disk.
    if (KeptFolder().empty())
        platform::DeleteFile(records);
    const std::string turns =
        KeptFile("preview-turns-" + std::to_string(bytes) + ".dat", bytes, [&](const std::string& path) {
            makedata::WriteShapeFile({.shape = makedata::Shape::Turns, .size = bytes}, path);
            platform::File(path, platform::File::Mode::Update).Sync();
        });
    PreviewToLastPage(Size(bytes) + " of two arrays taking turns, lines of mixed lengths", turns);
    if (KeptFolder().empty())
        platform::DeleteFile(turns);
}

} // namespace
