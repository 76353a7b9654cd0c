// Taking file names apart, and the folders of the user and the program. Every folder returned ends with "/".
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Of "/data/site.dat": "/data/", "site.dat" and ".dat". Each is empty when the path has no such piece.
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);
std::string ExtractFileExt(std::string_view path);

/// Replaces the last extension, or adds one; `extension` includes its dot.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

std::string WithTrailingSlash(std::string_view folder);

/// The absolute path, without "." and ".."; a relative one starts from `base`, or else from the current folder.
std::string ExpandFileName(std::string_view path, std::string_view base = {});

/// Empty when the variable is not set.
std::string GetEnvironmentString(const char* name);

std::string HomeFolder();
std::string TemporaryFolder();

/// $XDG_CONFIG_HOME/tarvex/. Not created here.
std::string ConfigFolder();

/// ~/Tarvex/<program>/<version>/. Not created here.
std::string DefaultWorkFolder(std::string_view program, std::string_view version);

/// Below the home folder, the meeting folder when the system gives the user no runtime folder of their own.
inline constexpr std::string_view PrivateRuntimeFolder = ".cache/tarvex-runtime/";

/// Where the user's processes meet: $XDG_RUNTIME_DIR/tarvex/, or else ~/.cache/tarvex-runtime/. It is created 0700
/// when missing, and refused with EFileError unless it is the user's own folder, no link, and closed to everyone else.
std::string RuntimeFolder();
/// Its name alone, neither created nor checked.
std::string RuntimeFolderName();

/// The running program's file, links resolved, and its folder.
std::string ProgramPath();
std::string ProgramFolder();

} // namespace platform
