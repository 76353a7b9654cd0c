#include "support/desktop.h"
#include "support/sandbox.h"

#include <QImage>
#include <gmock/gmock.h>

namespace support {
namespace {

// The tools of the end-to-end tests themselves: a window appears, takes real keys, and shows on a screenshot.
TEST(Desktop, DrivesARealWindow)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.IsUp());
    QProcess& probe = desktop.Start(BinaryPath("window_probe"), {"hello world"});
    const auto window = desktop.WaitForWindow("^Probe$");
    ASSERT_TRUE(window);
    desktop.Activate(*window);
    EXPECT_EQ(desktop.ActiveWindowTitle(), "Probe");

    const std::string picture = WorkPath("screen.png");
    ASSERT_TRUE(desktop.Screenshot(picture));
    const QImage screen(QString::fromStdString(picture));
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screen.width(), 1280);
    // The window stands out from the empty desktop.
    const QRgb background = screen.pixel(1279, 1023);
    int differing = 0;
    for (int y = 0; y < screen.height(); y += 8)
        for (int x = 0; x < screen.width(); x += 8)
            differing += screen.pixel(x, y) != background;
    EXPECT_GT(differing, 20);

    desktop.Type("hello world");
    desktop.Key("Return");
    ASSERT_TRUE(probe.waitForFinished(30'000));
    EXPECT_EQ(probe.exitCode(), 0);
}

} // namespace
} // namespace support
