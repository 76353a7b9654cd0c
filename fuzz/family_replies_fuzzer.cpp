// Each serial family's replies: a simulated module of the family answers the controller through a line that the
// input damages, byte by byte (changed, lost, added, silenced), while the user connects, lists, collects and reads
// the programs. The QM1/QM2 and QM3/QM4 modules may sit behind a datalogger that relays the line to one of its eight
// addresses, so that its prompt, its presence list and its power-down are damaged too. A failed check must end in an
// exception; nothing may crash, hang or read outside a buffer.
#include "harness.h"
#include "user_operation.h"

#include "module-sim/datalogger.h"
#include "modules/family_rigs.h"
#include "platform/scope.h"

#include <array>
#include <filesystem>
#include <optional>

namespace {

using modulesim::Direction;
using modulesim::Fault;

constexpr Fault::Kind Kinds[] = {Fault::Kind::Replace, Fault::Kind::Drop,    Fault::Kind::Insert,
                                 Fault::Kind::Change,  Fault::Kind::Silence, Fault::Kind::Xoff};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::Reader input(fuzz::Bytes(data, size));
    const std::uint8_t options = input.Byte();
    // The datalogger: whether there is one, the address of the module behind it, whether a second module of the
    // same family answers at the next address, and the address that the user picks.
    const std::uint8_t logger = input.Byte();
    const auto family = static_cast<modules::Family>(options % 3);
    // Made before the rig and so gone after it: the controller's line runs to them until its end.
    std::optional<modulesim::QmModule> second;
    std::optional<modulesim::QmxxModule> secondXx;
    std::optional<modulesim::Datalogger> datalogger;
    std::optional<modulesim::SimulatedPorts> loggerPorts;
    std::unique_ptr<modules::Rig> rig = modules::MakeRig(family, 32);
    rig->SetFileFormat((options >> 2) % 3);
    modulesim::SimulatedPorts* ports = &rig->Ports();
    if ((logger & 0x80) != 0 && family != modules::Family::Qc1) {
        std::array<modulesim::QmModule*, 8> addresses{};
        const int address = logger & 7;
        int* viaAddressIndex = nullptr;
        modules::ComPort* port = nullptr;
        if (auto* qm = dynamic_cast<modules::QmRig*>(rig.get())) {
            addresses[static_cast<std::size_t>(address)] = &qm->fixture.module;
            addresses[static_cast<std::size_t>((address + 1) % 8)] =
                (logger & 0x40) != 0 ? &second.emplace(32) : nullptr;
            viaAddressIndex = &qm->fixture.page.viaAddressIndex;
            port = &qm->fixture.control.Port();
        } else if (auto* qmxx = dynamic_cast<modules::QmxxRig*>(rig.get())) {
            addresses[static_cast<std::size_t>(address)] = &qmxx->fixture.module;
            addresses[static_cast<std::size_t>((address + 1) % 8)] =
                (logger & 0x40) != 0 ? &secondXx.emplace(32) : nullptr;
            viaAddressIndex = &qmxx->fixture.page.viaAddressIndex;
            port = &qmxx->fixture.control.Port();
        }
        if (port) {
            // An index of -1 is a selector without a selection.
            *viaAddressIndex = (logger >> 3 & 7) == 7 ? -1 : logger >> 3 & 7;
            ports = &loggerPorts.emplace(datalogger.emplace(addresses));
            port->SetOpener([ports](int, int) { return ports->Open(); });
        }
    }

    // What the module holds: words, and a mark wherever a word's low byte is zero.
    const int words = input.Byte() % 12;
    for (int i = 0; i < words; ++i) {
        const std::uint16_t word = input.Word();
        if ((word & 0xFF) == 0)
            rig->StoreMark();
        else
            rig->StoreWord(word);
    }

    // The damage, each to the nth byte that the module sends from the start of the session.
    std::vector<Fault> faults;
    while (!input.Empty() && faults.size() < 64) {
        Fault fault;
        fault.direction = Direction::ToProgram;
        fault.index = input.Word() % 4096;
        fault.kind = Kinds[input.Byte() % std::size(Kinds)];
        fault.replacement = static_cast<char>(input.Byte());
        faults.push_back(fault);
    }
    ports->nextFaults = faults;
    for (int i = 0; i < 64; ++i)
        rig->Host().replies.push_back((options >> (4 + i % 4) & 1) != 0 ? modules::Reply::Yes : modules::Reply::No);

    modules::GenericComControl& control = rig->Control();
    fuzz::UserOperation(control, [&] { control.Connect(); });
    if (control.Connected()) {
        fuzz::UserOperation(control, [&] { control.GetStatus(); });
        fuzz::UserOperation(control, [&] { control.MakeDir(); });
        fuzz::UserOperation(control, [&] { control.GetProgramInfo(); });
        fuzz::UserOperation(control, [&] { control.GetNew(); });
        fuzz::UserOperation(control, [&] { control.GetAll(); });
        fuzz::UserOperation(control, [&] { control.Disconnect(); });
    }
    const std::string folder = rig->Folder();
    rig.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
