// The viewer's own icons under a dark palette, as a desktop's dark theme sets one: each stays visible against the
// buttons it sits on, and what is written on paper stays dark on the paper.
#include "viewer/main_window/icons.h"
#include "viewer/main_window/main_window.h"

#include "platform/wait.h"

#include "dark_palette.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace viewer {
namespace {

/// The icon at 32 pixels over the palette's button colour.
QImage OnButton(const QIcon& icon)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QApplication::palette().button().color());
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

/// Pixels that stand out from the button, in brightness.
int Visible(const QImage& image)
{
    const int background = qGray(QApplication::palette().button().color().rgb());
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += std::abs(qGray(image.pixel(x, y)) - background) > 70;
    return count;
}

/// Pixels well darker than paper with paper close by on both sides, across or up and down: ink on paper.
int InkOnPaper(const QImage& image)
{
    const auto paper = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) > 235;
    };
    const auto between = [&](int x, int y, int dx, int dy) {
        bool before = false;
        bool after = false;
        for (int d = 1; d <= 3; ++d) {
            before = before || paper(x - d * dx, y - d * dy);
            after = after || paper(x + d * dx, y + d * dy);
        }
        return before && after;
    };
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 170 && (between(x, y, 1, 0) || between(x, y, 0, 1));
    return count;
}

TEST(ViewerIcons, StayVisibleAndReadableUnderADarkPalette)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    struct Case {
        std::string name;
        std::function<QIcon()> make;
        bool writtenOnPaper;
    };
    const std::vector<Case> cases = {
        {"Open", icons::Open, false},
        {"OpenAsText", icons::OpenAsText, true},
        {"Refresh", icons::Refresh, false},
        {"PrintPreview", icons::PrintPreview, true},
        {"Font", icons::Font, false},
        {"Hex", icons::Hex, true},
        {"ExpandTabs", icons::ExpandTabs, false},
        {"Graph1", [] { return icons::Graph(1); }, false},
        {"Graph2", [] { return icons::Graph(2); }, false},
        {"GraphOnTop", icons::GraphOnTop, false},
        {"DataOnTop", icons::DataOnTop, true},
        {"ArrayDefinitions", icons::ArrayDefinitions, true},
        {"Program", icons::Program, false},
        {"ArrayFound", icons::ArrayFound, false},
        {"ArrayMissing", icons::ArrayMissing, false},
        {"DatePart", [] { return icons::DatePart(false); }, true},
        {"DatePartSelected", [] { return icons::DatePart(true); }, true},
        {"TimePart", [] { return icons::TimePart(false); }, false},
        {"TimePartSelected", [] { return icons::TimePart(true); }, false},
    };
    for (const Case& c : cases) {
        const QImage image = OnButton(c.make());
        EXPECT_GT(Visible(image), 32 * 32 / 20) << c.name;
        if (c.writtenOnPaper) {
            EXPECT_GE(InkOnPaper(image), 6) << c.name;
        }
    }
    QApplication::setPalette(before);
}

/// Pixels of a button that stand out from its face: the strokes of its glyph.
int Strokes(const QImage& image, const QColor& face)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += std::abs(qGray(image.pixel(x, y)) - qGray(face.rgb())) > 45;
    return count;
}

TEST(ViewerIcons, DisabledButtonsKeepTheirStrokesInALightAndADarkPalette)
{
    // Without a file these buttons are disabled. Run at 1x, and again by ctest at QT_SCALE_FACTOR=2.
    support::ScriptedDialogs user;
    const QPalette light = QApplication::palette();
    MainWindow window(CommandLine{}, support::WorkPath("work/"));
    window.show();
    for (const auto& [paletteName, palette] : {std::pair("light", light), std::pair("dark", DarkPalette())}) {
        // Changed while the window is up, as a desktop's theme changes.
        QApplication::setPalette(palette);
        platform::ProcessMessages();
        for (const char* name : {"RefreshButton", "HexMode", "Graph1YButton", "Graph2YButton", "PrintButton"}) {
            SCOPED_TRACE(std::string(paletteName) + " " + name + " at " + std::to_string(window.devicePixelRatioF()));
            QToolButton* button = window.Button(name);
            ASSERT_NE(button, nullptr);
            ASSERT_FALSE(button->isEnabled());
            const QColor face = button->palette().color(QPalette::Button);
            const int disabled = Strokes(button->grab().toImage(), face);
            button->setEnabled(true);
            const int enabled = Strokes(button->grab().toImage(), face);
            button->setEnabled(false);
            EXPECT_GT(enabled, 20 * window.devicePixelRatioF() * window.devicePixelRatioF());
            EXPECT_GE(disabled, enabled / 2) << "enabled " << enabled;
        }
    }
    QApplication::setPalette(light);
}

} // namespace
} // namespace viewer
