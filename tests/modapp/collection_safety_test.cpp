// What a collection through the main window does with the words when something fails, driven by mouse clicks over
// simulated modules on a pseudo-terminal: a section cut part way keeps its bytes apart and comes whole with the next
// Get New, so that the data files hold each word once, in order; a single section saved past older uncollected ones
// does not make Get New skip them; a program store without room and a program read that fails leave what was there.
#include "modrex_fixture.h"

#include "modapp/directory_window.h"
#include "modapp/main_window.h"
#include "module-sim/qm_module.h"
#include "module-sim/qmxx_module.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/faults.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace modapp {
namespace {

using testing::Contains;
using testing::HasSubstr;

constexpr int ProgramsTab = 1;
constexpr int DataTab = 2;

/// The line between a simulated module and the port, which can spoil the module's bytes for a while: every 50th
/// byte that it sends arrives inverted once `spoilAfter` bytes have gone, as long as `spoiling` holds.
class SpoilingLine : public modulesim::LineEnd {
public:
    explicit SpoilingLine(modulesim::LineEnd& module) : module_(module) {}

    void Receive(char byte) override { module_.Receive(byte); }
    void SetLines(bool dtr, bool rts) override { module_.SetLines(dtr, rts); }
    bool HasOutput() const override { return module_.HasOutput(); }
    std::string TakeOutput(std::size_t most) override
    {
        std::string bytes = module_.TakeOutput(most);
        for (char& byte : bytes)
            if (++sent_ > spoilAfter && spoiling && sent_ % 50 == 0)
                byte = static_cast<char>(~byte);
        return bytes;
    }
    /// From now on, after another `count` bytes.
    void SpoilAfter(std::int64_t count)
    {
        spoilAfter = sent_ + count;
        spoiling = true;
    }

