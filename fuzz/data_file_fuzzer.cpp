// The data file: any bytes indexed as the viewer indexes a file it opens, then every line, value and time stamp
// fetched, in the index's own order and in the hex dump.
#include "harness.h"

#include "engine/data_file.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/checks.h"
#include "support/virtual_clock.h"

#include <cstdlib>

namespace {

/// Enough lines of each list to reach every kind of line that a short input holds.
constexpr std::int64_t LinesPerList = 64;

void WaitForWorkers(engine::DataFile& file)
{
    // An input of a few kilobytes is indexed in milliseconds; a minute means the workers hang. The wait is in real
    // time, since the workers report through the event loop, not by timers that the clock could skip to.
    if (!support::Eventually([&] { return !file.Indexing() && !file.CheckingTimes(); }))
        std::abort();
}

void FetchEverything(engine::DataFile& file)
{
    const std::vector<engine::ArrayEntry> arrays = file.GetArrayList();
    for (int list = 0; list < static_cast<int>(arrays.size()); ++list) {
        const std::int64_t count = file.GetLineCount(list);
        for (std::int64_t line = 0; line < std::min(count + 1, LinesPerList); ++line) {
            (void)file.GetText({.index = list, .lineNo = line});
            (void)file.GetText({.index = list, .lineNo = line, .startPos = -2, .size = -3});
            for (int item = 0; item < 4; ++item)
                (void)file.GetListValue(list, line, item);
            (void)file.GetLineArrayInfo(list, line);
        }
    }
    for (std::int64_t line = 0; line < std::min(file.GetLineCount(0), LinesPerList); ++line)
        (void)file.GetLineTimeStamp(engine::FileLine{line});
    (void)file.CopyText(0, 0, 3, 10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    static const std::string path = platform::ExpandFileName("site.dat");
    fuzz::Reader input(fuzz::Bytes(data, size));
    const std::uint8_t options = input.Byte();
    platform::File(path, platform::File::Mode::Create).Write(input.Rest());

    // The workers' pauses between passes take no time.
    const support::VirtualClock clock;
    engine::IndexLock lock;
    engine::DataFile file(lock);
    file.SetTextMode((options & 1) != 0);
    file.SetIndexStyle(static_cast<engine::IndexStyle>((options >> 1) % 3));
    file.SetNextTimeLater((options & 8) != 0);
    try {
        file.SetFilename(path);
        WaitForWorkers(file);
        file.StartCheckTimes();
        WaitForWorkers(file);
        FetchEverything(file);
        file.SetHexMode(true);
        FetchEverything(file);
    } catch (const platform::Exception&) { // NOLINT(bugprone-empty-catch): the viewer reports it; crashes and hangs are
                                           // looked for
    }
    file.StopWork();
    return 0;
}
