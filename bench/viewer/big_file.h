// The viewer benchmarks' data files: comma-separated records of any size, made in the sandbox.
#pragma once

#include "make-data/weather_data.h"
#include "platform/files.h"

#include "support/sandbox.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

/// A file of `size` bytes of comma-separated records: a few megabytes, repeated whole. With `fields`, each line keeps
/// only its first fields.
inline std::string MakeFile(const std::string& name, std::int64_t size, int fields = 0)
{
    makedata::Options options;
    options.size = std::min<std::int64_t>(size, 4 << 20);
    options.fields = fields;
    std::string chunk;
    makedata::Generate(options, [&](std::string_view bytes) { chunk += bytes; });
    const std::string path = support::WorkPath(name);
    platform::File file(path, platform::File::Mode::Create);
    for (std::int64_t written = 0; written < size; written += static_cast<std::int64_t>(chunk.size()))
        file.Write(chunk);
    // On the disk before anything is measured, so that no run shares the machine with the write-back.
    file.Sync();
    file.Close();
    return path;
}

} // namespace bench
