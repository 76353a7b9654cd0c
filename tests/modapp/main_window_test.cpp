// The main window over the simulated module on a pseudo-terminal, as the user drives it.
#include "../tvx/test_server.h"
#include "cards/card_images.h"
#include "cardsvc/kardeo.h"
#include "controls/large_ini_file.h"
#include "modapp/directory_window.h"
#include "modapp/main_window.h"
#include "modrex_fixture.h"
#include "module-sim/qm_module.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/scope.h"
#include "platform/serial_device.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/faults.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "tvx/ipc_client.h"
#include "tvx/server_owner.h"
#include "tvx/version_about_box.h"
#include "viewerlink/lumo_map_server.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace modapp {
namespace {

using testing::Contains;
using testing::HasSubstr;

void ChooseQmPage(MainWindow& window, const QString& baud)
{
    ChoosePage(window, 1, baud);
}

TEST(MainWindow, ConnectsCollectsAndRefusesAnotherPageMeanwhile)
{
    SimulatedModule sim({"--words", "33", "--baud", "9600"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(ConnectOn(window, 1, "9600")) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(window.StatusText(), "Connection Established");

    EXPECT_FALSE(window.SelectModulePage(0));
    EXPECT_EQ(window.CurrentPage(), 1);
    EXPECT_EQ(window.StatusText(), "You must disconnect first");

    window.GetAllClick();
    const std::string text = platform::ReadWholeFile(Folders().workDir + "DATA000.DAT");
    const std::vector<std::string_view> lines = platform::SplitLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "101,4372,4373,4374,4375,4376,4377,4371,4372,4373,4374,4375,4376,4377,4371,4372");
    EXPECT_EQ(window.Page(1).dataFileName->text(), "DATA001.DAT");

    window.ConnectClick();
    EXPECT_FALSE(window.CurrentControl().Connected());
    EXPECT_EQ(window.StatusText(), "Disconnected");
    EXPECT_TRUE(window.SelectModulePage(0));
}

/// Drags `data` over `target` and drops it there when the label takes it; answers whether it took it.
bool DropOn(QLabel* target, QMimeData* data)
{
    EXPECT_NE(target, nullptr);
    if (target == nullptr)
        return false;
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The command runs once the drag has ended.
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

TEST(MainWindow, ALabelDroppedOnAPointerLabelMovesThatPointer)
{
    SimulatedModule sim({"--words", "33", "--baud", "9600"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ChooseQmPage(window, "9600");
    window.ConnectClick();
    modules::GenericControl& control = window.CurrentControl();
    ASSERT_TRUE(control.Connected()) << testing::PrintToString(dialogs.Texts());
    FamilyPage& page = window.Page(1);
    QLabel* displayPointer = page.StatusLabel("Display Pointer");
    const std::unique_ptr<QMimeData> five(FamilyPage::LabelDragData("5"));
    const std::unique_ptr<QMimeData> seven(FamilyPage::LabelDragData("7"));

    // Only a label of the program may be dropped, and only on a pointer's label.
    QMimeData plain;
    plain.setText("5");
    EXPECT_FALSE(DropOn(displayPointer, &plain));
    EXPECT_FALSE(DropOn(page.StatusLabel("SRP"), five.get()));
    EXPECT_NE(control.DLP(), 5);

    EXPECT_TRUE(DropOn(displayPointer, five.get()));
    EXPECT_EQ(control.DLP(), 5) << testing::PrintToString(dialogs.Texts());

    // The dump pointer takes a drop on its caption as on its value; the display pointer goes there and back.
    EXPECT_TRUE(DropOn(page.StatusCaptionLabel("Dump Pointer"), seven.get()));
    EXPECT_EQ(control.DP(), 7) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(control.DLP(), 5);
    EXPECT_TRUE(DropOn(page.StatusLabel("Dump Pointer"), five.get()));
    EXPECT_EQ(control.DP(), 5);

    // A label that shows no number is refused with the reason, and the page is free again.
    const std::unique_ptr<QMimeData> free(FamilyPage::LabelDragData("Free"));
    EXPECT_TRUE(DropOn(displayPointer, free.get()));
    EXPECT_THAT(dialogs.Texts(), Contains(HasSubstr("'Free' is not a valid integer value")));
    EXPECT_FALSE(control.CheckBusy());
    EXPECT_EQ(control.DLP(), 5);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainWindow, TheBusyCursorIsASwitch)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.SetBusyCursor(true);
    window.SetBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    window.SetBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // An "off" with nothing on leaves a cursor that others set.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    window.SetBusyCursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
}

TEST(MainWindow, TheAboutBoxNamesTheProgramItsBuildAndTheCardServicesAndClosesOnOk)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    QString title;
    std::vector<std::string> lines;
    bool closed = false;
    QTimer::singleShot(0, &window, [&] {
        auto* box = dynamic_cast<tvx::TAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (const QLabel* label : {box->Product, box->Version, box->Build, box->Comments})
            lines.push_back(label->text().toStdString());
        Click(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        closed = !box->isVisible();
    });
    // The Help menu's item, as the user chooses it.
    QAction* about = nullptr;
    for (QAction* action : window.menuBar()->findChildren<QAction*>())
        if (action->text() == "&About...")
            about = action;
    ASSERT_NE(about, nullptr);
    about->trigger();
    EXPECT_EQ(title, "About Modrex");
    // The tests' own program carries no version block: the values keep the names of their keys.
    EXPECT_THAT(lines,
                testing::ElementsAre("Modrex (64 bit)", "ProductVersion", "FileVersion", "No Card Services found"));
    EXPECT_TRUE(closed);
}

TEST(MainWindow, TheToolbarPortIsANumberFrom0To65535ElseTheDefault)
{
    for (const char* text : {"70000", "-1", "x"}) {
        ::setenv("ToolbarPort", text, 1);
        MainWindow window(Folders());
        ASSERT_NE(window.ToolbarClient(), nullptr) << text;
        EXPECT_EQ(window.ToolbarClient()->IpPort(), 8005) << text;
    }
    ::unsetenv("ToolbarPort");
}

TEST(MainWindow, AServerCloseRequestRestoresTheWindowThenClosesIt)
{
    TestServer server;
    ::setenv("ToolbarPort", std::to_string(server.Port()).c_str(), 1);
    MainWindow window(Folders());
    ::unsetenv("ToolbarPort");
    ASSERT_TRUE(server.WaitForClient());
    ASSERT_TRUE(server.WaitForFrames(1));
    server.ForgetReceived();
    window.showMinimized();
    server.Send(wire::Frame(1, 1505));
    ASSERT_TRUE(server.WaitForFrames(1));
    EXPECT_EQ(server.Received(), wire::Frame(1, 1506, wire::Int(0)));
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(window.isVisible());
}

TEST(MainWindow, AServerOfAnotherUserIsRefusedAndTheLogSaysSo)
{
    platform::ForceFolders(Folders().iniDir);
    platform::WriteFileAtomically(IniPath(), "[Options]\r\nLogging=2\r\n");
    TestServer server;
    const uid_t stranger = ::getuid() + 1000;
    tvx::SetListenerOwnerLookup([stranger](int) { return std::vector<uid_t>{stranger}; });
    const platform::ScopeExit ours([]() noexcept { tvx::SetListenerOwnerLookup({}); });
    ::setenv("ToolbarPort", std::to_string(server.Port()).c_str(), 1);
    MainWindow window(Folders());
    ::unsetenv("ToolbarPort");
    window.show();
    ASSERT_TRUE(support::Eventually([&] { return !window.ToolbarClient()->Active(); }));
    EXPECT_THAT(platform::ReadWholeFile(Folders().workDir + "Modrex.LOG"),
                HasSubstr("Server: refused the server (LocalHost): port " + std::to_string(server.Port()) +
                          " belongs to another user (uid " + std::to_string(stranger) + ")\r\n"));
    // It never registered, so nothing that server sends can reach the window.
    ASSERT_TRUE(server.WaitForClientGone());
    EXPECT_EQ(server.Received(), "");
    EXPECT_TRUE(window.isVisible());
}

struct FamilyCase {
    const char* family;
    int page;
    const char* baud;
};

class FamilyPages : public testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyPages, ConnectCollectEraseAndKeepAProgramOverTheirOwnController)
{
    const FamilyCase& c = GetParam();
    SimulatedModule sim({"--family", c.family, "--words", "33", "--baud", c.baud});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(ConnectOn(window, c.page, c.baud)) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(window.StatusText(), "Connection Established");
    EXPECT_EQ(window.CurrentPage(), c.page);
    // Every row of the status display belongs to this family and shows its value.
    const QStringList captions = window.Page(c.page).StatusCaptions();
    EXPECT_GE(captions.size(), 10);
    for (const QString& caption : captions)
        EXPECT_FALSE(window.Page(c.page).StatusValue(caption).isEmpty()) << caption.toStdString();

    const std::string name = window.Page(c.page).dataFileName->text().toStdString();
    window.GetAllClick();
    EXPECT_EQ(window.StatusText().toStdString(), "Retrieved to file " + name);
    ASSERT_TRUE(platform::FileExists(Folders().workDir + name)) << testing::PrintToString(dialogs.Texts());
    const std::string text = platform::ReadWholeFile(Folders().workDir + name);
    const std::vector<std::string_view> lines = platform::SplitLines(text);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0], "101,4372,4373,4374,4375,4376,4377,4371,4372,4373,4374,4375,4376,4377,4371,4372");
    EXPECT_EQ(lines[2], "101");
    EXPECT_NE(window.Page(c.page).dataFileName->text().toStdString(), name);

    // A program goes into slot 2 and comes back byte for byte.
    const std::string program("}PROGRAM TWO\x05\x05");
    ASSERT_TRUE(StoreInSlot2(window, dialogs, c.page, program)) << testing::PrintToString(dialogs.Texts());

    // Erasing the data frees its room and keeps the program.
    const int freeBefore = window.CurrentControl().Free();
    dialogs.answers.push_back(gui::Answer::Yes);
    window.EraseDataClick();
    EXPECT_EQ(window.StatusText(), "Programs Restored") << testing::PrintToString(dialogs.Texts());
    EXPECT_GT(window.CurrentControl().Free(), freeBefore);
    window.Page(c.page).programs[1]->setChecked(true);
    dialogs.WillChooseFile(support::WorkPath("back.dld"), 2);
    window.ReadProgramsClick();
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(support::WorkPath("back.dld"))), support::ToHex(program))
        << testing::PrintToString(dialogs.Texts());

    window.ConnectClick();
    EXPECT_FALSE(window.CurrentControl().Connected());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FamilyPages,
                         testing::Values(FamilyCase{"qc1", 0, "9600"}, FamilyCase{"qr1", 0, "38400"},
                                         FamilyCase{"qm2", 1, "9600"}, FamilyCase{"qm3", 3, "19200"},
                                         FamilyCase{"qm4", 3, "9600"}));

