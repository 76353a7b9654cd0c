#include "controls/gradient_caption.h"
#include "controls/hint_window.h"

#include "platform/gui/colors.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHelpEvent>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gmock/gmock.h>

namespace controls {
namespace {

std::vector<std::string> Texts(const std::vector<TCaptionSegment>& segments)
{
    std::vector<std::string> texts;
    for (const TCaptionSegment& segment : segments)
        texts.push_back(segment.text.toStdString());
    return texts;
}

int Width(const TExtGradientCaption& caption, const QString& text)
{
    return QFontMetrics(caption.Font()).horizontalAdvance(text);
}

TEST(GradientCaption, ShortensACaptionThatDoesNotFit)
{
    QWidget form;
    TExtGradientCaption caption(&form);
    caption.SetFormCaption("Tarvex - Lumo - Array Definitions");
    EXPECT_EQ(form.windowTitle(), "Tarvex - Lumo - Array Definitions");
    EXPECT_THAT(Texts(caption.LayoutCaption(1000)), testing::ElementsAre("Tarvex - Lumo - Array Definitions"));
    const std::vector<TCaptionSegment> shortened = caption.LayoutCaption(Width(caption, "Tarvex - Lu..."));
    ASSERT_EQ(shortened.size(), 1U);
    EXPECT_TRUE(shortened[0].text.endsWith("...")) << shortened[0].text.toStdString();
    EXPECT_TRUE(shortened[0].text.startsWith("Tarvex"));
}

TEST(GradientCaption, PiecesGiveWayFromTheStartWithThoseGluedToThem)
{
    QWidget form;
    TExtGradientCaption caption(&form);
    caption.SetFormCaption("Caption");
    TExtCaption one{.Caption = "One ", .GlueNext = true};
    TExtCaption two{.Caption = "Two "};
    TExtCaption three{.Caption = "Three "};
    caption.SetCaptions({one, two, three});
    const int all = 2 + Width(caption, "One Two Three Caption");
    EXPECT_THAT(Texts(caption.LayoutCaption(all + 10)), testing::ElementsAre("One ", "Two ", "Three ", "Caption"));
    EXPECT_THAT(Texts(caption.LayoutCaption(all - 5)), testing::ElementsAre("Three ", "Caption"));

    // Glued to the end, and a caption that fits nowhere: the pieces run out, and that is all.
    three.GlueNext = true;
    caption.SetCaptions({one, two, three});
    const std::vector<std::string> texts = Texts(caption.LayoutCaption(5));
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0], "...");

    caption.HideDirection = THideDirection::hdRightToLeft;
    EXPECT_THAT(Texts(caption.LayoutCaption(all + 10)), testing::ElementsAre("One ", "Two ", "Three ", "Caption"));
    EXPECT_NO_THROW(caption.LayoutCaption(1));
}

TEST(GradientCaption, AnInactiveWindowTakesTheInactiveColours)
{
    QWidget form;
    TExtGradientCaption caption(&form);
    caption.FontInactiveColor = Qt::darkGreen;
    caption.SetFormCaption("About");
    caption.Redraw();
    EXPECT_FALSE(caption.WindowActive());
    EXPECT_EQ(caption.LayoutCaption(500).at(0).color, QColor(Qt::darkGreen));
}

TEST(GradientCaption, DrawsItsOwnBarUntilItIsInactive)
{
    QWidget form;
    form.resize(300, 200);
    form.show();
    TExtGradientCaption caption(&form);
    int deactivated = 0;
    caption.OnDeactivate = [&] { ++deactivated; };
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_NE(caption.Bar(), nullptr);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.contentsMargins().top(), caption.Bar()->height() + 1);
    EXPECT_EQ(caption.Bar()->findChildren<QToolButton*>().size(), 3) << "minimise, maximise and close";

    caption.SetActive(false);
    EXPECT_EQ(deactivated, 1);
    EXPECT_EQ(caption.Bar(), nullptr);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.contentsMargins(), QMargins());
    EXPECT_TRUE(form.isVisible());
}

TEST(GradientCaption, GoesQuietlyWithItsWindow)
{
    struct Window : QWidget {
        TExtGradientCaption caption{this};
    };
    auto window = std::make_unique<Window>();
    window->show();
    window.reset();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::ranges::none_of(QApplication::topLevelWidgets(), [](QWidget* w) { return w->isVisible(); }));
}

TEST(GradientCaption, KeepsRoomForTheButtonsThatTheWindowHas)
{
    QDialog dialog;
    TExtGradientCaption onDialog(&dialog);
    EXPECT_EQ(onDialog.Bar()->findChildren<QToolButton*>().size(), 1);

    QWidget form(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    TExtGradientCaption onForm(&form);
    const auto buttons = onForm.Bar()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 3) << "with one of minimise and maximise, both";
    EXPECT_EQ(std::ranges::count_if(buttons, [](QToolButton* button) { return !button->isEnabled(); }), 1);
}

TEST(GradientCaption, ARightClickOnTheBarShowsItsMenu)
{
    QWidget form;
    form.resize(300, 200);
    form.show();
    TExtGradientCaption caption(&form);
    QMenu menu;
    menu.addAction("Keep on top");
    caption.PopupMenu = &menu;
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 5), caption.Bar()->mapToGlobal(QPoint(20, 5)));
    QCoreApplication::sendEvent(caption.Bar(), &click);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

TEST(HintWindow, ShowsHintsAsPlainTextInLegibleColours)
{
    EXPECT_EQ(TTVLHintWindow::HintMarkup("<b>a & b</b>"),
              "<p style='white-space:pre-wrap'>&lt;b&gt;a &amp; b&lt;/b&gt;</p>");
    QPalette system;
    system.setColor(QPalette::ToolTipBase, Qt::yellow);
    system.setColor(QPalette::ToolTipText, Qt::black);
    EXPECT_EQ(TTVLHintWindow::HintPalette(system).color(QPalette::ToolTipBase), QColor(Qt::yellow));
    system.setColor(QPalette::ToolTipText, Qt::yellow);
    system.setColor(QPalette::Window, Qt::white);
    system.setColor(QPalette::WindowText, Qt::blue);
    const QPalette legible = TTVLHintWindow::HintPalette(system);
    EXPECT_EQ(legible.color(QPalette::ToolTipBase), QColor(Qt::white));
    EXPECT_EQ(legible.color(QPalette::ToolTipText), QColor(Qt::blue));
}

TEST(HintWindow, IsThePrograms)
{
    // Nothing here installs it: a program that links the controls has it from its start.
    QWidget widget;
    widget.setToolTip("<b>a</b>");
    widget.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), widget.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&widget, &help);
    EXPECT_EQ(QToolTip::text(), TTVLHintWindow::HintMarkup("<b>a</b>"));
    QToolTip::hideText();
}

} // namespace
} // namespace controls
