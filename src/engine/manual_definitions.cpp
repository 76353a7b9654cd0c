#include "engine/manual_definitions.h"

#include "engine/array_info.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace engine {

std::vector<std::string> ProfileManualDefinitions::Keys() const
{
    std::vector<std::string> keys;
    const platform::ProfileText text = profile_.Read();
    if (const auto* section = text.Find(ManualDefinitionsSection)) {
        for (const std::string& line : section->lines) {
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                keys.emplace_back(platform::Trim(std::string_view(line).substr(0, equals)));
        }
    }
    return keys;
}

std::string ProfileManualDefinitions::Value(const std::string& key) const
{
    return profile_.ReadString(ManualDefinitionsSection, key);
}

void ParseManualDefinition(std::string_view text, ArrayInfo& info)
{
    std::vector<std::string_view> items = platform::Split(text, ';');
    items.pop_back(); // what follows the last ";"
    if (items.size() > 4)
        items.resize(4);
    struct Part {
        char kind;
        int field;
        double value;
    };
    // Everything is read before anything changes.
    std::vector<Part> parts;
    for (const std::string_view item : items) {
        if (item.empty())
            throw platform::EConvertError("'' is not a valid integer value");
        Part part{item[0], 0, 0};
        if (part.kind == 'I')
            part.field = platform::StrToInt(item.substr(1));
        else if (part.kind == 'V')
            part.value = platform::StrToFloat(item.substr(1));
        parts.push_back(part);
    }
    // What the user defined is not guessed over, not even by a guess that is under way.
    info.Settle([&] {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Part& p = parts[i];
            FieldInfo& field = info.GetTimeField(static_cast<TimePart>(i));
            FieldUse use;
            switch (p.kind) {
            case 'I': use = p.field < 1 ? FieldUse::None : FieldUse::Index; break;
            case 'N': use = FieldUse::None; break;
            case 'V': use = FieldUse::Value; break;
            default: continue;
            }
            field.BeginUpdate();
            field.SetUse(use);
            field.SetIndex(use == FieldUse::Index ? p.field - 1 : 0);
            field.SetValue(p.value);
            field.EndUpdate();
        }
    });
}

} // namespace engine
