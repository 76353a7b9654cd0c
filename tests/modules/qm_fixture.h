// A QM controller on a simulated module, on virtual time.
#pragma once

#include "data_folder.h"
#include "fake_host.h"
#include "module-sim/qm_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qm_control.h"
#include "support/virtual_clock.h"

namespace modules {

/// The words of a ring module from `start` round to `stop`, as stored: the whole ring when the two are equal.
template <typename Module>
std::string RingWords(Module& module, int start, int stop)
{
    std::string words;
    int location = start;
    do {
        const modulesim::Cell& cell = module.At(location);
        if (cell.kind == modulesim::Cell::Kind::Word) {
            words += static_cast<char>(cell.word >> 8);
            words += static_cast<char>(cell.word & 0xFF);
        }
        location = location >= module.MemSize() ? 1 : location + 1;
    } while (location != stop);
    return words;
}

struct QmFixture : DataFolder {
    explicit QmFixture(int memSize = 64) : module(memSize) { NumberDataFiles(control); }

    /// The words of the ring that a full collection from the oldest gives, as stored.
    std::string RingWordsFrom(int start, int stop) { return RingWords(module, start, stop); }

    support::VirtualClock clock;
    modulesim::QmModule module;
    modulesim::SimulatedPorts ports{module};
    FakeHost host;
    FakeQmPage page;
    QmControl control{host, page, [this](int, int) { return ports.Open(); }};
};

} // namespace modules
