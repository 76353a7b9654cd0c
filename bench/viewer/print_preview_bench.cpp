// The print preview of a big file costs little memory: its pages keep where they begin in the lines, and each is laid
// out again when it is shown. The figure is what the preview adds to the resident memory from before it opens to the
// last page shown, against a fixed limit.
//
// TARVEX_BENCH_BYTES sets the big file's size (1 GiB unless it says).
#include "big_file.h"
#include "figures.h"
#include "platform/numbers.h"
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

#include <fstream>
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

FIGURES(PrintPreviewMemory)
{
    const std::int64_t bytes = bench::BigFileSize();
    const std::string big = bench::MakeFile("preview-big.dat", bytes);
    viewer::MainWindow window(viewer::CommandLine{}, support::WorkPath("work/"));
    auto link = std::make_unique<viewer::GraphController>(window);
    viewer::GraphController& graph = *link;
    window.SetGraph(std::move(link));
    window.resize(1000, 700);
    window.show();
    window.FilenameChange(big, {});
    if (!support::Eventually([&] { return !window.DataFile().Indexing() && window.Viewer().LineCount() > 0; },
                             std::chrono::seconds(900)))
        throw std::runtime_error("the file is not indexed");
    platform::ProcessMessages();

    const double before = ResidentMegabytes();
    viewer::PrintPreviewWindow& preview = graph.Printing();
    preview.Open();
    printpreview::DocPreview& pages = preview.Preview();
    pages.LastPage();
    // The last page drawn as the preview paints it.
    QImage sheet(pages.PaintBox().size(), QImage::Format_RGB32);
    {
        QPainter painter(&sheet);
        pages.PaintPage(painter, sheet.size());
    }
    platform::ProcessMessages();
    const double after = ResidentMegabytes();
    const int count = pages.GetPageCount();
    if (count < 2 || pages.CurrentPage() != count)
        throw std::runtime_error("the preview did not reach its last page");
    // The pages cover every line: the last one ends with the file's last line.
    const std::int64_t lines = window.DataFile().GetLineCount(0);
    std::string last = window.DataFile().GetText({.index = 0, .lineNo = lines - 1, .startPos = 0}).text;
    std::erase(last, '\r');
    std::erase(last, '\n');
    std::string printed;
    pages.Pages().Page(count).ForEachObject([&](const printpreview::DocObject& object) {
        if (const auto* text = dynamic_cast<const printpreview::DocTextObject*>(&object))
            printed = text->text.toStdString();
    });
    if (printed.empty() || !last.ends_with(printed))
        throw std::runtime_error("the last page does not end with the last line: " + printed);
    const std::string what = "Resident memory that the print preview of a " +
                             platform::FormatFloat("#,##0", static_cast<double>(bytes) / (1 << 20)) +
                             " MiB file adds, to its last page (" + platform::FormatFloat("#,##0", count) + " pages)";
    bench::Report({what, after - before, "a fixed limit of 100 MB", 100, "MB", 1});
    preview.close();
}

} // namespace
