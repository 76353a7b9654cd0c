// Files whose every operation is checked: a failure raises EFileError, which names the file.
#pragma once

#include "platform/descriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// An open file, unbuffered.
class File {
public:
    enum class Mode {
        Read,
        Update,       ///< Read and write one that exists.
        OpenOrCreate, ///< Read and write, keeping what it holds.
        Create,       ///< Read and write, emptied first.
        CreateNew,    ///< Fails if it exists.
        Append,       ///< Write at the end; created when missing.
    };

    File() = default;
    File(std::string path, Mode mode);
    File(std::string path, Descriptor descriptor);

    bool IsOpen() const { return static_cast<bool>(descriptor_); }
    const std::string& Path() const { return path_; }
    int Handle() const { return descriptor_.Get(); }

    std::int64_t Size() const;
    /// False once another file has been put in place of its path (renamed over it); true while the path names it
    /// still, or names nothing.
    bool IsAtItsPath() const;

    /// Fewer than `count` bytes only at the end of the file. Threads may share a file for this.
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) const;
    std::string ReadAt(std::int64_t offset, std::size_t count) const;

    void Write(std::string_view bytes);
    void WriteAt(std::int64_t offset, std::string_view bytes);
    void Truncate(std::int64_t size);

    /// Returns when the contents are on the disk. The name of a new file also needs SyncFolderOf.
    void Sync();
    /// Unlike the destructor, this reports a failure. It may run twice.
    void Close();

private:
    std::string path_;
    Descriptor descriptor_;
};

/// New contents for a file, written beside it. Until Commit the old file stays whole, and without it nothing is left.
/// A link is followed and the permissions are kept; a file that may not be written is not replaced.
/// The draft is named ".tarvex-", a number, "-" and the target's own name, and is locked while it is written, so
/// that one left by a writer that was killed can be told from one still being written (see LeftDrafts).
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& path);
    ~ReplacementFile();

    void Write(std::string_view bytes) { file_.Write(bytes); }
    /// What the draft holds, also of a write that failed part way.
    std::int64_t Size() const { return file_.Size(); }
    /// Puts the draft in place of the target, which it replaces.
    void Commit();
    /// Puts the draft in place as `path`, which must lie on the same disk as the target, or any of its folders when
    /// the draft is copied there. A file that stands there is replaced only when `mayReplace` holds; otherwise the
    /// answer is false and the draft stays, so that another name can be tried.
    [[nodiscard]] bool CommitAs(const std::string& path, bool mayReplace);
    /// Puts what was written on the disk under a name of its own beside the target instead (see RenameToFreeName),
    /// and leaves the target as it was; answers the name taken.
    std::string KeepAs(const std::string& wanted);

private:
    std::string target_;
    std::string draft_;
    File file_;
};

std::string ReadWholeFile(const std::string& path);
void WriteFileAtomically(const std::string& path, std::string_view bytes);

/// Puts the folder entry of a new or renamed file on the disk.
void SyncFolderOf(const std::string& path);

/// Renames `from` to `to` unless a file of that name exists, which it never replaces; false when one does.
[[nodiscard]] bool RenameWithoutReplacing(const std::string& from, const std::string& to);

/// Renames `from` to `wanted`, or, when a file of that name exists, to `wanted` with ".2", ".3" and so on before its
/// extension; it never replaces a file. Answers the name taken.
std::string RenameToFreeName(const std::string& from, const std::string& wanted);

/// A draft of a ReplacementFile that its writer left behind when it ended before its commit.
struct LeftDraft {
    std::string path;   ///< The draft.
    std::string target; ///< The file it was to become, in the same folder; empty when the draft's name does not say.
    std::int64_t size = 0;
};
/// The drafts in `folder` of this user that no living writer holds, by name.
std::vector<LeftDraft> LeftDrafts(const std::string& folder);

/// True for anything but a folder.
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
/// True when both exist and are one file, by whatever names.
bool IsSameFile(const std::string& a, const std::string& b);

/// These two report failure by their result alone.
bool DeleteFile(const std::string& path);
bool ForceFolders(const std::string& path);

/// Makes an empty file with a unique name that only the user can read; an empty `folder` means the temporary folder.
File CreateTemporaryFile(std::string_view prefix, std::string_view suffix = {}, const std::string& folder = {});
/// The same for a folder; its path ends with "/".
std::string CreateTemporaryFolder(std::string_view prefix, const std::string& parent = {});

/// A private folder that goes, with all in it, when the object does.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix) : path_(CreateTemporaryFolder(prefix)) {}
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace platform
