// What the settings and the readiness check change on the line, as the simulated module at its far end sees it: the
// question before a command on a card whose memory is not well-formed, the keep-alive returns of an erase's output,
// and the pause of a relayed ("virtual") port before the prompt search.
#include "modapp/main_window.h"
#include "modrex_fixture.h"
#include "module-sim/qc1_module.h"
#include "module-sim/qmxx_module.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gmock/gmock.h>

#include <optional>

namespace modapp {
namespace {

using testing::ElementsAre;

constexpr int ProgramsTab = 1;
constexpr int DataTab = 2;
constexpr int AdvancedTab = 1;
constexpr int EraseTab = 3;

constexpr const char* CorruptedCard = "The Card appears to be corrupted and may need erasing.\rTo continue in the "
                                      "corrupted state may give unpredictable results.\rDo you wish to continue?";

TEST(LineOptions, ACommandOnACorruptedCardAsksAndGoesOnOnlyOnYes)
{
    modulesim::Qc1Module card(1);
    for (int word = 0; word < 40; ++word)
        card.StoreWord(static_cast<std::uint16_t>(0x1113 + word));
    card.Byte(0) ^= 0xFF; // The marker at the card's start.
    const ModuleOnCom1 line(card);
    WritePageIni(0, "QC1/QR1");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    Click(window.Page(0).connectButton);
    ASSERT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    dialogs.questions.clear();

    ClickTab(window.Page(0).pageTabs, DataTab);
    dialogs.answers = {gui::Answer::No};
    Click(window.Page(0).getAll);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text.toStdString(), CorruptedCard);
    EXPECT_EQ(dialogs.questions[0].kind, gui::MessageKind::Warning);
    EXPECT_THAT(dialogs.questions[0].answers, ElementsAre(gui::Answer::Yes, gui::Answer::No));
    EXPECT_EQ(window.StatusText(), "Connection Established");

    const std::string name = window.Page(0).dataFileName->text().toStdString();
    dialogs.answers = {gui::Answer::Yes};
    Click(window.Page(0).getAll);
    ASSERT_EQ(dialogs.questions.size(), 2u) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.questions[1].text.toStdString(), CorruptedCard);
    EXPECT_EQ(window.StatusText().toStdString(), "Retrieved to file " + name);

    // Erasing the whole card must work on such a card: it asks only its own question.
    ClickTab(window.Page(0).pageTabs, EraseTab);
    dialogs.answers = {gui::Answer::Yes};
    Click(window.Page(0).eraseAll);
    ASSERT_EQ(dialogs.questions.size(), 3u) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.questions[2].text.toStdString(),
              "This will completely erase all data and programs.\rAre you sure?");
    EXPECT_EQ(window.StatusText(), "Erase Complete");
}