    bool spoiling = false;
    std::int64_t spoilAfter = 0;

private:
    modulesim::LineEnd& module_;
    std::int64_t sent_ = 0;
};

/// Words of a section, each different, as the module stores them and a file "As Stored" holds them.
std::string StoreSection(modulesim::QmModule& module, int first, int count)
{
    std::string bytes;
    for (int index = first; index < first + count; ++index) {
        const auto word = static_cast<std::uint16_t>(0x0100 + index % 0x7000);
        module.StoreWord(word);
        bytes += static_cast<char>(word >> 8);
        bytes += static_cast<char>(word & 0xFF);
    }
    module.StoreMark();
    return bytes;
}

std::string DataFile(int number)
{
    const std::string path = Folders().workDir + "DATA00" + std::to_string(number) + ".DAT";
    return platform::FileExists(path) ? platform::ReadWholeFile(path) : std::string();
}

/// A QM1/QM2 page on COM1 at 38400 baud, its files "As Stored", connected by its button and on its Data tab. The
/// further settings are lines of the options and of the page's section.
struct QmPageOnLine {
    explicit QmPageOnLine(modulesim::LineEnd& end, const std::string& options = {}, const std::string& section = {})
        : line(end, 38400)
    {
        WriteIni("[Options]\r\nModule=1\r\n" + options + "[QM2/QM1]\r\nComPort=1\r\nBaud=38400\r\nFormat=2\r\n" +
                 section);
        window = std::make_unique<MainWindow>(Folders());
        window->show();
        Click(Page().connectButton);
        EXPECT_TRUE(window->CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
        ClickTab(Page().pageTabs, DataTab);
    }
    FamilyPage& Page() { return window->Page(1); }

    ModuleOnCom1 line;
    support::ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
};

TEST(CollectionSafety, ASectionCutPartWayKeepsItsBytesApartAndTheNextGetNewBringsEachWordOnce)
{
    modulesim::QmModule module(8000);
    const std::string first = StoreSection(module, 0, 300);
    const std::string second = StoreSection(module, 300, 1500);
    const std::string third = StoreSection(module, 1800, 100);
    SpoilingLine spoiling(module);
    QmPageOnLine page(spoiling);
    MainWindow& window = *page.window;
    const int dp = module.Dp();

    // The second section goes bad in its third block, whichever retries it gets.
    spoiling.SpoilAfter(static_cast<std::int64_t>(first.size() + 2600));
    Click(page.Page().getNew);
    spoiling.spoiling = false;
    // The window's data files have no folder: they are in the working folder.
    const std::string partial = Folders().workDir + "DATA001.DAT.partial";
    EXPECT_THAT(page.dialogs.Texts(),
                Contains(testing::AllOf(testing::StartsWith("error "),
                                        testing::EndsWith(" bytes retrieved to DATA001.DAT.partial"))));
    EXPECT_EQ(support::ToHex(DataFile(0)), support::ToHex(first));
    EXPECT_FALSE(platform::FileExists(Folders().workDir + "DATA001.DAT"));
    const std::string kept = platform::ReadWholeFile(partial);
    EXPECT_GE(kept.size(), 1000u);
    EXPECT_TRUE(second.starts_with(kept));
    EXPECT_NE(module.Dp(), dp);
    EXPECT_EQ(page.Page().dataFileName->text(), "DATA001.DAT");
    EXPECT_FALSE(window.CurrentControl().CheckBusy());

    // The next Get New, on a good line, goes on with the section that failed, under the name it would have had.
    Click(page.Page().getNew);
    EXPECT_EQ(support::ToHex(DataFile(0) + DataFile(1) + DataFile(2)), support::ToHex(first + second + third))
        << testing::PrintToString(page.dialogs.Texts());
    EXPECT_FALSE(platform::FileExists(Folders().workDir + "DATA003.DAT"));
    EXPECT_EQ(platform::ReadWholeFile(partial), kept);
    EXPECT_EQ(module.Dp(), module.Srp());
}

TEST(CollectionSafety, AnAbortSaysWhichFilesAreKeptAndThatTheRestIsStillOnTheModule)
{
    modulesim::QmModule module(8000);
    const std::string first = StoreSection(module, 0, 300);
    StoreSection(module, 300, 3000);
    QmPageOnLine page(module);
    MainWindow& window = *page.window;

    // Abort once the first section is in its file and the second well under way.
    const bool pressed = AbortWhen(
        window, 1, [] { return !DataFile(0).empty() && DraftSize() > 1000; }, 5, [&] { Click(page.Page().getNew); });
    ASSERT_TRUE(pressed) << testing::PrintToString(page.dialogs.Texts());
    EXPECT_THAT(page.dialogs.Texts(), testing::ElementsAre(AbortedCollectionMessage(1, {"DATA000.DAT"})));
    EXPECT_EQ(support::ToHex(DataFile(0)), support::ToHex(first));
    EXPECT_EQ(DraftSize(), -1);
    EXPECT_TRUE(DataFile(1).empty());
}

/// Clicks the directory's entry that names the location, as the user picks it.
void ClickEntry(DirectoryForm& form, int location)
{
    auto* tree = form.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QString::number(location) + " ", Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << location;
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
    ASSERT_EQ(tree->currentItem(), found.first());
}

TEST(CollectionSafety, SaveFileAndGetOnePastOlderSectionsLeaveThemToGetNew)
{
    modulesim::QmModule module(400);
    const std::string sections[] = {StoreSection(module, 0, 20), StoreSection(module, 20, 30),
                                    StoreSection(module, 50, 40)};
    // Each section begins after the mark of the one before.
    const int starts[] = {2, 2 + 20 + 1, 2 + 20 + 1 + 30 + 1};
    QmPageOnLine page(module);
    MainWindow& window = *page.window;
    const int dp = module.Dp();
    ASSERT_EQ(dp, starts[0]);

    // The directory is modal: the user works in it while it is shown. Save File of the newest section, then Go to
    // the middle one.
    bool worked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        DirectoryForm* form = window.LastDirectory();
        if (form == nullptr || QApplication::activeModalWidget() != form || worked)
            return;
        worked = true;
        ClickEntry(*form, starts[2]);
        Click(form->SaveButton());
        EXPECT_EQ(support::ToHex(DataFile(0)), support::ToHex(sections[2]))
            << testing::PrintToString(page.dialogs.Texts());
        EXPECT_EQ(module.Dp(), dp);
        ClickEntry(*form, starts[1]);
        Click(form->GoButton());
        if (form->isVisible())
            QTest::keyClick(form, Qt::Key_Escape);
    });
    poll.start();
    Click(page.Page().showDirectory);
    poll.stop();
    ASSERT_TRUE(worked);
    EXPECT_EQ(module.Dlp(), starts[1]);
    // Get One of the middle section, from where Go put the display pointer.
    Click(page.Page().getOne);
    EXPECT_EQ(support::ToHex(DataFile(1)), support::ToHex(sections[1])) << testing::PrintToString(page.dialogs.Texts());
    EXPECT_EQ(module.Dp(), dp);

