// The small pieces of the storage-module program: gauge, console screen, terminal text, settings lists, log and
// directory entries.
#include "modapp/card_services_text.h"
#include "modapp/console_window.h"
#include "modapp/directory_window.h"
#include "modapp/modrex_settings.h"
#include "modapp/terminal_form.h"
#include "modapp/xgauge.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <QTest>
#include <gmock/gmock.h>

namespace modapp {
namespace {

using testing::ElementsAre;

TEST(Gauge, StepsPastTheEndMoveTheSpanAndSwapTheColours)
{
    XGauge gauge;
    gauge.Restart(true);
    EXPECT_EQ(gauge.Caption(), "");
    gauge.SetText("Reading");
    gauge.SetProgress(3850);
    EXPECT_EQ(gauge.PercentDone(), 50);
    EXPECT_EQ(gauge.Caption(), "Reading 3850");
    gauge.SetProgress(8000); // outside the span
    EXPECT_EQ(gauge.Progress(), 3850);

    gauge.SetProgress(7600);
    const QColor fore = gauge.ForeColor();
    gauge.AddProgress(256);
    EXPECT_EQ(gauge.MinValue(), 7700);
    EXPECT_EQ(gauge.MaxValue(), 15400);
    EXPECT_EQ(gauge.Progress(), 7856);
    EXPECT_EQ(gauge.BackColor(), fore);

    // A span of nothing only grows the progress.
    gauge.SetMinValue(0);
    gauge.SetMaxValue(0);
    gauge.AddProgress(2);
    EXPECT_EQ(gauge.PercentDone(), 0);
    EXPECT_EQ(gauge.Progress(), 7858);
}

TEST(Console, WrapsBreaksAndScrollsLikeATerminal)
{
    ConsoleScreen screen;
    screen.Write(std::string(90, 'x'));
    EXPECT_EQ(screen.Row(0), std::string(80, 'x'));
    EXPECT_EQ(screen.Row(1), std::string(10, 'x') + std::string(70, ' '));

    screen.Clear();
    screen.Write("one\r\ntwo\nthree\r");
    EXPECT_EQ(platform::Trim(screen.Row(0)), "one");
    EXPECT_EQ(platform::Trim(screen.Row(1)), "twothree");
    EXPECT_EQ(screen.CursorRow(), 2);

    screen.Clear();
    screen.Write("ab\bc");
    EXPECT_EQ(platform::Trim(screen.Row(0)), "ac");

    screen.Clear();
    for (int line = 1; line <= 26; ++line)
        screen.Write("line " + std::to_string(line) + "\r");
    EXPECT_EQ(platform::Trim(screen.Row(0)), "line 3");
    EXPECT_EQ(platform::Trim(screen.Row(23)), "line 26");
    EXPECT_EQ(platform::Trim(screen.Row(24)), "");

    for (int key = 0; key < 64; ++key)
        EXPECT_TRUE(screen.QueueKey('k'));
    EXPECT_FALSE(screen.QueueKey('k'));
}

TEST(Console, ClosingHidesAndTheNextLineOpensItEmpty)
{
    ConsoleWindow console;
    console.Write("first\r");
    EXPECT_TRUE(console.isVisible());
    console.close();
    EXPECT_FALSE(console.isVisible());
    console.Write("second");
    EXPECT_TRUE(console.isVisible());
    EXPECT_EQ(platform::Trim(console.Screen().Row(0)), "second");
}

TEST(Terminal, ShowsCapitalsAndSpellsOutControlCharacters)
{
    struct Case {
        std::string bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"hi\r\n\a", {"HI", "(#7)"}},
        {"a{z`", {"A(#123)Z`"}},
        {std::string("x\0y", 3), {"X(#0)Y"}}, // nothing after a NUL is lost
        {"\xe9", {"(#233)"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        AppendTerminalText(lines, c.bytes);
        EXPECT_EQ(lines, c.lines) << c.bytes;
    }
}

TEST(Terminal, EscClosesAndOtherKeysGoToTheControllerOnly)
{
    TerminalForm form;
    std::string keys;
    form.OnKeyPressed = [&](char key) { keys += key; };
    form.show();
    QTest::keyClicks(&form, "ab");
    EXPECT_EQ(keys, "ab");
    EXPECT_EQ(form.ConsoleText(), "");
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(keys, "ab");
    EXPECT_FALSE(form.isVisible());
}

TEST(SettingsText, ListsAndPortNumbers)
{
    const auto split = [](std::string_view text) {
        std::vector<std::string> items;
        SplitIntoItems(text, items);
        return items;
    };
    EXPECT_THAT(split("DL1,DL2X"), ElementsAre("DL1", "DL2X"));
    EXPECT_THAT(split("a,,b"), ElementsAre("a", "", "b"));
    EXPECT_THAT(split("a,"), ElementsAre("a"));
    EXPECT_TRUE(split("").empty());
    EXPECT_EQ(JoinItems({"9600", "1200", "300"}, ","), "9600,1200,300");
    EXPECT_EQ(JoinItems({}, ","), "");
    EXPECT_EQ(ComPortNumber("COM12"), 12);
    EXPECT_EQ(ComPortNumber("com3"), 3);
    EXPECT_EQ(ComPortNumber("port"), 0);
    // Negative or too large indexes take the key's default.
    EXPECT_EQ(IndexSetting(-1, 8, 1), 1);
    EXPECT_EQ(IndexSetting(8, 8, 1), 1);
    EXPECT_EQ(IndexSetting(7, 8, 1), 7);
}

TEST(StepLog, WritesTickedLinesAndReportsAFailingFileOnce)
{
    StepLog log;
    log.SetFileName(support::WorkPath("Modrex.LOG"));
    log.SetLevel(2);
    log.Write("GetAllClick");
    const std::string text = platform::ReadWholeFile(log.FileName());
    EXPECT_THAT(text, testing::MatchesRegex("[0-9]+: GetAllClick\r\n"));

    // A line is bytes, as a module's words and the names among them are: the file holds them as they are, and the
    // debugger is told their characters.
    const std::string ansi = "R\xE9"
                             "c\xB0"; // "Réc°"
    log.Write(ansi);
    EXPECT_THAT(platform::ReadWholeFile(log.FileName()), testing::EndsWith(": " + ansi + "\r\n"));
    log.SetLevel(3);
    std::vector<std::string> notes;
    {
        const support::DebugNotes told;
        log.Write(ansi);
        notes = told.notes;
    }
    EXPECT_THAT(notes, testing::ElementsAre(testing::EndsWith(": R\xC3\xA9"
                                                              "c\xC2\xB0")));
    log.SetLevel(2);

    int failures = 0;
    log.OnFailure = [&](const std::string&) { ++failures; };
    log.SetFileName(support::WorkPath("no-such-folder/Modrex.LOG"));
    for (int step = 0; step < 5; ++step)
        log.Write("step");
    EXPECT_EQ(failures, 1);

    log.SetLevel(0);
    log.SetFileName(support::WorkPath("quiet.LOG"));
    log.Write("nothing");
    EXPECT_FALSE(platform::FileExists(log.FileName()));
}

TEST(CardServicesText, NamesTheLevelAndTheVendorOrTheirAbsence)
{
    EXPECT_EQ(BcdLevelText(0x0210), "02.10");
    std::string info(40, '\0');
    EXPECT_EQ(CardServicesComment(info), "No Card Services found");
    EXPECT_EQ(CardServicesComment(""), "No Card Services found");
    info.replace(2, 2, "CS");
    info[8] = 0x10;
    info[9] = 0x02;
    info.replace(14, 6, "Vendor");
    EXPECT_EQ(CardServicesComment(info), "Card Services version 02.10 found\rVendor");
    // A vendor text without its NUL ends with the record.
    EXPECT_EQ(CardServicesComment(info.substr(0, 17)), "Card Services version 02.10 found\rVen");
}

TEST(DirectoryEntries, KindsThatCanBeReadAndTheirPrograms)
{
    struct Case {
        std::string kind;
        EntryKind expected;
        int program;
    };
    const Case cases[] = {
        {"Data", EntryKind::Data, 0},
        {"File Mark", EntryKind::Data, 0},
        {"Start (Oldest Data)", EntryKind::Data, 0},
        {"Program 3", EntryKind::Program, 3},
        {"Deleted Program", EntryKind::Program, 0},
        {"Program", EntryKind::Program, 0},
        {"Storage Ref. Pointer", EntryKind::Unreadable, 0},
        {"Unknown Object", EntryKind::Unreadable, 0},
        {"EMPTY", EntryKind::Unreadable, 0},
        {"Datafile", EntryKind::Unreadable, 0},
    };
    for (const Case& c : cases) {
        const EntryChoice choice = ClassifyEntry(c.kind);
        EXPECT_EQ(choice.kind, c.expected) << c.kind;
        EXPECT_EQ(choice.program, c.program) << c.kind;
    }
}

} // namespace
} // namespace modapp
