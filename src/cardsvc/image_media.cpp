#include "cardsvc/image_media.h"

#include "cardsvc/kardeo.h"
#include "platform/disk_sync.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <vector>

namespace cardsvc {

namespace {

/// The card header: the first 256 bytes, whose writes reach the disk before the write is answered.
constexpr std::int64_t HeaderSize = 256;
constexpr const char* LockFileName = ".kardeo.lock";

} // namespace

DriverOpenError::DriverOpenError(int errorNumber)
    : std::runtime_error("Cannot load VXD: " + std::to_string(errorNumber)), errorNumber_(errorNumber)
{}

ImageMedia::ImageMedia(const std::string& folder) : folder_(folder)
{
    if (folder_.empty())
        throw DriverOpenError(ENOENT);
    if (folder_.back() != '/')
        folder_ += '/';
    // Every request looks at its card's file by name, and every status at its battery's, so the names are made once.
    for (int socket = 0; socket < Sockets; ++socket) {
        const std::string name = folder_ + "socket" + std::to_string(socket);
        imagePaths_[static_cast<std::size_t>(socket)] = name + ".img";
        batteryPaths_[static_cast<std::size_t>(socket)] = name + ".battery";
    }
    platform::Descriptor entry(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entry)
        throw DriverOpenError(errno);
    // One program at a time uses the folder. The lock lies on a file of its own: the folder itself is what the
    // settings writer locks while it replaces a settings file that may stand in the same folder. A folder where no
    // file can be made holds its own lock.
    lock_ = platform::Descriptor(::open((folder_ + LockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock_)
        lock_ = std::move(entry);
    if (platform::Uninterrupted([&] { return ::flock(lock_.Get(), LOCK_EX | LOCK_NB); }) != 0)
        throw DriverOpenError(errno);
    // The cards that stand there already were put in before the system started.
    for (int socket = 0; socket < Sockets; ++socket) {
        Socket& card = sockets_[socket];
        if (const Identity identity = LookAt(socket).identity; identity.size >= 0 && Insert(socket, card, identity))
            card.settled = true;
    }
}

ImageMedia::~ImageMedia()
{
    watcher_ = {};
}

const std::string& ImageMedia::ImagePath(int socket) const
{
    return imagePaths_[static_cast<std::size_t>(socket)];
}

ImageMedia::FileStatus ImageMedia::LookAt(int socket) const
{
    struct stat status{};
    if (::stat(ImagePath(socket).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return {{status.st_dev, status.st_ino, static_cast<std::int64_t>(status.st_size)}, status.st_mode};
}

bool ImageMedia::Insert(int socket, Socket& card, const Identity& identity)
{
    const std::string& path = ImagePath(socket);
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    // The mode's bits decide, not an access check: root may write anything.
    bool writable = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    platform::Descriptor file;
    if (writable)
        file = platform::Descriptor(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!file) {
        writable = false;
        file = platform::Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    }
    if (!file || ::fstat(file.Get(), &status) != 0)
        return false;
    if (Identity{status.st_dev, status.st_ino, static_cast<std::int64_t>(status.st_size)} != identity)
        return false;
    card.state = State::Inserted;
    card.identity = identity;
    card.file = std::move(file);
    card.writable = writable;
    card.settled = false;
    card.unsynced = false;
    card.generation = ++insertions_;
    return true;
}

void ImageMedia::Look()
{
    std::vector<std::pair<Change, int>> changes;
    {
        const std::scoped_lock lock(mutex_);
        for (int socket = 0; socket < Sockets; ++socket) {
            Socket& card = sockets_[socket];
            const Identity now = LookAt(socket).identity;
            if (card.state == State::Inserted) {
                if (now == card.identity) {
                    if (!card.settled) {
                        card.settled = true;
                        changes.emplace_back(Change::Settled, socket);
                    }
                    continue;
                }
                card.file = {};
                card.state = State::Empty;
                changes.emplace_back(Change::Removed, socket);
            }
            if (now.size < 0) {
                card.state = State::Empty;
            } else if (card.state == State::Pending && now == card.identity) {
                if (Insert(socket, card, now))
                    changes.emplace_back(Change::Inserted, socket);
            } else {
                card.state = State::Pending;
                card.identity = now;
            }
        }
    }
    const std::scoped_lock lock(listenerMutex_);
    if (!listener_)
        return;
    for (const auto& [change, socket] : changes) {
        switch (change) {
        case Change::Inserted: listener_->CardInserted(socket); break;
        case Change::Removed: listener_->CardRemoved(socket); break;
        case Change::Settled: listener_->CardSettled(socket); break;
        }
    }
}

void ImageMedia::StartWatching()
{
    // The files change in real time, whatever clock the rest of the program keeps.
    watcher_ = std::jthread([this](const std::stop_token& stop) {
        std::mutex mutex;
        std::condition_variable_any pause;
        for (;;) {
            std::unique_lock lock(mutex);
            if (pause.wait_for(lock, stop, std::chrono::milliseconds(LookMilliseconds), [] { return false; }) ||
                stop.stop_requested())
                return;
            lock.unlock();
            Look();
        }
    });
}

void ImageMedia::Attach(MediaListener* listener)
{
    const std::scoped_lock lock(listenerMutex_);
    listener_ = listener;
}

ImageMedia::Socket* ImageMedia::Current(int socket, std::uint64_t generation, mode_t& mode)
{
    if (socket < 0 || socket >= Sockets)
        return nullptr;
    Socket& card = sockets_[socket];
    if (card.state != State::Inserted || card.generation != generation)
        return nullptr;
    // Looked at by name at every request: from the moment the file is gone or another, nothing may land on it. The
    // same look gives the mode, since the name still leads to the card's own file.
    const FileStatus look = LookAt(socket);
    if (look.identity != card.identity)
        return nullptr;
    mode = look.mode;
    return &card;
}

bool ImageMedia::WriteProtected(Socket& card, mode_t mode) const
{
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    if (!card.writable) {
        // The protection was taken off since the card went in: it becomes writable if the file will let us.
        platform::Descriptor file(
            ::open(ImagePath(static_cast<int>(&card - sockets_.data())).c_str(), O_RDWR | O_CLOEXEC));
        struct stat reopened{};
        if (!file || ::fstat(file.Get(), &reopened) != 0 || reopened.st_ino != card.identity.inode ||
            reopened.st_dev != card.identity.device)
            return true;
        card.file = std::move(file);
        card.writable = true;
    }
    return false;
}

CardCondition ImageMedia::Condition(int socket)
{
    const std::scoped_lock lock(mutex_);
    if (socket < 0 || socket >= Sockets)
        return {};
    Socket& card = sockets_[socket];
    mode_t mode = 0;
    if (!Current(socket, card.generation, mode))
        return {};
    return {true, card.generation, WriteProtected(card, mode), card.identity.size};
}

std::uint16_t ImageMedia::BatteryBits(int socket)
{
    if (socket < 0 || socket >= Sockets)
        return 0;
    const platform::Descriptor file(
        ::open(batteryPaths_[static_cast<std::size_t>(socket)].c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return 0;
    char text[16];
    const ssize_t count = platform::Uninterrupted([&] { return ::read(file.Get(), text, sizeof text); });
    if (count <= 0)
        return 0;
    const std::string_view level = platform::Trim(std::string_view(text, static_cast<std::size_t>(count)));
    if (platform::SameText(level, "low"))
        return KardeoCardBatteryLow;
    if (platform::SameText(level, "dead"))
        return KardeoCardBatteryDead;
    return 0;
}

int ImageMedia::Read(int socket, std::uint64_t generation, std::int64_t offset, void* buffer, std::size_t count)
{
    const std::scoped_lock lock(mutex_);
    mode_t mode = 0;
    const Socket* card = Current(socket, generation, mode);
    if (!card)
        return KardeoNoCard;
    if (offset < 0 || offset > card->identity.size || static_cast<std::int64_t>(count) > card->identity.size - offset)
        return KardeoBadOffset;
    auto* bytes = static_cast<char*>(buffer);
    for (std::size_t done = 0; done < count;) {
        const ssize_t got = platform::Uninterrupted(
            [&] { return ::pread(card->file.Get(), bytes + done, count - done, offset + static_cast<off_t>(done)); });
        if (got <= 0)
            return KardeoGeneralFailure;
        done += static_cast<std::size_t>(got);
    }
    return KardeoSuccess;
}

int ImageMedia::Write(int socket, std::uint64_t generation, std::int64_t offset, const void* buffer, std::size_t count)
{
    const std::scoped_lock lock(mutex_);
    mode_t mode = 0;
    Socket* card = Current(socket, generation, mode);
    if (!card)
        return KardeoNoCard;
    // The file never grows.
    if (offset < 0 || offset > card->identity.size || static_cast<std::int64_t>(count) > card->identity.size - offset)
        return KardeoBadOffset;
    if (WriteProtected(*card, mode))
        return KardeoWriteProtected;
    const auto* bytes = static_cast<const char*>(buffer);
    const int file = card->file.Get();
    const auto put = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t at = from; at < to;) {
            const ssize_t done = platform::Uninterrupted([&] {
                return ::pwrite(file, bytes + (at - offset), static_cast<std::size_t>(to - at), static_cast<off_t>(at));
            });
            if (done <= 0)
                return false;
            at += done;
        }
        return true;
    };
    const auto sync = [&] { return platform::SyncToDisk(file, true); };
    const std::int64_t end = offset + static_cast<std::int64_t>(count);
    const std::int64_t headerEnd = std::min(end, HeaderSize);
    // The header holds the pointers to the data: it is written only once every byte that it may point to is on the
    // disk, and reaches the disk itself before the write is answered. So a power cut at any moment leaves a header
    // that points at data on the disk alone. A write that holds both puts its data down first.
    if (end > headerEnd) {
        if (!put(std::max(offset, HeaderSize), end))
            return KardeoGeneralFailure;
        card->unsynced = true;
    }
    if (offset < headerEnd) {
        if (card->unsynced && !sync())
            return KardeoGeneralFailure;
        card->unsynced = false;
        if (!put(offset, headerEnd) || !sync())
            return KardeoGeneralFailure;
    }
    return KardeoSuccess;
}

} // namespace cardsvc
