#include "viewer/main_window/command_line.h"

#include <gmock/gmock.h>

namespace viewer {
namespace {

bool NoFiles(const std::string& /*path*/)
{
    return false;
}

TEST(CommandLine, ReadsSwitchesBeforeTheFileOnly)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<bool> follow;
        bool temporary;
        std::string file;
    };
    const std::vector<Case> cases = {
        {{"/C", "/D", "data.dat"}, true, true, "data.dat"},
        // Switches are upper case; another one that starts with "/" is skipped.
        {{"/c", "data.dat"}, std::nullopt, false, "data.dat"},
        {{"data.dat", "/S"}, std::nullopt, false, "data.dat"},
        {{"/S", "/C", "x.dat"}, true, false, "x.dat"},
        {{"/D"}, std::nullopt, true, ""},
        {{"", "data.dat"}, std::nullopt, false, "data.dat"},
        // An absolute path is a file, not a switch.
        {{"/C", "/data/site.dat"}, true, false, "/data/site.dat"},
        {{"-Embedding"}, std::nullopt, false, ""},
        {{"word-embedding.dat"}, std::nullopt, false, "word-embedding.dat"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments, NoFiles);
        EXPECT_EQ(line.follow, c.follow) << testing::PrintToString(c.arguments);
        EXPECT_EQ(line.temporary, c.temporary) << testing::PrintToString(c.arguments);
        EXPECT_EQ(line.fileName, c.file) << testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, AnswersHelpAndVersionAndRefusesOtherOptionsOfTwoDashes)
{
    struct Case {
        std::vector<std::string> arguments;
        CommandRequest request;
        std::string file;
        std::string refused;
    };
    const std::vector<Case> cases = {
        {{"--help"}, CommandRequest::Help, "", ""},
        {{"/C", "--version", "data.dat"}, CommandRequest::Version, "", ""},
        {{"--verbose", "data.dat"}, CommandRequest::Refuse, "", "--verbose"},
        {{"/D", "--", "--help"}, CommandRequest::Open, "--help", ""},
        {{"--", "-Embedding"}, CommandRequest::Open, "-Embedding", ""},
        {{"--", "/C"}, CommandRequest::Open, "/C", ""},
        // What follows the file is not read, as for the switches.
        {{"data.dat", "--help"}, CommandRequest::Open, "data.dat", ""},
        {{"-", "x.dat"}, CommandRequest::Open, "-", ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments, NoFiles);
        EXPECT_EQ(line.request, c.request) << testing::PrintToString(c.arguments);
        EXPECT_EQ(line.fileName, c.file) << testing::PrintToString(c.arguments);
        EXPECT_EQ(line.refusal,
                  c.refused.empty() ? "" : "Lumo: unknown option " + c.refused + " (Lumo --help lists the options)")
            << testing::PrintToString(c.arguments);
    }
    // Switches before "--" still count.
    EXPECT_EQ(ParseCommandLine({"/D", "--", "--help"}, NoFiles).temporary, true);
}

TEST(CommandLine, TakesTheWorkFolderInAnyCase)
{
    EXPECT_EQ(ParseCommandLine({"/WorkDir=/tmp/w", "a.dat"}, NoFiles).workFolder, "/tmp/w");
}

TEST(CommandLine, AFileNamedLikeASwitchIsOpened)
{
    const auto exists = [](const std::string& path) { return path == "/x"; };
    EXPECT_EQ(ParseCommandLine({"/x"}, +exists).fileName, "/x");
}

} // namespace
} // namespace viewer
