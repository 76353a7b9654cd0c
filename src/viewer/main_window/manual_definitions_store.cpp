#include "viewer/main_window/manual_definitions_store.h"

#include "platform/text.h"

#include <algorithm>

namespace viewer {

namespace {

std::pair<std::string, std::string> SplitLine(const std::string& line)
{
    const auto equals = line.rfind('=');
    if (equals == std::string::npos)
        return {line, {}};
    return {line.substr(0, equals), line.substr(equals + 1)};
}

} // namespace

const std::pair<std::string, std::string>* ManualDefinitionsStore::Held(const std::string& key) const
{
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const auto& entry) { return platform::SameText(entry.first, key); });
    return found == held_.end() ? nullptr : &*found;
}

std::vector<std::string> ManualDefinitionsStore::Keys() const
{
    std::vector<std::string> keys;
    for (const std::string& line : settings_.File().ReadSectionValues(engine::ManualDefinitionsSection))
        if (line.find('=') != std::string::npos && !Held(SplitLine(line).first))
            keys.push_back(SplitLine(line).first);
    for (const auto& entry : held_)
        keys.push_back(entry.first);
    return keys;
}

std::string ManualDefinitionsStore::Value(const std::string& key) const
{
    if (const auto* held = Held(key))
        return held->second;
    for (const std::string& line : settings_.File().ReadSectionValues(engine::ManualDefinitionsSection)) {
        const auto [lineKey, value] = SplitLine(line);
        if (platform::SameText(lineKey, key))
            return value;
    }
    return {};
}

void ManualDefinitionsStore::Store(const std::string& key, const std::string& value)
{
    auto& file = settings_.File();
    std::vector<std::string> lines = file.ReadSectionValues(engine::ManualDefinitionsSection);
    bool found = false;
    for (std::string& line : lines) {
        if (line.find('=') != std::string::npos && platform::SameText(SplitLine(line).first, key)) {
            line = key;
            line += '=';
            line += value;
            found = true;
            break;
        }
    }
    if (!found)
        lines.push_back(key + "=" + value);
    file.WriteSectionValues(engine::ManualDefinitionsSection, lines);
    settings_.Update();
    std::erase_if(held_, [&](const auto& entry) { return platform::SameText(entry.first, key); });
}

void ManualDefinitionsStore::Hold(const std::string& key, const std::string& value)
{
    std::erase_if(held_, [&](const auto& entry) { return platform::SameText(entry.first, key); });
    held_.emplace_back(key, value);
}

} // namespace viewer