/// Erases and tests a QM3/QM4 module with [Options] KeepAliveFormat as given; answers the returns the module took.
int KeepAliveReturnsOfAnErase(const char* keepAliveFormat)
{
    modulesim::QmxxModule module(4000);
    // At the rate of a slow line the module's output is still on its way while the program answers its bytes.
    const ModuleOnCom1 line(module, 9600);
    WriteIni(std::string("[Options]\r\nModule=3\r\nKeepAliveFormat=") + keepAliveFormat +
             "\r\n[QMXX]\r\nComPort=1\r\nBaud=9600\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    Click(window.Page(3).connectButton);
    EXPECT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    ClickTab(window.Page(3).pageTabs, EraseTab);
    dialogs.answers = {gui::Answer::Yes};
    Click(window.Page(3).eraseAndTest);
    EXPECT_EQ(window.StatusText(), "Erase and Test Complete") << testing::PrintToString(dialogs.Texts());
    return module.KeepAliveReturns();
}

TEST(LineOptions, KeepAliveFormatDecidesWhetherAReturnAnswersEachByteOfTheEraseOutput)
{
    EXPECT_GT(KeepAliveReturnsOfAnErase("1"), 20);
    EXPECT_EQ(KeepAliveReturnsOfAnErase("0"), 0);
}

/// Receives as the module does and notes when the first carriage return of the prompt search came.
class FirstReturn : public modulesim::LineEnd {
public:
    explicit FirstReturn(modulesim::LineEnd& module) : module_(module) {}
    void Receive(char byte) override
    {
        if (byte == '\r' && !at)
            at = platform::TickCount();
        module_.Receive(byte);
    }
    void SetLines(bool dtr, bool rts) override { module_.SetLines(dtr, rts); }
    std::string TakeOutput(std::size_t most) override { return module_.TakeOutput(most); }
    bool HasOutput() const override { return module_.HasOutput(); }

    std::optional<platform::Ticks> at;

private:
    modulesim::LineEnd& module_;
};

/// Connects the QM1/QM2 page, with "Use Virtual Com Port" chosen from the Options menu by its keys when `relayed`;
/// answers how long after the click the first carriage return reached the module.
platform::Ticks FirstReturnAfterConnect(bool relayed)
{
    modulesim::QmModule module(4000);
    FirstReturn end(module);
    const ModuleOnCom1 line(end);
    WriteIni("[Options]\r\nModule=1\r\nVirtualInterval=2500\r\n[QM2/QM1]\r\nComPort=1\r\nBaud=38400\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (relayed) {
        QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(support::Eventually([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
    }
    const platform::Ticks clicked = platform::TickCount();
    Click(window.Page(1).connectButton);
    EXPECT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    EXPECT_TRUE(end.at.has_value());
    return end.at.value_or(clicked) - clicked;
}

TEST(LineOptions, UseVirtualComPortWaitsTheVirtualIntervalBeforeThePromptSearch)
{
    EXPECT_LT(FirstReturnAfterConnect(false), platform::Milliseconds(2500));
    EXPECT_GE(FirstReturnAfterConnect(true), platform::Milliseconds(2500));
}

TEST(LineOptions, AStoredProgramLeavesNoGaugeAndADisconnectedPageShowsNoModulesSettings)
{
    modulesim::QmModule module(4000);
    for (int word = 0; word < 40; ++word)
        module.StoreWord(static_cast<std::uint16_t>(0x1113 + word));
    ConnectedWindow scene(module, 1, "QM2/QM1");
    ASSERT_TRUE(scene.Connected()) << testing::PrintToString(scene.dialogs.Texts());
    support::ScriptedDialogs& dialogs = scene.dialogs;
    MainWindow& window = scene.window;
    FamilyPage& page = scene.page;

    ClickTab(page.pageTabs, ProgramsTab);
    Click(page.programs[1]);
    dialogs.WillChooseFile(support::MakeFile("two.dld", std::string("}PROGRAM TWO\x05\x05")));
    Click(page.storePrograms);
    ASSERT_EQ(window.StatusText(), "Stored program 2") << testing::PrintToString(dialogs.Texts());
    auto& gauge = dynamic_cast<QWidget&>(window.Gauge());
    EXPECT_FALSE(gauge.isVisible());

    // Connected, the Advanced view shows the module's mode, address and display pointer.
    ClickTab(page.statusTabs, AdvancedTab);
    EXPECT_TRUE(page.displayPointer->isVisible());
    EXPECT_NE(page.ringMode->checkedId(), -1);
    EXPECT_NE(page.moduleAddress->currentIndex(), -1);

    Click(page.connectButton);
    ASSERT_FALSE(window.CurrentControl().Connected());
    EXPECT_FALSE(page.displayPointer->isVisible());
    EXPECT_EQ(page.ringMode->checkedId(), -1);
    EXPECT_EQ(page.moduleAddress->currentIndex(), -1);
    EXPECT_EQ(page.moduleAddress->currentText(), "");
    EXPECT_EQ(page.dumpPointer->text(), "");
}

} // namespace
} // namespace modapp
