#include "tvx/module_list.h"

#include "tvx/app_info.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace tvx {

namespace {

/// An executable file that holds a program of this system's format, by its first bytes.
bool IsProgram(const std::string& path)
{
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & S_IXUSR) == 0)
        return false;
    try {
        return platform::File(path, platform::File::Mode::Read).ReadAt(0, 4) == "\x7f"
                                                                                "ELF";
    } catch (const platform::EFileError&) {
        return false;
    }
}

void ScanFolder(const std::string& folder, std::vector<ModuleEntry>& entries)
{
    std::error_code error;
    std::vector<std::filesystem::directory_entry> children;
    for (const auto& child : std::filesystem::directory_iterator(folder, error))
        children.push_back(child);
    std::ranges::sort(children, {}, [](const auto& child) { return child.path().filename().string(); });
    for (const auto& child : children) {
        const std::string path = child.path().string();
        if (child.is_symlink(error) ? false : child.is_directory(error)) {
            ScanFolder(platform::WithTrailingSlash(path), entries);
            continue;
        }
        const std::string name = child.path().filename().string();
        if (child.is_regular_file(error) && (IsSharedLibraryName(name) || IsProgram(path)))
            entries.push_back(DescribeModule(path));
    }
}

} // namespace

bool IsSharedLibraryName(const std::string& name)
{
    return name.ends_with(".so") || name.find(".so.") != std::string::npos;
}

ModuleEntry DescribeModule(const std::string& path)
{
    const TTvxAppInfo info(path);
    return ModuleEntry{path, platform::ExtractFileName(path),
                       info.HasVersionInfo() ? info.GetVersionString(FileVersion) : NotAvailable};
}

std::vector<ModuleEntry> ListModules(const std::set<std::string>& folders, const std::set<std::string>& fileNames)
{
    std::set<std::string> distinct;
    for (const std::string& folder : folders)
        distinct.insert(platform::WithTrailingSlash(folder));
    std::vector<ModuleEntry> entries;
    for (const std::string& folder : distinct)
        ScanFolder(folder, entries);
    for (const std::string& fileName : fileNames)
        entries.push_back(DescribeModule(fileName));
    return entries;
}

} // namespace tvx
