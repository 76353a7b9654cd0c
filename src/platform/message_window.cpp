#include "platform/message_window.h"

#include <cstring>
#include <random>

namespace platform {

MessageWindow::MessageWindow(Handler handler) : handler_(std::move(handler))
{
    // By chance rather than in turn, so that a post to a window that has gone doesn't reach its successor.
    std::random_device chance;
    while (!mailbox_) {
        id_ = std::uniform_int_distribution<WindowId>(1, MaxWindowId)(chance);
        mailbox_ = Mailbox::Claim(WindowMailboxName(id_));
    }
    notifier_ = std::make_unique<ReadNotifier>(mailbox_->Handle(), [this] { DeliverNext(); });
}

void MessageWindow::DeliverNext()
{
    const auto datagram = mailbox_->Receive();
    if (!datagram || datagram->size() != sizeof(WindowMessage))
        return;
    WindowMessage message;
    std::memcpy(&message, datagram->data(), sizeof message);
    const Handler handler = handler_; // it may destroy this window
    handler(message);
}

} // namespace platform
