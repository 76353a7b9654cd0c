// Profile (INI) files: "[Section]" lines, each followed by "Key=Value" lines. Texts have no length limit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Keys and section names ignore case, except keys that begin with "/": those are paths.
bool SameProfileKey(std::string_view a, std::string_view b);

/// A profile in memory. Lines are kept as they were read, comments included; blank ones are dropped.
struct ProfileText {
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };

    std::vector<std::string> preamble; ///< What stands before the first section.
    std::vector<Section> sections;     ///< In file order. Of two with one name, lookups find the first.

    static ProfileText Parse(std::string_view bytes);
    /// A file that doesn't exist is empty; one that can't be read raises EFileError.
    static ProfileText Load(const std::string& path);
    /// With CR LF, and a blank line after each section. Sections without lines are left out.
    std::string Format() const;

    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);
    Section& FindOrAdd(std::string_view section);

    /// The value without the blanks, and then the pair of quotes, around it.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    /// Stores nothing when a text holds a line break, which would smuggle in lines of its own.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
};

/// A profile on disk. Each call reads the file afresh, so several objects and processes can share one. Reading never
/// fails: it gives the default. Writing raises EFileError and leaves the old file whole.
class ProfileFile {
public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    /// All of it, for reading many keys at once.
    ProfileText Read() const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    /// Loads, changes and, if anything differs, replaces the file, while other writers wait.
    void Update(const std::function<void(ProfileText&)>& change) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    void WriteInteger(std::string_view section, std::string_view key, int value) const;
    void WriteBool(std::string_view section, std::string_view key, bool value) const;
    void DeleteKey(std::string_view section, std::string_view key) const;
    void EraseSection(std::string_view section) const;

private:
    std::string path_;
};

/// Settings that the programs share with their installation: registry.ini in the ConfigFolder. Each key, such as
/// `SOFTWARE\Tarvex\Lumo\3.4`, is a section.
ProfileFile Registry();

} // namespace platform
