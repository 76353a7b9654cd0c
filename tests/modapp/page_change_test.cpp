// Turning the notebook's page by the mouse and the keyboard while a page's module is connected or busy: the page
// stays, and Qt never shows the other one, not even for a moment. And closing the window with another page's
// controller connected or busy.
#include "modapp/main_window.h"
#include "modrex_fixture.h"
#include "support/checks.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace modapp {
namespace {

struct PageTurn {
    const char* name;
    std::function<void(QTabWidget&)> turn;
    int fromPage1; ///< The page that the gesture shows when it may turn from page 1.
};

/// Every way the user has of turning from page 1.
const std::vector<PageTurn>& PageTurns()
{
    static const std::vector<PageTurn> turns = {
        {"click on the first tab",
         [](QTabWidget& notebook) {
             QTabBar* tabs = notebook.tabBar();
             QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
         },
         0},
        {"Ctrl+Tab on the page",
         [](QTabWidget& notebook) { QTest::keyClick(notebook.currentWidget(), Qt::Key_Tab, Qt::ControlModifier); }, 2},
        {"Ctrl+Shift+Tab on the page",
         [](QTabWidget& notebook) {
             QTest::keyClick(notebook.currentWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
         },
         0},
        {"Ctrl+PgDn on the page",
         [](QTabWidget& notebook) { QTest::keyClick(notebook.currentWidget(), Qt::Key_PageDown, Qt::ControlModifier); },
         2},
        {"Right on the tab bar",
         [](QTabWidget& notebook) {
             notebook.tabBar()->setFocus();
             QTest::keyClick(notebook.tabBar(), Qt::Key_Right);
         },
         2},
        {"Left on the tab bar",
         [](QTabWidget& notebook) {
             notebook.tabBar()->setFocus();
             QTest::keyClick(notebook.tabBar(), Qt::Key_Left);
         },
         0},
        {"the wheel on the tab bar",
         [](QTabWidget& notebook) {
             QTabBar* tabs = notebook.tabBar();
             const QPointF at = tabs->tabRect(1).center();
             QWheelEvent wheel(at, tabs->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(tabs, &wheel);
         },
         2},
    };
    return turns;
}

QTabWidget& Notebook(MainWindow& window)
{
    auto* notebook = window.findChild<QTabWidget*>();
    EXPECT_NE(notebook, nullptr);
    return *notebook;
}

/// Counts the notebook's page changes: a refused turn must make none, not one and one back.
struct ChangeCount {
    explicit ChangeCount(QTabWidget& notebook)
        : connection(QObject::connect(&notebook, &QTabWidget::currentChanged, [this](int) { ++changes; }))
    {}
    ~ChangeCount() { QObject::disconnect(connection); }
    ChangeCount(const ChangeCount&) = delete;
    ChangeCount& operator=(const ChangeCount&) = delete;
    int changes = 0;
    QMetaObject::Connection connection;
};

/// Tries every turn on page 1 and expects each refused, with the reason on the status line.
void ExpectEveryTurnRefused(MainWindow& window)
{
    QTabWidget& notebook = Notebook(window);
    const ChangeCount count(notebook);
    for (const PageTurn& turn : PageTurns()) {
        SCOPED_TRACE(turn.name);
        window.ShowStatusMessage("", -1);
        turn.turn(notebook);
        EXPECT_EQ(notebook.currentIndex(), 1);
        EXPECT_EQ(window.CurrentPage(), 1);
        EXPECT_EQ(window.StatusText(), "You must disconnect first");
    }
    EXPECT_EQ(count.changes, 0);
}

TEST(PageChange, EveryTurnOfTheConnectedPageIsRefusedBeforeQtTurnsItAndEachTurnsOnceDisconnected)
{
    SimulatedModule sim({"--words", "33", "--baud", "9600"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(ConnectOn(window, 1, "9600")) << testing::PrintToString(dialogs.Texts());
    ExpectEveryTurnRefused(window);

    window.ConnectClick();
    ASSERT_FALSE(window.CurrentControl().Connected());
    QTabWidget& notebook = Notebook(window);
    for (const PageTurn& turn : PageTurns()) {
        SCOPED_TRACE(turn.name);
        ASSERT_TRUE(window.SelectModulePage(1));
        const ChangeCount count(notebook);
        turn.turn(notebook);
        EXPECT_EQ(window.CurrentPage(), turn.fromPage1);
        EXPECT_EQ(count.changes, 1);
    }
}

TEST(PageChange, DuringATransferEveryTurnIsRefusedAndAbortStaysInReach)
{
    SimulatedModule sim({"--words", "3000", "--baud", "9600"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(ConnectOn(window, 1, "9600")) << testing::PrintToString(dialogs.Texts());

    bool tried = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (tried || !window.CurrentControl().CheckBusy())
            return;
        tried = true;
        ExpectEveryTurnRefused(window);
        QWidget* abort = window.Page(1).abortButton;
        EXPECT_TRUE(abort->isVisible());
        EXPECT_TRUE(abort->isEnabled());
        Click(abort);
    });
    poll.start();
    window.GetAllClick();
    poll.stop();
    ASSERT_TRUE(tried);
    EXPECT_FALSE(window.CurrentControl().CheckBusy());
    EXPECT_EQ(window.CurrentPage(), 1);
    EXPECT_THAT(dialogs.Texts(), testing::Not(testing::IsEmpty())) << "the abort says so";
}

TEST(PageChange, ClosingWithAnotherPagesControllerConnectedDisconnectsIt)
{
    SimulatedModule sim({"--words", "33", "--baud", "9600"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(ConnectOn(window, 1, "9600")) << testing::PrintToString(dialogs.Texts());
    // The card page may keep its card while another page is shown; here the QM page stands in for it.
    Notebook(window).setCurrentIndex(0);
    ASSERT_EQ(window.CurrentPage(), 0);

    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.ControlOfPage(1).Connected());
}

TEST(PageChange, ClosingWithAnotherPageBusyAbortsItAndWaitsForIt)
{
    SimulatedModule sim({"--words", "3000", "--baud", "9600"});
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(ConnectOn(window, 1, "9600")) << testing::PrintToString(dialogs.Texts());

    bool stillOpen = false;
    bool closed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (closed || !window.ControlOfPage(1).CheckBusy())
            return;
        closed = true;
        Notebook(window).setCurrentIndex(0);
        window.close();
        stillOpen = window.isVisible() && window.ControlOfPage(1).CheckBusy();
    });
    poll.start();
    window.GetAllClick();
    poll.stop();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(stillOpen);
    ASSERT_TRUE(support::Eventually([&] { return !window.isVisible(); }));
    EXPECT_FALSE(window.ControlOfPage(1).Connected());
}

} // namespace
} // namespace modapp
