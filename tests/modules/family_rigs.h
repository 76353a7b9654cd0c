// The three serial families behind one face, so that the promises of collecting and of program transfer are tested
// over each with its own commands, program check and error texts.
#pragma once

#include "qc1_fixture.h"
#include "qm_fixture.h"
#include "qmxx_fixture.h"

#include <memory>

namespace modules {

enum class Family { Qm, Qmxx, Qc1 };

inline std::string FamilyName(Family family)
{
    static const char* const Names[] = {"Qm", "Qmxx", "Qc1"};
    return Names[static_cast<int>(family)];
}

class Rig {
public:
    virtual ~Rig() = default;
    virtual GenericComControl& Control() = 0;
    virtual modulesim::SimulatedPorts& Ports() = 0;
    virtual FakeHost& Host() = 0;
    virtual void SetFileFormat(int index) = 0;
    virtual void StoreWord(std::uint16_t word) = 0;
    virtual void StoreMark() = 0;
    virtual int Dp() const = 0;
    virtual int Srp() const = 0;
    /// The data words from `from` up to `to`, as stored; round the ring where there is one, and the whole ring
    /// when the two are equal and `wholeRing` is set.
    virtual std::string Words(int from, int to, bool wholeRing) = 0;
    virtual std::optional<std::string> Slot(int program) = 0;
    /// Fills the whole ring with words and two marks, the storage pointer in the middle and the dump pointer
    /// elsewhere; false for a family without a ring.
    virtual bool MakeFullRing(int srp = 12) = 0;
    /// Puts a file mark over the word at `location` of a ring.
    virtual void MarkAt(int location) = 0;
    /// Leaves the ring as it is, with the pointers set: the words from `dp` to `srp` are new, the rest free.
    virtual void SetPointers(int srp, int dp) = 0;
    /// What the module logs for the command that takes a program into a slot.
    virtual std::string StoreCommand(int program) const = 0;
    /// The failure of a program that reached the module changed.
    virtual std::string ChangedProgramError() const = 0;
    virtual std::string Folder() const = 0;

    modulesim::SimulatedLine& Line() { return *Ports().Last(); }
    std::string AllData() const { return DataFolder::AllDataIn(Folder()); }
};

template <typename Fixture>
class RigOf : public Rig {
public:
    explicit RigOf(int size) : fixture(size) {}
    GenericComControl& Control() override { return fixture.control; }
    modulesim::SimulatedPorts& Ports() override { return fixture.ports; }
    FakeHost& Host() override { return fixture.host; }
    void SetFileFormat(int index) override { fixture.page.fileFormat = index; }
    void StoreWord(std::uint16_t word) override { fixture.module.StoreWord(word); }
    void StoreMark() override { fixture.module.StoreMark(); }
    int Dp() const override { return fixture.module.Dp(); }
    int Srp() const override { return fixture.module.Srp(); }
    std::string Folder() const override { return fixture.folder; }

    Fixture fixture;
};

/// The ring families share their module's memory.
template <typename Fixture>
class RingRig : public RigOf<Fixture> {
public:
    using RigOf<Fixture>::RigOf;
    using RigOf<Fixture>::fixture;

    std::string Words(int from, int to, bool wholeRing) override
    {
        return from == to && !wholeRing ? std::string() : RingWords(fixture.module, from, to);
    }
    std::optional<std::string> Slot(int program) override { return fixture.module.Slot(program); }
    bool MakeFullRing(int srp = 12) override
    {
        auto& module = fixture.module;
        for (int location = 1; location <= module.MemSize(); ++location)
            module.At(location) = {modulesim::Cell::Kind::Word, static_cast<std::uint16_t>(0x0100 * location + 0x13)};
        module.At(6) = {modulesim::Cell::Kind::Mark, 0};
        module.At(17) = {modulesim::Cell::Kind::Mark, 0};
        module.SetPointers(srp, srp, 20, 0);
        return true;
    }
    void MarkAt(int location) override { fixture.module.At(location) = {modulesim::Cell::Kind::Mark, 0}; }
    void SetPointers(int srp, int dp) override
    {
        auto& module = fixture.module;
        const int free = ((dp - srp) % module.MemSize() + module.MemSize()) % module.MemSize();
        module.SetPointers(srp, srp, dp, free);
    }
};

class QmRig : public RingRig<QmFixture> {
public:
    using RingRig::RingRig;
    std::string StoreCommand(int program) const override { return std::to_string(program) + "J"; }
    std::string ChangedProgramError() const override { return "Checksum Error Transmitting program"; }
};

class QmxxRig : public RingRig<QmxxFixture> {
public:
    using RingRig::RingRig;
    std::string StoreCommand(int program) const override { return std::to_string(program) + "JJ"; }
    std::string ChangedProgramError() const override { return "Error loading program.  Checksum does not match"; }
};

class Qc1Rig : public RigOf<Qc1Fixture> {
public:
    explicit Qc1Rig(int /*size*/) : RigOf(1) {}
    std::string Words(int from, int to, bool /*wholeRing*/) override
    {
        std::string words;
        for (int location = from; location < to; ++location) {
            const std::uint16_t word = fixture.module.Word(location);
            if (word == 0x7C01)
                continue;
            words += static_cast<char>(word >> 8);
            words += static_cast<char>(word & 0xFF);
        }
        return words;
    }
    std::optional<std::string> Slot(int program) override
    {
        return fixture.module.SlotLocation(program) != 0 ? std::optional<std::string>("") : std::nullopt;
    }
    bool MakeFullRing(int /*srp*/) override { return false; }
    void MarkAt(int /*location*/) override {}
    void SetPointers(int /*srp*/, int /*dp*/) override {}
    std::string StoreCommand(int program) const override { return std::to_string(program) + "SP"; }
    std::string ChangedProgramError() const override { return "Checksum Error Transmitting program"; }
};

inline std::unique_ptr<Rig> MakeRig(Family family, int size)
{
    switch (family) {
    case Family::Qm: return std::make_unique<QmRig>(size);
    case Family::Qmxx: return std::make_unique<QmxxRig>(size);
    case Family::Qc1: return std::make_unique<Qc1Rig>(size);
    }
    return nullptr;
}

} // namespace modules
