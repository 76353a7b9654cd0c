#include "controls/spin_edits.h"

#include "platform/connect.h"
#include "platform/errors.h"
#include "support/checks.h"
#include "support/virtual_clock.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>

namespace controls {
namespace {

using namespace std::chrono_literals;

/// A window that holds the edit under test, and counts what it reports.
template <typename Edit>
struct Form {
    Form()
    {
        other->move(0, 40);
        edit->setGeometry(0, 0, 80, 24);
        edit->OnChange = [this] { ++changes; };
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setEnabled(true);
    }

    void Type(const char* keys)
    {
        edit->setFocus();
        QTest::keyClicks(edit, keys);
    }

    void Leave() { other->setFocus(); }

    support::VirtualClock clock;
    QDialog window;
    Edit* edit = new Edit(&window);
    QPushButton* other = new QPushButton("Other", &window);
    int changes = 0;
};

TEST(SpinEditNew, ClampsOnlyOnLeavingAndNotAtAllWithoutARange)
{
    Form<TSpinEditNew> form;
    TSpinEditNew& edit = *form.edit;
    edit.SetValue(123456);
    EXPECT_EQ(edit.text(), "123456") << "equal bounds are no range";

    edit.SetMinValue(9);
    edit.SetMaxValue(27);
    const std::pair<int, const char*> writes[] = {{30, "27"}, {5, "9"}, {12, "12"}};
    for (const auto& [value, shown] : writes) {
        edit.SetValue(value);
        EXPECT_EQ(edit.text(), shown) << value;
    }
    edit.clear();
    form.Type("40");
    EXPECT_EQ(edit.text(), "40");
    form.Leave();
    EXPECT_EQ(edit.text(), "27");
    EXPECT_EQ(edit.Value(), 27);
}

TEST(SpinEditNew, TakesOnlyWhatANumberHolds)
{
    Form<TSpinEditNew> form;
    TSpinEditNew& edit = *form.edit;
    edit.SetMinValue(-5);
    edit.SetMaxValue(50);
    edit.clear();
    form.Type("1a.5x");
    EXPECT_EQ(edit.text(), "1.5");
    EXPECT_EQ(edit.Value(), -5) << "text that is no integer reads as MinValue";

    edit.SetEditorEnabled(false);
    edit.setText("7");
    form.Type("8");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "7");
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "8") << "the arrows still step";
}

TEST(SpinEditNew, StartsDisabledWithItsHalves)
{
    TSpinEditNew edit;
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_FALSE(edit.SpinButton()->UpButton()->isEnabled());
    edit.SetEnabled(true);
    EXPECT_TRUE(edit.SpinButton()->DownButton()->isEnabled());
    EXPECT_EQ(edit.text(), "0");
}

