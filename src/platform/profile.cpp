#include "platform/profile.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {

namespace {

/// What follows the key's "=", when this is the key's line. A key may itself hold "=", as paths do.
std::optional<std::string_view> ValueOfLine(std::string_view line, std::string_view key)
{
    line = Trim(line);
    key = Trim(key);
    if (!SameProfileKey(line.substr(0, key.size()), key))
        return std::nullopt;
    const std::string_view rest = Trim(line.substr(key.size()));
    return rest.starts_with('=') ? std::optional(Trim(rest.substr(1))) : std::nullopt;
}

auto IsLineOf(std::string_view key)
{
    return [key](const std::string& line) { return ValueOfLine(line, key).has_value(); };
}

std::string_view Unquoted(std::string_view value)
{
    const bool quoted = value.size() >= 2 && value.front() == value.back() && (value[0] == '"' || value[0] == '\'');
    return quoted ? value.substr(1, value.size() - 2) : value;
}

/// The file itself is replaced at each write, so it is its folder that writers lock.
Descriptor LockFolderOf(const std::string& path)
{
    Descriptor folder(::open((ExtractFilePath(path) + ".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        Uninterrupted([&] { return ::flock(folder.Get(), LOCK_EX); });
    return folder;
}

} // namespace

bool SameProfileKey(std::string_view a, std::string_view b)
{
    return a.starts_with('/') ? a == b : SameText(a, b);
}

ProfileText ProfileText::Parse(std::string_view bytes)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(ByteOrderMark))
        bytes.remove_prefix(ByteOrderMark.size());

    ProfileText profile;
    for (const std::string_view line : SplitLines(bytes)) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.starts_with('[') && trimmed.ends_with(']'))
            profile.sections.push_back({std::string(Trim(trimmed.substr(1, trimmed.size() - 2))), {}});
        else if (!trimmed.empty())
            (profile.sections.empty() ? profile.preamble : profile.sections.back().lines).emplace_back(line);
    }
    return profile;
}

ProfileText ProfileText::Load(const std::string& path)
{
    try {
        return Parse(ReadWholeFile(path));
    } catch (const EFileError& error) {
        if (error.ErrorNumber() != ENOENT)
            throw;
        return {};
    }
}

std::string ProfileText::Format() const
{
    std::string bytes;
    for (const std::string& line : preamble)
        bytes += line + "\r\n";
    for (const Section& section : sections) {
        if (section.lines.empty())
            continue;
        bytes += "[" + section.name + "]\r\n";
        for (const std::string& line : section.lines)
            bytes += line + "\r\n";
        bytes += "\r\n";
    }
    return bytes;
}

const ProfileText::Section* ProfileText::Find(std::string_view section) const
{
    const auto found = std::ranges::find_if(sections, [&](const Section& s) { return SameText(s.name, section); });
    return found == sections.end() ? nullptr : &*found;
}

ProfileText::Section* ProfileText::Find(std::string_view section)
{
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

ProfileText::Section& ProfileText::FindOrAdd(std::string_view section)
{
    Section* found = Find(section);
    return found ? *found : sections.emplace_back(Section{std::string(section), {}});
}

std::optional<std::string> ProfileText::Value(std::string_view section, std::string_view key) const
{
    if (const Section* found = Find(section)) {
        for (const std::string& line : found->lines) {
            if (const auto value = ValueOfLine(line, key))
                return std::string(Unquoted(*value));
        }
    }
    return std::nullopt;
}

void ProfileText::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    std::string line = std::string(key).append("=").append(value);
    if (line.find_first_of("\r\n") != std::string::npos || section.find_first_of("\r\n") != std::string_view::npos)
        return;
    auto& lines = FindOrAdd(section).lines;
    if (const auto found = std::ranges::find_if(lines, IsLineOf(key)); found != lines.end())
        *found = std::move(line);
    else
        lines.push_back(std::move(line));
}

void ProfileText::DeleteKey(std::string_view section, std::string_view key)
{
    if (Section* found = Find(section))
        std::erase_if(found->lines, IsLineOf(key));
}

void ProfileText::EraseSection(std::string_view section)
{
    std::erase_if(sections, [&](const Section& s) { return SameText(s.name, section); });
}

ProfileText ProfileFile::Read() const
{
    try {
        return ProfileText::Load(path_);
    } catch (const EFileError&) {
        return {};
    }
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return Read().Value(section, key).value_or(std::string(fallback));
}

int ProfileFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const
{
    return ParseInt(ReadString(section, key)).value_or(fallback);
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const
{
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void ProfileFile::Update(const std::function<void(ProfileText&)>& change) const
{
    ForceFolders(ExtractFilePath(path_));
    const Descriptor lock = LockFolderOf(path_);
    ProfileText profile = ProfileText::Load(path_);
    const std::string before = profile.Format();
    change(profile);
    if (const std::string after = profile.Format(); after != before)
        WriteFileAtomically(path_, after);
}

void ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const
{
    Update([&](ProfileText& profile) { profile.SetValue(section, key, value); });
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, int value) const
{
    WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) const
{
    WriteInteger(section, key, value ? 1 : 0);
}

void ProfileFile::DeleteKey(std::string_view section, std::string_view key) const
{
    Update([&](ProfileText& profile) { profile.DeleteKey(section, key); });
}

void ProfileFile::EraseSection(std::string_view section) const
{
    Update([&](ProfileText& profile) { profile.EraseSection(section); });
}

ProfileFile Registry()
{
    return ProfileFile(ConfigFolder() + "registry.ini");
}

ProfileAppender::ProfileAppender(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section))
{}

bool ProfileAppender::StillTheFile() const
{
    struct stat status{};
    return ::fstat(open_->Handle(), &status) == 0 && status.st_nlink > 0 && status.st_size == size_;
}

void ProfileAppender::Append(std::string_view key, std::string_view value, bool keyIsNew)
{
    Add(key, value, keyIsNew);
    Flush();
}

void ProfileAppender::Add(std::string_view key, std::string_view value, bool keyIsNew)
{
    if (key.find_first_of("\r\n") != std::string_view::npos || value.find_first_of("\r\n") != std::string_view::npos)
        return;
    kept_.append(key).append("=").append(value).append("\r\n");
    keptAreNew_ = keptAreNew_ && keyIsNew;
    if (kept_.size() >= FlushBytes)
        Flush();
}

void ProfileAppender::Flush()
{
    if (kept_.empty())
        return;
    // The file ends with the section's last line and the blank line after it: the new lines go in before that.
    // Other writers replace the file, never change it in place: while the open file is still linked and of the
    // size this writer left, it is the file, and the lines of the last write are in it. Should it have been
    // replaced meanwhile, those that the new file lacks go into it.
    if (!keptAreNew_ || !open_ || size_ < 2 || (!unchecked_.empty() && !StillTheFile())) {
        Rewrite();
        return;
    }
    kept_.append("\r\n");
    try {
        open_->WriteAt(size_ - 2, kept_);
    } catch (...) {
        // What the failed write left is not known: the next write rewrites the file with these lines.
        open_.reset();
        kept_.resize(kept_.size() - 2);
        throw;
    }
    size_ += static_cast<std::int64_t>(kept_.size()) - 2;
    kept_.resize(kept_.size() - 2);
    // Swapped rather than moved, so that the next lines are kept in a buffer that has grown already.
    unchecked_.swap(kept_);
    kept_.clear();
}

void ProfileAppender::Check()
{
    if (open_ && !unchecked_.empty() && !StillTheFile())
        Rewrite();
    Flush();
    unchecked_.clear();
}

void ProfileAppender::Rewrite()
{
    open_.reset();
    ForceFolders(ExtractFilePath(path_));
    const Descriptor lock = LockFolderOf(path_);
    ProfileText profile = ProfileText::Load(path_);
    for (const std::string_view line : SplitLines(unchecked_)) {
        const std::size_t equals = line.find('=');
        const std::string_view key = line.substr(0, equals);
        if (!profile.Value(section_, key))
            profile.SetValue(section_, key, line.substr(equals + 1));
    }
    unchecked_.clear();
    for (const std::string_view line : SplitLines(kept_)) {
        const std::size_t equals = line.find('=');
        profile.SetValue(section_, line.substr(0, equals), line.substr(equals + 1));
    }
    kept_.clear();
    keptAreNew_ = true;
    WriteFileAtomically(path_, profile.Format());
    // Sections without lines are not written, so the last one with lines ends the file.
    const auto last = std::find_if(profile.sections.rbegin(), profile.sections.rend(),
                                   [](const ProfileText::Section& s) { return !s.lines.empty(); });
    if (last == profile.sections.rend() || &*last != profile.Find(section_))
        return;
    File file(path_, File::Mode::Update);
    struct stat status{};
    if (::fstat(file.Handle(), &status) != 0)
        return;
    size_ = static_cast<std::int64_t>(status.st_size);
    open_.emplace(std::move(file));
}

} // namespace platform
