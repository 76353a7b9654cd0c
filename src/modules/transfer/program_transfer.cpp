// Storing, reading and rescuing datalogger programs through a transfer stream.
#include "modules/generic_control.h"
#include "modules/operation_trace.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>

namespace modules {

namespace {

constexpr char EndOfProgram = 0x05;

/// "ECommunicationError" for a modules::ECommunicationError.
std::string ClassNameOf(const std::exception& error)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(error).name();
    if (const std::size_t colons = name.rfind("::"); colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

} // namespace

std::int64_t GenericControl::ProgramFileSize(StreamFile& file)
{
    const std::int64_t size = file.Size();
    if (size == 0)
        throw EModuleError("Program had no content");
    file.Rewind();
    const std::optional<char> first = file.ReadByte();
    char beforeLast = 0;
    char last = first.value_or(0);
    for (std::optional<char> byte = file.ReadByte(); byte; byte = file.ReadByte()) {
        beforeLast = last;
        last = *byte;
    }
    file.Rewind();
    std::int64_t wire = size;
    if (first != '}')
        ++wire;
    if (size < 2 || beforeLast != EndOfProgram || last != EndOfProgram)
        wire += 2;
    return wire;
}

void GenericControl::TransmitProgram(BaseFileName& name, int program)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.transmitprogram");
    Log("Transmit Program #" + std::to_string(program));
    platform::File source(name.FileName(), platform::File::Mode::Read);
    PlainStreamFile file(source);
    // An empty file, or one without room, is refused before the slot loses what it holds: the slot is cleared only
    // when the new program will be written.
    if (file.Size() == 0)
        throw EModuleError("Program had no content");
    if (progRoom_ >= 0 && progRoom_ < ProgramFileSize(file))
        throw EModuleError("No room to store program");
    ClearProgram(program);
    platform::WithCleanUp(
        [&] {
            Open(StreamState::WriteProg, program);
            Log(" Transmit Program Opened OK");
            try {
                Pipe(file);
                Log(" Transmit Program Piped OK");
            } catch (const std::exception& error) {
                Log(" Transmit Program Pipe Error: " + ClassNameOf(error) + ":" + platform::Utf8ToAnsi(error.what()));
                // No half-stored program is left behind.
                try {
                    Assert();
                    ClearProgram(program);
                    GetFullStatus();
                    StatusLineUpdate();
                } catch (...) { // NOLINT(bugprone-empty-catch): the transfer's failure is the one to show
                }
                throw;
            }
        },
        [&] { Close(); });
}

void GenericControl::ReadProgram(BaseFileName& name, int program)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.readprogram");
    Log("Read Program");
    ReadProgramInto(name.FileName(), [&](StreamFile& file) {
        Open(StreamState::ReadProg, program);
        Log(" Read Program Open OK");
        try {
            Pipe(file);
            Log(" Read Program Pipe OK");
        } catch (const std::exception& error) {
            Log(" Transmit Program Pipe Error: " + ClassName() + ":" + platform::Utf8ToAnsi(error.what()));
            throw;
        }
    });
}

void GenericControl::ReadDeadProgram(BaseFileName& name, int location)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.readdeadprogram");
    ReadProgramInto(name.FileName(), [&](StreamFile& file) {
        Open(StreamState::ReadDeadProg, location);
        Pipe(file);
    });
}

void GenericControl::ReadProgramInto(const std::string& path, const std::function<void(StreamFile&)>& read)
{
    // The program is read beside the file and takes its name only once it has come whole: a read that fails leaves
    // a file that the user had as it was.
    std::optional<platform::ReplacementFile> draft;
    try {
        draft.emplace(path);
    } catch (const platform::EFileError&) {
        throw platform::Exception("Error creating file " + path);
    }
    DraftStreamFile file(*draft);
    platform::WithCleanUp(
        [&] {
            try {
                read(file);
            } catch (...) {
                try {
                    Assert();
                } catch (...) { // NOLINT(bugprone-empty-catch): the read's failure is the one to show
                }
                throw;
            }
        },
        [&] { Close(); });
    draft->Commit();
}

} // namespace modules