/// After an aborted Get New: the module still holds the whole data set, so no part of it stays behind under the data
/// file's name, which the next Get New takes again; and the status line says what happened.
void ExpectNothingLeftOfTheAbortedSet(MainWindow& window, int page, const std::string& name,
                                      const support::ScriptedDialogs& dialogs)
{
    EXPECT_FALSE(window.CurrentControl().CheckBusy());
    EXPECT_EQ(window.StatusText(), "Operation Aborted");
    EXPECT_THAT(dialogs.Texts(), Contains(AbortedCollectionMessage(page)));
    EXPECT_FALSE(platform::FileExists(Folders().workDir + name)) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(window.Page(page).dataFileName->text().toStdString(), name);
    EXPECT_EQ(DraftSize(), -1);
}

/// The next Get New brings the interrupted data set from its start: the same as Get All. The directory lists the
/// set, and its Go puts the display pointer there; Get One then takes that set too. Answers the set.
std::string ExpectTheNextGetNewBringsItWhole(MainWindow& window, int page, const support::ScriptedDialogs& dialogs)
{
    const std::string again = window.Page(page).dataFileName->text().toStdString();
    window.GetNewClick();
    const std::string whole = platform::ReadWholeFile(Folders().workDir + again);
    const std::string all = window.Page(page).dataFileName->text().toStdString();
    window.GetAllClick();
    EXPECT_EQ(platform::ReadWholeFile(Folders().workDir + all), whole) << testing::PrintToString(dialogs.Texts());

    DirectoryForm* form = DirectoryAtFirstData(window);
    EXPECT_NE(form, nullptr);
    if (form == nullptr)
        return whole;
    form->Go();
    form->deleteLater();
    const std::string one = window.Page(page).dataFileName->text().toStdString();
    window.GetOneClick();
    EXPECT_EQ(platform::ReadWholeFile(Folders().workDir + one), whole) << testing::PrintToString(dialogs.Texts());
    return whole;
}

