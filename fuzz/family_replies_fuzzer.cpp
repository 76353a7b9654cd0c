// Each serial family's replies: a simulated module of the family answers the controller through a line that the
// input damages, byte by byte (changed, lost, added, silenced), while the user connects, lists, collects and reads
// the programs. A failed check must end in an exception; nothing may crash, hang or read outside a buffer.
#include "harness.h"
#include "user_operation.h"

#include "modules/family_rigs.h"
#include "platform/scope.h"

#include <filesystem>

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
    const auto family = static_cast<modules::Family>(options % 3);
    std::unique_ptr<modules::Rig> rig = modules::MakeRig(family, 32);
    rig->SetFileFormat((options >> 2) % 3);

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
    rig->Ports().nextFaults = faults;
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
