#include "modules/stream_file.h"

namespace modules {

std::optional<char> PlainStreamFile::ReadByte()
{
    constexpr std::size_t ChunkSize = 65536;
    if (position_ < chunkStart_ || position_ >= chunkStart_ + static_cast<std::int64_t>(chunk_.size())) {
        chunkStart_ = position_;
        chunk_ = file_.ReadAt(position_, ChunkSize);
        if (chunk_.empty())
            return std::nullopt;
    }
    return chunk_[static_cast<std::size_t>(position_++ - chunkStart_)];
}

} // namespace modules
