#include "platform/paths.h"

#include "platform/errors.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

/// The folder that a variable names, or nothing unless it is an absolute path.
std::string FolderFromEnvironment(const char* name)
{
    const std::string value = GetEnvironmentString(name);
    return value.starts_with('/') ? WithTrailingSlash(value) : std::string();
}

} // namespace

std::string ExtractFilePath(std::string_view path)
{
    return std::string(path.substr(0, path.rfind('/') + 1));
}

std::string ExtractFileName(std::string_view path)
{
    return std::string(path.substr(path.rfind('/') + 1));
}

std::string ExtractFileExt(std::string_view path)
{
    const auto mark = path.find_last_of("./");
    return mark != std::string_view::npos && path[mark] == '.' ? std::string(path.substr(mark)) : std::string();
}

std::string ChangeFileExt(std::string_view path, std::string_view extension)
{
    path.remove_suffix(ExtractFileExt(path).size());
    return std::string(path).append(extension);
}

std::string WithTrailingSlash(std::string_view folder)
{
    return std::string(folder).append(folder.ends_with('/') ? "" : "/");
}

std::string ExpandFileName(std::string_view path, std::string_view base)
{
    std::error_code ignored;
    return (std::filesystem::current_path(ignored) / base / path).lexically_normal().string();
}

std::string GetEnvironmentString(const char* name)
{
    // Nothing of ours changes the environment once the program runs; only tests set it up, before any thread starts.
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe)
    return value ? value : "";
}

std::string HomeFolder()
{
    if (std::string home = FolderFromEnvironment("HOME"); !home.empty())
        return home;
    passwd entry{};
    passwd* user = nullptr;
    std::array<char, 4096> buffer{};
    ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &user);
    return user ? WithTrailingSlash(user->pw_dir) : TemporaryFolder();
}

std::string TemporaryFolder()
{
    const std::string folder = FolderFromEnvironment("TMPDIR");
    return folder.empty() ? "/tmp/" : folder;
}

std::string ConfigFolder()
{
    const std::string base = FolderFromEnvironment("XDG_CONFIG_HOME");
    return (base.empty() ? HomeFolder() + ".config/" : base) + "tarvex/";
}

std::string DefaultWorkFolder(std::string_view program, std::string_view version)
{
    return WithTrailingSlash(HomeFolder().append("Tarvex/").append(program).append("/").append(version));
}

std::string RuntimeFolderName()
{
    // After su or sudo the variable may still name the folder of another user.
    const std::string base = FolderFromEnvironment("XDG_RUNTIME_DIR");
    struct stat status{};
    if (::stat(base.c_str(), &status) == 0 && status.st_uid == ::geteuid())
        return base + "tarvex/";
    // Not in the temporary folder: anyone may make a name there first, and so keep the programs from starting.
    return HomeFolder().append(PrivateRuntimeFolder);
}

std::string RuntimeFolder()
{
    std::string folder = RuntimeFolderName();
    const std::string entry = folder.substr(0, folder.size() - 1); // with its slash, lstat would follow a link
    // The folder above it may be missing too: ~/.cache, in a home that is new. It is made for this user alone.
    const std::string above = ExtractFilePath(entry);
    if (::mkdir(above.c_str(), 0700) != 0 && errno != EEXIST)
        throw EFileError("create", above, errno);
    if (::mkdir(entry.c_str(), 0700) != 0 && errno != EEXIST)
        throw EFileError("create", entry, errno);
    struct stat status{};
    if (::lstat(entry.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 0077) != 0)
        throw EFileError("use the folder", entry, EPERM);
    return folder;
}

std::string ProgramPath()
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

std::string ProgramFolder()
{
    return ExtractFilePath(ProgramPath());
}

} // namespace platform
