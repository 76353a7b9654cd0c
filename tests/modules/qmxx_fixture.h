// A QM3/QM4 controller on a simulated module, on virtual time.
#pragma once

#include "fake_host.h"
#include "module-sim/qmxx_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qmxx_control.h"
#include "qm_fixture.h"

namespace modules {

class FakeQmxxPage : public FakeQmPageOf<QmxxPage> {
public:
    void ShowSizes(const QmxxSizes& value) override { sizes = value; }
    QmxxSizes sizes;
};

class FakeCallStack : public CallStackSource {
public:
    std::string GetCallStack() const override { return "[stack]"; }
};

struct QmxxFixture : DataFolder {
    explicit QmxxFixture(int memSize = 64) : module(memSize) { NumberDataFiles(control); }

    support::VirtualClock clock;
    modulesim::QmxxModule module;
    modulesim::SimulatedPorts ports{module};
    FakeHost host;
    FakeQmxxPage page;
    FakeCallStack stack;
    QmxxControl control{host, page, stack, [this](int, int) { return ports.Open(); }};
};

} // namespace modules