    // Get New brings every section from the oldest on, each once, in order.
    Click(page.Page().getNew);
    EXPECT_EQ(support::ToHex(DataFile(2) + DataFile(3) + DataFile(4)),
              support::ToHex(sections[0] + sections[1] + sections[2]))
        << testing::PrintToString(page.dialogs.Texts());
    EXPECT_FALSE(platform::FileExists(Folders().workDir + "DATA005.DAT"));
    EXPECT_EQ(module.Dp(), module.Srp());
}

/// Ticks the slot's box and clicks the button.
void TickAndClick(FamilyPage& page, int program, QPushButton* button)
{
    QCheckBox* box = page.programs[static_cast<std::size_t>(program - 1)];
    if (!box->isChecked())
        Click(box);
    Click(button);
}

TEST(CollectionSafety, AProgramStoreWithoutRoomKeepsTheOldProgram)
{
    modulesim::QmxxModule module(4000);
    const std::string former("}PROGRAM ONE\r\n\x05\x05");
    module.Slot(2) = former;
    ConnectedWindow scene(module, 3, "QMXX", 38400);
    ASSERT_TRUE(scene.Connected()) << testing::PrintToString(scene.dialogs.Texts());
    support::ScriptedDialogs& dialogs = scene.dialogs;
    MainWindow& window = scene.window;
    FamilyPage& page = scene.page;
    ASSERT_GE(window.CurrentControl().ProgRoom(), 0);
    ClickTab(page.pageTabs, ProgramsTab);

    // Larger than the room that the module reports for programs.
    const std::string big = "}" + std::string(static_cast<std::size_t>(window.CurrentControl().ProgRoom()) + 10, 'A');
    dialogs.WillChooseFile(support::MakeFile("big.dld", big));
    dialogs.answers.push_back(gui::Answer::Yes);
    TickAndClick(page, 2, page.storePrograms);
    EXPECT_THAT(dialogs.Texts(), Contains("Overwrite Program 2?"));
    EXPECT_THAT(dialogs.Texts(), Contains(HasSubstr("No room to store program")));
    ASSERT_TRUE(module.Slot(2).has_value());
    EXPECT_EQ(support::ToHex(*module.Slot(2)), support::ToHex(former));
    EXPECT_TRUE(window.CurrentControl().ProgExist(2));
    EXPECT_FALSE(window.CurrentControl().CheckBusy());
}

TEST(CollectionSafety, AProgramReadThatFailsLeavesTheFormerFileAsItWas)
{
    modulesim::QmModule module(4000);
    module.Slot(2) = "}PROGRAM TWO " + std::string(3000, 'B') + "\x05\x05";
    SpoilingLine spoiling(module);
    QmPageOnLine page(spoiling);
    ClickTab(page.Page().pageTabs, ProgramsTab);
    const std::string file = support::MakeFile("two.dld", "the program of last season");

    // The read goes bad part way, and the user had said to overwrite the file.
    page.dialogs.WillChooseFile(file, 2);
    page.dialogs.answers.push_back(gui::Answer::Yes);
    spoiling.SpoilAfter(1500);
    TickAndClick(page.Page(), 2, page.Page().readPrograms);
    spoiling.spoiling = false;
    EXPECT_THAT(page.dialogs.Texts(), Contains(HasSubstr("already exists")));
    EXPECT_THAT(page.dialogs.Texts(), Contains(HasSubstr("Nothing was saved: " + file + " is as it was.")));
    EXPECT_EQ(platform::ReadWholeFile(file), "the program of last season");
    EXPECT_THAT(platform::LeftDrafts(support::WorkPath("")), testing::IsEmpty());
    EXPECT_FALSE(page.window->CurrentControl().CheckBusy());
}

