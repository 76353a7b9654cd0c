// A QC1 controller on a simulated card storage module, on virtual time.
#pragma once

#include "fake_host.h"
#include "module-sim/qc1_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qc1_control.h"
#include "qm_fixture.h"

namespace modules {

class FakeQc1Page : public FakeSerialPageOf<Qc1Page> {
public:
    void SetDisplayPointerVisible(bool /*visible*/) override {}
    void ShowStatus(const Qc1StatusDisplay& value) override { status = value; }
    void BlankStatus() override { status = {}; }

    Qc1StatusDisplay status;
};

struct Qc1Fixture : DataFolder {
    explicit Qc1Fixture(int pages = 1) : module(pages) { NumberDataFiles(control); }

    support::VirtualClock clock;
    modulesim::Qc1Module module;
    modulesim::SimulatedPorts ports{module};
    FakeHost host;
    FakeQc1Page page;
    Qc1Control control{host, page, [this](int, int) { return ports.Open(); }};
};

} // namespace modules
