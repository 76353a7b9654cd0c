#include "tvx/app_info.h"

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/version.h"

#include <QCoreApplication>

namespace tvx {

namespace {

constexpr std::array<std::string_view, VersionStringCount> VersionStringNames = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};

constexpr std::string_view WorkDirSwitch = "/workdir";
constexpr std::string_view AppKeyRoot = "SOFTWARE\\Tarvex\\";
constexpr std::string_view IniFolder = "sys/inifiles/";

} // namespace

TTvxAppInfo::TTvxAppInfo() : TTvxAppInfo(platform::ProgramPath()) {}

TTvxAppInfo::TTvxAppInfo(std::string fileName) : fileName_(std::move(fileName))
{
    ReadVersionInfo();
}

void TTvxAppInfo::SetFileName(std::string fileName)
{
    fileName_ = std::move(fileName);
    ReadVersionInfo();
}

void TTvxAppInfo::ReadVersionInfo()
{
    const std::optional<platform::VersionBlock> block = platform::ReadVersionBlock(fileName_);
    hasVersionInfo_ = block.has_value();
    for (int i = 0; i < VersionStringCount; ++i)
        strings_[static_cast<std::size_t>(i)] =
            block ? block->Value(VersionStringNames[static_cast<std::size_t>(i)]) : "";
    if (!block)
        return;
    const std::vector<std::string_view> parts = platform::Split(strings_[FileVersion], '.');
    std::uint16_t* const numbers[] = {&major_, &minor_, &release_, &build_};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const std::optional<int> number = i < parts.size() ? platform::ParseInt(parts[i]) : std::nullopt;
        *numbers[i] = number && *number >= 0 && *number <= 0xFFFF ? static_cast<std::uint16_t>(*number) : 0;
    }
}

std::string TTvxAppInfo::GetVersionString(int index) const
{
    return index >= 0 && index < VersionStringCount ? strings_[static_cast<std::size_t>(index)] : std::string();
}

std::string TTvxAppInfo::GetVersionText() const
{
    return std::to_string(major_) + "." + std::to_string(minor_);
}

std::string TTvxAppInfo::ReadWorkDirSwitch(const std::vector<std::string>& arguments)
{
    std::string folder;
    for (const std::string& argument : arguments) {
        const std::size_t equals = argument.find('=');
        if (equals != std::string::npos && equals > 0 &&
            platform::SameText(std::string_view(argument).substr(0, equals), WorkDirSwitch))
            folder = argument.substr(equals + 1);
    }
    return folder;
}

namespace {

std::vector<std::string> ProgramArguments()
{
    std::vector<std::string> arguments;
    if (QCoreApplication::instance() != nullptr) {
        const QStringList all = QCoreApplication::arguments();
        for (qsizetype i = 1; i < all.size(); ++i)
            arguments.push_back(all[i].toStdString());
    }
    return arguments;
}

} // namespace

std::string TTvxAppInfo::ReadWorkDirSwitch()
{
    return ReadWorkDirSwitch(ProgramArguments());
}

std::optional<std::string> TTvxAppInfo::OpenAppKey(std::string_view appName, std::string_view version,
                                                   const platform::ProfileText& registry)
{
    const std::string appKey = std::string(AppKeyRoot).append(appName);
    for (std::string key : {appKey + "\\" + std::string(version), appKey}) {
        if (registry.Find(key) != nullptr)
            return key;
    }
    return std::nullopt;
}

std::string TTvxAppInfo::ReadRegistryWorkDir(std::string_view appName, std::string_view version)
{
    const platform::ProfileText registry = platform::Registry().Read();
    const std::optional<std::string> key = OpenAppKey(appName, version, registry);
    if (!key)
        return {};
    return registry.Value(*key, "WorkDir").value_or("");
}

std::string TTvxAppInfo::GetWorkDir(std::string_view appName, std::string_view version)
{
    return GetWorkDir(appName, version, ProgramArguments());
}

std::string TTvxAppInfo::GetWorkDir(std::string_view appName, std::string_view version,
                                    const std::vector<std::string>& arguments)
{
    std::string folder = ReadWorkDirSwitch(arguments);
    if (folder.empty())
        folder = ReadRegistryWorkDir(appName, version);
    if (folder.empty())
        folder = platform::DefaultWorkFolder(appName, version);
    folder = platform::WithTrailingSlash(folder);
    platform::ForceFolders(folder);
    return folder;
}

std::string TTvxAppInfo::GetIniDir(std::string_view appName, std::string_view version)
{
    std::string folder = GetWorkDir(appName, version).append(IniFolder);
    platform::ForceFolders(folder);
    return folder;
}

} // namespace tvx