TEST(CollectionSafety, TheQuestionBeforeADataFileIsOverwrittenHasNoAsItsDefault)
{
    modulesim::QmModule module(400);
    StoreSection(module, 0, 20);
    platform::ForceFolders(Folders().workDir);
    platform::WriteFileAtomically(Folders().workDir + "DATA000.DAT", "collected last season");
    QmPageOnLine page(module);

    // No, then Cancel in the dialog for another name: the command ends there, with no further question, nothing is
    // collected and the file stays.
    page.dialogs.answers = {gui::Answer::No, gui::Answer::Cancel};
    page.dialogs.files.push_back(std::nullopt);
    Click(page.Page().getNew);
    ASSERT_EQ(page.dialogs.questions.size(), 2u) << testing::PrintToString(page.dialogs.Texts());
    EXPECT_EQ(page.dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(page.dialogs.answers.size(), 1u);
    EXPECT_EQ(page.dialogs.questions[1].text, "Operation Aborted");
    const gui::Question& question = page.dialogs.questions[0];
    EXPECT_EQ(question.text, "The file DATA000.DAT exists!\rDo you want to overwrite this file?");
    ASSERT_FALSE(question.answers.empty());
    EXPECT_EQ(question.answers.front(), gui::Answer::No);
    EXPECT_EQ(platform::ReadWholeFile(Folders().workDir + "DATA000.DAT"), "collected last season");
    EXPECT_NE(module.Dp(), module.Srp());
}

TEST(CollectionSafety, ANameTypedWithoutItsNumberIsShownAsItWillBeWrittenBeforeTheFileIs)
{
    modulesim::QmModule module(400);
    const std::string words = StoreSection(module, 0, 20);
    platform::ForceFolders(Folders().workDir);
    platform::WriteFileAtomically(Folders().workDir + "DATA000.DAT", "collected last season");
    QmPageOnLine page(module);
    const std::string stem = "R\xC3\xA9"
                             "c\xC2\xB0"
                             "A"; // "Réc°A"
    const std::string typed = Folders().workDir + stem + ".DAT";
    const std::string notice =
        "Numbered data files end in three digits: " + stem + ".DAT will be written as " + stem + "000.DAT.";

    // Cancel on the notice ends the command: nothing is written and nothing more is asked.
    page.dialogs.answers = {gui::Answer::No, gui::Answer::Cancel};
    page.dialogs.WillChooseFile(typed);
    Click(page.Page().getNew);
    EXPECT_THAT(page.dialogs.Texts(), testing::ElementsAre(HasSubstr("exists!"), notice, "Operation Aborted"));
    EXPECT_FALSE(platform::FileExists(Folders().workDir + stem + "000.DAT"));
    EXPECT_FALSE(platform::FileExists(typed));
    EXPECT_EQ(page.Page().dataFileName->text(), "DATA000.DAT");
    EXPECT_NE(module.Dp(), module.Srp());

    // Ok writes the file under the name that the notice gave.
    page.dialogs.questions.clear();
    page.dialogs.answers = {gui::Answer::No, gui::Answer::Ok};
    page.dialogs.WillChooseFile(typed);
    Click(page.Page().getNew);
    EXPECT_THAT(page.dialogs.Texts(), testing::ElementsAre(HasSubstr("exists!"), notice));
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(Folders().workDir + stem + "000.DAT")), support::ToHex(words));
    EXPECT_FALSE(platform::FileExists(typed));
    EXPECT_EQ(platform::ReadWholeFile(Folders().workDir + "DATA000.DAT"), "collected last season");
    EXPECT_EQ(page.Page().dataFileName->text().toStdString(), stem + "001.DAT");
    EXPECT_EQ(module.Dp(), module.Srp());
}

