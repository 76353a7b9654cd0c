// The topics of the user guide that Modrex's windows open with F1 or their Help buttons: each page, the directory,
// the terminal and each dialog that has help. The texts are headings of docs/modrex-guide.md.
#pragma once

#include <string>
#include <string_view>

namespace modapp {

struct HelpTopics {
    static constexpr const char* Pages[] = {"QC1/QR1 page", "QM1/QM2 page", "PC Card page", "QM3/QM4 page"};
    static constexpr const char* Directory = "Module directory";
    static constexpr const char* Terminal = "Terminal";
    static constexpr const char* ViewDataFile = "Viewing a data set";
    static constexpr const char* CorruptModule = "A module that appears corrupt";
    static constexpr const char* CardImages = "Card images";
};

/// The guide's topic for a controller's help name; empty when it has none.
std::string HelpTopicOf(std::string_view helpName);

} // namespace modapp
