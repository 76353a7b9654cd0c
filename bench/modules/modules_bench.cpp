// How fast a collection runs against the simulated module on a pseudo-terminal, at 115,200 and at 9,600 baud, beside
// the time its bytes need on the wire plus the pauses that the protocol itself prescribes (10 ms a character of the
// echo, the read time-outs that find the end of the data), and how much of one core it takes. The pauses are summed on
// a virtual clock, from the same collection in memory with no pace: every wait of the protocol counts there in full,
// and no processing time counts at all.
#include "figures.h"
#include "quiet_pages.h"

#include "module-sim/qm_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qm_control.h"
#include "platform/numbers.h"
#include "support/sandbox.h"
#include "support/virtual_clock.h"

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {

using bench::Baud;

void Name(modules::QmControl& control, const std::string& stem)
{
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(support::WorkPath(stem + ".DAT"));
}

struct Yardstick {
    double wire = 0;   ///< The bytes that cross, both ways, at 10 bits each.
    double pauses = 0; ///< The protocol's own waits.
};

/// A Get New of `words` words from a module of `memSize`, in memory and on virtual time.
Yardstick WireAndPauses(bench::QuietHost& host, int words, int memSize, int baud)
{
    const support::VirtualClock clock;
    bench::QuietQmPage page;
    page.baud = baud;
    modulesim::QmModule memory(memSize);
    for (int index = 0; index < words; ++index)
        memory.StoreWord(index % 16 == 0 ? 0xFC65 : static_cast<std::uint16_t>(0x1113 + index % 7));
    modulesim::SimulatedPorts ports(memory);
    modules::QmControl inMemory(host, page, [&](int, int) { return ports.Open(); });
    Name(inMemory, "MEM");
    inMemory.Connect();
    modulesim::SimulatedLine& line = *ports.Last();
    const auto count = [&] {
        return line.Count(modulesim::Direction::ToModule) + line.Count(modulesim::Direction::ToProgram);
    };
    const std::int64_t before = count();
    const platform::Milliseconds start = clock.Elapsed();
    inMemory.GetNew();
    const double pauses = std::chrono::duration<double>(clock.Elapsed() - start).count();
    return {static_cast<double>(count() - before) * 10 / baud, pauses};
}

void Collect(bench::QuietHost& host, int words, int baud, bool processor)
{
    const int memSize = std::max(2 * words, 2000);
    const Yardstick yardstick = WireAndPauses(host, words, memSize, baud);

    bench::QuietQmPage page;
    page.baud = baud;
    QProcess sim;
    sim.start(QString::fromStdString(support::BinaryPath("module-sim")),
              {"--words", QString::number(words), "--size", QString::number(memSize), "--baud", QString::number(baud)});
    if (!sim.waitForReadyRead(10000)) {
        // A figure left out would pass unseen: the run fails instead.
        std::cerr << "module-sim did not start\n";
        std::exit(1);
    }
    const std::string device = sim.readLine().trimmed().toStdString();
    modules::QmControl onPty(host, page, [&](int, int rate) { return platform::OpenSerialDevice(device, rate); });
    onPty.InitState();
    Name(onPty, "PTY");
    onPty.Connect();
    double seconds = 0;
    const double used = bench::ProcessorSeconds([&] { seconds = bench::Seconds([&] { onPty.GetNew(); }); });
    onPty.Disconnect();
    sim.terminate();
    sim.waitForFinished();

    const std::string rate = baud == Baud ? "115,200" : platform::FormatFloat("#,##0", baud);
    bench::Report({"Get New of " + platform::FormatFloat("#,##0", words) + " words at " + rate + " baud", seconds,
                   "wire time " + platform::FormatFloat("0.00", yardstick.wire) + " s plus the protocol's pauses " +
                       platform::FormatFloat("0.00", yardstick.pauses) + " s",
                   yardstick.wire + yardstick.pauses, "s", 1.1});
    if (processor)
        bench::Report({"Processor time of that Get New", used, "one core for as long", seconds, "s", 0.1});
}

} // namespace

FIGURES(Collecting)
{
    bench::QuietHost host;
    Collect(host, 20000, Baud, true);
    for (const int words : {1000, 4000, 16000})
        Collect(host, words, 9600, false);
}
