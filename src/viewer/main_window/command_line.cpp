#include "viewer/main_window/command_line.h"

#include "platform/files.h"
#include "platform/text.h"

namespace viewer {

namespace {

bool FileExists(const std::string& path)
{
    return platform::FileExists(path);
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool (*exists)(const std::string& path))
{
    if (!exists)
        exists = FileExists;
    CommandLine result;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty())
            continue;
        if (argument[0] != '/')
            break;
        if (argument == "/C")
            result.follow = true;
        else if (argument == "/S")
            result.follow = false;
        else if (argument == "/D")
            result.temporary = true;
        else if (platform::StartsWithText(argument, "/workdir="))
            result.workFolder = argument.substr(9);
        else if (argument.find('/', 1) != std::string::npos || exists(argument))
            break; // an absolute path, not a switch
    }
    for (; i < arguments.size(); ++i) {
        if (arguments[i].empty())
            continue;
        // An object server's start-up argument is no file to open.
        if (platform::UpperCase(arguments[i]) != "-EMBEDDING" && platform::UpperCase(arguments[i]) != "/EMBEDDING")
            result.fileName = arguments[i];
        break;
    }
    return result;
}

} // namespace viewer
