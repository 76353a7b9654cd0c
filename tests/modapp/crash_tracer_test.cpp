// The map reader and the lookups of the crash tracer.
#include "modapp/crash_tracer.h"
#include "modapp/main_window.h"
#include "modrex_fixture.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace modapp {
namespace {

using testing::HasSubstr;

const char* const Map = " Start         Length     Name                   Class\n"
                        " 0001:00401000 000012F0H .text                   CODE\n"
                        "\n"
                        "Detailed map of segments\n"
                        " 0001:00000000 00000100 C=CODE     S=.text    G=(none)   M=System   ACBP=A9\n"
                        " 0001:00000100 00000080 C=CODE     S=.text    G=(none)   M=Bbmain   ACBP=A9\n"
                        " 0001:00000180 00000040 C=CODE     S=.text    G=(none)   M=QMDir    ACBP=A9\n"
                        " 0002:00000000 00000040 C=DATA     S=.data    G=DGROUP   M=System   ACBP=A9\n"
                        " 0001:0000XY00 00000040 C=CODE     S=.text    G=(none)   M=Broken   ACBP=A9\n"
                        "\n"
                        "  Address         Publics by Value\n"
                        "\n"
                        " 0001:00000010       System.Move\n"
                        " 0001:00000120       Bbmain.TBigBlank.ConnectClick\n"
                        " 0001:00000190       QMDir.TFQMDir.GoClick\n"
                        " 0002:00000004       System.HPrevInst\n"
                        " 0001:zzzzzzzz       Bad.Address\n"
                        "Line numbers for Bbmain(Bbmain.pas) segment .text\n"
                        " 0001:00000999       Ignored.Here\n";

TEST(CrashTracer, ReadsUnitsAndProceduresOfTheCodeSegment)
{
    Tracer tracer;
    tracer.ReadMapText(Map);
    ASSERT_EQ(tracer.Units().size(), 4u);
    EXPECT_EQ(tracer.Units()[1].name, "Bbmain");
    EXPECT_EQ(tracer.Units()[1].startOffset, 0x100u);
    EXPECT_EQ(tracer.Units()[1].endOffset, 0x180u);
    ASSERT_EQ(tracer.Procedures().size(), 3u);
    EXPECT_EQ(tracer.Procedures()[1].name, "Bbmain.TBigBlank.ConnectClick");
    // Both malformed lines are reported with their 0-based numbers.
    ASSERT_EQ(tracer.BadLines().size(), 2u);
    EXPECT_THAT(tracer.BadLines()[0], testing::EndsWith(": 8"));
    EXPECT_THAT(tracer.BadLines()[1], testing::EndsWith(": 16"));
}

TEST(CrashTracer, LooksUpTheLastFittingEntry)
{
    Tracer tracer;
    tracer.ReadMapText(Map);
    struct Case {
        std::uint32_t offset;
        std::string unit;
        std::string procedure;
    };
    const Case cases[] = {
        {0x05, "Broken", ""}, // the unit whose start did not convert keeps its length from 0; no symbol yet
        {0x130, "Bbmain", "Bbmain.TBigBlank.ConnectClick"},
        {0x180, "QMDir", "Bbmain.TBigBlank.ConnectClick"}, // where two ranges touch, the later unit wins
        {0x1A0, "QMDir", "QMDir.TFQMDir.GoClick"},
        {0x5000, "", "QMDir.TFQMDir.GoClick"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tracer.UnitOf(c.offset), c.unit) << c.offset;
        EXPECT_EQ(tracer.ProcedureOf(c.offset), c.procedure) << c.offset;
    }
}

TEST(CrashTracer, WithoutAMapTheDynamicSymbolsNameTheCallers)
{
    Tracer tracer;
    std::string stack = "before\r\n";
    tracer.AppendCallStack(stack);
    EXPECT_TRUE(stack.starts_with("before\r\n"));
    EXPECT_EQ(tracer.LocateAddress(nullptr), "  .");
}

/// Faults on purpose, each way the processor does.
[[gnu::noinline]] void FaultOnPurpose(int signal)
{
    if (signal == SIGSEGV) {
        // A write to a page that may only be read.
        auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        page[0] = 1;
    } else if (signal == SIGBUS) {
        // A read of a mapping past the end of its file.
        const int fd = ::open(support::MakeFile("empty", "").c_str(), O_RDONLY);
        auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0));
        static_cast<void>(page[0]);
    } else if (signal == SIGFPE) {
        // The processor's own division, which the undefined-behaviour checks of a sanitized build do not see.
#if defined(__x86_64__)
        const unsigned zero = 0;
        asm volatile("xorl %%edx, %%edx\n\tmovl $7, %%eax\n\tdivl %0" : : "r"(zero) : "eax", "edx");
#else
        volatile int seven = 7;
        volatile int zero = 0;
        volatile int quotient = seven / zero;
        static_cast<void>(quotient);
#endif
    } else if (signal == SIGILL) {
        __builtin_trap();
    }
}

