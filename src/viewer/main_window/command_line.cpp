#include "viewer/main_window/command_line.h"

#include "platform/files.h"
#include "platform/text.h"
#include "platform/version.h"

namespace viewer {

namespace {

bool FileExists(const std::string& path)
{
    return platform::FileExists(path);
}

/// Reads an option of two dashes among the switches; false when it ends them ("--").
bool ReadLongOption(const std::string& argument, CommandLine& result)
{
    if (argument == "--")
        return false;
    if (argument == "--help")
        result.request = CommandRequest::Help;
    else if (argument == "--version")
        result.request = CommandRequest::Version;
    else {
        result.request = CommandRequest::Refuse;
        result.refusal = "Lumo: unknown option " + argument + " (Lumo --help lists the options)";
    }
    return true;
}

bool IsEmbeddingArgument(const std::string& argument)
{
    // An object server's start-up argument is no file to open.
    const std::string upper = platform::UpperCase(argument);
    return upper == "-EMBEDDING" || upper == "/EMBEDDING";
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool (*exists)(const std::string& path))
{
    if (!exists)
        exists = FileExists;
    CommandLine result;
    std::size_t i = 0;
    bool optionsEnded = false;
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty())
            continue;
        if (argument.starts_with("--")) {
            if (!ReadLongOption(argument, result)) {
                optionsEnded = true;
                ++i;
                break;
            }
            if (result.request != CommandRequest::Open)
                return result;
            continue;
        }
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
        if (optionsEnded || !IsEmbeddingArgument(arguments[i]))
            result.fileName = arguments[i];
        break;
    }
    return result;
}

std::string UsageText()
{
    return "Usage: Lumo [/C | /S] [/D] [/workdir=FOLDER] [--] [FILE]\n"
           "       Lumo --help | --version\n"
           "Shows a datalogger data file, and graphs and prints it, while it grows.\n"
           "\n"
           "  /C               follow the file while it grows\n"
           "  /S               do not follow it (the default)\n"
           "  /D               the file is temporary: it gets no recent entry and no caption from its name,\n"
           "                   and is deleted when another file is opened or Lumo ends\n"
           "  /workdir=FOLDER  the working folder, in any case; the settings are in its sys/inifiles/\n"
           "                   (else the folder that the registry names, else ~/Tarvex/Lumo/3.4/)\n"
           "  --               the next argument is the file, even when it begins with \"-\"\n"
           "  --help           print this and end\n"
           "  --version        print the version and end\n"
           "\n"
           "The switches are upper case and come before the file; what follows the file is not read.\n";
}

std::string VersionText()
{
    return "Lumo " TARVEX_VERSION "\n";
}

} // namespace viewer
