// The main window clicked by the user over simulated modules on a pseudo-terminal: every page collects the exact
// data and erases it without an Abort; Erase Data names every program it could not store back and keeps its file;
// the directory window's Save and View and the pointer and address edits leave the program ready for the next command.
#include "modrex_fixture.h"

#include "modapp/directory_window.h"
#include "modapp/main_window.h"
#include "module-sim/qc1_module.h"
#include "module-sim/qm_module.h"
#include "module-sim/qmxx_module.h"
#include "modules/card/card_header.h"
#include "platform/files.h"
#include "platform/named_event.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "viewerlink/lumo_map.h"
#include "viewerlink/lumo_map_server.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include <sys/stat.h>

namespace modapp {
namespace {

using testing::Contains;
using testing::HasSubstr;

constexpr int DataTab = 2;
constexpr int EraseTab = 3;

/// The test pattern of the serial modules' data, word by word: a record of array 101 every sixteen words.
std::uint16_t PatternWord(int index)
{
    return index % 16 == 0 ? 0xFC65 : static_cast<std::uint16_t>(0x1113 + index % 7);
}

/// The data file that Get All writes of `words` words of the pattern: one line per record.
std::string PatternFile(int words)
{
    std::string text;
    for (int index = 0; index < words; ++index) {
        if (index % 16 == 0)
            text += index == 0 ? "101" : "\r\n101";
        else
            text += "," + std::to_string(PatternWord(index));
    }
    return text + "\r\n";
}

/// The data file of a card that make-card filled with `records` records: a record number and a temperature, in
/// tenths, shown without a fraction when it is whole.
std::string CardFile(int records)
{
    std::string text;
    for (int record = 1; record <= records; ++record) {
        const int tenths = 125 + record % 40 - 20;
        text += "101," + std::to_string(record) + "," + std::to_string(tenths / 10) +
                (tenths % 10 == 0 ? "" : "." + std::to_string(tenths % 10)) + "\r\n";
    }
    return text;
}

struct PageCase {
    const char* family;
    int page;
    const char* section; ///< Of the settings; none for the card page.
};

class EveryPage : public testing::TestWithParam<PageCase> {};

TEST_P(EveryPage, ConnectGetAllAndEraseDataByMouse)
{
    const PageCase& c = GetParam();
    constexpr int Words = 33;
    constexpr int Records = 20;
    std::string image;
    std::unique_ptr<modulesim::LineEnd> module;
    std::optional<ModuleOnCom1> line;
    /// The storage pointer as the module keeps it, and as a fresh one has it.
    std::function<int()> srp;
    int freshSrp = 0;
    std::string expected;
    if (c.section == nullptr) {
        if (!InChildWithCard(Records, image))
            return;
        srp = [&image] {
            const std::string bytes = platform::ReadWholeFile(image);
            modules::CardHeader header;
            std::memcpy(header.bytes.data(), bytes.data(), header.bytes.size());
            return header.Srp();
        };
        freshSrp = modules::CardHeader::Fresh(255).Srp();
        expected = CardFile(Records);
        WriteIni("[Options]\r\nModule=2\r\n");
    } else {
        if (std::strcmp(c.family, "qc1") == 0) {
            auto card = std::make_unique<modulesim::Qc1Module>(1);
            freshSrp = card->Srp();
            for (int index = 0; index < Words; ++index)
                card->StoreWord(PatternWord(index));
            srp = [card = card.get()] { return card->Srp(); };
            module = std::move(card);
        } else {
            auto qm = std::strcmp(c.family, "qm4") == 0 ? std::make_unique<modulesim::QmxxModule>(4000)
                                                        : std::make_unique<modulesim::QmModule>(4000);
            freshSrp = qm->Srp();
            for (int index = 0; index < Words; ++index)
                qm->StoreWord(PatternWord(index));
            srp = [qm = qm.get()] { return qm->Srp(); };
            module = std::move(qm);
        }
        line.emplace(*module);
        expected = PatternFile(Words);
        WritePageIni(c.page, c.section);
    }
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_EQ(window.CurrentPage(), c.page);
    FamilyPage& page = window.Page(c.page);

    // The card page has no Connect button: its Get All connects.
    if (page.connectButton != nullptr) {
        Click(page.connectButton);
        ASSERT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    }
    ASSERT_NE(srp(), freshSrp);

    ClickTab(page.pageTabs, DataTab);
    const std::string name = page.dataFileName->text().toStdString();
    Click(page.getAll);
    EXPECT_EQ(window.StatusText().toStdString(), "Retrieved to file " + name)
        << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(Folders().workDir + name)), support::ToHex(expected));

