// What a program knows of itself: the strings and numbers of a file's version block, and the folders in which it
// works and keeps its settings, chosen by the /workdir= switch, else the installation's registry value, else a default.
#pragma once

#include "platform/profile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

/// The version strings by index, which are also their names in the block.
enum VersionString : int {
    CompanyName,
    FileDescription,
    FileVersion,
    InternalName,
    LegalCopyright,
    LegalTradeMarks,
    OriginalFilename,
    ProductName,
    ProductVersion,
    Comments,
};
inline constexpr int VersionStringCount = 10;

class TTvxAppInfo {
public:
    /// Reads the running program's block.
    TTvxAppInfo();
    /// Reads that file's block.
    explicit TTvxAppInfo(std::string fileName);

    const std::string& FileName() const { return fileName_; }
    /// Reads that file's block.
    void SetFileName(std::string fileName);
    void ReadVersionInfo();

    bool HasVersionInfo() const { return hasVersionInfo_; }
    /// Empty for an index outside 0 to 9, or a string that the block lacks.
    std::string GetVersionString(int index) const;

    /// Of the file version a.b.c.d: a, b, c and d. A file without a block leaves them as they were.
    std::uint16_t Major() const { return major_; }
    std::uint16_t Minor() const { return minor_; }
    std::uint16_t Release() const { return release_; }
    std::uint16_t Build() const { return build_; }
    /// "Major.Minor".
    std::string GetVersionText() const;

    /// The folder, ending with "/" and created when missing; failing to create it is not reported.
    static std::string GetWorkDir(std::string_view appName, std::string_view version);
    /// The same with those arguments in place of the program's own.
    static std::string GetWorkDir(std::string_view appName, std::string_view version,
                                  const std::vector<std::string>& arguments);
    /// The working folder's sys/inifiles/, created likewise.
    static std::string GetIniDir(std::string_view appName, std::string_view version);

    /// The last argument that starts with "/workdir=", in any case, gives what follows the "="; none gives "".
    static std::string ReadWorkDirSwitch();
    static std::string ReadWorkDirSwitch(const std::vector<std::string>& arguments);
    /// WorkDir under the application's key; "" without one.
    static std::string ReadRegistryWorkDir(std::string_view appName, std::string_view version);
    /// The key of the application's version, else of the application, when the registry has it.
    static std::optional<std::string> OpenAppKey(std::string_view appName, std::string_view version,
                                                 const platform::ProfileText& registry);

private:
    std::string fileName_;
    bool hasVersionInfo_ = false;
    std::array<std::string, VersionStringCount> strings_;
    std::uint16_t major_ = 0;
    std::uint16_t minor_ = 0;
    std::uint16_t release_ = 0;
    std::uint16_t build_ = 0;
};

} // namespace tvx
