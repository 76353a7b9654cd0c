// How fast a collection runs against the simulated module on a pseudo-terminal at 115,200 baud, beside the time its
// bytes need on the wire plus the pauses that the protocol itself prescribes (the same collection, in memory and
// unpaced, on the real clock), and how much of one core it takes.
#include "figures.h"
#include "quiet_pages.h"

#include "module-sim/qm_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qm_control.h"
#include "support/sandbox.h"

#include <QProcess>

#include <iostream>

namespace {

using bench::Baud;
constexpr int Words = 20000;
constexpr int MemSize = 40000;

void Name(modules::QmControl& control, const std::string& stem)
{
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(support::WorkPath(stem + ".DAT"));
}

} // namespace

FIGURES(Collecting)
{
    bench::QuietHost host;
    bench::QuietQmPage page;

    // The same words as the program's test pattern, in memory and unpaced.
    modulesim::QmModule memory(MemSize);
    for (int index = 0; index < Words; ++index)
        memory.StoreWord(index % 16 == 0 ? 0xFC65 : static_cast<std::uint16_t>(0x1113 + index % 7));
    modulesim::SimulatedPorts ports(memory);
    modules::QmControl inMemory(host, page, [&](int, int) { return ports.Open(); });
    Name(inMemory, "MEM");
    inMemory.Connect();
    modulesim::SimulatedLine& line = *ports.Last();
    const std::int64_t before =
        line.Count(modulesim::Direction::ToModule) + line.Count(modulesim::Direction::ToProgram);
    const double pauses = bench::Seconds([&] { inMemory.GetNew(); });
    const std::int64_t bytes =
        line.Count(modulesim::Direction::ToModule) + line.Count(modulesim::Direction::ToProgram) - before;
    const double wire = static_cast<double>(bytes) * 10 / Baud;

    QProcess sim;
    sim.start(QString::fromStdString(support::BinaryPath("module-sim")),
              {"--words", QString::number(Words), "--size", QString::number(MemSize), "--baud", QString::number(Baud)});
    if (!sim.waitForReadyRead(10000)) {
        std::cerr << "module-sim did not start\n";
        return;
    }
    const std::string device = sim.readLine().trimmed().toStdString();
    modules::QmControl onPty(host, page, [&](int, int baud) { return platform::OpenSerialDevice(device, baud); });
    onPty.InitState();
    Name(onPty, "PTY");
    onPty.Connect();
    double seconds = 0;
    const double processor = bench::ProcessorSeconds([&] { seconds = bench::Seconds([&] { onPty.GetNew(); }); });
    onPty.Disconnect();
    sim.terminate();
    sim.waitForFinished();

    bench::Report({"Get New of " + std::to_string(Words * 2) + " bytes at 115,200 baud", seconds,
                   "wire time plus the protocol's own pauses", wire + pauses, "s", 1.1});
    bench::Report({"Processor time of that Get New", processor, "one core for as long", seconds, "s", 0.1});
}
