// A wheel's turns in whole notches. A touchpad reports its scrolling as many small steps of well below one notch of
// 120 eighths of a degree; whatever acts once per notch adds them up first.
#pragma once

class QWidget;

namespace controls {

class TWheelSteps {
public:
    /// One notch, in eighths of a degree.
    static constexpr int Notch = 120;

    /// The whole notches that `angleDelta` completes, positive away from the user. The rest counts on; a turn the
    /// other way starts afresh.
    int Add(int angleDelta);

private:
    int rest_ = 0;
};

/// Hands `control` the wheel in whole notches only, one event of a notch each. For controls that move a step for
/// every wheel event, however small, such as a combo box.
void WheelInNotches(QWidget* control);

} // namespace controls
