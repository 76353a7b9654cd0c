// How fast a collection runs against the simulated module on a pseudo-terminal at 115,200 baud, beside the time its
// bytes need on the wire plus the pauses that the protocol itself prescribes (the same collection, in memory and
// unpaced, on the real clock), and how much of one core it takes.
#include "figures.h"

#include "module-sim/qm_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qm_control.h"
#include "support/sandbox.h"

#include <QProcess>

#include <iostream>

namespace {

constexpr int Baud = 115200;
constexpr int Words = 20000;
constexpr int MemSize = 40000;

/// Pages and a main window that nobody looks at.
class QuietHost : public modules::ModuleHost {
public:
    modules::Reply Ask(modules::Notice, const std::string&, const std::vector<modules::Reply>&) override
    {
        return modules::Reply::Yes;
    }
    void ShowMessage(const std::string& text, modules::Notice) override { std::cerr << text << std::endl; }
    std::optional<std::string> ChooseFile(const modules::FileDialogRequest&) override { return std::nullopt; }
    void Beep() override {}
    void SetBusyCursor(bool) override {}
    void LogMessage(const std::string&) override {}
    void ShowStatusMessage(const std::string&) override {}
    modules::ModuleOptions Options() const override { return {}; }
    bool Minimized() const override { return false; }
    modules::ProgressGauge& Gauge() override { return gauge_; }
    std::unique_ptr<modules::DirectoryWindow> CreateDirectoryWindow() override { return nullptr; }
    std::unique_ptr<modules::TerminalWindow> CreateTerminalWindow() override { return nullptr; }
    void ShowException(const std::exception& error) override { std::cerr << error.what() << std::endl; }

private:
    class NoGauge : public modules::ProgressGauge {
    public:
        void Restart(bool) override {}
        void SetVisible(bool) override {}
        void SetText(const std::string&) override {}
        void SetMinValue(int) override {}
        void SetMaxValue(int) override {}
        void SetProgress(int) override {}
        void SetDigits(bool) override {}
        void AddProgress(int) override {}
        int Progress() const override { return 0; }
        int MaxValue() const override { return 7700; }
    } gauge_;
};

class QuietPage : public modules::QmPage {
public:
    int ViaAddressIndex() const override { return 0; }
    std::string BaudText() const override { return std::to_string(Baud); }
    std::string ComPortText() const override { return "COM1"; }
    int NamingOption() const override { return 0; }
    void SetNamingOption(int) override {}
    int FileFormatIndex() const override { return 0; }
    bool ProgramChecked(int) const override { return false; }
    void SetProgramChecked(int, bool) override {}
    void SetConnectLook(modules::ConnectLook) override {}
    void SetConnectCaption(const std::string&) override {}
    void SetConnectEnabled(bool) override {}
    void SetAbortEnabled(bool) override {}
    void SetViaLoggerFlag(bool) override {}
    void SetLoadedBattery(const std::string&) override {}
    void SetPromSig(const std::string&) override {}
    void SetDataFileCaption(const std::string&) override {}
    void SetNextFileNameVisible(bool) override {}
    void SetAddressControlsVisible(bool) override {}
    void SetEraseEnabled(bool) override {}
    void SetNotebookEnabled(bool) override {}
    void ShowStatus(const modules::QmStatusDisplay&) override {}
    void BlankStatus() override {}
};

void Name(modules::QmControl& control, const std::string& stem)
{
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(support::WorkPath(stem + ".DAT"));
}

} // namespace

FIGURES(Collecting)
{
    QuietHost host;
    QuietPage page;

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
        std::cerr << "module-sim did not start" << std::endl;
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
