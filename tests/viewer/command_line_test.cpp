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
