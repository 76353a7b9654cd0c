#include "platform/files.h"

#include "platform/disk_sync.h"
#include "platform/errors.h"
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <utility>

namespace platform {

namespace {

int OpenFlags(File::Mode mode)
{
    switch (mode) {
    case File::Mode::Read: break;
    case File::Mode::Update: return O_RDWR;
    case File::Mode::OpenOrCreate: return O_RDWR | O_CREAT;
    case File::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case File::Mode::CreateNew: return O_RDWR | O_CREAT | O_EXCL;
    case File::Mode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY | O_NONBLOCK; // opening a pipe by mistake must not hang
}

Descriptor OpenDescriptor(const std::string& path, int flags)
{
    return Descriptor(Uninterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666); }));
}

/// Some file systems and all devices have nothing to sync.
bool SyncDescriptor(int descriptor)
{
    return SyncToDisk(descriptor) || errno == EINVAL;
}

std::string FollowLinks(const std::string& path)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

constexpr std::string_view DraftPrefix = ".tarvex-";

/// ".tarvex-", the number and, when the name stays short enough for the folder, "-" and the target's own name.
std::string DraftName(const std::string& target, unsigned number)
{
    const std::string own = ExtractFileName(target);
    std::string name = std::string(DraftPrefix) + std::to_string(number);
    if (name.size() + 1 + own.size() <= NAME_MAX)
        name += "-" + own;
    return ExtractFilePath(target) + name;
}

/// The target's own name that a draft's name holds; empty when it holds none.
std::string TargetOfDraft(std::string_view name)
{
    name.remove_prefix(DraftPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos ||
        !std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dash),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return std::string(name.substr(dash + 1));
}

std::string TemporaryPattern(std::string_view prefix, const std::string& folder)
{
    return (folder.empty() ? TemporaryFolder() : WithTrailingSlash(folder)).append(prefix) + "XXXXXX";
}

} // namespace

File::File(std::string path, Mode mode) : path_(std::move(path)), descriptor_(OpenDescriptor(path_, OpenFlags(mode)))
{
    if (!descriptor_)
        throw EFileError(mode == Mode::Create || mode == Mode::CreateNew ? "create" : "open", path_, errno);
    if (FolderExists(path_))
        throw EFileError("open", path_, EISDIR);
}

File::File(std::string path, Descriptor descriptor) : path_(std::move(path)), descriptor_(std::move(descriptor)) {}

std::int64_t File::Size() const
{
    struct stat status{};
    if (::fstat(Handle(), &status) != 0)
        throw EFileError("read", path_, errno);
    return status.st_size;
}

bool File::IsAtItsPath() const
{
    struct stat named{};
    struct stat open{};
    if (::stat(path_.c_str(), &named) != 0 || ::fstat(Handle(), &open) != 0)
        return true;
    return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

std::size_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t count) const
{
    std::size_t done = 0;
    while (done < count) {
        const auto got = Uninterrupted([&] {
            return ::pread(Handle(), static_cast<char*>(buffer) + done, count - done,
                           offset + static_cast<off_t>(done));
        });
        if (got < 0)
            throw EFileError("read", path_, errno);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::string File::ReadAt(std::int64_t offset, std::size_t count) const
{
    std::string bytes(count, '\0');
    bytes.resize(ReadAt(offset, bytes.data(), count));
    return bytes;
}

void File::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto put = Uninterrupted([&] { return ::write(Handle(), bytes.data(), bytes.size()); });
        if (put <= 0)
            throw EFileError("write", path_, put < 0 ? errno : ENOSPC);
        bytes.remove_prefix(put);
    }
}

void File::WriteAt(std::int64_t offset, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto put = Uninterrupted([&] { return ::pwrite(Handle(), bytes.data(), bytes.size(), offset); });
        if (put <= 0)
            throw EFileError("write", path_, put < 0 ? errno : ENOSPC);
        bytes.remove_prefix(put);
        offset += put;
    }
}

void File::Truncate(std::int64_t size)
{
    if (Uninterrupted([&] { return ::ftruncate(Handle(), size); }) != 0)
        throw EFileError("write", path_, errno);
}

void File::Sync()
{
    if (!SyncDescriptor(Handle()))
        throw EFileError("write", path_, errno);
}

void File::Close()
{
    if (IsOpen() && ::close(descriptor_.Release()) != 0 && errno != EINTR)
        throw EFileError("write", path_, errno);
}

ReplacementFile::ReplacementFile(const std::string& path) : target_(FollowLinks(path))
{
    struct stat former{};
    const bool exists = ::stat(target_.c_str(), &former) == 0;
    if (exists && !S_ISREG(former.st_mode))
        throw EFileError("replace", path, S_ISDIR(former.st_mode) ? EISDIR : EINVAL);
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFileError("write", path, errno);

    // Not mkstemp: a new file should get the permissions that the user's umask gives, not private ones.
    Descriptor descriptor;
    do {
        draft_ = DraftName(target_, std::random_device()());
        descriptor = OpenDescriptor(draft_, OpenFlags(File::Mode::CreateNew));
    } while (!descriptor && errno == EEXIST);
    if (!descriptor)
        throw EFileError("write", path, errno);
    // Held until the descriptor closes, also when the process is killed: a draft that no one holds is left over.
    ::flock(descriptor.Get(), LOCK_EX | LOCK_NB);
    if (exists)
        ::fchmod(descriptor.Get(), former.st_mode & 0777); // memory cards and shares may have no permissions to set
    file_ = File(path, std::move(descriptor));
}

