#include "modapp/help_topics.h"

#include <array>
#include <utility>

namespace modapp {

std::string HelpTopicOf(std::string_view helpName)
{
    // The controllers name their help as the families' own documentation does.
    static constexpr std::array<std::pair<std::string_view, const char*>, 4> Topics = {{
        {"QC1MainScreen", HelpTopics::Pages[0]},
        {"QM1MainScreen", HelpTopics::Pages[1]},
        {"PCCardMainScreen", HelpTopics::Pages[2]},
        {"QMXX", HelpTopics::Pages[3]},
    }};
    for (const auto& [name, topic] : Topics)
        if (name == helpName)
            return topic;
    return {};
}

} // namespace modapp
