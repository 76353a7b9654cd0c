// A record of the calls by which files reach the disk (fsync, rename, renameat2, link, unlink), each with the paths
// it named, and a file system that can refuse a kind of rename as some do. The test program's own definitions of these
// functions stand in front of the C library's and pass every call on; they record only while a FileCalls lives.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace support {

struct FileCall {
    std::string what; ///< "sync", "rename", "rename-noreplace", "link", "unlink", or a note of the test's own.
    std::string path; ///< For a sync, the file or folder that the descriptor is open on.
    std::string to = {};

    bool operator==(const FileCall&) const = default;
};

inline void PrintTo(const FileCall& call, std::ostream* out)
{
    *out << call.what << " " << call.path << (call.to.empty() ? "" : " -> ") << call.to;
}

class FileCalls {
public:
    FileCalls();
    ~FileCalls();
    FileCalls(const FileCalls&) = delete;
    FileCalls& operator=(const FileCalls&) = delete;

    /// The calls so far whose paths lie in `folder` (with its "/"), in order, with the notes among them.
    std::vector<FileCall> In(const std::string& folder) const;
    /// Records an event of the test's own among the calls, with `folder` as its path.
    void Note(const std::string& what, const std::string& folder);

    /// Renames with RENAME_NOREPLACE fail with EINVAL, as on a file system that cannot make them.
    void RefuseNoReplace(bool refuse);
    /// Links fail with EPERM, as on a memory card.
    void RefuseLinks(bool refuse);
};

/// A path as the records give it: a draft's number is left out, so ".tarvex-123-DATA000.DAT" is ".tarvex-DATA000.DAT".
std::string WithoutDraftNumber(const std::string& path);

} // namespace support