ReplacementFile::~ReplacementFile()
{
    if (!draft_.empty())
        DeleteFile(draft_);
}

void ReplacementFile::Commit()
{
    static_cast<void>(CommitAs(target_, true)); // with leave to replace it either lands or raises
}

bool ReplacementFile::CommitAs(const std::string& path, bool mayReplace)
{
    const std::string to = FollowLinks(path);
    // The contents reach the disk before the name does, or a power cut could leave the name on an empty file. The
    // draft stays open, and so locked, while another name is asked for.
    file_.Sync();
    struct stat draft{};
    struct stat folder{};
    if (::fstat(file_.Handle(), &draft) == 0 && ::stat((ExtractFilePath(to) + ".").c_str(), &folder) == 0 &&
        draft.st_dev != folder.st_dev) {
        // Another disk: the bytes go over as a draft of their own there.
        ReplacementFile copy(to);
        constexpr std::size_t Chunk = 1 << 20;
        for (std::int64_t offset = 0, size = file_.Size(); offset < size; offset += Chunk)
            copy.Write(file_.ReadAt(offset, Chunk));
        if (!copy.CommitAs(to, mayReplace))
            return false;
        file_.Close();
        DeleteFile(std::exchange(draft_, {}));
        return true;
    }
    if (mayReplace) {
        if (::rename(draft_.c_str(), to.c_str()) != 0)
            throw EFileError("write", to, errno);
    } else if (!RenameWithoutReplacing(draft_, to)) {
        return false;
    }
    draft_.clear();
    file_.Close();
    SyncFolderOf(to);
    return true;
}

std::string ReplacementFile::KeepAs(const std::string& wanted)
{
    file_.Sync();
    file_.Close();
    std::string kept = RenameToFreeName(draft_, wanted);
    draft_.clear();
    SyncFolderOf(kept);
    return kept;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    // The kernel's own test, so that nothing can come in between a look and the rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        throw EFileError("write", to, errno);
    // A file system that cannot rename so: a link fails where a file of that name exists.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor make links (a memory card): look first, then rename.
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) {
        if (::access(to.c_str(), F_OK) == 0)
            return false;
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
    }
    throw EFileError("write", to, errno);
}

std::string RenameToFreeName(const std::string& from, const std::string& wanted)
{
    const std::string extension = ExtractFileExt(wanted);
    const std::string stem = wanted.substr(0, wanted.size() - extension.size());
    for (int number = 1;; ++number) {
        const std::string name = number == 1 ? wanted : stem + "." + std::to_string(number) + extension;
        if (RenameWithoutReplacing(from, name))
            return name;
    }
}

std::vector<LeftDraft> LeftDrafts(const std::string& folder)
{
    std::vector<LeftDraft> drafts;
    const std::string where = WithTrailingSlash(folder);
    DIR* listing = ::opendir(where.c_str());
    if (listing == nullptr)
        return drafts;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(DraftPrefix))
            continue;
        const std::string path = where + std::string(name);
        const Descriptor draft = OpenDescriptor(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
        struct stat status{};
        if (!draft || ::fstat(draft.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        if (::flock(draft.Get(), LOCK_EX | LOCK_NB) != 0)
            continue; // still being written
        const std::string target = TargetOfDraft(name);
        drafts.push_back({path, target.empty() ? std::string() : where + target, status.st_size});
    }
    ::closedir(listing);
    std::ranges::sort(drafts, {}, &LeftDraft::path);
    return drafts;
}

std::string ReadWholeFile(const std::string& path)
{
    const File file(path, File::Mode::Read);
    return file.ReadAt(0, static_cast<std::size_t>(file.Size()));
}

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    ReplacementFile file(path);
    file.Write(bytes);
    file.Commit();
}

void SyncFolderOf(const std::string& path)
{
    // A folder that may be written but not read can't be synced, which is no reason to fail.
    const Descriptor folder = OpenDescriptor(ExtractFilePath(path) + ".", O_RDONLY | O_DIRECTORY);
    if (folder && !SyncDescriptor(folder.Get()))
        throw EFileError("write", path, errno);
}

bool FileExists(const std::string& path)
{
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool FolderExists(const std::string& path)
{
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

bool DeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool ForceFolders(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return FolderExists(path);
}

File CreateTemporaryFile(std::string_view prefix, std::string_view suffix, const std::string& folder)
{
    std::string path = TemporaryPattern(prefix, folder).append(suffix);
    Descriptor descriptor(::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC));
    if (!descriptor)
        throw EFileError("create", path, errno);
    return {path, std::move(descriptor)};
}

std::string CreateTemporaryFolder(std::string_view prefix, const std::string& parent)
{
    std::string path = TemporaryPattern(prefix, parent);
    if (!::mkdtemp(path.data()))
        throw EFileError("create", path, errno);
    return path + "/";
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace platform