// A folder and files named in letters beyond ASCII: each box and the status line name them as the user wrote them,
// and the log, which holds the module's words as they came, holds the names in the same Windows-1252.
TEST(CollectionSafety, BoxesStatusAndLogNameFilesOfAnyLettersAsTheUserWroteThem)
{
    const std::string folder = Folders().workDir + "R\xC3\xA9"
                                                   "c\xC2\xB0/"; // "Réc°"
    const std::string data = folder + "R\xC3\xA9"
                                      "c\xC2\xB0"
                                      "000.DAT";
    ASSERT_TRUE(platform::ForceFolders(folder));
    platform::WriteFileAtomically(data, "collected last season");
    modulesim::QmModule module(8000);
    // Words without a mark after them: the last section, which Get All leaves the status line naming.
    std::string first;
    for (int index = 0; index < 300; ++index) {
        module.StoreWord(static_cast<std::uint16_t>(0x0100 + index));
        first += {static_cast<char>(0x01 + (index >> 8)), static_cast<char>(index & 0xFF)};
    }
    module.Slot(2) = "}PROGRAM TWO\r\n\x05\x05";
    SpoilingLine spoiling(module);
    QmPageOnLine page(spoiling, "Logging=2\r\n", "DataFileName=" + data + "\r\n");

    page.dialogs.answers.push_back(gui::Answer::Yes);
    Click(page.Page().getAll);
    EXPECT_THAT(page.dialogs.Texts(), Contains("The file " + data + " exists!\rDo you want to overwrite this file?"));
    EXPECT_EQ(page.window->StatusText().toStdString(), "Retrieved to file " + data);
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(data)), support::ToHex(first));

    StoreSection(module, 300, 1500);
    spoiling.SpoilAfter(2600);
    Click(page.Page().getNew);
    spoiling.spoiling = false;
    const std::string partial = folder + "R\xC3\xA9"
                                         "c\xC2\xB0"
                                         "001.DAT.partial";
    EXPECT_TRUE(platform::FileExists(partial));
    EXPECT_THAT(page.dialogs.Texts(), Contains(testing::EndsWith(" bytes retrieved to " + partial)));

    ClickTab(page.Page().pageTabs, ProgramsTab);
    const std::string program = folder + "R\xC3\xA9"
                                         "c\xC2\xB0.dld";
    platform::WriteFileAtomically(program, "the program of last season");
    page.dialogs.WillChooseFile(program, 2);
    page.dialogs.answers.push_back(gui::Answer::Yes);
    TickAndClick(page.Page(), 2, page.Page().readPrograms);
    EXPECT_THAT(page.dialogs.Texts(), Contains("File " + program + " already exists\rOverwrite?"));
    EXPECT_EQ(platform::ReadWholeFile(program), *module.Slot(2));

    // A store from a file that is gone names it in the failure.
    const std::string gone = folder + "gone \xC2\xB0.dld";
    page.dialogs.WillChooseFile(gone);
    page.dialogs.answers.push_back(gui::Answer::Yes);
    TickAndClick(page.Page(), 2, page.Page().storePrograms);
    EXPECT_THAT(page.dialogs.Texts(), Contains(HasSubstr(gone)));

    const std::string log = platform::ReadWholeFile(Folders().workDir + "Modrex.LOG");
    EXPECT_THAT(log, HasSubstr(" kept in " + platform::Utf8ToAnsi(partial)));
    EXPECT_THAT(log, testing::Not(HasSubstr("\xC3\xA9")));
    EXPECT_FALSE(page.window->CurrentControl().CheckBusy());
}

struct UnwritableSettings {
    const char* what;
    bool readOnlyFolder;
    std::int64_t diskRoom; ///< The most a file may hold; 0 for no limit.
};

