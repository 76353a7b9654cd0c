#include "modules/families/status_fields.h"

#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace modules {

std::vector<std::string> TaggedFields(const std::string& text, std::size_t count, char firstEnd)
{
    std::vector<std::string> fields;
    std::size_t position = 0;
    char end = firstEnd;
    while (fields.size() < count) {
        const std::size_t at = text.find(end, position);
        if (at == std::string::npos)
            throw platform::Exception("Bad status line found");
        fields.push_back(text.substr(position, at - position));
        position = at + (end == ' ' ? 2 : 1);
        end = ' ';
    }
    return fields;
}

int StrictInt(const std::string& field)
{
    const std::optional<int> value = platform::ParseInt(field);
    if (!value)
        throw platform::Exception("'" + platform::AnsiToUtf8(field) + "' is not a valid integer value");
    return *value;
}

int LenientInt(const std::string& field)
{
    return platform::ParseInt(field).value_or(0);
}

std::optional<int> TrailingSum(const std::string& tail, std::size_t trailing)
{
    if (tail.size() <= trailing)
        return std::nullopt;
    return platform::ParseInt(tail.substr(0, tail.size() - trailing));
}

} // namespace modules