class AbortedTransfers : public testing::TestWithParam<FamilyCase> {};

TEST_P(AbortedTransfers, AnAbortedGetNewLeavesNoPartAndComesAgainWholeAndGetOneAndTheDirectoryAgree)
{
    const FamilyCase& c = GetParam();
    SimulatedModule sim({"--family", c.family, "--words", "1000", "--baud", c.baud});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(ConnectOn(window, c.page, c.baud)) << testing::PrintToString(dialogs.Texts());

    // Abort, pressed while the data set is on its way into the draft beside the file, ends Get New in
    // mid-transfer; the window repaints meanwhile.
    window.show();
    const std::string name = window.Page(c.page).dataFileName->text().toStdString();
    const PaintCounter painted([&] { return window.CurrentControl().CheckBusy(); });
    const bool pressed =
        AbortWhen(window, c.page, [&] { return DraftSize() > 200; }, 20, [&] { window.GetNewClick(); });
    ASSERT_TRUE(pressed) << testing::PrintToString(dialogs.Texts());
    EXPECT_GT(painted.Count(), 0);
    ExpectNothingLeftOfTheAbortedSet(window, c.page, name, dialogs);

    const std::string whole = ExpectTheNextGetNewBringsItWhole(window, c.page, dialogs);
    EXPECT_GT(platform::SplitLines(whole).size(), 50u);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, AbortedTransfers,
                         testing::Values(FamilyCase{"qc1", 0, "38400"}, FamilyCase{"qm2", 1, "38400"},
                                         FamilyCase{"qm3", 3, "38400"}));

