#include "platform/mailbox.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/mailbox_watch.h"
#include "platform/paths.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>

namespace platform {

namespace {

class Address {
public:
    explicit Address(const std::string& path)
    {
        if (path.size() >= sizeof address_.sun_path)
            throw EFileError("use the socket", path, ENAMETOOLONG);
        std::ranges::copy(path, address_.sun_path);
    }

    bool Bind(const Descriptor& socket) const { return ::bind(socket.Get(), Generic(), sizeof address_) == 0; }
    bool Connect(const Descriptor& socket) const { return ::connect(socket.Get(), Generic(), sizeof address_) == 0; }

private:
    const sockaddr* Generic() const { return reinterpret_cast<const sockaddr*>(&address_); }

    sockaddr_un address_{AF_UNIX, {}};
};

Descriptor NewSocket()
{
    Descriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket)
        throw EFileError("make a socket in", RuntimeFolderName(), errno);
    return socket;
}

} // namespace

std::unique_ptr<Mailbox> Mailbox::Claim(std::string_view name)
{
    std::string path = RuntimeFolder().append(name);
    const Address address(path);
    if (FileExists(path)) {
        if (address.Connect(NewSocket()))
            return nullptr;
        DeleteFile(path); // left by a process that was killed
    }
    Descriptor socket = NewSocket();
    if (address.Bind(socket))
        return std::unique_ptr<Mailbox>(new Mailbox(std::move(path), std::move(socket)));
    if (errno == EADDRINUSE)
        return nullptr;
    throw EFileError("create", path, errno);
}

Mailbox::Mailbox(std::string path, Descriptor socket) : path_(std::move(path)), socket_(std::move(socket))
{
    NoteMailboxChange();
}

Mailbox::~Mailbox()
{
    DeleteFile(path_);
    NoteMailboxChange();
}

std::optional<std::string> Mailbox::Receive()
{
    const auto size = ::recv(Handle(), nullptr, 0, MSG_DONTWAIT | MSG_PEEK | MSG_TRUNC);
    if (size < 0)
        return std::nullopt;
    std::string datagram(size, '\0');
    if (::recv(Handle(), datagram.data(), datagram.size(), MSG_DONTWAIT) != size)
        return std::nullopt;
    return datagram;
}

bool MailboxExists(std::string_view name)
{
    return WatchedMailboxExists(name);
}

bool SendToMailbox(std::string_view name, std::string_view datagram, Milliseconds patience) noexcept
{
    try {
        const Descriptor socket = NewSocket();
        if (!Address(RuntimeFolder().append(name)).Connect(socket))
            return false;
        const timeval timeOut{patience.count() / 1000, patience.count() % 1000 * 1000};
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeOut, sizeof timeOut);
        const int flags = MSG_NOSIGNAL | (patience.count() > 0 ? 0 : MSG_DONTWAIT);
        return Uninterrupted([&] { return ::send(socket.Get(), datagram.data(), datagram.size(), flags); }) >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace platform
