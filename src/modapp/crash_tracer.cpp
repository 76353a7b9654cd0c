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
#include <fcntl.h>
#include <link.h>
#include <optional>
#include <string_view>
#include <ucontext.h>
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

const UnitEntry* Tracer::UnitAt(std::uint32_t offset) const
{
    for (auto unit = units_.rbegin(); unit != units_.rend(); ++unit)
        if (unit->startOffset <= offset && offset <= unit->endOffset)
            return &*unit;
    return nullptr;
}

const ProcedureEntry* Tracer::ProcedureAt(std::uint32_t offset) const
{
    for (auto procedure = procedures_.rbegin(); procedure != procedures_.rend(); ++procedure)
        if (procedure->address <= offset)
            return &*procedure;
    return nullptr;
}

std::string Tracer::UnitOf(std::uint32_t offset) const
{
    const UnitEntry* unit = UnitAt(offset);
    return unit != nullptr ? unit->name : std::string();
}

std::string Tracer::ProcedureOf(std::uint32_t offset) const
{
    const ProcedureEntry* procedure = ProcedureAt(offset);
    return procedure != nullptr ? procedure->name : std::string();
}

std::uint32_t Tracer::CodeOffset(const void* address) const
{
    // The map counts from the program's load address. An address outside the program (a library's) lies at no
    // offset that a unit holds.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t base = ProgramBase();
    if (at < base || at - base > 0x7FFFFFFFu)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(at - base);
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

// Everything below runs in the signal handler, or prepares what it uses: only write(2), open(2), close(2),
// backtrace() (primed at installation, since its first call may load the unwinder) and backtrace_symbols_fd, and
// reads of tables built before the handler was installed. Nothing allocates or takes a lock.
constexpr std::size_t PathRoom = 1024;
char crashLog[PathRoom];
char crashReport[PathRoom];
const Tracer* crashTracer = nullptr;
alignas(16) char alternateStack[64 * 1024];

void SetPath(char (&target)[PathRoom], const std::string& path)
{
    // A path that does not fit is not written to at all, rather than to a cut name.
    const std::size_t length = path.size() < PathRoom ? path.size() : 0;
    std::memcpy(target, path.data(), length);
    target[length] = 0;
}

std::uintptr_t FaultAddress(const void* context, const siginfo_t* info)
{
    static_cast<void>(info);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
    return reinterpret_cast<std::uintptr_t>(info->si_addr);
#endif
}

void WriteTrace(int fd, int signal, std::uintptr_t address, void* const* frames, int count)
{
    SafeWrite(fd, SignalText(signal));
    SafeWrite(fd, "\r\nAddress: $");
    SafeWriteHex(fd, address);
    SafeWrite(fd, "\r\nCall Stack:\r\n");
    if (crashTracer == nullptr || !crashTracer->HasMap()) {
        backtrace_symbols_fd(frames, count, fd);
        return;
    }
    crashTracer->WriteLocation(fd, reinterpret_cast<const void*>(address), true);
    SafeWrite(fd, "\r\n");
    // The first frame is this handler's own, and the faulting instruction's was written first.
    for (int i = 1; i < count; ++i)
        if (reinterpret_cast<std::uintptr_t>(frames[i]) != address && crashTracer->WriteLocation(fd, frames[i], false))
            SafeWrite(fd, "\r\n");
}

void OnCrash(int signal, siginfo_t* info, void* context)
{
    const std::uintptr_t address = FaultAddress(context, info);
    void* frames[64];
    const int count = backtrace(frames, 64);
    const int report = crashReport[0] != 0 ? ::open(crashReport, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    const int log = crashLog[0] != 0 ? ::open(crashLog, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    for (const int fd : {report, log, static_cast<int>(STDERR_FILENO)})
        if (fd >= 0)
            WriteTrace(fd, signal, address, frames, count);
    for (const int fd : {report, log})
        if (fd >= 0)
            ::close(fd);
    // The handler was reset on entry: the signal now ends the process as it would have without the tracer, once
    // this handler returns (a fault comes again from its instruction; a sent signal from this raise).
    ::raise(signal);
}

} // namespace

void SafeWrite(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void SafeWriteHex(int fd, std::uintptr_t value)
{
    char digits[2 * sizeof value + 1];
    int length = 0;
    // At least eight digits, as the program's addresses have always been shown.
    for (int shift = static_cast<int>(8 * sizeof value) - 4; shift >= 0; shift -= 4)
        if (length > 0 || (value >> shift) != 0 || shift < 32)
            digits[length++] = "0123456789ABCDEF"[(value >> shift) & 0xF];
    digits[length] = 0;
    SafeWrite(fd, digits);
}

bool Tracer::WriteLocation(int fd, const void* address, bool always) const
{
    const std::uint32_t offset = CodeOffset(address);
    const UnitEntry* unit = UnitAt(offset);
    if (unit == nullptr && !always)
        return false;
    const ProcedureEntry* procedure = ProcedureAt(offset);
    SafeWrite(fd, "  ");
    SafeWrite(fd, unit != nullptr ? unit->name.c_str() : "");
    SafeWrite(fd, ".");
    SafeWrite(fd, procedure != nullptr ? procedure->name.c_str() : "");
    return true;
}

void SetCrashFiles(const std::string& logFile, const std::string& reportFile)
{
    SetPath(crashLog, logFile);
    SetPath(crashReport, reportFile);
}

void InstallCrashTracer()
{
    crashTracer = &ProgramTracer();
    void* primer[2];
    static_cast<void>(backtrace(primer, 2));
    // A fault by a stack overflow still finds room to run the handler.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(signal, &action, nullptr);
}

std::string TakeCrashReport(const std::string& reportFile)
{
    if (!platform::FileExists(reportFile))
        return {};
    std::string text = platform::ReadWholeFile(reportFile);
    platform::DeleteFile(reportFile);
    return text;
}

} // namespace modapp
