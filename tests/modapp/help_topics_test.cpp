// F1 opens the guide at the topic of the window that has it: each page, the directory and the terminal; and every
// topic that a window or dialog names is a heading of the guide.
#include "modapp/directory_window.h"
#include "modapp/help_topics.h"
#include "modapp/main_window.h"
#include "modrex_fixture.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/gui/help_window.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>

namespace modapp {
namespace {

/// Presses F1 on the widget that has the focus in `window`, or on the window itself.
void PressF1(QWidget& window)
{
    QWidget* focused = window.focusWidget();
    QTest::keyClick(focused != nullptr ? focused : &window, Qt::Key_F1);
}

TEST(HelpTopics, EveryTopicThatAWindowNamesIsAHeadingOfTheGuide)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders()); // compiles in the guide
    std::vector<const char*> topics(std::begin(HelpTopics::Pages), std::end(HelpTopics::Pages));
    topics.insert(topics.end(), {HelpTopics::Directory, HelpTopics::Terminal, HelpTopics::ViewDataFile,
                                 HelpTopics::CorruptModule, HelpTopics::CardImages});
    for (const char* topic : topics) {
        EXPECT_TRUE(gui::ShowHelp(topic)) << topic;
        EXPECT_EQ(gui::ShownHelpTopic().toStdString(), topic);
    }
    gui::CloseHelp();
}

TEST(HelpTopics, F1OnEachPageOpensThatPagesTopic)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(window.SelectModulePage(page));
        // F1 reaches the window whichever control has the focus.
        if (window.Page(page).baud != nullptr)
            window.Page(page).baud->setFocus();
        PressF1(window);
        EXPECT_EQ(gui::ShownHelpTopic().toStdString(), HelpTopics::Pages[page]);
        gui::CloseHelp();
    }
    EXPECT_THAT(dialogs.Texts(), testing::IsEmpty());
}

TEST(HelpTopics, F1InTheDirectoryAndTheTerminalOpensTheirTopics)
{
    SimulatedModule sim({"--words", "40", "--baud", "9600"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(ConnectOn(window, 1, "9600")) << testing::PrintToString(dialogs.Texts());

    DirectoryForm* directory = DirectoryAtFirstData(window);
    ASSERT_NE(directory, nullptr);
    directory->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(directory));
    PressF1(*directory);
    EXPECT_EQ(gui::ShownHelpTopic().toStdString(), HelpTopics::Directory);
    gui::CloseHelp();
    directory->close();

    std::string shown;
    bool pressed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* terminal = QApplication::activeModalWidget();
        if (pressed || terminal == nullptr || terminal->windowTitle() != "Terminal")
            return;
        pressed = true;
        PressF1(*terminal);
        shown = gui::ShownHelpTopic().toStdString();
        gui::CloseHelp();
        QTest::keyClick(terminal->focusWidget() != nullptr ? terminal->focusWidget() : terminal, Qt::Key_Escape);
    });
    poll.start();
    window.TerminalClick();
    poll.stop();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(shown, HelpTopics::Terminal);
}

TEST(StandIns, HelpPrintsTheUsageAndAnOptionIsNeverTakenForAFileName)
{
    for (const char* tool : {"module-sim", "make-card"}) {
        SCOPED_TRACE(tool);
        QProcess process;
        process.start(QString::fromStdString(support::BinaryPath(tool)), {"--help"});
        ASSERT_TRUE(process.waitForFinished());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(QByteArray("usage: ") + tool + " "));
    }
    QProcess card;
    card.setWorkingDirectory(QString::fromStdString(support::WorkPath("")));
    card.start(QString::fromStdString(support::BinaryPath("make-card")), {"--size", "262144"});
    ASSERT_TRUE(card.waitForFinished());
    EXPECT_EQ(card.exitCode(), 2);
    EXPECT_FALSE(platform::FileExists(support::WorkPath("--size")));

    // Nor for the file that an option of the simulated module names: it stops at once and makes nothing.
    for (const QStringList& arguments : {QStringList{"--memory", "--words", "5"}, QStringList{"--link", "--log"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess sim;
        sim.setWorkingDirectory(QString::fromStdString(support::WorkPath("")));
        sim.start(QString::fromStdString(support::BinaryPath("module-sim")), arguments);
        if (!sim.waitForFinished(10'000)) {
            ADD_FAILURE() << "it runs";
            sim.kill();
            sim.waitForFinished();
        }
        EXPECT_EQ(sim.exitCode(), 2);
        EXPECT_TRUE(sim.readAllStandardError().startsWith("module-sim: no value for " + arguments[0].toUtf8()));
        EXPECT_FALSE(platform::FileExists(support::WorkPath(arguments[1].toStdString())));
    }
}

/// The notice that the PC Card page shows without Card Services.
std::string CardNotice(MainWindow& window)
{
    auto* notice = window.findChild<QLabel*>("cardServicesNotice");
    return notice != nullptr ? notice->text().toStdString() : "no notice";
}

TEST(CardPage, SaysWhenTheCardImagesAreTheCauseOfNoCardServices)
{
    constexpr const char* Part = "Card Services are not installed on this machine.\nThe PC may not have a Card slot "
                                 "or Windows has not been installed to support the reading of SRAM cards.";
    support::ScriptedDialogs dialogs;
    {
        MainWindow window(Folders());
        std::string expected = Part;
        expected.append("\n\nMemory cards are read here from card images: set KARDEO_CARDS to the folder that holds "
                        "them (see \"Card images\" in the guide).");
        EXPECT_EQ(CardNotice(window), expected);
    }

    // Another program holds the folder.
    const std::string folder = support::WorkPath("cards/");
    platform::ForceFolders(folder);
    const platform::Descriptor lock(::open((folder + ".kardeo.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(::flock(lock.Get(), LOCK_EX), 0);
    ::setenv("KARDEO_CARDS", folder.c_str(), 1);
    {
        // Nothing is missing from this machine: the page says only who has the cards, and what to do.
        MainWindow window(Folders());
        EXPECT_EQ(CardNotice(window), "The cards in " + folder +
                                          " are in use by another program, perhaps another Modrex.\nClose it, then "
                                          "start Modrex again to use them here.");
    }
    ::unsetenv("KARDEO_CARDS");
}

} // namespace
} // namespace modapp
