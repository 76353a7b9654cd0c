// Where the main window opens: at the centre of the screen's free area, a further Modrex of the same user one step
// down and to the right of the one before, and the whole frame within that area, however large the window would be.
// The other windows open no larger than that area leaves with their frame.
#pragma once

#include "platform/descriptor.h"

#include <QMargins>
#include <QRect>
#include <QSize>

#include <string>

class QWidget;

namespace modapp {

/// The number of this Modrex among the user's running ones: the lowest that none of the others holds, from 0. It is
/// held as a lock for the life of the process, so that a program that ended, even by a fault, frees its number.
class WindowSlot {
public:
    /// The locks are files in `folder`; a folder that cannot be used gives number 0.
    explicit WindowSlot(const std::string& folder);

    int Number() const { return number_; }

private:
    platform::Descriptor lock_;
    int number_ = 0;
};

/// The frame's place in `area` for slot `slot`: no larger than the area, centred, moved `step` down and to the right
/// for each slot while the frame stays within the area, and back to the centre when the next step would leave it.
QRect OpeningPlace(QSize frame, const QRect& area, int slot, int step);

/// The frame that the window manager is likely to give the window before it has framed it: a title bar and a thin
/// border.
QMargins GuessedFrame(const QWidget& window);

/// The largest inner size at which the window, framed as GuessedFrame says, fits its screen's free area.
QSize LargestOnScreen(const QWidget& window);

/// Places the window, frame and all, by OpeningPlace on its screen's free area. Before the window manager has framed
/// the window its frame is taken as GuessedFrame says.
void PlaceOpeningWindow(QWidget& window, int slot);

/// Moves a framed window whose frame juts out of its screen's free area back within it, shrunk if it must be.
void KeepWithinScreen(QWidget& window);

} // namespace modapp
