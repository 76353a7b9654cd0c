// A QC1 controller on a simulated card storage module, on virtual time.
#pragma once

#include "fake_host.h"
#include "module-sim/qc1_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qc1_control.h"
#include "qm_fixture.h"

namespace modules {

class FakeQc1Page : public Qc1Page {
public:
    std::string BaudText() const override { return "9600"; }
    std::string ComPortText() const override { return "COM1"; }
    int NamingOption() const override { return naming; }
    void SetNamingOption(int index) override { naming = index; }
    int FileFormatIndex() const override { return fileFormat; }
    bool ProgramChecked(int program) const override { return checked[static_cast<std::size_t>(program - 1)]; }
    void SetProgramChecked(int program, bool on) override { checked[static_cast<std::size_t>(program - 1)] = on; }
    void SetConnectLook(ConnectLook value) override { look = value; }
    void SetConnectCaption(const std::string& /*text*/) override {}
    void SetConnectEnabled(bool /*enabled*/) override {}
    void SetAbortEnabled(bool /*enabled*/) override {}
    void SetDisplayPointerVisible(bool /*visible*/) override {}
    void SetPromSig(const std::string& text) override { promSig = text; }
    void SetDataFileCaption(const std::string& /*text*/) override {}
    void SetNextFileNameVisible(bool /*visible*/) override {}
    void SetNotebookEnabled(bool /*enabled*/) override {}
    void ShowStatus(const Qc1StatusDisplay& value) override { status = value; }
    void BlankStatus() override { status = {}; }

    int naming = 0;
    int fileFormat = 0;
    std::array<bool, 8> checked{};
    ConnectLook look = ConnectLook::NotConnected;
    std::string promSig;
    Qc1StatusDisplay status;
};

struct Qc1Fixture {
    explicit Qc1Fixture(int pages = 1) : module(pages), folder(QmFixture::NewFolder())
    {
        control.DataFile().SetNumbered(true);
        control.DataFile().NumberedName().SetFileName(folder + "DATA.DAT");
    }

    std::string Read(const std::string& name) const
    {
        const std::string path = folder + name;
        return platform::FileExists(path) ? platform::ReadWholeFile(path) : std::string();
    }

    support::VirtualClock clock;
    modulesim::Qc1Module module;
    std::string folder;
    modulesim::SimulatedPorts ports{module};
    FakeHost host;
    FakeQc1Page page;
    Qc1Control control{host, page, [this](int, int) { return ports.Open(); }};
};

} // namespace modules