TEST(MainWindow, GetAllAndGetOneTakeAbortInMidTransferToo)
{
    SimulatedModule sim({"--words", "1000", "--baud", "38400"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(ConnectOn(window, 1, "38400")) << testing::PrintToString(dialogs.Texts());
    for (void (MainWindow::*command)() : {&MainWindow::GetOneClick, &MainWindow::GetAllClick}) {
        const std::string name = window.Page(1).dataFileName->text().toStdString();
        const bool pressed = AbortWhen(window, 1, [&] { return DraftSize() > 200; }, 20, [&] { (window.*command)(); });
        ASSERT_TRUE(pressed) << testing::PrintToString(dialogs.Texts());
        ExpectNothingLeftOfTheAbortedSet(window, 1, name, dialogs);
    }
}

TEST(MainWindow, AnAbortedGetNewFromACardLeavesNoPartAndComesAgainWholeAndGetOneAndTheDirectoryAgree)
{
    std::string image;
    if (!InChildWithCard(60000, image))
        return;
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(ConnectCard(window, dialogs)) << testing::PrintToString(dialogs.Texts());

    // Abort ends Get New in mid-transfer. The card's data set reaches its file at the end, so Abort goes in once the
    // transfer is well under way.
    const std::string name = window.Page(2).dataFileName->text().toStdString();
    int ticks = 0;
    const bool pressed = AbortWhen(
        window, 2, [&] { return window.CurrentControl().CheckBusy() && ++ticks == 3; }, 5,
        [&] { window.GetNewClick(); });
    ASSERT_TRUE(pressed) << testing::PrintToString(dialogs.Texts());
    ExpectNothingLeftOfTheAbortedSet(window, 2, name, dialogs);

    const std::string whole = ExpectTheNextGetNewBringsItWhole(window, 2, dialogs);
    const std::vector<std::string_view> lines = platform::SplitLines(whole);
    ASSERT_EQ(lines.size(), 60000u);
    EXPECT_EQ(lines.front(), "101,1,10.6");
}

TEST(MainWindow, AClosingInMidTransferWaitsForTheAbortAndTheNextRunBringsTheWholeSet)
{
    SimulatedModule sim({"--words", "1000", "--baud", "38400"});
    {
        support::ScriptedDialogs dialogs;
        MainWindow window(Folders());
        window.show();
        ASSERT_TRUE(ConnectOn(window, 1, "38400")) << testing::PrintToString(dialogs.Texts());

        // The close asks the running command to stop and waits for it; the window goes once it has unwound.
        bool stillOpen = false;
        const bool closed = AbortWhen(
            window, 1,
            [&] {
                if (DraftSize() < 200)
                    return false;
                window.close();
                stillOpen = window.isVisible() && window.CurrentControl().CheckBusy();
                return true;
            },
            20, [&] { window.GetNewClick(); });
        ASSERT_TRUE(closed);
        EXPECT_TRUE(stillOpen);
        ASSERT_TRUE(support::Eventually([&] { return !window.isVisible(); }));
        EXPECT_FALSE(window.CurrentControl().Connected());
        EXPECT_FALSE(platform::FileExists(Folders().workDir + "DATA000.DAT"));
        window.PostRun();
    }

    // The next run's Get New brings the set from its start, as Get All does.
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.GetNewClick();
    ASSERT_TRUE(platform::FileExists(Folders().workDir + "DATA000.DAT")) << testing::PrintToString(dialogs.Texts());
    window.GetAllClick();
    EXPECT_EQ(platform::ReadWholeFile(Folders().workDir + "DATA000.DAT"),
              platform::ReadWholeFile(Folders().workDir + "DATA001.DAT"));
    EXPECT_GT(platform::SplitLines(platform::ReadWholeFile(Folders().workDir + "DATA000.DAT")).size(), 50u);
}

TEST(MainWindow, AnEraseCannotBeAborted)
{
    SimulatedModule sim({"--words", "40", "--baud", "38400"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(ConnectOn(window, 1, "38400")) << testing::PrintToString(dialogs.Texts());
    ASSERT_TRUE(StoreInSlot2(window, dialogs, 1, "}PROGRAM TWO\x05\x05")) << testing::PrintToString(dialogs.Texts());

    struct Erase {
        void (MainWindow::*command)();
        const char* from; ///< The status from which on the erase runs; none: all along.
        const char* done;
    };
    const Erase erases[] = {
        {&MainWindow::EraseDataClick, "Programs Saved", "Programs Restored"},
        {&MainWindow::EraseAllClick, nullptr, "Erase Complete"},
    };
    for (const Erase& erase : erases) {
        // Abort stays disabled for as long as the erase runs, though the controller's steps enable it as they begin.
        int looks = 0;
        bool abortable = false;
        bool erasing = erase.from == nullptr;
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            erasing = erasing || window.StatusText() == erase.from;
            if (!erasing || !window.CurrentControl().CheckBusy())
                return;
            ++looks;
            abortable = abortable || window.Page(1).abortButton->isEnabled();
        });
        dialogs.answers.push_back(gui::Answer::Yes);
        poll.start();
        (window.*erase.command)();
        poll.stop();
        EXPECT_EQ(window.StatusText(), erase.done) << testing::PrintToString(dialogs.Texts());
        EXPECT_GT(looks, 0) << erase.done;
        EXPECT_FALSE(abortable) << erase.done;
    }
    // Afterwards the next command may be aborted again.
    EXPECT_FALSE(window.CurrentControl().CheckBusy());
    window.CurrentControl().Busy();
    EXPECT_TRUE(window.Page(1).abortButton->isEnabled());
    window.CurrentControl().NotBusy();
}

TEST(MainWindow, TheFileNameButtonOfAnUnconnectedPageAsksForTheName)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_EQ(window.CurrentPage(), 0);
    FamilyPage& page = window.Page(0);
    ClickTab(page.pageTabs, 2);
    dialogs.WillChooseFile(support::WorkPath("chosen.dat"));
    dialogs.answers.push_back(gui::Answer::Ok);
    Click(page.chooseName);
    // A closed line has no format to check: the name is asked for at once, and the next numbered name follows it,
    // as the user is shown.
    EXPECT_THAT(dialogs.Texts(), testing::ElementsAre("Numbered data files end in three digits: chosen.dat will be "
                                                      "written as chosen000.dat."));
    EXPECT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(page.dataFileName->text(), "chosen000.dat");
    EXPECT_FALSE(window.CurrentControl().Connected());
}

TEST(MainWindow, WithoutTheQm3PageAQm3OnTheQmPageIsNoSwapAndTheTestStaysHidden)
{
    SimulatedModule sim({"--family", "qm3", "--words", "20", "--baud", "9600"});
    WriteIni("[Options]\r\nShowQMXX=0\r\nModule=1\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=9600\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_EQ(window.PageCount(), 3);
    ASSERT_EQ(window.CurrentPage(), 1);
    window.ConnectClick();
    EXPECT_EQ(window.CurrentPage(), 1);
    EXPECT_FALSE(window.CurrentControl().Connected());
    EXPECT_FALSE(dialogs.Texts().empty());
    EXPECT_FALSE(window.SwapQmFamily());

    // Ctrl held while the File menu opens shows "T&est" only where its page is.
    QMenu* file = window.menuBar()->actions().at(0)->menu();
    QAction* test = nullptr;
    for (QAction* action : file->actions())
        if (action->text() == "T&est")
            test = action;
    ASSERT_NE(test, nullptr);
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    emit file->aboutToShow();
    EXPECT_FALSE(test->isVisible());
    {
        MainWindow full(StartOptions{Folders().workDir + "other/", Folders().workDir + "other/"});
        QMenu* fullFile = full.menuBar()->actions().at(0)->menu();
        emit fullFile->aboutToShow();
        for (QAction* action : fullFile->actions()) {
            if (action->text() == "T&est") {
                EXPECT_TRUE(action->isVisible());
            }
        }
    }
    window.ShowTest();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::keyRelease(&window, Qt::Key_Control);
}

TEST(MainWindow, WithoutCardServicesTheCardPageSaysItIsNotConnectedAndTheCommandEnds)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(window.SelectModulePage(2));
    window.ConnectClick();
    EXPECT_FALSE(window.CurrentControl().Connected());
    EXPECT_EQ(window.StatusText(), "Storage Module Not Connected.");
    // A command that connects first goes no further.
    const std::string name = window.Page(2).dataFileName->text().toStdString();
    window.GetAllClick();
    EXPECT_EQ(window.StatusText(), "Storage Module Not Connected.");
    EXPECT_FALSE(platform::FileExists(Folders().workDir + name));
    EXPECT_TRUE(dialogs.Texts().empty()) << testing::PrintToString(dialogs.Texts());
}

TEST(MainWindow, AQm3OnTheQmPageMovesToItsOwnPageAndConnects)
{
    SimulatedModule sim({"--family", "qm3", "--words", "20", "--baud", "9600"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_EQ(window.Page(3).comPort->currentText(), window.Page(1).comPort->currentText());
    ChooseQmPage(window, "9600");

    window.ConnectClick();
    EXPECT_EQ(window.CurrentPage(), 3);
    ASSERT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(window.CurrentControl().ClassName(), "TQMXX");
    EXPECT_EQ(window.Page(3).baud->currentText(), "9600");
    EXPECT_EQ(window.StatusText(), "Connection Established");
    EXPECT_FALSE(window.SelectModulePage(1));
}

TEST(MainWindow, EraseDataKeepsTheProgramsInTheirSlots)
{
    SimulatedModule sim({"--words", "40", "--size", "400", "--baud", "38400"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(ConnectOn(window, 1, "38400")) << testing::PrintToString(dialogs.Texts());
    const int freeBefore = window.CurrentControl().Free();

    const std::string program("}PROGRAM TWO\x05\x05");
    ASSERT_TRUE(StoreInSlot2(window, dialogs, 1, program)) << testing::PrintToString(dialogs.Texts());

    dialogs.answers.push_back(gui::Answer::Yes);
    window.EraseDataClick();
    EXPECT_EQ(window.StatusText(), "Programs Restored") << testing::PrintToString(dialogs.Texts());
    EXPECT_GT(window.CurrentControl().Free(), freeBefore);
    // The programs' private folder goes once they are all back.
    for (const auto& entry : std::filesystem::directory_iterator(Folders().workDir))
        EXPECT_FALSE(entry.path().filename().string().starts_with("erase-")) << entry.path();

    window.Page(1).programs[1]->setChecked(true);
    dialogs.WillChooseFile(support::WorkPath("back.dld"), 2);
    window.ReadProgramsClick();
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(support::WorkPath("back.dld"))), support::ToHex(program));
}

TEST(MainWindow, ViewFileHandsTheDataSetToTheViewerWhileItIsRead)
{
    SimulatedModule sim({"--words", "33", "--size", "200", "--baud", "38400"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_TRUE(ConnectOn(window, 1, "38400")) << testing::PrintToString(dialogs.Texts());

    // A viewer that starts and leaves the link to the one in this process.
    const std::string viewer = support::MakeFile("viewer.sh", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod(viewer.c_str(), 0700), 0);
    window.SetViewerProgram(viewer);
    viewerlink::LumoMapServer server;
    std::vector<std::string> calls;
    server.OnSetFileCaption = [&](const std::string& caption) { calls.push_back("caption" + caption); };
    server.OnTimeCheck = [&](std::uint8_t value) { calls.push_back("time " + std::to_string(value)); };
    server.OnOpenTempFile = [&](const std::string& name, std::uint8_t asText) {
        calls.push_back("open " + name + " " + std::to_string(asText));
    };
    server.OnCompleteTempFile = [&](const std::string& name) { calls.push_back("complete " + name); };
    server.OnQuit = [&] { calls.push_back("quit"); };

    modules::GenericControl& control = window.CurrentControl();
    DirectoryForm* form = DirectoryAtFirstData(window);
    ASSERT_NE(form, nullptr);
    form->ViewFile();

    ASSERT_TRUE(support::Eventually([&] { return calls.size() >= 4; })) << testing::PrintToString(calls);
    EXPECT_THAT(calls[0], testing::MatchesRegex("caption \\(.* position [0-9]+\\)"));
    EXPECT_EQ(calls[1], "time 1");
    ASSERT_THAT(calls[2], testing::StartsWith("open /"));
    const std::string file = calls[2].substr(5, calls[2].size() - 7);
    EXPECT_EQ(calls[2], "open " + file + " 0");
    EXPECT_EQ(calls[3], "complete " + file);
    // Written as stored: the words of the data set.
    EXPECT_GT(platform::ReadWholeFile(file).size(), 30u);
    EXPECT_TRUE(dialogs.Texts().empty()) << testing::PrintToString(dialogs.Texts());
    EXPECT_FALSE(control.CheckBusy());
}

TEST(MainWindow, AMissingPortSaysSoAndStaysChosen)
{
    platform::ForceFolders(Folders().iniDir);
    platform::WriteFileAtomically(IniPath(),
                                  "[Options]\r\nModule=1\r\nLogging=2\r\n[QM2/QM1]\r\nComPort=9\r\nBaud=9600\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    EXPECT_EQ(window.CurrentPage(), 1);
    EXPECT_EQ(window.Page(1).comPort->currentText(), "COM9");
    window.ConnectClick();
    EXPECT_FALSE(window.CurrentControl().Connected());
    // The box says why, and what to do.
    EXPECT_THAT(dialogs.Texts(),
                Contains("Cannot open COM port, communications error.\rThere is no such device as COM9 "
                         "(/dev/ttyUSB4): plug the adapter in, or choose the port that the module is on."));
    // The log says it too.
    EXPECT_THAT(platform::ReadWholeFile(Folders().workDir + "Modrex.LOG"),
                HasSubstr("Gencom: Specified device not found (/dev/ttyUSB4)."));
}

TEST(MainWindow, AForbiddenPortSaysSoWithTheReasonInTheLog)
{
    platform::ForceFolders(Folders().iniDir);
    platform::WriteFileAtomically(IniPath(),
                                  "[Options]\r\nModule=1\r\nLogging=2\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=9600\r\n");
    // A line that this user may not open: the port's link leads to a device of no permissions at all.
    const std::string line = support::WorkPath("forbidden-line");
    platform::WriteFileAtomically(line, "");
    ASSERT_EQ(::chmod(line.c_str(), 0), 0);
    const std::string ports = platform::ConfigFolder() + "ports/";
    platform::ForceFolders(ports);
    ASSERT_EQ(::symlink(line.c_str(), (ports + "COM1").c_str()), 0);

    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ASSERT_EQ(window.Page(1).comPort->currentText(), "COM1");
    {
        const support::Unprivileged user;
        window.ConnectClick();
    }
    EXPECT_FALSE(window.CurrentControl().Connected());
    EXPECT_THAT(dialogs.Texts(),
                Contains("Cannot open COM port, communications error.\rThis user may not open COM1 (" + ports +
                         "COM1): ask for the account to be added to the dialout group, then log in again."));
    EXPECT_THAT(platform::ReadWholeFile(Folders().workDir + "Modrex.LOG"),
                HasSubstr("Can't open specified device " + ports + "COM1 (Error 13, Permission denied)"));
}

TEST(MainWindow, APortThatAnotherProgramHoldsIsInUseEvenForRootAndConnectsOnceLetGo)
{
    modulesim::QmModule module(400);
    const ModuleOnCom1 line(module, 38400);
    WritePageIni(1, "QM2/QM1");
    const std::string port = platform::ConfigFolder() + "ports/COM1";
    // Another program holds the line as a second Modrex would, and the tests run as root, whom TIOCEXCL lets by.
    auto holder = std::make_optional(platform::OpenSerialDevice(port, 38400));
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    Click(window.Page(1).connectButton);
    EXPECT_FALSE(window.CurrentControl().Connected());
    EXPECT_THAT(dialogs.Texts(),
                testing::ElementsAre("Cannot open COM port, communications error.\rCOM1 (" + port +
                                     ") is in use by another program, perhaps another Modrex: close the port there, "
                                     "then connect again."));

    holder.reset();
    Click(window.Page(1).connectButton);
    EXPECT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.Texts().size(), 1u);
}

TEST(MainWindow, SettingsReturnAfterARestart)
{
    {
        support::ScriptedDialogs dialogs;
        MainWindow window(Folders());
        ChooseQmPage(window, "1200");
        window.Page(1).pageTabs->setCurrentIndex(2);
        window.Page(1).fileFormat->button(2)->setChecked(true);
        window.Page(1).viaAddress->setCurrentIndex(4);
        window.PostRun();
    }
    controls::TLargeIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("QM2/QM1", "Baud", ""), "1200");
    EXPECT_EQ(ini.ReadString("QMXX", "DL2XBaud", ""), "38400,19200,9600,4800,1200,300");
    EXPECT_EQ(ini.ReadString("Options", "REMARK", ""), "Tarvex Modrex");

    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    EXPECT_EQ(window.CurrentPage(), 1);
    EXPECT_EQ(window.Page(1).baud->currentText(), "1200");
    EXPECT_EQ(window.Page(1).pageTabs->currentIndex(), 2);
    EXPECT_EQ(window.Page(1).fileFormat->checkedId(), 2);
    EXPECT_EQ(window.Page(1).viaAddress->currentIndex(), 4);
}

TEST(MainWindow, WithoutSaveOnExitOnlyThatKeyIsWritten)
{
    platform::ForceFolders(Folders().iniDir);
    platform::WriteFileAtomically(IniPath(), "[Options]\r\nSaveSettings=0\r\nModule=1\r\n");
    {
        support::ScriptedDialogs dialogs;
        MainWindow window(Folders());
        ChooseQmPage(window, "1200");
        window.PostRun();
    }
    controls::TLargeIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("QM2/QM1", "Baud", "absent"), "absent");
    EXPECT_EQ(ini.ReadString("Options", "SaveSettings", ""), "0");
}

TEST(MainWindow, OutOfRangeIndexesTakeTheirDefaults)
{
    platform::ForceFolders(Folders().iniDir);
    platform::WriteFileAtomically(IniPath(), "[Options]\r\nModule=-1\r\n[QM2/QM1]\r\nQMAddress=-3\r\nPage=9\r\n"
                                             "Format=7\r\nAutoAppend=-1\r\n[QMXX]\r\nLoggerIndex=9\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    EXPECT_EQ(window.CurrentPage(), 0);
    EXPECT_EQ(window.Page(1).viaAddress->currentIndex(), 1);
    EXPECT_EQ(window.Page(1).pageTabs->currentIndex(), 0);
    EXPECT_EQ(window.Page(1).fileFormat->checkedId(), 0);
    EXPECT_EQ(window.Page(1).naming->checkedId(), 0);
    EXPECT_EQ(window.Page(3).loggers->currentIndex(), 4); // the last of five
}

TEST(MainWindow, ViaDataloggerAndTheBaudRateGoTogether)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    ChooseQmPage(window, "1200");
    window.Page(1).viaLogger->click();
    EXPECT_EQ(window.Page(1).baud->currentText(), "9600");
    EXPECT_TRUE(window.Page(1).viaAddress->isEnabled());

    ASSERT_TRUE(window.SelectModulePage(3));
    FamilyPage& qmxx = window.Page(3);
    qmxx.viaLogger->click();
    qmxx.loggers->setCurrentIndex(qmxx.loggers->findText("DL2X"));
    emit qmxx.loggers->activated(qmxx.loggers->currentIndex());
    QStringList items;
    for (int i = 0; i < qmxx.baud->count(); ++i)
        items << qmxx.baud->itemText(i);
    EXPECT_EQ(items.join(","), "38400,19200,9600,4800,1200,300");
}

TEST(MainWindow, MinimisingTakesTheProgramAlongAndAMinimisedDirectoryHidesTheRest)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    window.Console().show();
    ASSERT_TRUE(window.Console().isVisible());

    // The main window's minimise button minimises the whole program, and the restore brings it all back.
    window.showMinimized();
    EXPECT_TRUE(window.Minimized());
    EXPECT_TRUE(window.Console().isMinimized());
    window.showNormal();
    EXPECT_FALSE(window.Minimized());
    EXPECT_FALSE(window.Console().isMinimized());

    std::unique_ptr<modules::DirectoryWindow> directory = window.CreateDirectoryWindow();
    auto* form = dynamic_cast<DirectoryForm*>(directory.get());
    ASSERT_NE(form, nullptr);
    form->show();
    form->showMinimized();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Console().isVisible());
    EXPECT_TRUE(form->isVisible());
    // Only the program's own minimising makes the reading of a directory wait.
    EXPECT_FALSE(window.Minimized());
    form->showNormal();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Console().isVisible());
}

} // namespace
} // namespace modapp
