// The directory window over a module in this process: its buttons while an entry is read, the question before a
// program file is overwritten, and a program handed to the viewer.
#include "modrex_fixture.h"

#include "modapp/directory_window.h"
#include "modapp/main_window.h"
#include "module-sim/qc1_module.h"
#include "module-sim/qm_module.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "viewerlink/lumo_map_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace modapp {
namespace {

using testing::Contains;
using testing::HasSubstr;

constexpr std::string_view Program = "}PROGRAM 2\r\nLOG 3\r\n\x05\x05";

/// A page connected to a module of `words` data words in this process, at 38400 baud: the QM1/QM2 page, or the
/// QC1/QR1 page, whose card keeps its programs among its data, so that the directory lists them.
template <typename Module>
struct Connected {
    /// `size` is the module's: locations of a QM module, pages of a card.
    Connected(int size, int words, int page, const char* section)
        : module(size), page(page), settings(WriteSettings(page, section))
    {
        for (int word = 0; word < words; ++word)
            module.StoreWord(static_cast<std::uint16_t>(word % 16 == 0 ? 0xFC65 : 0x1113 + word % 7));
        window.ConnectClick();
        EXPECT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    }

    static bool WriteSettings(int page, const char* section)
    {
        WritePageIni(page, section);
        return true;
    }

    /// Stores the program into slot 2 as the Programs page does.
    void StoreProgram()
    {
        EXPECT_TRUE(StoreInSlot2(window, dialogs, page, Program)) << testing::PrintToString(dialogs.Texts());
    }

    /// The directory, read afresh, shown, with the entry whose text ends so selected.
    DirectoryForm* DirectoryAt(const QString& ending)
    {
        DirectoryForm* form = DirectoryAtFirstData(window);
        if (form == nullptr)
            return nullptr;
        auto* tree = form->findChild<QTreeWidget*>();
        const QList<QTreeWidgetItem*> found = tree->findItems(ending, Qt::MatchEndsWith | Qt::MatchRecursive);
        QStringList all;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            all << (*it)->text(0);
        EXPECT_FALSE(found.isEmpty()) << ending.toStdString() << " among " << all.join("|").toStdString();
        if (found.isEmpty())
            return nullptr;
        tree->setCurrentItem(found.first());
        form->show();
        return form;
    }

    Module module;
    int page;
    /// Reset, it is the cable pulled out.
    std::optional<ModuleOnCom1> line{std::in_place, module, 38400};
    bool settings;
    support::ScriptedDialogs dialogs;
    MainWindow window{Folders()};
};

struct ConnectedQm : Connected<modulesim::QmModule> {
    explicit ConnectedQm(int words) : Connected(8000, words, 1, "QM2/QM1") {}
};

struct ConnectedQc1 : Connected<modulesim::Qc1Module> {
    ConnectedQc1() : Connected(1, 40, 0, "QC1/QR1") {}
};

TEST(Directory, GoIsRefusedWhileSaveFileReadsTheDataSet)
{
    ConnectedQm qm(1000);
    qm.window.GetAllClick();
    const std::string whole = platform::ReadWholeFile(Folders().workDir + "DATA000.DAT");
    ASSERT_GT(whole.size(), 1000u);

    DirectoryForm* form = qm.DirectoryAt(" Data");
    ASSERT_NE(form, nullptr);
    // A click on the start mark enables Go again in mid-transfer, and Go is clicked: the pointer stays where the
    // transfer has it, and the data set comes whole.
    bool clicked = false;
    std::size_t clickedAt = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clicked || DraftSize() < 200)
            return;
        clicked = true;
        clickedAt = qm.module.CommandLog().size();
        auto* tree = form->findChild<QTreeWidget*>();
        tree->setCurrentItem(tree->topLevelItem(0));
        Click(form->GoButton());
    });
    poll.start();
    Click(form->SaveButton());
    poll.stop();
    ASSERT_TRUE(clicked);
    // The module was never told to move its pointer to the start mark.
    const std::vector<std::string>& commands = qm.module.CommandLog();
    EXPECT_THAT(std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(clickedAt), commands.end()),
                testing::Not(Contains("2G")));
    EXPECT_EQ(platform::ReadWholeFile(Folders().workDir + "DATA001.DAT"), whole)
        << testing::PrintToString(qm.dialogs.Texts());
    form->deleteLater();
}

TEST(Directory, SaveFileAsksBeforeItOverwritesAProgramFile)
{
    ConnectedQc1 qc1;
    qc1.StoreProgram();
    const std::string existing = support::MakeFile("kept R\xC3\xA9"
                                                   "c\xC2\xB0.dld",
                                                   "older program"); // "Réc°"
    DirectoryForm* form = qc1.DirectoryAt(" Program 2");
    ASSERT_NE(form, nullptr);

    // No: the dialog comes again, and its cancel leaves the file as it was.
    qc1.dialogs.WillChooseFile(existing, 2);
    qc1.dialogs.answers.push_back(gui::Answer::No);
    qc1.dialogs.files.emplace_back(std::nullopt);
    Click(form->SaveButton());
    EXPECT_THAT(qc1.dialogs.Texts(), Contains("File " + existing + " already exists\rOverwrite?"));
    EXPECT_EQ(qc1.dialogs.fileRequests.size(), 3u); // the store's, and the save's twice
    EXPECT_EQ(platform::ReadWholeFile(existing), "older program");

    // Yes: the program replaces it.
    qc1.dialogs.WillChooseFile(existing, 2);
    qc1.dialogs.answers.push_back(gui::Answer::Yes);
    Click(form->SaveButton());
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(existing)), support::ToHex(Program));
    form->deleteLater();
}

