// The version block: a marked record that each program and library carries in its file, so that it can be read without
// loading or running anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define TARVEX_VERSION "3.4.0.0"

/// Stands once in each program and library, outside any function.
#define TARVEX_VERSION_BLOCK(product, fileName, description)                                                           \
    [[gnu::used, gnu::retain]] static const char VersionBlockRecord[] =                                                \
        "\x7f<Tarvex version block>"                                                                                   \
        "CompanyName=Tarvex\n"                                                                                         \
        "FileDescription=" description "\n"                                                                            \
        "FileVersion=" TARVEX_VERSION "\n"                                                                             \
        "InternalName=" product "\n"                                                                                   \
        "LegalCopyright=Copyright \xC2\xA9 2026 Tarvex\n"                                                              \
        "OriginalFilename=" fileName "\n"                                                                              \
        "ProductName=" product "\n"                                                                                    \
        "ProductVersion=" TARVEX_VERSION "\n"

namespace platform {

inline constexpr char WebAddress[] = "https://tarvex.example/";

struct VersionBlock {
    std::vector<std::pair<std::string, std::string>> values;

    /// By name, in any case, such as "FileVersion"; empty when the block has no such value.
    std::string Value(std::string_view name) const;
};

/// None when the file has no block or can't be read. The running program's file is ProgramPath().
std::optional<VersionBlock> ReadVersionBlock(const std::string& path);

} // namespace platform
