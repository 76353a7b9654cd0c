#include "controls/large_ini_file.h"

#include "platform/numbers.h"
#include "platform/text.h"

#include <algorithm>

namespace controls {

namespace {

using platform::ProfileText;

bool HoldsLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

/// A key's line begins with the key and "=": the key may hold "=" itself, as a path may.
bool IsLineOfKey(std::string_view line, std::string_view key)
{
    return line.size() > key.size() && line[key.size()] == '=' &&
           platform::SameProfileKey(key, line.substr(0, key.size()));
}

std::vector<std::string>::iterator FindKeyLine(std::vector<std::string>& lines, std::string_view key)
{
    return std::ranges::find_if(lines, [&](const std::string& line) { return IsLineOfKey(line, key); });
}

std::vector<std::string>::const_iterator FindKeyLine(const std::vector<std::string>& lines, std::string_view key)
{
    return std::ranges::find_if(lines, [&](const std::string& line) { return IsLineOfKey(line, key); });
}

void SetLine(std::vector<std::string>& lines, std::string_view key, const std::string& line)
{
    if (const auto found = FindKeyLine(lines, key); found != lines.end())
        *found = line;
    else
        lines.push_back(line);
}

} // namespace

TLargeIniBase::TLargeIniBase(std::string fileName)
{
    SetFileName(std::move(fileName));
}

TLargeIniBase::~TLargeIniBase()
{
    try {
        UpdateFile();
    } catch (...) { // NOLINT(bugprone-empty-catch): the owner has had its chance to hear of it from UpdateFile
    }
}

void TLargeIniBase::SetFileName(std::string fileName)
{
    UpdateFile();
    copy_ = {};
    changes_.clear();
    droppedDuplicates_ = false;
    fileName_ = std::move(fileName);
    if (!fileName_.empty())
        Load();
    changed_ = droppedDuplicates_;
}

void TLargeIniBase::Load()
{
    copy_ = ProfileText::Load(fileName_);
    copy_.preamble.clear();
    ApplyReadingOptions(copy_);
    const std::size_t before = copy_.sections.size();
    DropDuplicates(copy_);
    droppedDuplicates_ = copy_.sections.size() != before;
}

void TLargeIniBase::ApplyReadingOptions(ProfileText& profile) const
{
    if (!SkipComments && !KeyLinesOnly && !TrimAroundEquals && !StripValueQuotes)
        return;
    for (Section& section : profile.sections) {
        std::vector<std::string> taken;
        for (const std::string& line : section.lines) {
            if (SkipComments && line.starts_with(';'))
                continue;
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos) {
                if (!KeyLinesOnly)
                    taken.push_back(line);
                continue;
            }
            std::string_view key = std::string_view(line).substr(0, equals);
            std::string_view value = std::string_view(line).substr(equals + 1);
            if (TrimAroundEquals) {
                key = key.substr(0, key.find_last_not_of(" \t") + 1);
                value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
            }
            if (StripValueQuotes && value.size() >= 2 && value.front() == value.back() &&
                (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
            taken.push_back(std::string(key).append("=").append(value));
        }
        section.lines = std::move(taken);
    }
}

void TLargeIniBase::DropDuplicates(ProfileText& profile) const
{
    auto& sections = profile.sections;
    for (std::size_t first = 0; first < sections.size(); ++first) {
        for (std::size_t later = first + 1; later < sections.size();) {
            if (!platform::SameText(sections[first].name, sections[later].name)) {
                ++later;
                continue;
            }
            const bool keepFirst =
                !OnDuplicateSection ||
                OnDuplicateSection(sections[first].name, sections[first].lines, sections[later].lines);
            if (!keepFirst)
                sections[first] = std::move(sections[later]);
            sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(later));
        }
    }
}

const TLargeIniBase::Section* TLargeIniBase::FindSection(std::string_view section) const
{
    return copy_.Find(section);
}

TLargeIniBase::Section& TLargeIniBase::FindOrAddSection(std::string_view section)
{
    return copy_.FindOrAdd(section);
}

void TLargeIniBase::Record(Change change)
{
    changes_.push_back(std::move(change));
    changed_ = true;
}

std::string TLargeIniBase::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    if (const Section* found = FindSection(section)) {
        if (const auto line = FindKeyLine(found->lines, key); line != found->lines.end())
            return line->substr(key.size() + 1);
    }
    return std::string(fallback);
}

