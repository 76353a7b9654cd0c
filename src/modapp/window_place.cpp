#include "modapp/window_place.h"

#include "controls/form_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>

namespace modapp {

namespace {

/// Beyond this many Modrex at once, the numbers start again.
constexpr int SlotCount = 16;

QRect FreeArea(const QWidget& window)
{
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

WindowSlot::WindowSlot(const std::string& folder)
{
    for (int number = 0; number < SlotCount; ++number) {
        const std::string name = folder + "modrex-window-" + std::to_string(number);
        platform::Descriptor lock(
            platform::Uninterrupted([&] { return ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }));
        if (!lock)
            return;
        if (::flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) {
            lock_ = std::move(lock);
            number_ = number;
            return;
        }
    }
}

QRect OpeningPlace(QSize frame, const QRect& area, int slot, int step)
{
    QRect centred(QPoint(), frame.boundedTo(area.size()));
    centred.moveCenter(area.center());
    // The room that is left below and to the right of the centred frame, in whole steps.
    const int room = step > 0 ? std::min(area.right() - centred.right(), area.bottom() - centred.bottom()) / step : 0;
    const int steps = room > 0 ? std::max(slot, 0) % (room + 1) : 0;
    return centred.translated(steps * step, steps * step);
}

QMargins GuessedFrame(const QWidget& window)
{
    const int border = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    return {border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

QSize LargestOnScreen(const QWidget& window)
{
    const QRect area = FreeArea(window);
    return area.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : area.size().shrunkBy(GuessedFrame(window));
}

void PlaceOpeningWindow(QWidget& window, int slot)
{
    const QRect area = FreeArea(window);
    if (area.isEmpty())
        return;
    const QMargins margins = GuessedFrame(window);
    const QSize outer = window.size().grownBy(margins);
    // One step is the height of a title bar or so: enough to see at once that there are two.
    const int step = std::max(24, margins.top());
    const QRect frame = OpeningPlace(outer, area, slot, step);
    window.resize(frame.size().shrunkBy(margins).expandedTo(window.minimumSize()));
    window.move(frame.topLeft());
}

void KeepWithinScreen(QWidget& window)
{
    // By the frame that the native window knows: the widget's copy of it may still be the empty one taken while the
    // window manager built it.
    const QMargins margins = controls::KnownFrame(window).value_or(QMargins());
    const QRect frame = window.geometry().marginsAdded(margins);
    const QRect placed = controls::ClampToScreen(frame);
    if (!placed.isValid() || placed == frame)
        return;
    window.resize(placed.size().shrunkBy(margins).expandedTo(window.minimumSize()));
    window.move(placed.topLeft());
}

} // namespace modapp
