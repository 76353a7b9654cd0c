#include "modapp/crash_tracer.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trace.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace modapp {

namespace {

std::optional<std::uint32_t> Hex8(std::string_view text)
{
    if (text.size() < 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text.substr(0, 8)) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // A value with the top bit set does not convert.
    if (value & 0x80000000u)
        return std::nullopt;
    return value;
}

int SegmentOf(std::string_view line)
{
    const std::size_t colon = line.find(':');
    const std::string_view before = platform::Trim(line.substr(0, colon));
    int segment = 0;
    for (const char c : before) {
        if (c < '0' || c > '9')
            return 0;
        segment = segment * 10 + (c - '0');
    }
    return segment;
}

std::uintptr_t ProgramBase()
{
    // The first object the dynamic linker lists is the program itself.
    std::uintptr_t base = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
            return 1;
        },
        &base);
    return base;
}

} // namespace

Tracer::Tracer(const std::string& mapFileName)
{
    if (!mapFileName.empty() && platform::FileExists(mapFileName)) {
        try {
            ReadMapText(platform::ReadWholeFile(mapFileName));
        } catch (const std::exception& error) {
            // An unreadable map names nothing, as no map does; the debugger hears why.
            platform::Trace(std::string("The map cannot be read: ") + error.what());
        }
    }
}

void Tracer::ReadMapText(const std::string& text)
{
    hasMap_ = true;
    int state = 0;
    const std::vector<std::string_view> lines = platform::SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (platform::Trim(line).find("Start         Length     Name                   Class") != std::string::npos)
            state = 1;
        else if (line.find("Detailed map of segments") != std::string::npos)
            state = 2;
        else if (line.find("Publics by Name") != std::string::npos)
            state = 3;
        else if (line.find("Publics by Value") != std::string::npos)
            state = 4;
        else if (line.find("Line numbers for") != std::string::npos)
            state = 5;
        else if (line.find("Bound resource files") != std::string::npos)
            state = 6;
        if ((state != 2 && state != 4) || SegmentOf(line) != 1)
            continue;
        const std::size_t colon = line.find(':');
        const auto bad = [&] { badLines_.push_back(std::string(line) + ": " + std::to_string(i)); };
        if (state == 2) {
            UnitEntry unit;
            const std::optional<std::uint32_t> start = Hex8(line.substr(colon + 1));
            const std::optional<std::uint32_t> length =
                colon + 10 < line.size() ? Hex8(line.substr(colon + 10)) : std::nullopt;
            if (!start || !length)
                bad();
            unit.startOffset = start.value_or(0);
            unit.endOffset = unit.startOffset + length.value_or(0);
            const std::size_t m = line.find('M');
            if (m != std::string::npos && m + 2 <= line.size()) {
                const std::string_view rest = line.substr(m + 2);
                unit.name = std::string(rest.substr(0, rest.find(' ')));
            }
            units_.push_back(unit);
        } else {
            const std::optional<std::uint32_t> address = Hex8(line.substr(colon + 1));
            if (!address) {
                bad();
                continue;
            }
            const std::string_view rest = line.substr(colon + 1);
            const std::size_t blank = rest.find(' ');
            const std::string_view name = blank == std::string::npos ? std::string_view() : rest.substr(blank);
            procedures_.push_back({std::string(platform::Trim(name)), *address});
        }
    }
}

std::string Tracer::UnitOf(std::uint32_t offset) const
{
    for (auto unit = units_.rbegin(); unit != units_.rend(); ++unit)
        if (unit->startOffset <= offset && offset <= unit->endOffset)
            return unit->name;
    return {};
}

std::string Tracer::ProcedureOf(std::uint32_t offset) const
{
    for (auto procedure = procedures_.rbegin(); procedure != procedures_.rend(); ++procedure)
        if (procedure->address <= offset)
            return procedure->name;
    return {};
}

std::uint32_t Tracer::CodeOffset(const void* address) const
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - ProgramBase() - 0x1000);
}

std::string Tracer::LocateAddress(const void* address) const
{
    if (hasMap_) {
        const std::uint32_t offset = CodeOffset(address);
        return "  " + UnitOf(offset) + "." + ProcedureOf(offset);
    }
    Dl_info info{};
    if (dladdr(address, &info) != 0 && info.dli_sname != nullptr) {
        const char* file = info.dli_fname != nullptr ? std::strrchr(info.dli_fname, '/') : nullptr;
        return "  " + std::string(file != nullptr ? file + 1 : "") + "." + info.dli_sname;
    }
    return "  .";
}

void Tracer::AppendCallStack(std::string& text, int skip) const
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = skip + 1; i < count; ++i) {
        const std::string where = LocateAddress(frames[i]);
        if (where != "  ." && !where.ends_with("."))
            text += where + "\r\n";
    }
}

const Tracer& ProgramTracer()
{
    static const Tracer tracer(platform::ChangeFileExt(platform::ProgramPath(), ".map"));
    return tracer;
}

void GetCallStack(std::string& text)
{
    ProgramTracer().AppendCallStack(text, 1);
}

namespace {

const char* SignalText(int signal)
{
    switch (signal) {
    case SIGSEGV: return "Access violation";
    case SIGBUS: return "Bus error";
    case SIGFPE: return "Division by zero or floating-point fault";
    case SIGILL: return "Illegal instruction";
    default: return "Processor exception";
    }
}

void OnCrash(int signal, siginfo_t* info, void*)
{
    // The tables were built before the handler was installed; it only reads them, and then lets the signal end the
    // process as it would have without the tracer.
    const Tracer& tracer = ProgramTracer();
    char address[32];
    std::snprintf(address, sizeof address, "Address: $%08lX",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(info->si_addr)));
    platform::Trace(std::string(SignalText(signal)));
    platform::Trace(std::string(address));
    platform::Trace(std::string("Call Stack:"));
    std::string stack;
    tracer.AppendCallStack(stack, 1);
    platform::Trace(stack);
    const std::string message = std::string(SignalText(signal)) + "\n" + stack;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void InstallCrashTracer()
{
    ProgramTracer();
    struct sigaction action{};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(signal, &action, nullptr);
}

} // namespace modapp
