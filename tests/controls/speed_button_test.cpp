#include "controls/speed_button.h"

#include "support/virtual_clock.h"

#include <QAction>
#include <QDialog>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

namespace controls {
namespace {

using namespace std::chrono_literals;

struct Group {
    Group()
    {
        for (TExtSpeedButton* button : {&first, &second}) {
            button->SetGroupIndex(1);
            button->resize(80, 28);
        }
        second.move(0, 30);
        window.show();
    }

    QDialog window;
    TExtSpeedButton& first = *new TExtSpeedButton(&window);
    TExtSpeedButton& second = *new TExtSpeedButton(&window);
};

TEST(ExtSpeedButton, OneButtonOfAGroupIsDown)
{
    Group group;
    group.first.SetDown(true);
    group.second.SetDown(true);
    EXPECT_FALSE(group.first.Down());
    EXPECT_TRUE(group.second.Down());

    QTest::mouseClick(&group.second, Qt::LeftButton);
    EXPECT_TRUE(group.second.Down()) << "without AllowAllUp the last one stays down";
    group.second.SetDown(false);
    EXPECT_TRUE(group.second.Down());

    group.first.SetAllowAllUp(true);
    EXPECT_TRUE(group.second.AllowAllUp()) << "the group follows";
    QTest::mouseClick(&group.second, Qt::LeftButton);
    EXPECT_FALSE(group.second.Down());
    QTest::mouseClick(&group.first, Qt::LeftButton);
    EXPECT_TRUE(group.first.Down());

    TExtSpeedButton loose;
    loose.SetDown(true);
    EXPECT_FALSE(loose.Down()) << "no group, never down";
}

TEST(ExtSpeedButton, CountsItsGlyphs)
{
    TExtSpeedButton button;
    const std::pair<QSize, int> strips[] = {{{64, 16}, 4}, {{96, 16}, 1}, {{16, 16}, 1}, {{80, 16}, 5}};
    for (const auto& [size, count] : strips) {
        QPixmap strip(size);
        strip.fill(Qt::red);
        button.SetGlyph(strip);
        EXPECT_EQ(button.NumGlyphs(), count) << size.width();
    }
    const std::pair<int, int> counts[] = {{0, 1}, {-3, 1}, {3, 3}, {9, 5}};
    for (const auto& [given, taken] : counts) {
        button.SetNumGlyphs(given);
        EXPECT_EQ(button.NumGlyphs(), taken) << given;
    }
}

TEST(ExtSpeedButton, AFlatButtonIsGreyUntilTheMouseIsOverIt)
{
    QWidget window;
    auto* button = new TExtSpeedButton(&window);
    button->move(50, 50); // away from where the pointer starts
    window.resize(200, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::magenta); // the bottom-left pixel: transparent
    glyph.setPixelColor(4, 4, Qt::red);
    button->SetGlyph(QPixmap::fromImage(glyph));
    button->SetFlat(true);
    int entered = 0;
    button->OnMouseEnter = [&] { ++entered; };

    EXPECT_EQ(button->GlyphState(), TExtGlyphState::gsInactive);
    const QImage grey = button->StateGlyph(TExtGlyphState::gsInactive).toImage();
    EXPECT_EQ(grey.pixelColor(4, 4), QColor(76, 76, 76));
    EXPECT_EQ(qAlpha(grey.pixel(0, 15)), 0);
    EXPECT_EQ(button->StateGlyph(TExtGlyphState::gsUp).toImage().pixelColor(4, 4), QColor(Qt::red));

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(button->GlyphState(), TExtGlyphState::gsUp);
    button->SetGrayedInactive(false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->GlyphState(), TExtGlyphState::gsUp);
    button->setEnabled(false);
    EXPECT_EQ(button->GlyphState(), TExtGlyphState::gsDisabled);
}

TEST(ExtSpeedButton, AHeldButtonRepeatsAfterThePause)
{
    support::VirtualClock clock;
    TExtSpeedButton button;
    button.resize(40, 25);
    button.show();
    button.SetAllowTimer(true);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    QTest::mousePress(&button, Qt::LeftButton);
    clock.Advance(499ms);
    EXPECT_EQ(clicks, 0);
    clock.Advance(501ms);
    EXPECT_EQ(clicks, 6) << "at 500 ms and then every 100 ms";
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 7);
}

TEST(ExtSpeedButton, EndsTheDialogWithItsResult)
{
    QDialog dialog;
    auto* button = new TExtSpeedButton(&dialog);
    button->setText("&Close");
    button->ModalResult = QDialog::Accepted;
    dialog.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ExtSpeedButton, ADropDownMenuTakesThePlaceOfTheClick)
{
    TExtSpeedButton button;
    QMenu menu;
    menu.addAction("One");
    button.SetDropDownMenu(&menu);
    button.resize(40, 25);
    button.show();
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    bool shown = false;
    QTimer::singleShot(0, &menu, [&] {
        shown = menu.isVisible();
        menu.close();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(clicks, 0);
    EXPECT_GE(button.sizeHint().width(), 25);
}

TEST(ExtSpeedButton, ATransparentButtonShowsWhatLiesBehindIt)
{
    struct Red : QWidget {
        void paintEvent(QPaintEvent* /*event*/) override { QPainter(this).fillRect(rect(), Qt::red); }
    } window;
    window.resize(100, 40);
    auto* button = new TExtSpeedButton(&window);
    button->setGeometry(10, 5, 60, 28);
    window.show();
    for (const bool transparent : {false, true}) {
        button->SetTransparent(transparent);
        const QImage image = button->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2) == QColor(Qt::red), transparent);
    }
}

TEST(ExtSpeedButton, FollowsItsActionAndCarriesItOut)
{
    Group group;
    QAction action("&Year");
    action.setCheckable(true);
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    action.setIcon(QIcon(picture));
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });

    group.first.SetAction(&action);
    EXPECT_EQ(group.first.text(), "&Year");
    ASSERT_FALSE(group.first.Glyph().isNull()) << "an empty glyph takes the action's picture";
    EXPECT_EQ(group.first.Glyph().toImage().pixelColor(8, 8), QColor(Qt::darkGreen));

    action.setChecked(true);
    EXPECT_TRUE(group.first.Down());
    action.setEnabled(false);
    EXPECT_FALSE(group.first.isEnabled());
    action.setEnabled(true);
    action.setText("Day");
    EXPECT_EQ(group.first.text(), "Day");

    QTest::mouseClick(&group.second, Qt::LeftButton);
    EXPECT_FALSE(group.first.Down());
    EXPECT_FALSE(action.isChecked()) << "raised by the group";
    QTest::mouseClick(&group.first, Qt::LeftButton);
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(group.first.Down());
    EXPECT_TRUE(action.isChecked());

    int clicks = 0;
    group.first.OnClick = [&] { ++clicks; };
    QTest::mouseClick(&group.second, Qt::LeftButton);
    QTest::mouseClick(&group.first, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "its own handler takes the action's place";
    EXPECT_EQ(triggered, 1);

    // A caption of its own stays at the first link.
    TExtSpeedButton named;
    named.setText("Own");
    named.SetAction(&action);
    EXPECT_EQ(named.text(), "Own");
}

TEST(ExtSpeedButton, ADoubleClickCountsOnlyOnADownButton)
{
    Group group;
    TExtSpeedButton loose(&group.window);
    loose.move(0, 60);
    loose.show();
    int doubles = 0;
    for (TExtSpeedButton* button : {&group.first, &loose})
        button->OnDblClick = [&] { ++doubles; };
    // As the window system gives them: the second press comes as the double click.
    const auto doubleClick = [](TExtSpeedButton& button) {
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseDClick(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
    };
    doubleClick(loose);
    EXPECT_EQ(doubles, 0);
    doubleClick(group.first);
    EXPECT_EQ(doubles, 1);
    EXPECT_TRUE(group.first.Down());
}

} // namespace
} // namespace controls