    // Abort stays disabled for as long as the erase runs.
    ClickTab(page.pageTabs, EraseTab);
    int looks = 0;
    bool abortable = false;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.CurrentControl().CheckBusy() || window.StatusText() != "Programs Saved")
            return;
        ++looks;
        abortable = abortable || page.abortButton->isEnabled();
    });
    dialogs.answers.push_back(gui::Answer::Yes);
    poll.start();
    Click(page.eraseData);
    poll.stop();
    EXPECT_THAT(dialogs.Texts(), Contains("This will completely erase all data.\rAre you sure?"));
    EXPECT_EQ(window.StatusText(), "Programs Restored") << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(srp(), freshSrp);
    EXPECT_FALSE(abortable);
    // A card erases too quickly to be seen in the middle.
    if (c.section != nullptr) {
        EXPECT_GT(looks, 0);
    }
    EXPECT_FALSE(window.CurrentControl().CheckBusy());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, EveryPage,
                         testing::Values(PageCase{"qc1", 0, "QC1/QR1"}, PageCase{"qm2", 1, "QM2/QM1"},
                                         PageCase{"qm4", 3, "QMXX"}, PageCase{"card", 2, nullptr}),
                         [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.family); });

/// A QM module that answers chosen commands with an error of its own instead of doing them.
class FailingQm : public modulesim::QmModule {
public:
    using QmModule::QmModule;
    /// Whether the module fails the command, as typed without its carriage return.
    std::function<bool(const std::string&)> fails = [](const std::string&) { return false; };

protected:
    void Run(const std::string& command) override
    {
        if (!fails(command)) {
            QmModule::Run(command);
            return;
        }
        Emit("\r\nERR\r\n");
        Prompt();
    }
};

/// The first `words` words of the usual pattern, stored in the module.
void StorePattern(modulesim::QmModule& module, int words)
{
    for (int index = 0; index < words; ++index)
        module.StoreWord(PatternWord(index));
}

/// A QM1/QM2 page connected to `module` in this process at 38400 baud.
struct ConnectedPage {
    explicit ConnectedPage(FailingQm& module) : line(module, 38400)
    {
        window.show();
        Click(window.Page(1).connectButton);
        EXPECT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    }

    ModuleOnCom1 line;
    /// The settings come before the window that reads them.
    bool settings = (WriteIni("[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=38400\r\n"), true);
    support::ScriptedDialogs dialogs;
    MainWindow window{Folders()};
};