class ProcessorFaults : public testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(ProcessorFaults, LeaveTheirTraceWithTheFunctionsNamedInTheReportAndTheLogAndEndByTheirSignal)
{
    const auto [signal, text] = GetParam();
    const std::string log = support::MakeFile("Modrex.LOG", "An earlier line\r\n");
    const std::string report = platform::WithTrailingSlash(platform::ExtractFilePath(log)) + "Modrex.crash";
    // What the handler reads is made before the child starts, as the program makes it before any fault.
    ASSERT_TRUE(ProgramTracer().HasMap()) << "the build writes the map beside the test program";
    std::string primer;
    GetCallStack(primer);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The standard error gets the trace too; the test's own output need not.
        ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
        SetCrashFiles(log, report);
        InstallCrashTracer();
        FaultOnPurpose(signal);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);

    const std::string trace = platform::ReadWholeFile(report);
    const std::vector<std::string_view> lines = platform::SplitLines(trace);
    ASSERT_GE(lines.size(), 5u) << trace;
    EXPECT_EQ(lines[0], text);
    EXPECT_THAT(std::string(lines[1]), testing::MatchesRegex("Address: \\$[0-9A-F]{8,16}"));
    EXPECT_EQ(lines[2], "Call Stack:");
    EXPECT_THAT(std::string(lines[3]),
                testing::StartsWith("  modapp_tests.modapp::(anonymous namespace)::FaultOnPurpose(int)"));
    EXPECT_THAT(std::string(lines[4]), testing::Not(testing::HasSubstr("FaultOnPurpose"))) << "named once";
    EXPECT_THAT(trace, HasSubstr("\r\n  modapp_tests.modapp::(anonymous namespace)::ProcessorFaults_"
                                 "LeaveTheirTraceWithTheFunctionsNamedInTheReportAndTheLogAndEndByTheirSignal_Test::"
                                 "TestBody()\r\n"));
    EXPECT_EQ(platform::ReadWholeFile(log), "An earlier line\r\n" + trace);
}

INSTANTIATE_TEST_SUITE_P(CrashTracer, ProcessorFaults,
                         testing::Values(std::pair{SIGSEGV, "Access violation"}, std::pair{SIGBUS, "Bus error"},
                                         std::pair{SIGILL, "Illegal instruction"},
                                         std::pair{SIGFPE, "Division by zero or floating-point fault"}));

TEST(CrashTracer, TheNextStartShowsTheLastRunsTraceAndKeepsItInItsLog)
{
    const std::string report = "Access violation\r\nAddress: $55550000\r\nCall Stack:\r\n  Modrex.modapp::Far()\r\n";
    platform::ForceFolders(Folders().workDir);
    platform::WriteFileAtomically(Folders().workDir + "Modrex.crash", report);
    support::ScriptedDialogs dialogs;
    {
        MainWindow window(Folders());
        ASSERT_EQ(dialogs.Texts().size(), 1u);
        EXPECT_EQ(dialogs.Texts()[0], "Modrex ended with a processor fault when it last ran. Its trace is also in " +
                                          Folders().workDir +
                                          "Modrex.LOG.\r\rAccess violation\rAddress: $55550000\rCall "
                                          "Stack:\r  Modrex.modapp::Far()\r");
        EXPECT_FALSE(platform::FileExists(Folders().workDir + "Modrex.crash"));
        EXPECT_THAT(platform::ReadWholeFile(Folders().workDir + "Modrex.LOG"), HasSubstr(report));
        window.PostRun();
    }
    MainWindow again(Folders());
    EXPECT_EQ(dialogs.Texts().size(), 1u) << "the report is shown once";
}

TEST(CrashTracer, ALongTraceShowsItsInnermostCallsInABoxThatFitsTheScreenAndKeepsThemAllInTheLog)
{
    std::string report = "Access violation\r\nAddress: $55550000\r\nCall Stack:\r\n";
    for (int call = 0; call < 64; ++call)
        report += "  Modrex.modapp::Call" + std::to_string(call) + "()\r\n";
    platform::ForceFolders(Folders().workDir);
    platform::WriteFileAtomically(Folders().workDir + "Modrex.crash", report);
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    const std::string shown = dialogs.Texts()[0];
    EXPECT_THAT(shown, HasSubstr("\rCall Stack:\r  Modrex.modapp::Call0()\r"));
    EXPECT_THAT(shown, HasSubstr("  Modrex.modapp::Call5()\r  ... and 58 more lines, in " + Folders().workDir +
                                 "Modrex.LOG\r"));
    EXPECT_THAT(shown, testing::Not(HasSubstr("Call6()")));
    EXPECT_LE(std::count(shown.begin(), shown.end(), '\r'), 12);
    EXPECT_THAT(platform::ReadWholeFile(Folders().workDir + "Modrex.LOG"), HasSubstr(report));
    window.PostRun();
}

} // namespace
} // namespace modapp
