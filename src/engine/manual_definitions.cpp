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
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view item = items[i];
        if (item.empty())
            throw platform::EConvertError("'' is not a valid integer value");
        FieldInfo& part = info.GetTimeField(static_cast<TimePart>(i));
        switch (item[0]) {
        case 'I': {
            const int field = platform::StrToInt(item.substr(1));
            part.BeginUpdate();
            if (field < 1) {
                part.SetUse(FieldUse::None);
                part.SetIndex(0);
            } else {
                part.SetUse(FieldUse::Index);
                part.SetIndex(field - 1);
            }
            part.SetValue(0);
            part.EndUpdate();
            break;
        }
        case 'N':
            part.BeginUpdate();
            part.SetUse(FieldUse::None);
            part.SetIndex(0);
            part.SetValue(0);
            part.EndUpdate();
            break;
        case 'V': {
            const double value = platform::StrToFloat(item.substr(1));
            part.BeginUpdate();
            part.SetUse(FieldUse::Value);
            part.SetValue(value);
            part.SetIndex(0);
            part.EndUpdate();
            break;
        }
        default: break;
        }
    }
    // What the user defined is not guessed over.
    info.SetResolved(true);
}

} // namespace engine
