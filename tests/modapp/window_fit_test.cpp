// The main window on small screens: its pages give way and scroll, Abort, the status line and the gauge stay in view,
// and what the controllers write into it never widens it. Its coloured texts read on a light and on a dark desktop.
// And where the window opens, the first Modrex and the next.
#include "modapp/main_window.h"
#include "modapp/test_form.h"
#include "modapp/window_place.h"
#include "modrex_fixture.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/scope.h"
#include "support/scripted_dialogs.h"
#include "tvx/about_box.h"
#include "tvx/about_box_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gmock/gmock.h>

#include <cmath>
#include <memory>

namespace modapp {
namespace {

/// A value longer than any that a controller writes: the card's longest Style with its driver's name, and a
/// path without a blank, in the user's bytes.
const std::string LongValue = "16 bit protected mode mirror of real mode - Memory Technology Drivers "
                              "/home/field-technician/Tarvex/Modrex/3.4/season-2026-north-ridge-station-07/R\xE9"
                              "c\xB0/DATA001.DAT";

/// Fills every status row of every page and the status line with long texts, and shows the gauge.
void FillEverything(MainWindow& window)
{
    for (int family = 0; family < 4; ++family) {
        FamilyPage& page = window.Page(family);
        for (const QString& caption : page.StatusCaptions())
            page.SetStatusValue(caption, platform::FromAnsi(LongValue));
        page.SetDataFileCaption("/home/field/Tarvex/Modrex/3.4/a-very-long-folder-name/DATA001.DAT");
    }
    window.ShowStatusMessage("Operation Aborted. What was collected is kept as " + LongValue +
                                 ".partial, and the data is still on the module.",
                             -1);
    window.Gauge().Restart(true);
    window.Gauge().SetText("Reading data");
    window.Gauge().SetProgress(3850);
}

/// Whether the widget is shown whole within its window, clipped by no scrolled view.
bool WhollyInView(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && !widget->size().isEmpty() &&
           widget->visibleRegion() == QRegion(widget->rect()) &&
           widget->window()->rect().contains(QRect(widget->mapTo(widget->window(), QPoint()), widget->size()));
}

std::string Text(QSize size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

struct Area {
    const char* name;
    QSize size; ///< The window's inner size, what is left of the screen's free area by its frame.
};

class SmallScreens : public testing::TestWithParam<Area> {};

TEST_P(SmallScreens, EveryPageGivesWayAndKeepsAbortTheStatusLineAndTheGaugeInView)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    FillEverything(window);
    window.show();
    window.resize(GetParam().size);
    QApplication::processEvents();
    EXPECT_EQ(Text(window.size()), Text(GetParam().size)) << "the least size is " << Text(window.minimumSizeHint());

    auto* notebook = window.findChild<QTabWidget*>();
    ASSERT_NE(notebook, nullptr);
    const auto* statusLine = window.findChild<QLabel*>("statusLine");
    for (int tab = 0; tab < notebook->count(); ++tab) {
        ASSERT_TRUE(window.SelectModulePage(notebook->widget(tab)->property("family").toInt()));
        FamilyPage& page = window.Page(window.CurrentPage());
        for (int left = 0; left < page.pageTabs->count(); ++left)
            for (int right = 0; right < page.statusTabs->count(); ++right) {
                page.pageTabs->setCurrentIndex(left);
                page.statusTabs->setCurrentIndex(right);
                QApplication::processEvents();
                const std::string where = std::to_string(tab) + " " + page.pageTabs->tabText(left).toStdString() + " " +
                                          page.statusTabs->tabText(right).toStdString();
                EXPECT_EQ(Text(window.size()), Text(GetParam().size)) << where;
                // Without Card Services the card page shows why, and its buttons are not there to see.
                if (page.isVisible()) {
                    EXPECT_TRUE(WhollyInView(page.abortButton)) << where;
                }
                EXPECT_TRUE(WhollyInView(statusLine)) << where;
                EXPECT_TRUE(WhollyInView(dynamic_cast<QWidget*>(&window.Gauge()))) << where;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowFit, SmallScreens,
                         // The screen of these tests, and what a 1366 x 768 screen leaves at twice the scale.
                         testing::Values(Area{"AsOpened", {772, 520}}, Area{"HalfOfAWideScreen", {670, 350}}),
                         [](const testing::TestParamInfo<Area>& info) { return info.param.name; });

TEST(WindowFit, TheWindowKeepsItsSizeWhateverItsPagesShow)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    QApplication::processEvents();
    const QSize opened = window.size();
    for (const int family : {2, 3}) {
        ASSERT_TRUE(window.SelectModulePage(family));
        window.Page(family).statusTabs->setCurrentIndex(0);
        QApplication::processEvents();
    }
    FillEverything(window);
    for (const int family : {0, 1, 2, 3}) {
        ASSERT_TRUE(window.SelectModulePage(family));
        QApplication::processEvents();
        EXPECT_EQ(Text(window.size()), Text(opened)) << family;
    }
    // A long value takes more lines, not more width.
    const QLabel* value = window.Page(3).StatusLabel("Version");
    EXPECT_GT(value->height(), value->fontMetrics().height() * 3 / 2);
}

/// Whether a window's frame, taken at a title bar and a border, fits within `area`.
bool FitsWithItsFrame(QSize size, QSize area)
{
    return size.width() + 10 <= area.width() && size.height() + 40 <= area.height();
}

TEST(WindowFit, EveryOtherWindowOpensWithinAWideScreenAndGivesWayToHalfOfOne)
{
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    tvx::TTvxAboutBox about;
    about.AdditionalText = "No Card Services found";
    about.Prepare();
    std::unique_ptr<modules::DirectoryWindow> directory = window.CreateDirectoryWindow();
    std::unique_ptr<modules::TerminalWindow> terminal = window.CreateTerminalWindow();
    TestForm test(window, &window);
    const std::vector<std::pair<const char*, QWidget*>> windows = {
        {"directory", dynamic_cast<QWidget*>(directory.get())},
        {"terminal", dynamic_cast<QWidget*>(terminal.get())},
        {"console", &window.Console()},
        {"test", &test},
        {"about", &about.Form()},
    };
    for (const auto& [name, shown] : windows) {
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_TRUE(FitsWithItsFrame(shown->size().expandedTo(shown->minimumSizeHint()), {1366, 738}))
            << name << " opens at " << Text(shown->size());
        EXPECT_TRUE(FitsWithItsFrame(shown->minimumSizeHint().expandedTo(shown->minimumSize()), {683, 384}))
            << name << " needs at least " << Text(shown->minimumSizeHint());
    }
}

/// The contrast of two colours as the guides for readable screens reckon it, from 1 (none) to 21.
double Contrast(const QColor& one, const QColor& other)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

QPalette Desktop(bool dark)
{
    QPalette palette;
    const QColor face = dark ? QColor(0x35, 0x35, 0x35) : QColor(0xEF, 0xEF, 0xEF);
    const QColor text = dark ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x10, 0x10, 0x10);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        palette.setColor(role, face);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, text);
    return palette;
}

TEST(WindowLook, TheConnectButtonAndTheRedValuesReadOnALightAndADarkDesktop)
{
    const QPalette former = QApplication::palette();
    const platform::ScopeExit restore([&]() noexcept { QApplication::setPalette(former); });
    FamilyPage page(1, {.serial = true, .statusRows = StatusRows::Qm});
    page.show();
    for (const int look : {0, 1, 2}) {
        page.SetConnectLook(look);
        page.SetStatusRed("Battery", true);
        // The desktop may turn dark or light while the window is open.
        for (const bool dark : {true, false, true}) {
            QApplication::setPalette(Desktop(dark));
            QApplication::processEvents();
            page.connectButton->ensurePolished();
            page.StatusLabel("Battery")->ensurePolished();
            const QColor face = QApplication::palette().color(QPalette::Button);
            EXPECT_GE(Contrast(page.connectButton->palette().color(QPalette::ButtonText), face), 3.0)
                << look << (dark ? " dark" : " light");
            EXPECT_GE(Contrast(page.StatusLabel("Battery")->palette().color(QPalette::WindowText), face), 3.0)
                << (dark ? "dark" : "light");
        }
    }
}

struct Opening {
    const char* name;
    QSize frame;
    QRect area;
    int slot;
    QRect place;
};

class Openings : public testing::TestWithParam<Opening> {};

TEST_P(Openings, AtTheCentreEachFurtherOneAStepOnAndAlwaysWithinTheArea)
{
    const Opening& c = GetParam();
    EXPECT_EQ(OpeningPlace(c.frame, c.area, c.slot, 30), c.place);
}

INSTANTIATE_TEST_SUITE_P(
    WindowPlace, Openings,
    testing::Values(Opening{"First", {800, 500}, {0, 0, 1366, 738}, 0, {283, 119, 800, 500}},
                    Opening{"Second", {800, 500}, {0, 0, 1366, 738}, 1, {313, 149, 800, 500}},
                    Opening{"UnderAPanelAtTheTop", {800, 500}, {0, 30, 1366, 738}, 1, {313, 179, 800, 500}},
                    // 119 px are left below the centred frame: three steps, and the fifth starts again at the centre.
                    Opening{"FourthIsTheLastThatFits", {800, 500}, {0, 0, 1366, 738}, 3, {373, 209, 800, 500}},
                    Opening{"FifthStartsAgain", {800, 500}, {0, 0, 1366, 738}, 4, {283, 119, 800, 500}},
                    Opening{"LargerThanTheArea", {1544, 1040}, {0, 0, 1366, 738}, 0, {0, 0, 1366, 738}},
                    Opening{"LargerHasNoRoomForASecond", {1544, 1040}, {0, 0, 1366, 738}, 1, {0, 0, 1366, 738}},
                    Opening{"OnTheSecondScreen", {800, 500}, {1366, 0, 1366, 768}, 0, {1649, 134, 800, 500}}),
    [](const testing::TestParamInfo<Opening>& info) { return info.param.name; });

TEST(WindowPlace, AWindowThatJutsOutOfTheScreenIsBroughtBackWithinItAndShrunkWhereItMustBe)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::vector<QRect> places = {
        {area.left() - 71, area.top() - 50, area.width() / 2, area.height() / 2},
        {area.right() - 100, area.bottom() - 100, area.width() / 2, area.height() / 2},
        {area.left() - 10, area.top(), area.width() + 200, area.height() + 100},
    };
    for (const QRect& place : places) {
        QWidget window;
        window.setGeometry(place);
        window.show();
        QApplication::processEvents();
        const QSize frame = window.frameGeometry().size() - window.size();
        KeepWithinScreen(window);
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << Text(window.frameGeometry().size()) << " at " << window.x() << "," << window.y();
        EXPECT_EQ(Text(window.size()), Text(place.size().boundedTo(area.size() - frame)));
    }
}

TEST(WindowPlace, EachRunningModrexHoldsItsOwnSlotUntilItEnds)
{
    const std::string folder = platform::RuntimeFolder();
    auto first = std::make_unique<WindowSlot>(folder);
    auto second = std::make_unique<WindowSlot>(folder);
    EXPECT_EQ(first->Number(), 0);
    EXPECT_EQ(second->Number(), 1);
    first.reset();
    EXPECT_EQ(WindowSlot(folder).Number(), 0);
    // A folder that cannot hold the locks puts every window at the centre.
    EXPECT_EQ(WindowSlot(folder + "missing/").Number(), 0);
}

} // namespace
} // namespace modapp
