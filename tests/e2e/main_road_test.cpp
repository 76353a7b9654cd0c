// The main road through both programs, as their user takes it on a real display: Modrex collects from the module on
// COM1 and hands a data set to Lumo, which graphs two of its columns, saves the picture and prints to a PDF file; and
// both programs started from the data-collection server's toolbar, which they answer.
#include "desktop_steps.h"
#include "tvx/test_server.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <QColor>
#include <QImage>
#include <gmock/gmock.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {
namespace {

using namespace std::chrono_literals;

const char QmSettings[] = "[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=9600\r\nPage=2\r\n";

/// How many pixels show the first and the second colour of a selection or a series: pure blue and pure red.
struct Colours {
    int blue = 0;
    int red = 0;
};

Colours Pixels(const QImage& image)
{
    Colours count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count.blue += colour.blue() > 200 && colour.red() < 40 && colour.green() < 40;
            count.red += colour.red() > 200 && colour.blue() < 40 && colour.green() < 40;
        }
    return count;
}

TEST(MainRoad, CollectViewGraphSavePrintAndEndCleanly)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--words", "300", "--baud", "9600"}));
    const std::string work = ModrexWorkFolder(QmSettings);
    QProcess* modrex = nullptr;
    const auto window = StartModrex(desktop, modrex, work);
    ASSERT_TRUE(window);

    // Get All connects first, and the data set lands in the first numbered file.
    desktop.Key("alt+d");
    desktop.Key("a");
    const std::string data = work + "DATA000.DAT";
    ASSERT_TRUE(Eventually([&] {
        return platform::FileExists(data) && platform::ReadWholeFile(data).ends_with("4375,4376\r\n");
    })) << FileStart(data, 4000);
    const std::string collected = platform::ReadWholeFile(data);
    EXPECT_EQ(platform::SplitLines(collected).size(), 19u);
    EXPECT_TRUE(collected.starts_with("101,4372,4373,4374,")) << collected.substr(0, 40);

    // The directory lists the data set under the start mark; View File starts Lumo on it.
    ASSERT_TRUE(KeysUntilWindow(desktop, *window, {"alt+f", "d"}, "^Directory$"));
    // It shows while the module is read, and becomes modal, with its buttons live, when the reading is done.
    const auto directory = WaitForModalWindow(desktop, "^Directory$");
    ASSERT_TRUE(directory);
    desktop.Activate(*directory);
    desktop.Key("Right");
    desktop.Key("Down");
    // The tree, then Unfold, Fold, Go, Save File and View File.
    for (int i = 0; i < 5; ++i)
        desktop.Key("Tab");
    desktop.Key("space");
    const auto lumo = desktop.WaitForWindow("Module position 2");
    ASSERT_TRUE(lumo);
    const std::optional<pid_t> lumoProcess = WindowProcess(desktop, *lumo);
    ASSERT_TRUE(lumoProcess);
    // The collection for the view ends by itself, and its question goes with it.
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^View Data File$"); }));

    // The first column is chosen on opening; Ctrl+Right adds the next, and View, Graph draws both.
    // The view shows the records as they arrive and chooses the first column once it has them; the key is given
    // again until the second column shows in its colour.
    const std::string view = WorkPath("view.png");
    bool second = false;
    for (int attempt = 0; attempt < 5 && !second; ++attempt) {
        desktop.Activate(*lumo);
        // A click below the last record gives the text view the focus and leaves the choice alone.
        desktop.ClickIn(*lumo, 400, 450);
        desktop.Key("ctrl+Right");
        second = Eventually(
            [&] { return desktop.Screenshot(view) && Pixels(QImage(QString::fromStdString(view))).red > 100; }, 5s);
    }
    ASSERT_TRUE(second);
    desktop.Key("alt+v");
    desktop.Key("g");
    const auto graph = desktop.WaitForWindow("^Lumo32 - Graph$");
    ASSERT_TRUE(graph);

    // Save, at the left of the graph's buttons, asks for a name; a bitmap is the first kind offered. The graph fills
    // while the view reads, so the picture is saved again under a new name until it shows both columns, each in its
    // own colour.
    Colours drawn;
    for (int attempt = 1; attempt <= 5 && (drawn.blue < 100 || drawn.red < 100); ++attempt) {
        const std::string picture = WorkPath("graph" + std::to_string(attempt) + ".bmp");
        desktop.Activate(*graph);
        desktop.ClickIn(*graph, 25, 12);
        const auto saveAs = desktop.WaitForWindow("^Save As$");
        ASSERT_TRUE(saveAs);
        desktop.Activate(*saveAs);
        desktop.Type(QString::fromStdString(picture));
        desktop.Key("Return");
        ASSERT_TRUE(Eventually([&] { return FileStart(picture, 2) == "BM" && !desktop.HasWindow("^Save As$"); }));
        drawn = Pixels(QImage(QString::fromStdString(picture)));
    }
    EXPECT_GT(drawn.blue, 100);
    EXPECT_GT(drawn.red, 100);

    // Ctrl+P previews the print; Print asks for the range and then the printer, which is a PDF file here.
    const auto preview = KeysUntilWindow(desktop, *lumo, {"ctrl+p"}, "^Print Preview$");
    ASSERT_TRUE(preview);
    desktop.Activate(*preview);
    desktop.ClickIn(*preview, 158, 12);
    const auto range = desktop.WaitForWindow("^Print\\.\\.\\.$");
    ASSERT_TRUE(range);
    desktop.Activate(*range);
    desktop.Key("Return");
    const auto printer = desktop.WaitForWindow("^Print$");
    ASSERT_TRUE(printer);
    desktop.Activate(*printer);
    desktop.Key("Return");
    const std::string pdf = platform::WithTrailingSlash(platform::HomeFolder()) + "print.pdf";
    ASSERT_TRUE(Eventually([&] {
        return FileStart(pdf, 5) == "%PDF-" && platform::ReadWholeFile(pdf).find("%%EOF") != std::string::npos;
    }));
    ASSERT_TRUE(desktop.Screenshot(WorkPath("main-road.png")));

    // Lumo ends by its own menu, with its preview and graph; then the directory closes, and Modrex ends.
    desktop.Activate(*lumo);
    desktop.Key("alt+f");
    desktop.Key("x");
    EXPECT_TRUE(Eventually([&] { return ProcessEnded(*lumoProcess); }, 30s));
    desktop.Activate(*directory);
    desktop.Key("Escape");
    ASSERT_TRUE(Eventually([&] { return !desktop.HasWindow("^Directory$"); }));
    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
    EXPECT_EQ(modrex->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(modrex->exitCode(), 0);
    EXPECT_EQ(platform::ReadWholeFile(data), collected);
}

