// The viewer's command line: the switches /C (follow the file while it grows), /S (do not follow) and /D (the file is
// temporary), then one file name. Switches are upper case and come before the name; what follows the name is not read.
// Among the switches, --help and --version ask for the usage or the version instead of a window, and "--" ends them,
// so that a file whose name begins with "-" can be named; any other option of two dashes is refused, never opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace viewer {

/// What the command line asks of the program before any window opens.
enum class CommandRequest {
    Open,    ///< Start the viewer, on fileName when there is one.
    Help,    ///< Print UsageText() and end.
    Version, ///< Print VersionText() and end.
    Refuse,  ///< Print refusal on standard error and end with status 2.
};

struct CommandLine {
    CommandRequest request = CommandRequest::Open;
    std::string refusal;        ///< One line, for Refuse.
    std::optional<bool> follow; ///< Set by /C or /S.
    bool temporary = false;     ///< /D: no recent entry, no caption from its name, deleted when another file opens.
    std::string workFolder;     ///< /workdir=FOLDER, in any case.
    std::string fileName;       ///< Empty when none was given.
};

/// `arguments` without the program's name. `exists` tells whether a name is a file, so that "/data/site.dat" is a
/// file rather than a switch.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             bool (*exists)(const std::string& path) = nullptr);

/// What --help prints.
std::string UsageText();
/// What --version prints: the program's name and version, one line.
std::string VersionText();

} // namespace viewer