void TLargeIniBase::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (key.empty()) {
        if (!section.empty() || !value.empty())
            EraseSection(section);
        else
            UpdateFile();
        return;
    }
    std::string line = std::string(key).append("=").append(value);
    if (HoldsLineBreak(line) || HoldsLineBreak(section))
        return;
    auto& lines = FindOrAddSection(section).lines;
    if (const auto found = FindKeyLine(lines, key); found != lines.end() && *found == line)
        return;
    SetLine(lines, key, line);
    Record({Change::Kind::SetLine, std::string(section), std::string(key), {std::move(line)}});
}

int TLargeIniBase::ReadInteger(std::string_view section, std::string_view key, int fallback) const
{
    std::string text = ReadString(section, key, {});
    if (platform::StartsWithText(text, "0x"))
        text = "$" + text.substr(2);
    return platform::ParseInt(text).value_or(fallback);
}

void TLargeIniBase::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

bool TLargeIniBase::ReadBool(std::string_view section, std::string_view key, bool fallback) const
{
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TLargeIniBase::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TLargeIniBase::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section)) {
        for (const std::string& line : found->lines) {
            const std::size_t equals = line.find('=');
            keys.push_back(equals == std::string::npos ? std::string() : line.substr(0, equals));
        }
    }
    return keys;
}

std::vector<std::string> TLargeIniBase::ReadSections() const
{
    std::vector<std::string> names;
    names.reserve(copy_.sections.size());
    for (const Section& section : copy_.sections)
        names.push_back(section.name);
    return names;
}

std::vector<std::string> TLargeIniBase::ReadSectionValues(std::string_view section) const
{
    const Section* found = FindSection(section);
    return found ? found->lines : std::vector<std::string>();
}

void TLargeIniBase::EraseSection(std::string_view section)
{
    if (HoldsLineBreak(section))
        return;
    FindOrAddSection(section).lines.clear();
    Record({Change::Kind::ReplaceSection, std::string(section), {}, {}});
}

void TLargeIniBase::DeleteKey(std::string_view section, std::string_view key)
{
    auto& lines = FindOrAddSection(section).lines;
    if (const auto found = FindKeyLine(lines, key); found != lines.end()) {
        lines.erase(found);
        Record({Change::Kind::DeleteKey, std::string(section), std::string(key), {}});
    }
}

std::vector<std::string> TLargeIniBase::GetStrings() const
{
    std::vector<std::string> lines;
    for (const Section& section : copy_.sections) {
        if (section.lines.empty())
            continue;
        lines.push_back("[" + section.name + "]");
        lines.insert(lines.end(), section.lines.begin(), section.lines.end());
        lines.emplace_back();
    }
    return lines;
}

void TLargeIniBase::UpdateFile()
{
    if (!changed_)
        return;
    if (fileName_.empty()) {
        changes_.clear();
        changed_ = false;
        return;
    }
    ProfileText merged;
    platform::ProfileFile(fileName_).Update([&](ProfileText& profile) {
        DropDuplicates(profile);
        for (const Change& change : changes_) {
            switch (change.kind) {
            case Change::Kind::SetLine:
                SetLine(profile.FindOrAdd(change.section).lines, change.key, change.lines[0]);
                break;
            case Change::Kind::ReplaceSection: profile.FindOrAdd(change.section).lines = change.lines; break;
            case Change::Kind::DeleteKey:
                if (Section* found = profile.Find(change.section)) {
                    if (const auto line = FindKeyLine(found->lines, change.key); line != found->lines.end())
                        found->lines.erase(line);
                }
                break;
            }
        }
        merged = profile;
    });
    copy_ = std::move(merged);
    copy_.preamble.clear();
    ApplyReadingOptions(copy_);
    changes_.clear();
    changed_ = false;
}

void TLargeIniFile::WriteSectionValues(std::string_view section, const std::vector<std::string>& lines)
{
    if (HoldsLineBreak(section))
        return;
    std::vector<std::string> kept;
    std::ranges::copy_if(lines, std::back_inserter(kept),
                         [](const std::string& line) { return !HoldsLineBreak(line); });
    const bool existed = FindSection(section) != nullptr;
    auto& stored = FindOrAddSection(section).lines;
    if (existed && stored == kept)
        return;
    stored = kept;
    Record({Change::Kind::ReplaceSection, std::string(section), {}, std::move(kept)});
}

} // namespace controls
