#include "viewer/main_window/manual_definitions_store.h"

#include "platform/text.h"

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

std::vector<std::string> ManualDefinitionsStore::Keys() const
{
    std::vector<std::string> keys;
    for (const std::string& line : settings_.File().ReadSectionValues(engine::ManualDefinitionsSection))
        if (line.find('=') != std::string::npos)
            keys.push_back(SplitLine(line).first);
    return keys;
}

std::string ManualDefinitionsStore::Value(const std::string& key) const
{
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
}

} // namespace viewer
