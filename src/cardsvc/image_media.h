// The cards of the driver that ships: image files socket0.img to socket3.img in one folder. A file of steady size is
// a card; one that vanishes, or becomes another file or another size, has been taken out. A file without any write
// bit in its mode is a write-protected card, and socket<n>.battery may say "low" or "dead".
#pragma once

#include "cardsvc/card_media.h"
#include "platform/descriptor.h"

#include <array>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <thread>

namespace cardsvc {

/// The driver cannot be opened; it carries the system's error number.
class DriverOpenError : public std::runtime_error {
public:
    explicit DriverOpenError(int errorNumber);
    int ErrorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

class ImageMedia : public CardMedia {
public:
    static constexpr int Sockets = 4;
    /// How often the watcher looks.
    static constexpr int LookMilliseconds = 250;

    /// Takes the folder's lock, which keeps a second program out, and takes the files that stand there as cards.
    /// Raises DriverOpenError.
    explicit ImageMedia(const std::string& folder);
    ~ImageMedia() override;

    /// Looks at every socket's file once, and reports what changed.
    void Look();
    /// Looks every LookMilliseconds on a thread of its own, until the media goes.
    void StartWatching();

    int SocketCount() const override { return Sockets; }
    void Attach(MediaListener* listener) override;
    CardCondition Condition(int socket) override;
    std::uint16_t BatteryBits(int socket) override;
    int Read(int socket, std::uint64_t generation, std::int64_t offset, void* buffer, std::size_t count) override;
    int Write(int socket, std::uint64_t generation, std::int64_t offset, const void* buffer,
              std::size_t count) override;

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t size = -1; ///< -1: no such file.
        bool operator==(const Identity&) const = default;
    };
    /// A look at a socket's file by name: which file it is, and its mode.
    struct FileStatus {
        Identity identity;
        mode_t mode = 0;
    };
    enum class State { Empty, Pending, Inserted };
    struct Socket {
        State state = State::Empty;
        Identity identity;
        platform::Descriptor file;
        bool writable = false;
        bool settled = false;
        std::uint64_t generation = 0;
        bool unsynced = false; ///< Data was written since the last sync.
    };
    enum class Change { Inserted, Removed, Settled };

    const std::string& ImagePath(int socket) const;
    FileStatus LookAt(int socket) const;
    bool Insert(int socket, Socket& card, const Identity& identity);
    /// Locked: the card of that insertion, still in its socket, and the mode its file has now; else null.
    Socket* Current(int socket, std::uint64_t generation, mode_t& mode);
    /// The card's protection by `mode`, its file's mode of the moment.
    bool WriteProtected(Socket& card, mode_t mode) const;

    std::string folder_;
    std::array<std::string, Sockets> imagePaths_;
    std::array<std::string, Sockets> batteryPaths_;
    platform::Descriptor lock_;
    std::mutex mutex_;
    std::array<Socket, Sockets> sockets_;
    std::uint64_t insertions_ = 0;
    std::mutex listenerMutex_;
    MediaListener* listener_ = nullptr;
    std::jthread watcher_;
};

} // namespace cardsvc
