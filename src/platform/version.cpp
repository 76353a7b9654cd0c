#include "platform/version.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace {

// The mark is this text after a DEL. It is never whole in this file, or every program would find it here.
constexpr std::string_view MarkText = "<Tarvex version block>";
constexpr std::string_view FirstName = "CompanyName=";
constexpr std::size_t MaxBlockSize = 4096;
constexpr std::size_t ScanStep = 1 << 20;

VersionBlock ParseBlock(std::string_view bytes)
{
    VersionBlock block;
    for (const std::string_view line : SplitLines(bytes.substr(0, bytes.find('\0')))) {
        if (const auto equals = line.find('='); equals != std::string_view::npos)
            block.values.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return block;
}

std::optional<VersionBlock> ScanForBlock(const File& file)
{
    const std::string mark = std::string(1, '\x7f').append(MarkText).append(FirstName);
    const std::int64_t size = file.Size();
    for (std::int64_t offset = 0; offset < size; offset += ScanStep) {
        const auto found = file.ReadAt(offset, ScanStep + mark.size()).find(mark);
        if (found != std::string::npos)
            return ParseBlock(
                file.ReadAt(offset + static_cast<std::int64_t>(found + 1 + MarkText.size()), MaxBlockSize));
    }
    return std::nullopt;
}

} // namespace

std::string VersionBlock::Value(std::string_view name) const
{
    for (const auto& [key, value] : values) {
        if (SameText(key, name))
            return value;
    }
    return {};
}

std::optional<VersionBlock> ReadVersionBlock(const std::string& path)
{
    try {
        return ScanForBlock(File(path, File::Mode::Read));
    } catch (const EFileError&) {
        return std::nullopt;
    }
}

} // namespace platform
