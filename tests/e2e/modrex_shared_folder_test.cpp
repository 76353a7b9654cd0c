// Two Modrex, each with a module of its own, collect into one data folder at the same time: neither replaces the
// file that the other wrote, and every word of both modules is on the disk.
#include "desktop_steps.h"

#include "platform/files.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/desktop.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <utility>

namespace support {
namespace {

/// Records of their own for each module: `count` lines of array `array`, whose words count up from `first`.
std::vector<std::string> Records(int array, int first, int count)
{
    std::vector<std::string> lines;
    for (int index = 0; index < count; ++index) {
        const int word = first + index;
        lines.push_back(std::to_string(array) + "," + std::to_string(word));
    }
    return lines;
}

std::string MemoryOf(int array, int first, int count)
{
    std::string memory;
    for (int index = 0; index < count; ++index) {
        char text[16];
        std::snprintf(text, sizeof text, "FC%02X %04X\r\n", array, first + index);
        memory += text;
    }
    return memory + "mark\r\n";
}

std::vector<std::string> LinesOf(const std::string& path)
{
    std::vector<std::string> lines;
    if (!platform::FileExists(path))
        return lines;
    const std::string text = platform::ReadWholeFile(path);
    for (const std::string_view line : platform::SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

/// A working folder of its own for one Modrex, on the QM1/QM2 page at COM`port`, its data files in `data`.
std::string WorkFolderFor(int port, const std::string& data)
{
    const std::string work = WorkPath("work" + std::to_string(port) + "/");
    platform::ForceFolders(work + "sys/inifiles/");
    platform::WriteFileAtomically(work + "sys/inifiles/Modrex.INI",
                                  "[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=" + std::to_string(port) +
                                      "\r\nBaud=9600\r\nPage=2\r\nDataFileName=" + data + "DATA000.DAT\r\n");
    return work;
}

int DraftsIn(const std::string& folder)
{
    int drafts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        drafts += entry.path().filename().string().starts_with(".tarvex-") ? 1 : 0;
    return drafts;
}

TEST(ModrexSharedFolder, TwoCollectingAtOnceReplaceNoFileOfTheOtherAndKeepEveryWord)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    constexpr int Count = 1500;
    const std::vector<std::string> first = Records(101, 0x1000, Count);
    const std::vector<std::string> second = Records(102, 0x1000, Count);
    ASSERT_TRUE(StartModuleOn(
        desktop, 1,
        {"--memory", QString::fromStdString(MakeFile("first.txt", MemoryOf(101, 0x1000, Count))), "--baud", "9600"}));
    ASSERT_TRUE(StartModuleOn(
        desktop, 2,
        {"--memory", QString::fromStdString(MakeFile("second.txt", MemoryOf(102, 0x1000, Count))), "--baud", "9600"}));
    const std::string data = WorkPath("data/");
    platform::ForceFolders(data);
    QProcess& one = desktop.Start(BinaryPath("Modrex"), {QString::fromStdString("/workdir=" + WorkFolderFor(1, data))});
    const auto oneWindow = ModrexWindowOf(desktop, one);
    ASSERT_TRUE(oneWindow);
    QProcess& two = desktop.Start(BinaryPath("Modrex"), {QString::fromStdString("/workdir=" + WorkFolderFor(2, data))});
    const auto twoWindow = ModrexWindowOf(desktop, two);
    ASSERT_TRUE(twoWindow);

    // The window manager gives the newest window the focus once it is framed, which can come after the window shows:
    // keys meant for the first Modrex would reach the second. So that focus is let come first, and each window is
    // seen active before its keys are sent.
    static_cast<void>(
        Eventually([&] { return desktop.Tool({"getactivewindow"}).toULong() == *twoWindow; }, std::chrono::seconds(5)));
    const auto focus = [&](XWindow window) {
        return Eventually([&] {
            desktop.Activate(window);
            return desktop.Tool({"getactivewindow"}).toULong() == window;
        });
    };

    // Get New in both, one right after the other; each names its file DATA000.DAT and reads into a draft beside it.
    for (const auto& [window, drafts] : {std::pair{*oneWindow, 1}, std::pair{*twoWindow, 2}})
        ASSERT_TRUE(Eventually([&, window = window, drafts = drafts] {
            if (!focus(window))
                return false;
            // "Get &New" shares its letter with "&Next FileMark", so the letter only chooses it and Return runs it.
            desktop.Key("alt+d");
            desktop.Key("n");
            desktop.Key("Return");
            return Eventually([&] { return DraftsIn(data) >= drafts; }, std::chrono::seconds(3));
        }));
    // The one that ends second finds the name taken and asks; No, its default, asks for another name.
    const auto question = desktop.WaitForWindow("^Warning$", std::chrono::seconds(120));
    ASSERT_TRUE(question);
    ASSERT_TRUE(desktop.Screenshot(WorkPath("name-taken.png")));
    EXPECT_THAT(LinesOf(data + "DATA000.DAT"), testing::AnyOf(first, second));
    desktop.Activate(*question);
    desktop.Key("Return");
    const auto dialog = desktop.WaitForWindow("^Next Datafile Name$");
    ASSERT_TRUE(dialog);
    desktop.Activate(*dialog);
    desktop.Key("ctrl+a");
    desktop.Type(QString::fromStdString(data + "OTHER000.DAT"));
    desktop.Key("Return");

    ASSERT_TRUE(Eventually([&] { return LinesOf(data + "OTHER000.DAT").size() == Count; }, std::chrono::seconds(60)));
    const std::vector<std::string> kept = LinesOf(data + "DATA000.DAT");
    EXPECT_THAT(kept, testing::AnyOf(first, second));
    EXPECT_EQ(LinesOf(data + "OTHER000.DAT"), kept == first ? second : first);
    // Each goes on to look for a next section, which it finds empty: then no draft is left.
    EXPECT_TRUE(Eventually([&] { return DraftsIn(data) == 0; }));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, testing::UnorderedElementsAre("DATA000.DAT", "OTHER000.DAT"));
    EXPECT_FALSE(desktop.HasWindow("^Warning$"));

    ASSERT_TRUE(ExitModrex(desktop, one, *oneWindow));
    ASSERT_TRUE(ExitModrex(desktop, two, *twoWindow));
    EXPECT_EQ(one.exitCode(), 0);
    EXPECT_EQ(two.exitCode(), 0);
}

} // namespace
} // namespace support
