// Files whose every operation is checked: a failure raises EFileError, which names the file.
#pragma once

#include "platform/descriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& path);
    ~ReplacementFile();

    void Write(std::string_view bytes) { file_.Write(bytes); }
    void Commit();

private:
    std::string target_;
    std::string draft_;
    File file_;
};

std::string ReadWholeFile(const std::string& path);
void WriteFileAtomically(const std::string& path, std::string_view bytes);

/// Puts the folder entry of a new or renamed file on the disk.
void SyncFolderOf(const std::string& path);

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
