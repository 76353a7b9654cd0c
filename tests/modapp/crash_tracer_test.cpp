// The map reader and the lookups of the crash tracer.
#include "modapp/crash_tracer.h"

#include <gmock/gmock.h>

#include <csignal>

namespace modapp {
namespace {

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

TEST(CrashTracerDeathTest, AProcessorExceptionIsTracedAndEndsTheProcessByItsSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallCrashTracer();
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "Access violation");
}

} // namespace
} // namespace modapp