/// The files below the working folder's private folders of Erase Data.
std::vector<std::string> ParkedFiles()
{
    std::vector<std::string> files;
    for (const auto& folder : std::filesystem::directory_iterator(Folders().workDir))
        if (folder.is_directory() && folder.path().filename().string().starts_with("erase-"))
            for (const auto& file : std::filesystem::directory_iterator(folder.path()))
                files.push_back(file.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(EraseData, AProgramThatCannotBeStoredBackIsNamedAndKeptInItsOwnFolder)
{
    const std::string two("}PROGRAM TWO\x05\x05");
    const std::string five("}PROGRAM FIVE\x05\x05");
    FailingQm module(4000);
    StorePattern(module, 40);
    module.Slot(2) = two;
    module.Slot(5) = five;
    // Once the module has been erased, it takes no program.
    bool erased = false;
    module.fails = [&erased](const std::string& command) {
        erased = erased || command == "1249K";
        return erased && command.size() == 2 && command[1] == 'J';
    };
    ConnectedPage connected(module);
    MainWindow& window = connected.window;
    FamilyPage& page = window.Page(1);

    ClickTab(page.pageTabs, EraseTab);
    std::vector<QString> statuses;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (statuses.empty() || statuses.back() != window.StatusText())
            statuses.push_back(window.StatusText());
    });
    connected.dialogs.answers.push_back(gui::Answer::Yes);
    poll.start();
    Click(page.eraseData);
    poll.stop();
    ASSERT_TRUE(erased);
    EXPECT_EQ(module.Srp(), modulesim::QmModule(4000).Srp());

    // Both programs wait in one private folder below the working folder, each named in a message and in the status.
    const std::vector<std::string> parked = ParkedFiles();
    ASSERT_EQ(parked.size(), 2u) << testing::PrintToString(connected.dialogs.Texts());
    EXPECT_EQ(std::filesystem::path(parked[0]).parent_path(), std::filesystem::path(parked[1]).parent_path());
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(parked[0])), support::ToHex(two));
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(parked[1])), support::ToHex(five));
    for (const std::string& file : parked)
        EXPECT_THAT(connected.dialogs.Texts(), Contains(HasSubstr("The failed program is available as " + file)));
    EXPECT_EQ(window.StatusText().toStdString(), "Programs not restored: " + parked[0] + ", " + parked[1]);
    EXPECT_THAT(statuses, testing::Not(Contains(QString("Programs Restored"))));
    EXPECT_THAT(connected.dialogs.Texts(), testing::Not(Contains(HasSubstr("Programs Restored"))));
    EXPECT_FALSE(window.CurrentControl().CheckBusy());

    // The next run parks its programs elsewhere and leaves these alone; with the module well again all is restored.
    erased = false;
    module.fails = [](const std::string&) { return false; };
    module.Slot(3) = two;
    window.CurrentControl().Busy();
    window.CurrentControl().GetFullStatus();
    window.CurrentControl().NotBusy();
    connected.dialogs.answers.push_back(gui::Answer::Yes);
    Click(page.eraseData);
    EXPECT_EQ(window.StatusText(), "Programs Restored") << testing::PrintToString(connected.dialogs.Texts());
    EXPECT_EQ(module.Slot(3), two);
    EXPECT_EQ(ParkedFiles(), parked);
}

/// A viewer that starts slowly, leaves `startedMark` behind for the test to take the link in its place, and ends.
void StandInViewer(MainWindow& window, const std::string& startedMark)
{
    const std::string viewer = support::MakeFile("viewer.sh", "#!/bin/sh\nsleep 1\ntouch '" + startedMark + "'\n");
    EXPECT_EQ(::chmod(viewer.c_str(), 0700), 0);
    window.SetViewerProgram(viewer);
}

TEST(Directory, SaveFileIsRefusedWhileAnotherCommandRuns)
{
    FailingQm module(4000);
    StorePattern(module, 40);
    ConnectedPage connected(module);
    MainWindow& window = connected.window;
    DirectoryForm* form = DirectoryAtFirstData(window);
    ASSERT_NE(form, nullptr);
    form->show();
    const std::string name = window.Page(1).dataFileName->text().toStdString();
    const std::size_t commands = module.CommandLog().size();

    // While another command runs, Save neither talks to the module nor asks anything.
    window.CurrentControl().Busy();
    Click(form->SaveButton());
    window.CurrentControl().NotBusy();
    EXPECT_TRUE(connected.dialogs.Texts().empty()) << testing::PrintToString(connected.dialogs.Texts());
    EXPECT_TRUE(connected.dialogs.fileRequests.empty());
    EXPECT_EQ(module.CommandLog().size(), commands);
    EXPECT_FALSE(platform::FileExists(Folders().workDir + name));
    // Once the other command is done, Save takes the data set.
    Click(form->SaveButton());
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(Folders().workDir + name)), support::ToHex(PatternFile(40)))
        << testing::PrintToString(connected.dialogs.Texts());
    form->deleteLater();
}

