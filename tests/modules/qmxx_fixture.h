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

struct QmxxFixture {
    explicit QmxxFixture(int memSize = 64) : module(memSize), folder(QmFixture::NewFolder())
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
    modulesim::QmxxModule module;
    std::string folder;
    modulesim::SimulatedPorts ports{module};
    FakeHost host;
    FakeQmxxPage page;
    FakeCallStack stack;
    QmxxControl control{host, page, stack, [this](int, int) { return ports.Open(); }};
};

} // namespace modules
