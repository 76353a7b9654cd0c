// The receiver of posted messages. Nothing of it is on the screen.
#pragma once

#include "platform/mailbox.h"
#include "platform/read_notifier.h"
#include "platform/window_message.h"

#include <functional>
#include <memory>

namespace platform {

/// The handler runs on the main thread, Guarded, once for each message in the order posted. If it runs the event loop,
/// it is entered again for later messages.
class MessageWindow {
public:
    using Handler = std::function<void(const WindowMessage&)>;

    explicit MessageWindow(Handler handler);

    WindowId Id() const { return id_; }

private:
    void DeliverNext();

    Handler handler_;
    WindowId id_ = 0;
    std::unique_ptr<Mailbox> mailbox_;
    std::unique_ptr<ReadNotifier> notifier_;
};

} // namespace platform
