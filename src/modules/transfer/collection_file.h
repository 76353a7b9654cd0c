// The data file that a collection writes. A new or replaced file appears only once it holds the whole section; what a
// failed collection had read is kept apart, in a file whose name says that it is partial, so that the data file
// never holds words that the module still counts as uncollected.
#pragma once

#include "modules/stream_file.h"
#include "platform/files.h"

#include <memory>

namespace modules {

class CollectionFile : public StreamFile {
public:
    /// Raises "Error creating file" when the file cannot be made. A new file replaces one of its name only when
    /// `mayReplace`: the user was asked about the file that stood there.
    CollectionFile(const std::string& path, bool append, bool mayReplace);
    ~CollectionFile() override;

    void Write(std::string_view bytes) override;
    std::optional<char> ReadByte() override { return std::nullopt; }
    std::int64_t Size() override { return written_; }
    void Rewind() override {}

    std::int64_t Written() const { return written_; }

    enum class Outcome {
        Empty,     ///< Nothing was written, and nothing is left.
        Written,   ///< On the disk under its name.
        NameTaken, ///< A file of that name appeared while this one was written; the words wait for FinishAs.
    };
    /// Puts what was written on the disk under the file's name.
    Outcome Finish();
    /// After NameTaken: the same under `path`, replacing a file that stands there only when `replace`.
    Outcome FinishAs(const std::string& path, bool replace);
    /// After a failure: the data file is left as it was before (an appended one cut back to its former length), and
    /// what was read is kept in "<name>.partial" (or a free name like it). Answers that name, empty when nothing was
    /// read.
    std::string KeepPartial();
    /// The bytes that KeepPartial kept.
    std::int64_t Kept() const { return kept_; }
    /// Leaves no trace of what was written: no new file, and an appended one cut back to its former length.
    void Discard();

    /// The name of the partial file that a collection into `path` keeps.
    static std::string PartialName(const std::string& path) { return path + ".partial"; }

private:
    std::string path_;
    bool append_;
    bool mayReplace_;
    std::unique_ptr<platform::ReplacementFile> draft_;
    platform::File appended_;
    std::int64_t formerSize_ = 0;
    std::int64_t written_ = 0;
    std::int64_t kept_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace modules
