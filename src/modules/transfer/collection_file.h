// The data file that a collection writes: a new or replaced file appears only once it holds data, and an appended
// file is cut back to its former length when a write fails.
#pragma once

#include "modules/stream_file.h"
#include "platform/files.h"

#include <memory>

namespace modules {

class CollectionFile : public StreamFile {
public:
    /// Raises "Error creating file" when the file cannot be made.
    CollectionFile(const std::string& path, bool append);
    ~CollectionFile() override;

    void Write(std::string_view bytes) override;
    std::optional<char> ReadByte() override { return std::nullopt; }
    std::int64_t Size() override { return written_; }
    void Rewind() override {}

    std::int64_t Written() const { return written_; }
    /// Puts what was written on the disk and answers whether a file holds it; without data it leaves no trace.
    bool Finish();
    /// Leaves no trace of what was written: no new file, and an appended one cut back to its former length.
    void Discard();

private:
    std::string path_;
    bool append_;
    std::unique_ptr<platform::ReplacementFile> draft_;
    platform::File appended_;
    std::int64_t formerSize_ = 0;
    std::int64_t written_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace modules
