// The module test window over a datalogger that relays to one module: each module box is tried once at every baud
// rate of the QM3/QM4 page, and while the test runs neither a close nor a second Go can cut in.
#include "modrex_fixture.h"

#include "modapp/main_window.h"
#include "modapp/test_form.h"
#include "support/checks.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <gmock/gmock.h>

namespace modapp {
namespace {

TEST(TestWindow, TriesEachModuleOnceAtEachRateAndRefusesACloseAndASecondGoMeanwhile)
{
    SimulatedModule sim({"--family", "qm3", "--logger", "1", "--words", "20", "--baud", "9600"});
    WriteIni("[Options]\r\nModule=3\r\n[QMXX]\r\nComPort=1\r\nLoggers=DL1X\r\nLoggerIndex=0\r\nDL1XBaud=9600,1200\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    TestForm form(window, &window);
    form.show();
    QPushButton* go = nullptr;
    for (QPushButton* button : form.findChildren<QPushButton*>())
        if (button->text() == "Go")
            go = button;
    ASSERT_NE(go, nullptr);

    bool tried = false;
    bool stayed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (tried || !form.Running())
            return;
        tried = true;
        form.close();
        form.Go();
        stayed = form.isVisible() && form.Running();
    });
    poll.start();
    Click(go);
    poll.stop();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Group()->title(), "Modules:9600:1200");
    // The pseudo-terminal carries every rate. Box n is tried at the nth address of the list, counted from 0, and
    // marked by the module found at address n: the module at address 1 ticks box 1 and answers box 0's tries.
    EXPECT_TRUE(form.ModuleBox(0)->isChecked());
    EXPECT_EQ(form.ModuleBox(0)->text(), "0:9600:1200") << testing::PrintToString(dialogs.Texts());
    EXPECT_TRUE(form.ModuleBox(1)->isChecked());
    EXPECT_EQ(form.ModuleBox(1)->text(), "1:[9600]:[1200]");
    EXPECT_FALSE(form.ModuleBox(2)->isChecked());
    EXPECT_EQ(form.ModuleBox(2)->text(), "2");
    form.close();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace modapp
