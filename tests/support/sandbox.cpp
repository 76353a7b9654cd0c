#include "support/sandbox.h"

#include "platform/mailbox_watch.h"
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>

namespace support {

namespace {

constexpr std::pair<const char*, const char*> Folders[] = {
    {"HOME", "home"},           {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_DATA_HOME", "home/.local/share"},
    {"XDG_RUNTIME_DIR", "run"}, {"XDG_CACHE_HOME", "home/.cache"},   {"TMPDIR", "tmp"},
};

} // namespace

// A test sets its environment up and puts it back on its main thread, before it starts any other thread and after
// it has joined them.
// NOLINTBEGIN(concurrency-mt-unsafe)
Sandbox::Sandbox()
    : formerFolder_(std::filesystem::current_path()),
      formerTemporary_(platform::TemporaryFolder()),
      root_("tarvex-test-")
{
    for (const auto& [variable, name] : Folders) {
        const std::string folder = root_.Path() + name;
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ::setenv(variable, folder.c_str(), 1);
    }
    for (const char* variable : {"ToolbarPort", "KARDEO_CARDS"})
        ::unsetenv(variable);
    std::filesystem::create_directory(root_.Path() + "files");
    std::filesystem::current_path(root_.Path() + "files");
    // The folders of the mailboxes moved: what was known of them goes.
    platform::NoteMailboxChange();
}

Sandbox::~Sandbox()
{
    ::setenv("TMPDIR", formerTemporary_.c_str(), 1);
    platform::NoteMailboxChange();
    std::error_code ignored;
    std::filesystem::current_path(formerFolder_, ignored);
}

// NOLINTEND(concurrency-mt-unsafe)

std::string WorkPath(const std::string& name)
{
    return platform::ExpandFileName(name);
}

std::string MakeFile(const std::string& name, std::string_view bytes)
{
    std::string path = WorkPath(name);
    platform::ForceFolders(platform::ExtractFilePath(path));
    platform::File(path, platform::File::Mode::Create).Write(bytes);
    return path;
}

void AppendToFile(const std::string& path, std::string_view bytes)
{
    platform::File(path, platform::File::Mode::Append).Write(bytes);
}

// NOLINTBEGIN(concurrency-mt-unsafe)
void UseOffscreenPlatform()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_LOGGING_RULES", "default.warning=false;qt.qpa.*=false", 0);
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"})
        ::unsetenv(variable);
}

// NOLINTEND(concurrency-mt-unsafe)

} // namespace support