TEST(Directory, ViewFileOfAProgramStartsTheViewerOnAFileByItsFullName)
{
    ConnectedQc1 qc1;
    qc1.StoreProgram();
    ViewerStandIn viewer(qc1.window);

    DirectoryForm* form = qc1.DirectoryAt(" Program 2");
    ASSERT_NE(form, nullptr);
    Click(form->ViewButton());
    ASSERT_TRUE(support::Eventually([&] { return viewer.calls.size() >= 2; })) << testing::PrintToString(viewer.calls);
    EXPECT_THAT(viewer.file, testing::StartsWith("/"));
    EXPECT_THAT(viewer.file, testing::Not(HasSubstr("$$$")));
    EXPECT_EQ(viewer.calls, (std::vector<std::string>{"open " + viewer.file + " 1", "complete " + viewer.file}));
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(viewer.file)), support::ToHex(Program));
    form->deleteLater();
}

TEST(Directory, AViewWhoseModuleIsUnpluggedSaysWhyAndKeepsWhatCameOnView)
{
    ConnectedQm qm(1000);
    ViewerStandIn viewer(qm.window);
    DirectoryForm* form = qm.DirectoryAt(" Data");
    ASSERT_NE(form, nullptr);
    bool unplugged = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!unplugged && viewer.Holds(200)) {
            unplugged = true;
            qm.line.reset();
        }
    });
    poll.start();
    Click(form->ViewButton());
    poll.stop();
    ASSERT_TRUE(unplugged);
    ASSERT_TRUE(support::Eventually([&] { return viewer.calls.size() >= 2; })) << testing::PrintToString(viewer.calls);
    EXPECT_EQ(viewer.calls[1], "complete " + viewer.file);
    EXPECT_FALSE(qm.dialogs.Texts().empty());
    EXPECT_THAT(qm.dialogs.Texts(), testing::Not(Contains("Operation Aborted")));
    EXPECT_TRUE(viewer.Holds(200));
    form->deleteLater();
}

TEST(Directory, AbortDuringAViewEndsThatViewer)
{
    ConnectedQm qm(1000);
    ViewerStandIn viewer(qm.window);
    DirectoryForm* form = qm.DirectoryAt(" Data");
    ASSERT_NE(form, nullptr);
    // The collection runs under its small window, whose Abort is pressed once the view has begun to fill.
    bool pressed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (pressed || modal == nullptr || modal->windowTitle() != "View Data File" || !viewer.Holds(200))
            return;
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == "Abort") {
                pressed = true;
                Click(button);
            }
    });
    poll.start();
    Click(form->ViewButton());
    poll.stop();
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(support::Eventually([&] { return viewer.calls.size() >= 2; }));
    EXPECT_EQ(viewer.calls, (std::vector<std::string>{"open " + viewer.file + " 0", "quit"}));
    EXPECT_FALSE(qm.window.CurrentControl().CheckBusy());
    form->deleteLater();
}

TEST(Directory, AViewerThatCannotStartIsReportedAndLeavesNoFile)
{
    ConnectedQm qm(40);
    qm.window.SetViewerProgram(support::WorkPath("no-such-viewer"));
    DirectoryForm* form = qm.DirectoryAt(" Data");
    ASSERT_NE(form, nullptr);
    Click(form->ViewButton());
    EXPECT_THAT(qm.dialogs.Texts(), Contains("The viewer Lumo could not be started."));
    EXPECT_FALSE(qm.window.CurrentControl().CheckBusy());
    for (const auto& entry : std::filesystem::directory_iterator(platform::GetEnvironmentString("TMPDIR")))
        EXPECT_FALSE(entry.path().filename().string().starts_with("modrex-view-")) << entry.path();
    form->deleteLater();
}

TEST(Directory, WithNothingSelectedTheFirstEntryStandsForTheSelection)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    const std::unique_ptr<modules::DirectoryWindow> made = window.CreateDirectoryWindow();
    auto* form = dynamic_cast<DirectoryForm*>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->SelectedKind(), "EMPTY");
    EXPECT_EQ(form->SelectedLocation(), 1);
    // A mark with entries below it stands for the location after it.
    form->AddEntry("1 Start (File Mark)", false);
    form->AddEntry("2 Data", true);
    EXPECT_EQ(form->SelectedKind(), "Start (File Mark)");
    EXPECT_EQ(form->SelectedLocation(), 2);
}

} // namespace
} // namespace modapp