TEST(MainRoad, BothProgramsObeyTheServerThatStartedThem)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    ASSERT_TRUE(StartModuleOnCom1(desktop, {"--words", "33", "--baud", "9600"}));
    TestServer modrexServer;
    TestServer lumoServer;
    const std::string work = ModrexWorkFolder(QmSettings);
    QProcess* modrex = nullptr;
    const auto window = StartModrex(desktop, modrex, work, {"ToolbarPort=" + QString::number(modrexServer.Port())});
    ASSERT_TRUE(window);
    const std::string table = MakeFile("table.dat", "101,1,2\r\n101,2,4\r\n101,3,6\r\n");
    QProcess& lumo = desktop.Start(
        BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("lumo")), QString::fromStdString(table)},
        {"ToolbarPort=" + QString::number(lumoServer.Port())});
    const auto lumoWindow = desktop.WaitForWindow("table\\.dat$");
    ASSERT_TRUE(lumoWindow);

    // Each registers under its own name and is told the server's working folder.
    ASSERT_TRUE(modrexServer.WaitForFrames(1));
    ASSERT_TRUE(lumoServer.WaitForFrames(1));
    EXPECT_TRUE(modrexServer.Frames()[0].payload.starts_with(wire::Str("Modrex")));
    EXPECT_TRUE(lumoServer.Frames()[0].payload.starts_with(wire::Str("Viewer")));
    for (TestServer* server : {&modrexServer, &lumoServer}) {
        server->ForgetReceived();
        server->Send(wire::Frame(1, 1502, wire::Bool(true) + wire::Str(work)));
        // A registered client asks for the list of the others.
        ASSERT_TRUE(server->WaitForFrames(1));
        EXPECT_EQ(server->Frames()[0].msgType, 1509);
        server->ForgetReceived();
    }

    // Modrex works as ever while the server looks on.
    desktop.Activate(*window);
    desktop.Key("alt+d");
    desktop.Key("a");
    ASSERT_TRUE(Eventually([&] {
        return platform::FileExists(work + "DATA000.DAT") &&
               platform::SplitLines(platform::ReadWholeFile(work + "DATA000.DAT")).size() == 3;
    }));

    // The server hides a window and shows it again; each change is acknowledged.
    for (TestServer* server : {&modrexServer, &lumoServer}) {
        server->Send(wire::Frame(1, 1503, wire::Int(0)));
        ASSERT_TRUE(server->WaitForFrames(1));
    }
    EXPECT_TRUE(Eventually([&] { return !desktop.HasWindow("^Modrex$") && !desktop.HasWindow("table\\.dat$"); }));
    for (TestServer* server : {&modrexServer, &lumoServer}) {
        server->Send(wire::Frame(1, 1503, wire::Int(2)));
        ASSERT_TRUE(server->WaitForFrames(2));
        EXPECT_EQ(server->Frames()[1].msgType, 1504);
        server->ForgetReceived();
    }
    EXPECT_TRUE(Eventually([&] { return desktop.HasWindow("^Modrex$") && desktop.HasWindow("table\\.dat$"); }));

    // Asked to close, both agree and end.
    for (TestServer* server : {&modrexServer, &lumoServer}) {
        server->Send(wire::Frame(1, 1505));
        ASSERT_TRUE(server->WaitForFrames(1));
        EXPECT_EQ(server->Received(), wire::Frame(1, 1506, wire::Int(0)));
    }
    // A command that still reads the status is asked to stop first, which Modrex says in a warning.
    ASSERT_TRUE(
        Eventually([&] { return modrex->state() == QProcess::NotRunning || desktop.HasWindow("^Warning$"); }, 30s));
    if (const auto box = modrex->state() == QProcess::NotRunning ? std::nullopt : desktop.WaitForWindow("^Warning$")) {
        desktop.Activate(*box);
        desktop.Key("Return");
    }
    ASSERT_TRUE(modrex->state() == QProcess::NotRunning || modrex->waitForFinished(30'000));
    ASSERT_TRUE(lumo.state() == QProcess::NotRunning || lumo.waitForFinished(30'000));
    EXPECT_EQ(modrex->exitCode(), 0);
    EXPECT_EQ(lumo.exitCode(), 0);
    EXPECT_EQ(platform::SplitLines(platform::ReadWholeFile(work + "DATA000.DAT")).size(), 3u);
}

TEST(MainRoad, BothProgramsStartWithoutARuntimeFolderWhateverAStrangerMadeInTheTemporaryFolder)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    // The names that a folder in the temporary folder would have, taken first by someone else.
    const passwd* nobody = ::getpwnam("nobody");
    for (const std::string& name : {std::string("tarvex"), "tarvex-" + std::to_string(::geteuid())}) {
        const std::string taken = platform::TemporaryFolder() + name;
        ASSERT_EQ(::mkdir(taken.c_str(), 0777), 0);
        if (::geteuid() == 0 && nobody) {
            ASSERT_EQ(::chown(taken.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
    }
    const QStringList noRuntimeFolder = {"XDG_RUNTIME_DIR="};
    const std::string work = ModrexWorkFolder(QmSettings);
    QProcess* modrex = nullptr;
    const auto window = StartModrex(desktop, modrex, work, noRuntimeFolder);
    ASSERT_TRUE(window);
    const std::string table = MakeFile("table.dat", "101,1,2\r\n");
    QProcess& lumo = desktop.Start(
        BinaryPath("Lumo"), {"/workdir=" + QString::fromStdString(WorkPath("lumo")), QString::fromStdString(table)},
        noRuntimeFolder);
    const auto lumoWindow = desktop.WaitForWindow("table\\.dat$");
    ASSERT_TRUE(lumoWindow);

    // They meet in a folder of this user's own below the home folder, closed to everyone else.
    const std::string folder = platform::HomeFolder() + ".cache/tarvex-runtime/";
    ASSERT_TRUE(Eventually([&] { return platform::FileExists(folder + "TVXLumo"); }));
    struct stat status{};
    ASSERT_EQ(::lstat(folder.substr(0, folder.size() - 1).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());

    ASSERT_TRUE(ExitModrex(desktop, *modrex, *window));
    EXPECT_EQ(modrex->exitCode(), 0);
    desktop.Activate(*lumoWindow);
    desktop.Key("alt+f");
    desktop.Key("x");
    ASSERT_TRUE(lumo.waitForFinished(30'000));
    EXPECT_EQ(lumo.exitCode(), 0);
}

} // namespace
} // namespace support
