// The modules that the about box lists: the shared libraries and programs in a program's folders, with the file
// version from each one's version block. Files are only read, never loaded or run.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tvx {

inline constexpr char NotAvailable[] = "Not available";

struct ModuleEntry {
    std::string path;    ///< In full.
    std::string name;    ///< The file's name alone.
    std::string version; ///< NotAvailable without a version block.
};

/// A name ending in ".so", or with ".so." before a version, in that case.
bool IsSharedLibraryName(const std::string& name);

/// Every shared library and program in the folders and the folders below them (links to folders are not followed),
/// in name order within each folder, then each of the files named.
std::vector<ModuleEntry> ListModules(const std::set<std::string>& folders, const std::set<std::string>& fileNames);

ModuleEntry DescribeModule(const std::string& path);

} // namespace tvx
