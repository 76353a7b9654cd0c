#include "controls/wheel_steps.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace controls {

int TWheelSteps::Add(int angleDelta)
{
    if ((angleDelta > 0 && rest_ < 0) || (angleDelta < 0 && rest_ > 0))
        rest_ = 0;
    rest_ += angleDelta;
    const int notches = rest_ / Notch;
    rest_ -= notches * Notch;
    return notches;
}

namespace {

class NotchFilter : public QObject {
public:
    explicit NotchFilter(QWidget* control) : QObject(control), control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != control_ || event->type() != QEvent::Wheel || passing_)
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->angleDelta().y() == 0)
            return false;
        const int notches = steps_.Add(wheel->angleDelta().y());
        passing_ = true;
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent notch(wheel->position(), wheel->globalPosition(), QPoint(),
                              QPoint(0, notches > 0 ? TWheelSteps::Notch : -TWheelSteps::Notch), wheel->buttons(),
                              wheel->modifiers(), Qt::NoScrollPhase, wheel->inverted());
            QCoreApplication::sendEvent(control_, &notch);
        }
        passing_ = false;
        wheel->accept();
        return true;
    }

private:
    QWidget* control_;
    TWheelSteps steps_;
    bool passing_ = false;
};

} // namespace

void WheelInNotches(QWidget* control)
{
    control->installEventFilter(new NotchFilter(control));
}

} // namespace controls
