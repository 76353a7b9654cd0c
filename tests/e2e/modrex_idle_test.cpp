// Modrex at rest on a real display: once it has started, it takes no processor time until the user does something.
#include "desktop_steps.h"

#include "support/checks.h"
#include "support/desktop.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace support {
namespace {

using namespace std::chrono_literals;

/// The processor time that the process has used, user and system, in clock ticks; -1 when it cannot be read.
long long ProcessorTicks(qint64 process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The fields after the command's closing bracket: state is the third of the line, utime the fourteenth.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            user = std::stoll(field);
        if (index == 15)
            system = std::stoll(field);
    }
    return user + system;
}

TEST(Modrex, AtRestItUsesNoMeasurableProcessorTime)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    const std::string work = ModrexWorkFolder("[Options]\r\nModule=1\r\n[PCCard]\r\nPoll=0\r\nScrollSpeed=0\r\n");
    QProcess* modrex = nullptr;
    const auto window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);
    // Its start-up has settled once a second passes without processor time.
    long long settled = ProcessorTicks(modrex->processId());
    ASSERT_TRUE(Eventually([&] {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < 1s)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        const long long now = ProcessorTicks(modrex->processId());
        return std::exchange(settled, now) == now;
    }));

    // Five seconds at rest: a timer or a wait that spins would use far more than the clock's tick.
    const long long before = ProcessorTicks(modrex->processId());
    ASSERT_GE(before, 0);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 5s)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const long long after = ProcessorTicks(modrex->processId());
    EXPECT_LE(after - before, 2) << "ticks of processor time in five seconds at rest";
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
    EXPECT_EQ(modrex->exitCode(), 0);
}

} // namespace
} // namespace support
