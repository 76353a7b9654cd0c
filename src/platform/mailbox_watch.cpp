#include "platform/mailbox_watch.h"

#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

namespace {

constexpr std::uint32_t EntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::atomic<std::uint64_t> localChanges{0};
/// Moves on with every change that the watch tells of or this process makes; 0 while nothing watches.
std::atomic<std::uint64_t> changeCount{1};
std::atomic<bool> watchStands{false};

/// The environment that the RuntimeFolder's name comes from; it changes only in tests, between them.
struct FolderSource {
    std::string runtime;
    std::string temporary;
    std::string home;
    bool seen = false;

    static const char* Value(const char* name)
    {
        const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): see GetEnvironmentString
        return value ? value : "";
    }
    bool IsCurrent() const
    {
        return seen && runtime == Value("XDG_RUNTIME_DIR") && temporary == Value("TMPDIR") && home == Value("HOME");
    }
    void Take()
    {
        runtime = Value("XDG_RUNTIME_DIR");
        temporary = Value("TMPDIR");
        home = Value("HOME");
        seen = true;
    }
};

/// The folder, and the folder above it for the folder's own creation, are watched by a thread of its own. What was
/// looked at stays known until either of them reports a change of its entries, or a mailbox of this process comes or
/// goes; then the watch starts afresh and every name is looked at again. A name is only looked at once the watch
/// stands, so no change can fall between the look and the watch. The answers for the first few names asked are also
/// kept where they are read without the lock, each with the epoch of the watch it belongs to: a change makes a new
/// epoch, so a question costs a few loads while nothing changes.
class Watch {
public:
    Watch() = default;
    ~Watch() { StopWatcher(); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    bool Exists(std::string_view name)
    {
        if (localChanges.load(std::memory_order_acquire) == changesSeen_.load(std::memory_order_acquire)) {
            const std::uint64_t epoch = epoch_.load(std::memory_order_acquire);
            const int count = slotCount_.load(std::memory_order_acquire);
            for (int i = 0; i < count; ++i) {
                const Slot& slot = slots_[static_cast<std::size_t>(i)];
                if (!SameName(name, slot.name))
                    continue;
                const std::uint64_t state = slot.state.load(std::memory_order_acquire);
                if (state >> 1 == epoch)
                    return (state & 1) != 0;
                break;
            }
        }
        const std::lock_guard lock(mutex_);
        const std::uint64_t changes = localChanges.load();
        if (!source_.IsCurrent() || changes != changesSeen_.load() || changed_.exchange(false))
            Start(changes);
        if (!watching_)
            return FileExists(folder_ + std::string(name));
        // Before the look: a change that the watcher tells of during it makes this answer one of an old epoch.
        const std::uint64_t epoch = epoch_.load();
        bool exists = false;
        if (const auto known = known_.find(name); known != known_.end()) {
            exists = known->second;
        } else {
            exists = FileExists(folder_ + std::string(name));
            known_.emplace(std::string(name), exists);
        }
        Remember(name, exists, epoch);
        return exists;
    }

private:
    struct Slot {
        std::string name;                    ///< Set once, before the slot is counted.
        std::atomic<std::uint64_t> state{0}; ///< The epoch of the answer, shifted, and whether the mailbox stands.
    };
    static constexpr std::size_t Slots = 8;

    /// Names of 8 to 16 bytes, as most are, by two loads each; no call.
    static bool SameName(std::string_view asked, const std::string& known)
    {
        const std::size_t size = asked.size();
        if (size != known.size())
            return false;
        if (size < 8 || size > 16)
            return asked == known;
        std::uint64_t a[2];
        std::uint64_t b[2];
        std::memcpy(&a[0], asked.data(), 8);
        std::memcpy(&a[1], asked.data() + size - 8, 8);
        std::memcpy(&b[0], known.data(), 8);
        std::memcpy(&b[1], known.data() + size - 8, 8);
        return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
    }

    void Remember(std::string_view name, bool exists, std::uint64_t epoch)
    {
        const int count = slotCount_.load();
        int at = 0;
        while (at < count && slots_[static_cast<std::size_t>(at)].name != name)
            ++at;
        if (at == count) {
            if (static_cast<std::size_t>(count) == Slots)
                return; // the names beyond the first few take the lock
            slots_[static_cast<std::size_t>(at)].name = std::string(name);
        }
        slots_[static_cast<std::size_t>(at)].state.store(epoch << 1 | (exists ? 1 : 0), std::memory_order_release);
        if (at == count)
            slotCount_.store(count + 1, std::memory_order_release);
    }

    void Start(std::uint64_t changes)
    {
        StopWatcher();
        changeCount.fetch_add(1);
        source_.Take();
        changesSeen_.store(changes);
        // What the slots knew is of the watch before.
        epoch_.fetch_add(1);
        changed_ = false;
        known_.clear();
        folder_ = RuntimeFolderName();
        const std::string entry = folder_.substr(0, folder_.size() - 1);
        const std::string above = ExtractFilePath(entry);
        inotify_ = Descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        quit_ = Descriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        // The folder itself may come only later: then the watch above sees it made.
        watching_ = inotify_ && quit_ && ::inotify_add_watch(inotify_.Get(), above.c_str(), EntryEvents) >= 0;
        if (!watching_)
            return;
        ::inotify_add_watch(inotify_.Get(), entry.c_str(), EntryEvents);
        watchStands = true;
        watcher_ = std::thread([this] { Watching(); });
    }

    /// The watcher thread: a new epoch for each change it is told of.
    void Watching()
    {
        std::array<pollfd, 2> wanted{{{inotify_.Get(), POLLIN, 0}, {quit_.Get(), POLLIN, 0}}};
        while (Uninterrupted([&] { return ::poll(wanted.data(), wanted.size(), -1); }) >= 0) {
            if (wanted[1].revents != 0 || (wanted[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                break;
            if (wanted[0].revents == 0)
                continue;
            std::array<char, 4096> events{};
            while (Uninterrupted([&] { return ::read(inotify_.Get(), events.data(), events.size()); }) > 0) {
            }
            changed_ = true;
            epoch_.fetch_add(1);
            changeCount.fetch_add(1);
        }
        // Nothing tells of changes any more: every question takes the lock and starts the watch afresh.
        watchStands = false;
        changed_ = true;
        epoch_.fetch_add(1);
        changeCount.fetch_add(1);
    }

    void StopWatcher()
    {
        watchStands = false;
        if (!watcher_.joinable())
            return;
        const std::uint64_t one = 1;
        (void)!::write(quit_.Get(), &one, sizeof one);
        watcher_.join();
    }

    std::mutex mutex_;
    FolderSource source_;
    std::atomic<std::uint64_t> changesSeen_{~std::uint64_t{0}};
    std::atomic<std::uint64_t> epoch_{1};
    std::atomic<bool> changed_{false};
    std::array<Slot, Slots> slots_;
    std::atomic<int> slotCount_{0};
    std::string folder_;
    Descriptor inotify_;
    Descriptor quit_;
    bool watching_ = false;
    std::map<std::string, bool, std::less<>> known_;
    std::thread watcher_;
};

} // namespace

bool WatchedMailboxExists(std::string_view name)
{
    static Watch watch;
    return watch.Exists(name);
}

void NoteMailboxChange()
{
    ++localChanges;
    changeCount.fetch_add(1);
}

std::uint64_t MailboxChangeCount()
{
    return watchStands.load(std::memory_order_acquire) ? changeCount.load(std::memory_order_acquire) : 0;
}

} // namespace platform
