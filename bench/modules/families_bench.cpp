// The newer families beside their wire: a Get New from the simulated QM3 and QC1 modules on a pseudo-terminal at
// 115,200 baud, against the time its bytes need on the wire plus the pauses that the protocol prescribes (summed on a
// virtual clock from the same collection in memory with no pace, where no processing time counts), and how much of
// one core it takes.
#include "figures.h"
#include "quiet_pages.h"

#include "module-sim/qc1_module.h"
#include "module-sim/qmxx_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qc1_control.h"
#include "modules/families/qmxx_control.h"
#include "platform/numbers.h"
#include "support/sandbox.h"
#include "support/virtual_clock.h"

#include <QProcess>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {

using bench::Baud;
constexpr int Words = 20000;
constexpr int MemSize = 40000;

class QuietQmxxPage : public bench::QuietQmPageOf<modules::QmxxPage> {
public:
    void ShowSizes(const modules::QmxxSizes&) override {}
};

class QuietQc1Page : public bench::QuietSerialPageOf<modules::Qc1Page> {
public:
    void SetDisplayPointerVisible(bool) override {}
    void ShowStatus(const modules::Qc1StatusDisplay&) override {}
    void BlankStatus() override {}
};

class NoStack : public modules::CallStackSource {
public:
    std::string GetCallStack() const override { return {}; }
};

void Name(modules::GenericControl& control, const std::string& stem)
{
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(support::WorkPath(stem + ".DAT"));
}

template <typename Module>
void Fill(Module& module)
{
    for (int index = 0; index < Words; ++index)
        module.StoreWord(index % 16 == 0 ? 0xFC65 : static_cast<std::uint16_t>(0x1113 + index % 7));
}

/// One family: `make` builds its controller on an opener.
template <typename Make>
void Measure(const std::string& family, const std::string& simFamily, modulesim::LineEnd& memory, Make make)
{
    double pauses = 0;
    double wire = 0;
    {
        const support::VirtualClock clock;
        modulesim::SimulatedPorts ports(memory);
        auto inMemory = make([&](int, int) { return ports.Open(); });
        Name(*inMemory, family + "MEM");
        inMemory->SetBaudRate(Baud);
        inMemory->Connect();
        modulesim::SimulatedLine& line = *ports.Last();
        const std::int64_t before =
            line.Count(modulesim::Direction::ToModule) + line.Count(modulesim::Direction::ToProgram);
        const platform::Milliseconds start = clock.Elapsed();
        inMemory->GetNew();
        pauses = std::chrono::duration<double>(clock.Elapsed() - start).count();
        const std::int64_t bytes =
            line.Count(modulesim::Direction::ToModule) + line.Count(modulesim::Direction::ToProgram) - before;
        wire = static_cast<double>(bytes) * 10 / Baud;
    }

    QProcess sim;
    sim.start(QString::fromStdString(support::BinaryPath("module-sim")),
              {"--family", QString::fromStdString(simFamily), "--words", QString::number(Words), "--size",
               QString::number(MemSize), "--baud", QString::number(Baud)});
    if (!sim.waitForReadyRead(10000)) {
        // A figure left out would pass unseen: the run fails instead.
        std::cerr << "module-sim did not start\n";
        std::exit(1);
    }
    const std::string device = sim.readLine().trimmed().toStdString();
    auto onPty = make([&](int, int baud) { return platform::OpenSerialDevice(device, baud); });
    onPty->InitState();
    Name(*onPty, family + "PTY");
    onPty->Connect();
    double seconds = 0;
    const double processor = bench::ProcessorSeconds([&] { seconds = bench::Seconds([&] { onPty->GetNew(); }); });
    onPty->Disconnect();
    sim.terminate();
    sim.waitForFinished();

    bench::Report({family + " Get New of " + std::to_string(Words * 2) + " bytes at 115,200 baud", seconds,
                   "wire time " + platform::FormatFloat("0.00", wire) + " s plus the protocol's pauses " +
                       platform::FormatFloat("0.00", pauses) + " s",
                   wire + pauses, "s", 1.1});
    bench::Report({family + " processor time of that Get New", processor, "one core for as long", seconds, "s", 0.1});
}

} // namespace

FIGURES(CollectingNewerFamilies)
{
    bench::QuietHost host;
    QuietQmxxPage qmxxPage;
    QuietQc1Page qc1Page;
    NoStack stack;

    modulesim::QmxxModule qmxx(MemSize);
    Fill(qmxx);
    Measure("QM3", "qm3", qmxx, [&](modules::ComPort::DeviceOpener opener) {
        return std::make_unique<modules::QmxxControl>(host, qmxxPage, stack, std::move(opener));
    });

    // A card of whole pages that holds the same memory size.
    modulesim::Qc1Module qc1((MemSize + 128 + 8191) / 8192);
    Fill(qc1);
    Measure("QC1", "qc1", qc1, [&](modules::ComPort::DeviceOpener opener) {
        return std::make_unique<modules::Qc1Control>(host, qc1Page, std::move(opener));
    });
}