TEST(SpinEditNew, AHeldHalfStepsOnReleaseAndRepeats)
{
    Form<TSpinEditNew> form;
    TSpinEditNew& edit = *form.edit;
    QWidget* up = edit.SpinButton()->UpButton();
    const QPoint middle = up->rect().center();

    QTest::mousePress(up, Qt::LeftButton, {}, middle);
    EXPECT_EQ(edit.Value(), 0) << "the press itself does not step";
    form.clock.Advance(1000ms);
    EXPECT_EQ(edit.Value(), 7) << "at 400 ms and then every 100 ms";
    QTest::mouseRelease(up, Qt::LeftButton, {}, middle);
    EXPECT_EQ(edit.Value(), 8);
    form.clock.Advance(1000ms);
    EXPECT_EQ(edit.Value(), 8);

    QTest::mouseClick(edit.SpinButton()->DownButton(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(edit.Value(), 7);
    EXPECT_EQ(edit.text(), "7");
    EXPECT_TRUE(edit.hasFocus());
}

TEST(SpinEditNew, AStepBeyondTheIntegersFailsAndKeepsTheValue)
{
    Form<TSpinEditNew> form;
    TSpinEditNew& edit = *form.edit;
    edit.SetValue(2147483647);
    EXPECT_EQ(support::ErrorOf([&] { edit.StepUp(); }), "Integer overflow");
    EXPECT_EQ(edit.Value(), 2147483647);
    edit.setReadOnly(true);
    edit.StepDown();
    EXPECT_EQ(edit.Value(), 2147483647) << "a read-only edit does not step";
}

TEST(SpinButtonNew, LaysOutItsHalves)
{
    TSpinButtonNew button;
    button.show();
    button.resize(20, 25);
    EXPECT_EQ(button.UpButton()->geometry(), QRect(0, 0, 20, 12));
    EXPECT_EQ(button.DownButton()->geometry(), QRect(0, 11, 20, 14));
    button.SetVertical(false);
    button.resize(31, 20);
    EXPECT_EQ(button.UpButton()->geometry(), QRect(0, 0, 15, 20));
    EXPECT_EQ(button.DownButton()->geometry(), QRect(15, 0, 15, 20));
    EXPECT_EQ(button.minimumWidth(), 15);
}

TEST(SpinButtonNew, ArrowsAndSpaceClickTheHalves)
{
    TSpinButtonNew button;
    button.setFocusPolicy(Qt::StrongFocus);
    std::vector<std::string> clicks;
    button.OnUpClick = [&] { clicks.push_back("up"); };
    button.OnDownClick = [&] { clicks.push_back("down"); };
    QTest::keyClick(&button, Qt::Key_Up);
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Down);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_THAT(clicks, testing::ElementsAre("up", "up", "down", "down"));
}

TEST(ExtSpinEdit, ShowsEachKindOfValue)
{
    Form<TExtSpinEdit> form;
    TExtSpinEdit& edit = *form.edit;
    edit.SetValueType(TExtSpinEdit::vtHex);
    edit.SetValue(255);
    EXPECT_EQ(edit.text(), "FF");
    EXPECT_EQ(edit.Value(), 255);
    edit.clear();
    form.Type("1Gf");
    EXPECT_EQ(edit.text(), "1f");

    edit.SetValueType(TExtSpinEdit::vtFloat);
    edit.SetValue(2.5);
    EXPECT_EQ(edit.text(), "2.50");
    edit.clear();
    form.Type("1.2.3e4E5");
    EXPECT_EQ(edit.text(), "1.23e45");

    edit.SetIncrement(0.4);
    edit.SetValueType(TExtSpinEdit::vtInteger);
    EXPECT_EQ(edit.Increment(), 1);
    edit.setText("x");
    edit.SetMinValue(1.7);
    edit.SetMaxValue(9);
    EXPECT_EQ(edit.Value(), 1) << "bad text reads as MinValue, whole";
}

TEST(ExtSpinEdit, AStepAtTheEndChangesNothingButStillReports)
{
    Form<TExtSpinEdit> form;
    TExtSpinEdit& edit = *form.edit;
    int tops = 0;
    edit.OnTopClick = [&] { ++tops; };
    edit.SetMinValue(1);
    edit.SetMaxValue(3);
    edit.SetValue(2);
    form.changes = 0;
    edit.StepUp();
    edit.StepUp();
    EXPECT_EQ(edit.text(), "3");
    EXPECT_EQ(form.changes, 1);
    EXPECT_EQ(tops, 2);

    edit.SetMinValue(0);
    edit.SetMaxValue(0);
    edit.SetValue(2147483647);
    edit.StepUp();
    EXPECT_EQ(edit.Value(), 2147483647) << "the integer range ends the steps";
}

TEST(ExtSpinEdit, EnterActsOnAValueInRange)
{
    Form<TExtSpinEdit> form;
    TExtSpinEdit& edit = *form.edit;
    auto* ok = new QPushButton("OK", &form.window);
    ok->setDefault(true);
    ok->show();
    double seen = -1;
    platform::Connect(ok, &QPushButton::clicked, ok, [&] { seen = edit.Value(); });
    edit.SetMinValue(1);
    edit.SetMaxValue(12);
    edit.clear();
    form.Type("40");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(seen, 12);
    EXPECT_EQ(edit.text(), "12");
}

TEST(ExtSpinEdit, TheDiagonalButtonStepsOnPressAndEveryReleaseEndsIt)
{
    Form<TExtSpinEdit> form;
    TExtSpinEdit& edit = *form.edit;
    auto* button = edit.findChild<TExtSpinButton*>();
    ASSERT_NE(button, nullptr);
    const QPoint top(2, 2);
    const QPoint bottom(button->width() - 2, button->height() - 2);
    EXPECT_EQ(button->HalfAt(top), TExtSpinButton::Half::Top);
    EXPECT_EQ(button->HalfAt(bottom), TExtSpinButton::Half::Bottom);

    QTest::mousePress(button, Qt::LeftButton, {}, top);
    EXPECT_EQ(edit.Value(), 1);
    form.clock.Advance(1000ms);
    QTest::mouseRelease(button, Qt::LeftButton, {}, top);
    EXPECT_EQ(edit.Value(), 8) << "at once, at 400 ms and every 100 ms to 1000 ms, none on release";

    QTest::mousePress(button, Qt::LeftButton, {}, bottom);
    QTest::mouseMove(button, top);
    EXPECT_EQ(button->Pressed(), TExtSpinButton::Half::None) << "the other half is not the pressed one";
    form.clock.Advance(500ms);
    EXPECT_EQ(edit.Value(), 7);
    QTest::mouseMove(button, bottom);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-50, -50));
    EXPECT_EQ(button->Pressed(), TExtSpinButton::Half::None);
    form.clock.Advance(1000ms);
    EXPECT_EQ(edit.Value(), 7) << "a release outside stops the repeat too";
}

TEST(ExtSpinEdit, StandardButtonsStepOnPress)
{
    Form<TExtSpinEdit> form;
    TExtSpinEdit& edit = *form.edit;
    edit.SetButtonKind(TExtSpinEdit::bkStandard);
    auto* upDown = edit.findChild<TSpinButtonNew*>();
    ASSERT_NE(upDown, nullptr);
    QWidget* down = upDown->DownButton();
    QTest::mousePress(down, Qt::LeftButton, {}, down->rect().center());
    EXPECT_EQ(edit.Value(), -1);
    QTest::mouseRelease(down, Qt::LeftButton, {}, down->rect().center());
    EXPECT_EQ(edit.Value(), -1);
}

TEST(EnableControl, ColoursAnyControl)
{
    QPushButton plain;
    TSpinEditNew spin;
    for (QWidget* control : {static_cast<QWidget*>(&plain), static_cast<QWidget*>(&spin)}) {
        EnableControl(control, false, Qt::white, Qt::gray);
        EXPECT_FALSE(control->isEnabled());
        EXPECT_EQ(control->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::gray));
        EnableControl(control, true, Qt::white, Qt::gray);
        EXPECT_TRUE(control->isEnabled());
        EXPECT_EQ(control->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    }
    EXPECT_TRUE(spin.SpinButton()->UpButton()->isEnabled());
}

} // namespace
} // namespace controls
