#include "cards/card_images.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace support {

namespace {

constexpr const char* ChildFolder = "TARVEX_TEST_CARD_IMAGES";

} // namespace

bool InChildWithCardImages(std::string& folder)
{
    if (const char* inherited = std::getenv(ChildFolder)) {
        folder = inherited;
        return true;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = WorkPath("card-images/");
    platform::ForceFolders(folder);
    const std::string output = WorkPath("child-output.txt");

    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    std::string cards = "KARDEO_CARDS=";
    cards += folder;
    std::string marker = ChildFolder;
    marker += '=';
    marker += folder;
    environment.push_back(cards);
    environment.push_back(marker);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=";
    filter += test->test_suite_name();
    filter += '.';
    filter += test->name();
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0)
        return false;
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << platform::ReadWholeFile(output);
    return false;
}

void PutCardImage(const std::string& folder, int socket, const std::string& bytes, bool writeProtected)
{
    const std::string name = folder + "socket" + std::to_string(socket) + ".img";
    const std::string draft = folder + "draft.tmp";
    platform::File(draft, platform::File::Mode::Create).Write(bytes);
    if (writeProtected)
        ::chmod(draft.c_str(), 0444);
    std::rename(draft.c_str(), name.c_str());
}

} // namespace support
