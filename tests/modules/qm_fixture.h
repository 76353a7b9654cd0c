// A QM controller on a simulated module, on virtual time.
#pragma once

#include "fake_host.h"
#include "module-sim/qm_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qm_control.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/sandbox.h"
#include "support/virtual_clock.h"

namespace modules {

struct QmFixture {
    explicit QmFixture(int memSize = 64) : module(memSize), folder(NewFolder())
    {
        control.DataFile().SetNumbered(true);
        control.DataFile().NumberedName().SetFileName(folder + "DATA.DAT");
    }

    /// Each fixture writes its data files into a folder of its own.
    static std::string NewFolder()
    {
        static int count = 0;
        const std::string folder = support::WorkPath("run" + std::to_string(++count) + "/");
        platform::ForceFolders(folder);
        return folder;
    }

    /// The words of the ring that a full collection from the oldest gives, as stored.
    std::string RingWordsFrom(int start, int stop)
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

    std::string Read(const std::string& name) const
    {
        const std::string path = name.starts_with("/") ? name : folder + name;
        return platform::FileExists(path) ? platform::ReadWholeFile(path) : std::string();
    }

    /// The data files DATA000.DAT onward, end to end.
    std::string AllData() const
    {
        std::string all;
        for (int number = 0; number < 1000; ++number) {
            const std::string name = "DATA" + XDataFileName::FormatNumber(number) + ".DAT";
            if (!platform::FileExists(folder + name))
                break;
            all += Read(name);
        }
        return all;
    }

    support::VirtualClock clock;
    modulesim::QmModule module;
    std::string folder;
    modulesim::SimulatedPorts ports{module};
    FakeHost host;
    FakeQmPage page;
    QmControl control{host, page, [this](int, int) { return ports.Open(); }};
};

} // namespace modules
