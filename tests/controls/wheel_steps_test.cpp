#include "controls/wheel_steps.h"

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace controls {
namespace {

TEST(WheelSteps, SmallStepsAddUpToNotchesAndATurnBackStartsAfresh)
{
    struct Step {
        int delta;
        int notches;
    };
    // A touchpad's steps of 30, what is left after a notch, a turn back, and a mouse's two notches at once.
    const Step steps[] = {{-30, 0}, {-30, 0}, {-30, 0},  {-30, -1}, {-90, 0}, {50, 0},
                          {70, 1},  {240, 2}, {-119, 0}, {-1, -1},  {0, 0}};
    TWheelSteps wheel;
    int at = 0;
    for (const Step& step : steps)
        EXPECT_EQ(wheel.Add(step.delta), step.notches) << "step " << at++ << " of " << step.delta;
}

TEST(WheelSteps, AComboBoxMovesOnceANotch)
{
    QComboBox box;
    box.addItems({"a", "b", "c", "d", "e"});
    WheelInNotches(&box);
    box.show();
    int activated = 0;
    QObject::connect(&box, &QComboBox::activated, [&] { ++activated; });
    const auto turn = [&](int delta) {
        QWheelEvent wheel(QPointF(5, 5), box.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &wheel);
        EXPECT_TRUE(wheel.isAccepted());
        return box.currentIndex();
    };
    EXPECT_EQ(turn(-40), 0);
    EXPECT_EQ(turn(-40), 0);
    EXPECT_EQ(turn(-40), 1);
    EXPECT_EQ(activated, 1);
    // Two notches at once are two steps.
    EXPECT_EQ(turn(-240), 3);
    EXPECT_EQ(turn(60), 3);
    EXPECT_EQ(turn(60), 2);
    EXPECT_EQ(activated, 4);
}

} // namespace
} // namespace controls
