// The file at the other end of a transfer stream.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modules {

class StreamFile {
public:
    virtual ~StreamFile() = default;

    /// Every write is checked; a failure raises.
    virtual void Write(std::string_view bytes) = 0;
    /// The next byte, or none at the end.
    virtual std::optional<char> ReadByte() = 0;
    virtual std::int64_t Size() = 0;
    /// Back to the first byte.
    virtual void Rewind() = 0;
};

/// A platform file, read from the start or written at its end.
class PlainStreamFile : public StreamFile {
public:
    explicit PlainStreamFile(platform::File& file) : file_(file) {}

    void Write(std::string_view bytes) override { file_.Write(bytes); }
    std::optional<char> ReadByte() override;
    std::int64_t Size() override { return file_.Size(); }
    void Rewind() override
    {
        position_ = 0;
        chunk_.clear();
        chunkStart_ = 0;
    }

private:
    platform::File& file_;
    std::int64_t position_ = 0;
    std::string chunk_;
    std::int64_t chunkStart_ = 0;
};

/// The draft of a file that takes its name only when the transfer is complete.
class DraftStreamFile : public StreamFile {
public:
    explicit DraftStreamFile(platform::ReplacementFile& draft) : draft_(draft) {}

    void Write(std::string_view bytes) override
    {
        draft_.Write(bytes);
        size_ += static_cast<std::int64_t>(bytes.size());
    }
    std::optional<char> ReadByte() override { return std::nullopt; }
    std::int64_t Size() override { return size_; }
    void Rewind() override {}

private:
    platform::ReplacementFile& draft_;
    std::int64_t size_ = 0;
};

} // namespace modules
