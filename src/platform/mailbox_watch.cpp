#include "platform/mailbox_watch.h"

#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <sys/inotify.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace platform {

namespace {

constexpr std::uint32_t EntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

/// How long a mailbox of another process may stand before it is seen. Reading the watch costs a system call,
/// which is more than a trace line that nobody hears may cost.
constexpr std::chrono::milliseconds WatchReadInterval(1);

std::atomic<std::uint64_t> localChanges{0};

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

/// The folder, and the folder above it for the folder's own creation, are watched. What was looked at stays known
/// until either of them reports a change of its entries, or a mailbox of this process comes or goes; then the
/// watch starts afresh and every name is looked at again. A name is only looked at once the watch stands, so no
/// change can fall between the look and the watch.
class Watch {
public:
    bool Exists(std::string_view name)
    {
        const std::lock_guard lock(mutex_);
        const std::uint64_t changes = localChanges.load();
        if (!source_.IsCurrent() || changes != changesSeen_ || Changed())
            Start(changes);
        if (!watching_)
            return FileExists(folder_ + std::string(name));
        if (const auto known = known_.find(name); known != known_.end())
            return known->second;
        const bool exists = FileExists(folder_ + std::string(name));
        known_.emplace(std::string(name), exists);
        return exists;
    }

private:
    void Start(std::uint64_t changes)
    {
        source_.Take();
        changesSeen_ = changes;
        known_.clear();
        folder_ = RuntimeFolderName();
        const std::string entry = folder_.substr(0, folder_.size() - 1);
        const std::string above = ExtractFilePath(entry);
        inotify_ = Descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        // The folder itself may come only later: then the watch above sees it made.
        watching_ = inotify_ && ::inotify_add_watch(inotify_.Get(), above.c_str(), EntryEvents) >= 0;
        if (watching_)
            ::inotify_add_watch(inotify_.Get(), entry.c_str(), EntryEvents);
        lastRead_ = std::chrono::steady_clock::now();
    }

    /// Takes what the watch has to tell, at most once in WatchReadInterval; true when anything changed.
    bool Changed()
    {
        if (!watching_)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastRead_ < WatchReadInterval)
            return false;
        lastRead_ = now;
        bool changed = false;
        std::array<char, 4096> events{};
        // NOLINTNEXTLINE(clang-analyzer-unix.BlockInCriticalSection): the watch was made not to block
        while (Uninterrupted([&] { return ::read(inotify_.Get(), events.data(), events.size()); }) > 0)
            changed = true;
        return changed;
    }

    std::mutex mutex_;
    FolderSource source_;
    std::uint64_t changesSeen_ = 0;
    std::string folder_;
    Descriptor inotify_;
    bool watching_ = false;
    std::chrono::steady_clock::time_point lastRead_;
    std::map<std::string, bool, std::less<>> known_;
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
}

} // namespace platform
