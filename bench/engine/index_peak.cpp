// Indexes the file it is given, as the viewer's engine does, and prints its line count and the process's peak
// resident memory in KiB: the memory figures take it on a file and on an empty one, each in a process of its own.
// With --times it indexes in Lumo's own style and waits for the time check as well.
#include "engine/data_file.h"
#include "platform/files.h"
#include "platform/wait.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool times = argc == 3 && std::string(argv[2]) == "--times";
    if (argc != 2 && !times) {
        std::fprintf(stderr, "usage: index_peak FILE [--times]\n");
        return 2;
    }
    // A file that is not there would never be indexed, and the wait for it would not end.
    if (!platform::FileExists(argv[1])) {
        std::fprintf(stderr, "index_peak: no file %s\n", argv[1]);
        return 1;
    }
    const QCoreApplication application(argc, argv);
    engine::IndexLock lock;
    engine::DataFile file(lock);
    file.SetIndexStyle(times ? engine::IndexStyle::DataTime : engine::IndexStyle::Data);
    file.SetFilename(argv[1]);
    // The event loop runs as it runs under a window: the file hands its news to the main thread one call a turn, and
    // a file of millions of arrays has thousands of them, so a pause between turns would be measured, not the index.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (file.State() == engine::DataState::Indexed && !(times && (file.Indexing() || file.CheckingTimes())))
            QCoreApplication::quit();
    });
    poll.start();
    QCoreApplication::exec();
    platform::ProcessMessages();
    std::printf("%lld %ld\n", static_cast<long long>(file.GetLineCount(0)), PeakKiB());
    file.StopWork();
    return 0;
}