TEST(Directory, ViewFileTalksToTheViewerItStartsNotToOneThatLeftTheEventSignalled)
{
    FailingQm module(4000);
    StorePattern(module, 40);
    ConnectedPage connected(module);
    MainWindow& window = connected.window;

    // A viewer opened by hand: it has the link and left its start signalled.
    std::vector<std::string> toOld;
    viewerlink::LumoMapServer old;
    old.OnOpenTempFile = [&](const std::string& file, std::uint8_t) { toOld.push_back("open " + file); };
    old.OnCompleteTempFile = [&](const std::string& file) { toOld.push_back("complete " + file); };
    old.OnQuit = [&] { toOld.push_back("quit"); };
    platform::NamedEvent signalled(viewerlink::LumoEventName);
    signalled.Set();

    // The viewer that View starts takes the link over and signals once it is up.
    const std::string started = support::WorkPath("viewer-started");
    StandInViewer(window, started);
    std::optional<viewerlink::LumoMapServer> fresh;
    std::vector<std::string> toFresh;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (fresh || !platform::FileExists(started))
            return;
        fresh.emplace();
        fresh->OnOpenTempFile = [&](const std::string& file, std::uint8_t) { toFresh.push_back("open " + file); };
        fresh->OnCompleteTempFile = [&](const std::string& file) { toFresh.push_back("complete " + file); };
        fresh->OnQuit = [&] { toFresh.push_back("quit"); };
        signalled.Set();
    });
    poll.start();
    DirectoryForm* form = DirectoryAtFirstData(window);
    ASSERT_NE(form, nullptr);
    form->show();
    Click(form->ViewButton());
    ASSERT_TRUE(support::Eventually([&] { return toFresh.size() >= 2; })) << testing::PrintToString(toFresh);
    poll.stop();
    EXPECT_THAT(toFresh[0], testing::StartsWith("open /"));
    EXPECT_EQ(toFresh[1], "complete " + toFresh[0].substr(5));
    EXPECT_TRUE(toOld.empty()) << testing::PrintToString(toOld);
    EXPECT_TRUE(connected.dialogs.Texts().empty()) << testing::PrintToString(connected.dialogs.Texts());
    EXPECT_FALSE(window.CurrentControl().CheckBusy());
    form->deleteLater();
}

/// Types `value` into the display-pointer edit and presses Enter, as the user does.
void TypePointer(FamilyPage& page, int value)
{
    QSpinBox* edit = page.displayPointer;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::number(value));
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(MainWindow, APointerOrAddressEditThatFailsLeavesTheNextCommandFree)
{
    FailingQm module(4000);
    StorePattern(module, 40);
    ConnectedPage connected(module);
    MainWindow& window = connected.window;
    FamilyPage& page = window.Page(1);
    modules::GenericControl& control = window.CurrentControl();

    // The module fails the move to 7 once: an error in the middle of the edit.
    std::set<std::string> failing{"7G"};
    module.fails = [&failing](const std::string& command) { return failing.erase(command) == 1; };
    TypePointer(page, 7);
    EXPECT_TRUE(failing.empty());
    EXPECT_FALSE(connected.dialogs.Texts().empty());
    EXPECT_FALSE(control.CheckBusy());
    EXPECT_NE(module.Dlp(), 7);
    TypePointer(page, 9);
    EXPECT_EQ(module.Dlp(), 9) << testing::PrintToString(connected.dialogs.Texts());
    EXPECT_FALSE(control.CheckBusy());

    // The address selector likewise: its switch command fails once, and the next choice goes through.
    QComboBox* address = page.moduleAddress;
    ASSERT_GE(address->count(), 3);
    const std::string before = module.Switches();
    const std::size_t shown = connected.dialogs.Texts().size();
    module.fails = [once = true](const std::string& command) mutable {
        const bool fail = once && command.ends_with("L");
        once = once && !fail;
        return fail;
    };
    const int other = address->currentIndex() == 1 ? 2 : 1;
    address->setCurrentIndex(other);
    emit address->activated(other);
    EXPECT_GT(connected.dialogs.Texts().size(), shown);
    EXPECT_FALSE(control.CheckBusy());
    EXPECT_EQ(module.Switches(), before);
    const int third = other == 1 ? 2 : 1;
    address->setCurrentIndex(third);
    emit address->activated(third);
    EXPECT_FALSE(control.CheckBusy());
    EXPECT_EQ(module.Switches().substr(0, 1), address->itemText(third).toStdString())
        << testing::PrintToString(connected.dialogs.Texts());
    // And the pointer edit still answers.
    TypePointer(page, 5);
    EXPECT_EQ(module.Dlp(), 5) << testing::PrintToString(connected.dialogs.Texts());
}

} // namespace
} // namespace modapp
