// Tells the main thread that a descriptor has something to read.
#pragma once

#include <QSocketNotifier>

#include <functional>

namespace platform {

/// The action runs Guarded, again and again while the descriptor is readable. It may run the event loop or destroy
/// the notifier.
class ReadNotifier : public QSocketNotifier {
public:
    ReadNotifier(int descriptor, std::function<void()> action);

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> action_;
};

} // namespace platform
