// Datagrams between the user's processes, through sockets in the RuntimeFolder.
#pragma once

#include "platform/clock.h"
#include "platform/descriptor.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The receiving end.
class Mailbox {
public:
    /// Null when a living process has that name already.
    static std::unique_ptr<Mailbox> Claim(std::string_view name);
    ~Mailbox();

    int Handle() const { return socket_.Get(); }
    /// The oldest datagram, without waiting.
    std::optional<std::string> Receive();

private:
    Mailbox(std::string path, Descriptor socket);

    std::string path_;
    Descriptor socket_;
};

/// Cheap enough to ask before every trace line.
bool MailboxExists(std::string_view name);

/// From any thread. False when nobody listens, or the mailbox stays full for longer than `patience`.
bool SendToMailbox(std::string_view name, std::string_view datagram, Milliseconds patience) noexcept;

} // namespace platform