// The settings file cannot be written from the start: Modrex says so once, and collects into a folder with room.
TEST(CollectionSafety, SettingsThatCannotBeWrittenAreToldOnceAndCollectingGoesOn)
{
    const UnwritableSettings cases[] = {{"read-only settings folder", true, 0}, {"full disk", false, 100}};
    for (const UnwritableSettings& settings : cases) {
        SCOPED_TRACE(settings.what);
        modulesim::QmModule module(400);
        const std::string words = StoreSection(module, 0, 20);
        const std::string elsewhere = support::WorkPath(std::string(settings.what) + "/");
        ASSERT_TRUE(platform::ForceFolders(elsewhere));
        WriteIni("[Options]\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=38400\r\nFormat=2\r\nDataFileName=" +
                 elsewhere + "DATA000.DAT\r\n");
        const std::string before = platform::ReadWholeFile(IniPath());
        ModuleOnCom1 line(module, 38400);
        support::ScriptedDialogs dialogs;
        {
            const support::Unprivileged asUser;
            if (settings.readOnlyFolder)
                ::chmod(Folders().iniDir.c_str(), 0500);
            std::optional<support::FullDisk> disk;
            if (settings.diskRoom > 0)
                disk.emplace(settings.diskRoom);
            auto window = std::make_unique<MainWindow>(Folders());
            window->show();
            QApplication::processEvents();
            Click(window->Page(1).connectButton);
            ClickTab(window->Page(1).pageTabs, DataTab);
            Click(window->Page(1).getNew);
            window->PostRun();
            window.reset();
            ::chmod(Folders().iniDir.c_str(), 0700);
        }
        EXPECT_THAT(dialogs.Texts(), testing::ElementsAre(testing::AllOf(HasSubstr(IniPath()),
                                                                         HasSubstr("Settings will not be kept."))));
        EXPECT_EQ(support::ToHex(platform::ReadWholeFile(elsewhere + "DATA000.DAT")), support::ToHex(words));
        EXPECT_EQ(module.Dp(), module.Srp());
        EXPECT_EQ(platform::ReadWholeFile(IniPath()), before);
    }
}

TEST(CollectionSafety, DraftsThatTheLastRunLeftAreKeptUnderATellingNameOrRemovedAndTheUserIsTold)
{
    const std::string work = Folders().workDir;
    platform::ForceFolders(Folders().iniDir);
    // A kill leaves drafts unlocked: one of a data file with words in it, an empty one, one of the settings.
    platform::File(work + ".tarvex-11-DATA000.DAT", platform::File::Mode::CreateNew).Write("101,1,2\r\n101,");
    platform::File(work + ".tarvex-12-DATA001.DAT", platform::File::Mode::CreateNew).Close();
    platform::File(Folders().iniDir + ".tarvex-13-Modrex.INI", platform::File::Mode::CreateNew).Write("[Opt");
    // One that a living writer holds is its own.
    platform::ReplacementFile living(work + "other.dat");
    living.Write("being written");

    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(support::Eventually([&] { return !dialogs.Texts().empty(); }));
    EXPECT_THAT(dialogs.Texts(),
                testing::ElementsAre("Modrex ended last time before it had finished writing a file. What it had "
                                     "written is kept as:\r" +
                                     work + "DATA000.DAT.partial"));
    EXPECT_EQ(platform::ReadWholeFile(work + "DATA000.DAT.partial"), "101,1,2\r\n101,");
    EXPECT_FALSE(platform::FileExists(work + ".tarvex-11-DATA000.DAT"));
    EXPECT_FALSE(platform::FileExists(work + ".tarvex-12-DATA001.DAT"));
    EXPECT_FALSE(platform::FileExists(work + "DATA001.DAT.partial"));
    EXPECT_FALSE(platform::FileExists(Folders().iniDir + ".tarvex-13-Modrex.INI"));
    EXPECT_EQ(platform::LeftDrafts(work).size(), 0u);
    living.Commit();
    EXPECT_EQ(platform::ReadWholeFile(work + "other.dat"), "being written");
}

} // namespace
} // namespace modapp
