// Indexes the file it is given, as the viewer's engine does, and prints its line count and the process's peak
// resident memory in KiB: the memory figures take it on a file and on an empty one, each in a process of its own.
#include "engine/data_file.h"
#include "platform/wait.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: index_peak FILE\n");
        return 2;
    }
    const QCoreApplication application(argc, argv);
    engine::IndexLock lock;
    engine::DataFile file(lock);
    file.SetIndexStyle(engine::IndexStyle::Data);
    file.SetFilename(argv[1]);
    while (file.State() != engine::DataState::Indexed) {
        platform::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    platform::ProcessMessages();
    std::printf("%lld %ld\n", static_cast<long long>(file.GetLineCount(0)), PeakKiB());
    file.StopWork();
    return 0;
}
