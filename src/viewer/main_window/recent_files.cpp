#include "viewer/main_window/recent_files.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>

namespace viewer {

std::optional<RecentEntry> ParseRecentLine(const std::string& line)
{
    if (line.size() < 2)
        return std::nullopt;
    return RecentEntry{line[0], line.size() > 2 ? line.substr(2) : std::string()};
}

void RecentFiles::Add(char kind, const std::string& fileName)
{
    dirty = true;
    auto& file = settings_.File();
    std::vector<std::string> lines = file.ReadSectionValues(RecentFilesSection);
    std::erase_if(lines, [&](const std::string& line) {
        return line.size() > 2 && line[1] == '=' && platform::SameText(line.substr(2), fileName);
    });
    lines.insert(lines.begin(), std::string(1, kind) + "=" + fileName);
    if (lines.size() > MaxEntries)
        lines.resize(MaxEntries);
    file.WriteSectionValues(RecentFilesSection, lines);
    settings_.Update();
}

std::vector<RecentEntry> RecentFiles::Prune()
{
    dirty = false;
    auto& file = settings_.File();
    std::vector<std::string> lines = file.ReadSectionValues(RecentFilesSection);
    std::vector<RecentEntry> entries;
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        const auto entry = ParseRecentLine(line);
        if (!entry)
            continue;
        if (!platform::FileExists(entry->fileName))
            continue;
        entries.push_back(*entry);
        kept.push_back(line);
    }
    if (kept != lines) {
        file.WriteSectionValues(RecentFilesSection, kept);
        settings_.Update();
    }
    return entries;
}

std::optional<RecentEntry> RecentFiles::At(int position) const
{
    const std::vector<std::string> lines = settings_.File().ReadSectionValues(RecentFilesSection);
    if (position < 0 || position >= static_cast<int>(lines.size()))
        return std::nullopt;
    return ParseRecentLine(lines[static_cast<std::size_t>(position)]);
}

bool RecentFiles::Contains(const std::string& fileName) const
{
    const std::string wanted = platform::UpperCase(fileName);
    const std::vector<std::string> lines = settings_.File().ReadSectionValues(RecentFilesSection);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return platform::UpperCase(line).find(wanted) != std::string::npos;
    });
}

int RecentFiles::MaxAssociations() const
{
    return std::max(0, settings_.File().ReadInteger("Default", "MaxAssociations", 50));
}

void RecentFiles::AddAssociation(const std::string& fileName, const std::string& fslFile, bool record)
{
    auto& file = settings_.File();
    std::vector<std::string> lines = file.ReadSectionValues(AssociationsSection);
    const auto same = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        const auto equals = line.find('=');
        return platform::SameText(line.substr(0, equals), fileName);
    });
    if (same != lines.end())
        lines.erase(same);
    const auto most = static_cast<std::size_t>(MaxAssociations());
    if (lines.size() > most)
        lines.resize(most);
    if (record)
        lines.insert(lines.begin(), fileName + "=" + fslFile);
    file.WriteSectionValues(AssociationsSection, lines);
    settings_.Update();
}

std::string RecentFiles::FindAssociation(const std::string& fileName) const
{
    // The key is the whole name: a name that holds "=" is found by the line that starts with it and "=".
    for (const std::string& line : settings_.File().ReadSectionValues(AssociationsSection)) {
        if (line.size() > fileName.size() && line[fileName.size()] == '=' &&
            platform::SameText(line.substr(0, fileName.size()), fileName)) {
            const std::string value = line.substr(fileName.size() + 1);
            if (!value.empty())
                return value;
            break;
        }
    }
    for (const char* extension : {".fsl", ".FSL"}) {
        const std::string candidate = platform::ChangeFileExt(fileName, extension);
        if (platform::FileExists(candidate))
            return candidate;
    }
    return {};
}

} // namespace viewer
