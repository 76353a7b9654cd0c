// The viewer's command line: the switches /C (follow the file while it grows), /S (do not follow) and /D (the file is
// temporary), then one file name. Switches are upper case and come before the name; what follows the name is not read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace viewer {

struct CommandLine {
    std::optional<bool> follow; ///< Set by /C or /S.
    bool temporary = false;     ///< /D: no recent entry, no caption from its name, deleted when another file opens.
    std::string workFolder;     ///< /workdir=FOLDER, in any case.
    std::string fileName;       ///< Empty when none was given.
};

/// `arguments` without the program's name. `exists` tells whether a name is a file, so that "/data/site.dat" is a
/// file rather than a switch.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             bool (*exists)(const std::string& path) = nullptr);

} // namespace viewer
